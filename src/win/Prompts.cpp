// The real message boxes and file dialogs (Vista-style common item dialogs).
#include "win/Prompts.h"

#include "win/Placement.h"

#include <shobjidl.h>

namespace win {

namespace {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr()
    {
        if (m_ptr) {
            m_ptr->Release();
        }
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return m_ptr; }
    T** put() { return &m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
};

std::optional<SavedFile> RunFileDialog(HWND owner, const FileDialogOptions& options, REFCLSID kind)
{
    ComPtr<IFileDialog> dialog;
    if (FAILED(::CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put())))) {
        return std::nullopt;
    }
    std::vector<COMDLG_FILTERSPEC> specs;
    for (const FileFilter& filter : options.filters) {
        specs.push_back({filter.name.c_str(), filter.pattern.c_str()});
    }
    if (!specs.empty()) {
        dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    }
    if (!options.defaultExtension.empty()) {
        dialog->SetDefaultExtension(options.defaultExtension.c_str());
    }
    if (!options.proposedName.empty()) {
        dialog->SetFileName(options.proposedName.c_str());
    }
    if (!options.title.empty()) {
        dialog->SetTitle(options.title.c_str());
    }
    FILEOPENDIALOGOPTIONS flags = 0;
    dialog->GetOptions(&flags);
    flags |= FOS_FORCEFILESYSTEM;
    flags = options.mustExist ? (flags | FOS_FILEMUSTEXIST) : (flags & ~FOS_OVERWRITEPROMPT);
    dialog->SetOptions(flags);
    HRESULT shown = E_FAIL;
    {
        const CentreNextWindowOn placement(owner);
        shown = dialog->Show(owner);
    }
    if (FAILED(shown)) {
        return std::nullopt;
    }
    ComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.put()))) {
        return std::nullopt;
    }
    wchar_t* path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        return std::nullopt;
    }
    SavedFile chosen{path};
    ::CoTaskMemFree(path);
    // One-based; a dialog without filters has none to say.
    if (UINT type = 0; SUCCEEDED(dialog->GetFileTypeIndex(&type)) && type > 0) {
        chosen.filter = type - 1;
    }
    return chosen;
}

} // namespace

int Prompts::Message(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    // The system centres a message box on its monitor; we want it over the window it belongs to.
    const CentreNextWindowOn placement(owner);
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

std::optional<SavedFile> Prompts::AskSavePath(HWND owner, const FileDialogOptions& options)
{
    return RunFileDialog(owner, options, CLSID_FileSaveDialog);
}

std::optional<std::wstring> Prompts::AskOpenPath(HWND owner, const FileDialogOptions& options)
{
    auto chosen = RunFileDialog(owner, options, CLSID_FileOpenDialog);
    return chosen ? std::optional<std::wstring>(std::move(chosen->path)) : std::nullopt;
}

Prompts& Prompts::Real()
{
    static Prompts real;
    return real;
}

} // namespace win
