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
    bool askBeforeOverwriting = true; // save dialogs: an existing file is chosen only after a question
};

struct FileChoice {
    std::optional<std::wstring> path;  // nothing: the user cancelled, or the dialog failed
    HRESULT failure = S_OK;            // why the dialog failed; S_OK when it did not
    size_t filter = 0;                 // the options' filter the type box showed at the end
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // MessageBoxW: returns the button pressed (IDOK, IDYES, IDNO...).
    virtual int Message(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
    // The shell's Save As and Open dialogs: the path chosen; none when the user cancels; none
    // and the reason when the dialog cannot be made, shown or read.
    virtual FileChoice AskSavePath(HWND owner, const FileDialogOptions& options);
    virtual FileChoice AskOpenPath(HWND owner, const FileDialogOptions& options);
    // A pop-up menu at `screen`: the command chosen, 0 when the menu closes without one.
    virtual UINT ChooseFromMenu(HWND owner, HMENU menu, POINT screen);

    static Prompts& Real();
};

// Shorthand for production code.
inline Prompts& UserPrompts() { return Seam<Prompts>::Get(); }

} // namespace win
