// What the user is asked and told: message boxes, the file dialogs and pop-up menus, behind
// one seam so that tests read the text the user would see and give the answer.
#pragma once

#include "win/Seam.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace win {

struct FileFilter {
    std::wstring name;     // "TEXT Files (*.txt)"
    std::wstring pattern;  // "*.txt"
};

struct FileDialogOptions {
    std::wstring title;               // empty: the system's own
    std::wstring defaultExtension;    // without the dot
    std::wstring proposedName;
    std::vector<FileFilter> filters;
    bool mustExist = false;           // open dialogs: the file must exist
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // MessageBoxW: returns the button pressed (IDOK, IDYES, IDNO...).
    virtual int Message(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
    // The shell's Save As and Open dialogs; nothing when the user cancels.
    virtual std::optional<std::wstring> AskSavePath(HWND owner, const FileDialogOptions& options);
    virtual std::optional<std::wstring> AskOpenPath(HWND owner, const FileDialogOptions& options);
    // A pop-up menu at `screen`: the command chosen, 0 when the menu closes without one.
    virtual UINT ChooseFromMenu(HWND owner, HMENU menu, POINT screen);

    static Prompts& Real();
};

// Shorthand for production code.
inline Prompts& UserPrompts() { return Seam<Prompts>::Get(); }

} // namespace win
