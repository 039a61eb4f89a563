// A stand-in for message boxes and file dialogs: records what the user would be told and
// gives the answers a test chose.
#pragma once

#include "win/Prompts.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ShownMessage {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
};

struct ShownMenu {
    HWND owner;
    std::vector<std::wstring> items;  // each item's text; "-" for a separator
    POINT at;
    UINT defaultCommand;  // the item drawn in bold; -1 for none
};

class RecordingPrompts : public win::Prompts {
public:
    RecordingPrompts() : m_scope(*this) {}

    int Message(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override;
    win::FileChoice AskSavePath(HWND owner, const win::FileDialogOptions& options) override;
    win::FileChoice AskOpenPath(HWND owner, const win::FileDialogOptions& options) override;
    UINT ChooseFromMenu(HWND owner, HMENU menu, POINT screen) override;

    // Answers to the next questions in turn; IDOK (or IDYES for Yes/No boxes) when none is left.
    std::deque<int> answers;
    // What the file dialogs return; nothing means the user cancels.
    std::optional<std::wstring> savePath;
    size_t saveFilter = 0;  // the type the Save As dialog's box shows
    std::optional<std::wstring> openPath;
    // Set: the file dialogs fail with it instead.
    HRESULT fileDialogFailure = S_OK;

    // The command chosen from the next pop-up menu; 0 closes it without one.
    UINT menuChoice = 0;

    std::vector<ShownMessage> messages;
    std::vector<ShownMenu> menus;
    std::vector<win::FileDialogOptions> fileDialogs;
    std::vector<HWND> fileDialogOwners;

    [[nodiscard]] std::wstring LastText() const { return messages.empty() ? std::wstring() : messages.back().text; }
    // Every text shown so far, each followed by a line break.
    [[nodiscard]] std::wstring AllText() const
    {
        std::wstring all;
        for (const ShownMessage& message : messages) {
            all += message.text + L"\n";
        }
        return all;
    }

private:
    win::ScopedSeam<win::Prompts> m_scope;
};

} // namespace testing_support
