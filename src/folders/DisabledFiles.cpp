// Moving Startup-folder files into their disabled subfolder and back.
#include "folders/DisabledFiles.h"

#include "win/Files.h"

namespace folders {

namespace {

std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

DWORD EnsureFolder(const std::wstring& folder)
{
    const DWORD error = win::FileSystem().CreateFolder(folder);
    if (error == 0) {
        return 0;
    }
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
    // The subfolder is below the file's own folder, so on its volume: the move is one rename.
    return win::FileSystem().MoveWithinVolume(path, folder + L"\\" + FileNameOf(path), clash == FileClash::Replace);
}

} // namespace folders
