// The real file-system calls.
#include "win/Files.h"

#include "win/CommandLine.h"
#include "win/Handles.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace win {

namespace {

// ReadFile and WriteFile move at most a DWORD at a time.
constexpr size_t kMaxChunk = 1u << 30;
// What a file read piece by piece is read in: large enough for few calls, small beside any file
// worth reading so.
constexpr size_t kReadChunk = 1u << 20;

UniqueKernelHandle OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition)
{
    return UniqueKernelHandle(
        ::CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A new file made of the pieces, flushed to the disk before it counts as written: what both of
// the seam's writes do.
DWORD WriteAndFlush(const std::wstring& path, const WritePieces& pieces)
{
    const UniqueKernelHandle file = OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file) {
        return ::GetLastError();
    }
    const DWORD error = pieces([&file](std::string_view bytes) {
        return WriteAll(bytes, [&file](const char* data, DWORD size, DWORD& written) {
            return ::WriteFile(file.get(), data, size, &written, nullptr) ? 0 : ::GetLastError();
        });
    });
    if (error != 0) {
        return error;
    }
    return ::FlushFileBuffers(file.get()) ? 0 : ::GetLastError();
}

} // namespace

DWORD Files::WriteNewFile(const std::wstring& path, std::string_view bytes)
{
    return WriteAndFlush(path, [bytes](const WritePiece& write) { return write(bytes); });
}

