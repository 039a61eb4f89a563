// What the user is asked and told: message boxes and the file dialogs, behind one seam so
// that tests read the text the user would see and give the answer.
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

// What a Save As dialog gave: the path, and which of the options' filters the type box showed.
struct SavedFile {
    std::wstring path;
    size_t filter = 0;  // index into FileDialogOptions::filters
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // MessageBoxW: returns the button pressed (IDOK, IDYES, IDNO...).
    virtual int Message(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
    // The shell's Save As and Open dialogs; nothing when the user cancels. Neither asks before
    // an existing file is chosen: a caller that replaces files asks once it knows it will.
    virtual std::optional<SavedFile> AskSavePath(HWND owner, const FileDialogOptions& options);
    virtual std::optional<std::wstring> AskOpenPath(HWND owner, const FileDialogOptions& options);

    static Prompts& Real();
};

// Shorthand for production code.
inline Prompts& UserPrompts() { return Seam<Prompts>::Get(); }

} // namespace win
