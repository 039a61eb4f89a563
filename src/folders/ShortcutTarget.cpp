// Reading a shortcut's target through the shell's link object.
#include "folders/ShortcutTarget.h"

#include "win/CommandLine.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

namespace folders {

namespace {

// GetPath gives no size; the room grows until the path leaves some over.
std::optional<std::wstring> RawTarget(IShellLinkW& link)
{
    for (size_t room = MAX_PATH; room <= 32768; room *= 4) {
        std::vector<wchar_t> path(room, L'\0');
        const HRESULT result = link.GetPath(path.data(), static_cast<int>(room), nullptr, SLGP_RAWPATH);
        if (result != S_OK) {
            return std::nullopt;  // S_FALSE: no file path; anything else: unreadable
        }
        const std::wstring text(path.data());
        if (text.size() + 1 < room) {
            return text.empty() ? std::nullopt : std::optional<std::wstring>(text);
        }
    }
    return std::nullopt;
}

} // namespace

bool IsShortcutFile(const std::wstring& path)
{
    return path.size() >= 4 && win::EqualsNoCase(std::wstring_view(path).substr(path.size() - 4), L".lnk");
}

std::optional<std::wstring> ReadShortcutTarget(const std::wstring& shortcut)
{
    win::ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put()))) {
        return std::nullopt;
    }
    win::ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.put())) ||
        FAILED(file->Load(shortcut.c_str(), STGM_READ | STGM_SHARE_DENY_NONE))) {
        return std::nullopt;
    }
    const std::optional<std::wstring> raw = RawTarget(*link.get());
    return raw ? std::optional<std::wstring>(win::ExpandEnvironment(*raw)) : std::nullopt;
}

} // namespace folders
