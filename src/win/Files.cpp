// The real file-system calls.
#include "win/Files.h"

#include "win/Handles.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

namespace win {

namespace {

// ReadFile and WriteFile move at most a DWORD at a time.
constexpr size_t kMaxChunk = 1u << 30;

UniqueKernelHandle OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition)
{
    return UniqueKernelHandle(
        ::CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

} // namespace

DWORD Files::WriteNewFile(const std::wstring& path, std::string_view bytes)
{
    const UniqueKernelHandle file = OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file) {
        return ::GetLastError();
    }
    const DWORD error = WriteAll(bytes, [&file](const char* data, DWORD size, DWORD& written) {
        return ::WriteFile(file.get(), data, size, &written, nullptr) ? 0 : ::GetLastError();
    });
    if (error != 0) {
        return error;
    }
    return ::FlushFileBuffers(file.get()) ? 0 : ::GetLastError();
}

DWORD WriteAll(std::string_view bytes, const std::function<DWORD(const char*, DWORD, DWORD&)>& writeChunk)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), kMaxChunk));
        DWORD written = 0;
        if (const DWORD error = writeChunk(bytes.data(), chunk, written); error != 0) {
            return error;
        }
        // A write that succeeds without writing would otherwise be asked again for ever.
        if (written == 0 || written > chunk) {
            return ERROR_WRITE_FAULT;
        }
        bytes.remove_prefix(written);
    }
    return 0;
}

DWORD Files::SwapIn(const std::wstring& replacement, const std::wstring& target)
{
    return ::MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : ::GetLastError();
}

DWORD Files::OpenExclusive(const std::wstring& path, UniqueKernelHandle& handle)
{
    // Reading is all the handle needs, so a file made by an elevated window opens as well; the
    // file goes with the last handle, so none is left behind.
    handle.reset(::CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return handle ? 0 : ::GetLastError();
}

DWORD Files::CreateFolder(const std::wstring& path)
{
    return ::CreateDirectoryW(path.c_str(), nullptr) ? 0 : ::GetLastError();
}

std::optional<std::wstring> Files::KnownFolder(const KNOWNFOLDERID& folder)
{
    return KnownFolderPath(folder);
}

std::optional<std::wstring> KnownFolderPath(const KNOWNFOLDERID& folder)
{
    // A Startup folder that is not there yet is still where its files would be: its path is
    // asked for without the shell's check that it exists.
    UniqueCoTaskMemory<wchar_t> path;
    if (FAILED(::SHGetKnownFolderPath(folder, KF_FLAG_DONT_VERIFY, nullptr, path.put())) || !path ||
        path.get()[0] == L'\0') {
        return std::nullopt;
    }
    return std::wstring(path.get());
}

Files& Files::Real()
{
    static Files real;
    return real;
}

DWORD ReplaceWholeFile(const std::wstring& path, std::string_view bytes)
{
    const std::wstring newFile = path + L".new";
    Files& files = FileSystem();
    DWORD error = files.WriteNewFile(newFile, bytes);
    if (error == 0) {
        error = files.SwapIn(newFile, path);
    }
    if (error != 0) {
        ::DeleteFileW(newFile.c_str());
    }
    return error;
}

DWORD ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    bytes.clear();
    const UniqueKernelHandle file =
        OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file) {
        return ::GetLastError();
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        return ::GetLastError();
    }
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min(bytes.size() - done, kMaxChunk));
        DWORD read = 0;
        if (!::ReadFile(file.get(), bytes.data() + done, chunk, &read, nullptr)) {
            return ::GetLastError();
        }
        if (read == 0) {
            break; // the file shrank while we read it
        }
        done += read;
    }
    bytes.resize(done);
    return 0;
}

bool IsMissingFileError(DWORD error) noexcept
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IsDirectory(const std::wstring& path)
{
    return ::PathIsDirectoryW(path.c_str()) != FALSE;
}

bool IsExistingFile(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace win
