// Moving Startup-folder files into their disabled subfolder and back.
#include "folders/DisabledFiles.h"

namespace folders {

namespace {

std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

DWORD EnsureFolder(const std::wstring& folder)
{
    if (::CreateDirectoryW(folder.c_str(), nullptr)) {
        return 0;
    }
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return 0;
    }
    return error;
}

} // namespace

std::wstring DisabledSubfolder(const std::wstring& startupFolder)
{
    return startupFolder + L"\\" + kDisabledSubfolderName;
}

bool HoldsName(const std::wstring& folder, const std::wstring& name)
{
    return ::GetFileAttributesW((folder + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

DWORD MoveFileInto(const std::wstring& path, const std::wstring& folder, FileClash clash)
{
    if (const DWORD error = EnsureFolder(folder); error != 0) {
        return error;
    }
    const std::wstring target = folder + L"\\" + FileNameOf(path);
    // No MOVEFILE_COPY_ALLOWED: both folders are on one volume, so the move is a rename, never a
    // copy followed by a delete that a crash could cut in two.
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (clash == FileClash::Replace) {
        flags |= MOVEFILE_REPLACE_EXISTING;
    }
    if (!::MoveFileExW(path.c_str(), target.c_str(), flags)) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error;
    }
    return 0;
}

} // namespace folders
