// The real message boxes and file dialogs (Vista-style common item dialogs).
#include "win/Prompts.h"

#include "win/Handles.h"
#include "win/Placement.h"

#include <shobjidl.h>

namespace win {

namespace {

void ApplyOptions(IFileDialog& dialog, const FileDialogOptions& options, const std::vector<COMDLG_FILTERSPEC>& specs)
{
    if (!specs.empty()) {
        dialog.SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    }
    if (!options.defaultExtension.empty()) {
        dialog.SetDefaultExtension(options.defaultExtension.c_str());
    }
    if (!options.proposedName.empty()) {
        dialog.SetFileName(options.proposedName.c_str());
    }
    if (!options.title.empty()) {
        dialog.SetTitle(options.title.c_str());
    }
    FILEOPENDIALOGOPTIONS flags = 0;
    dialog.GetOptions(&flags);
    flags |= FOS_FORCEFILESYSTEM;
    if (options.mustExist) {
        flags |= FOS_FILEMUSTEXIST;
    }
    flags = options.askBeforeOverwriting ? (flags | FOS_OVERWRITEPROMPT) : (flags & ~FOS_OVERWRITEPROMPT);
    dialog.SetOptions(flags);
}

FileChoice RunFileDialog(HWND owner, const FileDialogOptions& options, REFCLSID kind)
{
    ComPtr<IFileDialog> dialog;
    if (const HRESULT made = ::CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put()));
        FAILED(made)) {
        return {std::nullopt, made};
    }
    std::vector<COMDLG_FILTERSPEC> specs;
    for (const FileFilter& filter : options.filters) {
        specs.push_back({filter.name.c_str(), filter.pattern.c_str()});
    }
    ApplyOptions(*dialog.get(), options, specs);
    HRESULT shown = E_FAIL;
    {
        const CentreNextWindowOn placement(owner);
        shown = dialog->Show(owner);
    }
    if (FAILED(shown)) {
        // Cancel is the user's answer, not a failure.
        return {std::nullopt, shown == HRESULT_FROM_WIN32(ERROR_CANCELLED) ? S_OK : shown};
    }
    ComPtr<IShellItem> item;
    if (const HRESULT result = dialog->GetResult(item.put()); FAILED(result)) {
        return {std::nullopt, result};
    }
    UniqueCoTaskMemory<wchar_t> path;
    if (const HRESULT named = item->GetDisplayName(SIGDN_FILESYSPATH, path.put()); FAILED(named)) {
        return {std::nullopt, named};
    }
    FileChoice choice{std::wstring(path.get()), S_OK};
    // One-based; a dialog without filters has none to say.
    if (UINT type = 0; SUCCEEDED(dialog->GetFileTypeIndex(&type)) && type > 0) {
        choice.filter = type - 1;
    }
    return choice;
}

} // namespace

int Prompts::Message(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    // The system centres a message box on its monitor; we want it over the window it belongs to.
    const CentreNextWindowOn placement(owner);
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

FileChoice Prompts::AskSavePath(HWND owner, const FileDialogOptions& options)
{
    return RunFileDialog(owner, options, CLSID_FileSaveDialog);
}

FileChoice Prompts::AskOpenPath(HWND owner, const FileDialogOptions& options)
{
    return RunFileDialog(owner, options, CLSID_FileOpenDialog);
}

Prompts& Prompts::Real()
{
    static Prompts real;
    return real;
}

UINT Prompts::ChooseFromMenu(HWND owner, HMENU menu, POINT screen)
{
    // The command is returned, not sent: the caller acts on it once the menu is gone.
    return static_cast<UINT>(::TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x,
                                                screen.y, owner, nullptr));
}

} // namespace win
