// The recording stand-in for message boxes and file dialogs.
#include "support/RecordingPrompts.h"

namespace testing_support {

// Stores what each prompt was given and replies from values the test set beforehand, without
// showing anything. Message uses up its answers one at a time, while the file dialog results and
// the menu choice are given again on each call until the test changes them.
int RecordingPrompts::Message(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    messages.push_back({owner, text, caption, type});
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The mask drops icon and default-button flags, so MB_YESNO with MB_ICONQUESTION still
    // compares equal to MB_YESNO and gets IDYES.
    const UINT buttons = type & MB_TYPEMASK;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
}

win::FileChoice RecordingPrompts::AskSavePath(HWND owner, const win::FileDialogOptions& options)
{
    fileDialogs.push_back(options);
    fileDialogOwners.push_back(owner);
    // A failure takes precedence over savePath and carries no path.
    return fileDialogFailure != S_OK ? win::FileChoice{std::nullopt, fileDialogFailure}
                                     : win::FileChoice{savePath, S_OK, saveFilter};
}

win::FileChoice RecordingPrompts::AskOpenPath(HWND owner, const win::FileDialogOptions& options)
{
    fileDialogs.push_back(options);
    fileDialogOwners.push_back(owner);
    return fileDialogFailure != S_OK ? win::FileChoice{std::nullopt, fileDialogFailure} : win::FileChoice{openPath};
}

UINT RecordingPrompts::ChooseFromMenu(HWND owner, HMENU menu, POINT screen)
{
    ShownMenu shown{owner, {}, screen, ::GetMenuDefaultItem(menu, FALSE, 0)};
    const int count = ::GetMenuItemCount(menu);
    // Items are read by position, since separators need no command id of their own.
    for (int i = 0; i < count; ++i) {
        wchar_t text[256]{};
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_FTYPE | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = 255;
        ::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item);
        shown.items.push_back((item.fType & MFT_SEPARATOR) != 0 ? std::wstring(L"-") : std::wstring(text));
    }
    menus.push_back(std::move(shown));
    return menuChoice;
}

} // namespace testing_support
