// Reading a shortcut's target through the shell's link object.
#include "folders/ShortcutTarget.h"

#include "win/CommandLine.h"
#include "win/GrowingBuffer.h"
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
    std::wstring text;
    const auto attempt = [&link, &text](size_t room) {
        std::vector<wchar_t> path(room, L'\0');
        const HRESULT result = link.GetPath(path.data(), static_cast<int>(room), nullptr, SLGP_RAWPATH);
        if (result != S_OK) {
            // Tested against S_OK rather than with FAILED, because S_FALSE is a success code and
            // would pass as a path.
            return win::Fit::Failed(static_cast<DWORD>(result));  // S_FALSE: no file path
        }
        text = path.data();
        // A path that fills the room to its last character may have been cut, so it counts as too
        // small: with room for 260, 258 characters fit and 259 bring another try.
        return text.size() + 1 < room ? win::Fit::Fits() : win::Fit::TooSmall();
    };
    const DWORD error =
        win::GrowUntilItFits({L"folders::ReadShortcutTarget", MAX_PATH, win::kPathRoomBound, 5, 4}, attempt);
    return error == 0 && !text.empty() ? std::optional<std::wstring>(text) : std::nullopt;
}

} // namespace

bool IsShortcutFile(const std::wstring& path)
{
    // The length is tested first, since size() - 4 would wrap round for a shorter path and substr
    // would throw.
    return path.size() >= 4 && win::EqualsNoCase(std::wstring_view(path).substr(path.size() - 4), L".lnk");
}

std::optional<std::wstring> ReadShortcutTarget(const std::wstring& shortcut)
{
    win::ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(link.put())))) {
        return std::nullopt;
    }
    win::ComPtr<IPersistFile> file;
    // Both interfaces belong to one object: loading through IPersistFile fills the link that
    // RawTarget then asks, so the load must come first.
    if (FAILED(link->QueryInterface(IID_PPV_ARGS(file.put()))) ||
        FAILED(file->Load(shortcut.c_str(), STGM_READ | STGM_SHARE_DENY_NONE))) {
        return std::nullopt;
    }
    const std::optional<std::wstring> raw = RawTarget(*link.get());
    std::wstring target;
    // A failed expansion gives nothing, not the unexpanded text.
    if (!raw || win::ExpandEnvironment(*raw, target) != 0) {
        return std::nullopt;
    }
    return target;
}

} // namespace folders