DWORD Files::WriteNewFileInPieces(const std::wstring& path, const WritePieces& pieces)
{
    return WriteAndFlush(path, pieces);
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

namespace {

// Whether another handle holds the file open: one asking to delete it and sharing nothing
// opens only when no other handle is open (or the rights refuse it: then it is not held).
bool HeldOpenElsewhere(const std::wstring& path)
{
    const UniqueKernelHandle probe(
        ::CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !probe && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

} // namespace

// A rename over a file that another handle holds open, even one sharing deletion, is refused
// with "access denied" by Windows and Wine alike (docs/STORE.md). That is told apart from a
// refusal of rights by asking whether either file is held; one that was held and closed just
// before the question is tried once more.
DWORD Files::SwapIn(const std::wstring& replacement, const std::wstring& target)
{
    constexpr int kTries = 2;
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return 0;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED) {
            return error;
        }
        if (HeldOpenElsewhere(target) || HeldOpenElsewhere(replacement)) {
            return ERROR_SHARING_VIOLATION;
        }
        if (attempt == kTries) {
            return error;
        }
    }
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

DWORD Files::MoveWithinVolume(const std::wstring& from, const std::wstring& to, bool replace)
{
    // No MOVEFILE_COPY_ALLOWED: a copy followed by a delete could be cut in two by a crash.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) {
        return 0;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error;
}

std::optional<std::wstring> Files::KnownFolder(const KNOWNFOLDERID& folder)
{
    return KnownFolderPath(folder);
}

namespace {

// The folders whose place the user's "User Shell Folders" key holds (where the shell itself
// keeps them, redirections included), by the name it holds them under.
struct ShellFolderName {
    const KNOWNFOLDERID* id;
    const wchar_t* name;
};
const ShellFolderName kUserShellFolders[] = {{&FOLDERID_RoamingAppData, L"AppData"}};

constexpr wchar_t kUserShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Read without the shell: loading it brings the window manager, COM and more into the
// console program, a third of the time it takes to list a key. Nothing when the key has no
// full path for the folder: the shell is asked then.
std::optional<std::wstring> FromUserShellFolders(const KNOWNFOLDERID& folder)
{
    const auto known = std::find_if(std::begin(kUserShellFolders), std::end(kUserShellFolders),
                                    [&folder](const ShellFolderName& entry) { return IsEqualGUID(*entry.id, folder); });
    if (known == std::end(kUserShellFolders)) {
        return std::nullopt;
    }
    std::wstring path(MAX_PATH, L'\0');
    for (int tries = 0; tries < 2; ++tries) {
        DWORD bytes = static_cast<DWORD>(path.size() * sizeof(wchar_t));
        // REG_EXPAND_SZ comes back expanded (and passes as REG_SZ), as the shell expands it.
        const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, kUserShellFoldersKey, known->name,
                                              RRF_RT_REG_SZ, nullptr, path.data(), &bytes);
        if (status == ERROR_MORE_DATA) {
            path.resize(bytes / sizeof(wchar_t) + 1);
            continue;
        }
        if (status != ERROR_SUCCESS) {
            return std::nullopt;
        }
        path.resize(wcsnlen(path.c_str(), bytes / sizeof(wchar_t)));
        const bool full = path.size() > 2 && ((path[1] == L':' && path[2] == L'\\') || path.starts_with(L"\\\\"));
        return full ? std::optional<std::wstring>(path) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::wstring> KnownFolderPath(const KNOWNFOLDERID& folder)
{
    if (auto kept = FromUserShellFolders(folder)) {
        return kept;
    }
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

namespace {

constexpr DWORD kSwapRetryPauseMs = 25;

// Swaps `newFile` in, trying again while another handle holds the file, at most `waitMs`.
DWORD SwapInWaiting(const std::wstring& newFile, const std::wstring& path, DWORD waitMs, const BeforeSwap& beforeSwap)
{
    const ULONGLONG deadline = ::GetTickCount64() + waitMs;
    for (;;) {
        if (beforeSwap) {
            if (const DWORD refused = beforeSwap(); refused != 0) {
                return refused;
            }
        }
        const DWORD error = FileSystem().SwapIn(newFile, path);
        if (!IsBusyError(error)) {
            return error;
        }
        if (::GetTickCount64() >= deadline) {
            return ERROR_SHARING_VIOLATION;
        }
        ::Sleep(kSwapRetryPauseMs);
    }
}

// The new file written beside `path` (with `written` its write's outcome) swapped in; nothing is
// left beside it when either step fails.
DWORD SwapInOrRemove(const std::wstring& newFile, const std::wstring& path, DWORD written, DWORD waitMs,
                     const BeforeSwap& beforeSwap)
{
    const DWORD error = written != 0 ? written : SwapInWaiting(newFile, path, waitMs, beforeSwap);
    if (error != 0) {
        ::DeleteFileW(newFile.c_str());
    }
    return error;
}

} // namespace

DWORD ReplaceWholeFile(const std::wstring& path, std::string_view bytes, DWORD waitMs, const BeforeSwap& beforeSwap)
{
    const std::wstring newFile = path + kReplacementSuffix;
    return SwapInOrRemove(newFile, path, FileSystem().WriteNewFile(newFile, bytes), waitMs, beforeSwap);
}

DWORD ReplaceFileInPieces(const std::wstring& path, const WritePieces& pieces, DWORD waitMs,
                          const BeforeSwap& beforeSwap)
{
    const std::wstring newFile = path + kReplacementSuffix;
    return SwapInOrRemove(newFile, path, FileSystem().WriteNewFileInPieces(newFile, pieces), waitMs, beforeSwap);
}

bool IsBusyError(DWORD error) noexcept
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool IsDevicePath(const std::wstring& path)
{
    const std::optional<std::wstring> full = FullPath(path);
    return full && full->starts_with(L"\\\\.\\");
}

OutputFile::OutputFile(std::wstring path) : m_path(std::move(path)) {}

OutputFile::~OutputFile()
{
    if (!m_committed && !m_device && m_file) {
        m_file.reset();
        ::DeleteFileW(m_written.c_str());
    }
}

DWORD OutputFile::Open()
{
    m_device = IsDevicePath(m_path);
    m_written = m_device ? m_path : m_path + kReplacementSuffix;
    m_file = m_device ? OpenFile(m_written, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING)
                      : OpenFile(m_written, GENERIC_WRITE, 0, CREATE_ALWAYS);
    return m_file ? 0 : ::GetLastError();
}

DWORD OutputFile::Write(std::string_view bytes)
{
    return WriteAll(bytes, [this](const char* data, DWORD size, DWORD& written) {
        return ::WriteFile(m_file.get(), data, size, &written, nullptr) ? 0 : ::GetLastError();
    });
}

DWORD OutputFile::Commit()
{
    if (m_device) {
        return 0;
    }
    if (!::FlushFileBuffers(m_file.get())) {
        return ::GetLastError();
    }
    m_file.reset();
    const DWORD error = SwapInWaiting(m_written, m_path, kReplaceWaitMs, {});
    if (error != 0) {
        ::DeleteFileW(m_written.c_str());
    }
    m_committed = true;  // swapped in, or removed
    return error;
}

namespace {

// No access asked for: enough to ask what the file is, and it opens beside any other handle.
// Folders open only with backup semantics.
UniqueKernelHandle OpenToIdentify(const std::wstring& path)
{
    return UniqueKernelHandle(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

} // namespace

std::optional<FileIdentity> IdentityOf(const std::wstring& path)
{
    const UniqueKernelHandle file = OpenToIdentify(path);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !::GetFileInformationByHandle(file.get(), &information)) {
        return std::nullopt;
    }
    return FileIdentity{information.dwVolumeSerialNumber,
                        (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

std::optional<std::wstring> ResolvedPath(const std::wstring& path)
{
    const UniqueKernelHandle file = OpenToIdentify(path);
    if (!file) {
        return std::nullopt;
    }
    const DWORD size = ::GetFinalPathNameByHandleW(file.get(), nullptr, 0, FILE_NAME_NORMALIZED);
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring resolved(size, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(file.get(), resolved.data(), size, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= size) {
        return std::nullopt;
    }
    resolved.resize(length);
    return resolved;
}

DWORD ReadWholeFile(const std::wstring& path, const std::function<char*(size_t)>& buffer, size_t& read)
{
    read = 0;
    const UniqueKernelHandle file =
        OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file) {
        return ::GetLastError();
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        return ::GetLastError();
    }
    const auto total = static_cast<size_t>(size.QuadPart);
    char* const into = buffer(total);
    while (read < total) {
        const DWORD chunk = static_cast<DWORD>(std::min(total - read, kMaxChunk));
        DWORD got = 0;
        if (!::ReadFile(file.get(), into + read, chunk, &got, nullptr)) {
            return ::GetLastError();
        }
        if (got == 0) {
            break; // the file shrank while we read it
        }
        read += got;
    }
    return 0;
}

DWORD ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    size_t read = 0;
    const DWORD error = ReadWholeFile(
        path,
        [&bytes](size_t size) {
            bytes.resize(size);
            return bytes.data();
        },
        read);
    bytes.resize(error == 0 ? read : 0);
    return error;
}

DWORD FileReader::Open(const std::wstring& path)
{
    m_file = OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    m_at = m_end = 0;
    m_error = m_file ? 0 : ::GetLastError();
    return m_error;
}

bool FileReader::Fill()
{
    if (!m_file || m_error != 0) {
        return false;
    }
    // Small beside a big file, large enough that a read is one call in thousands of bytes.
    constexpr size_t kBuffer = 64 * 1024;
    m_buffer.resize(kBuffer);
    DWORD got = 0;
    if (!::ReadFile(m_file.get(), m_buffer.data(), static_cast<DWORD>(m_buffer.size()), &got, nullptr)) {
        m_error = ::GetLastError();
        return false;
    }
    m_at = 0;
    m_end = got;
    return got != 0;
}

DWORD ReadFileInChunks(const std::wstring& path, const std::function<void(std::string_view)>& take)
{
    const UniqueKernelHandle file =
        OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file) {
        return ::GetLastError();
    }
    std::string chunk(kReadChunk, '\0');
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
            return ::GetLastError();
        }
        if (got == 0) {
            return 0;
        }
        take(std::string_view(chunk.data(), got));
    }
}

bool IsMissingFileError(DWORD error) noexcept
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The file system's own answer: the path library would load the shell with it.
bool IsDirectory(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsExistingFile(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace win
