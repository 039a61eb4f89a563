// Whole-file reads and the file-system steps that replace a file safely, with the steps Wine
// cannot make fail (a write, a swap, a folder creation, the shell's folder lookup) behind one seam.
#pragma once

#include "win/Handles.h"
#include "win/Seam.h"

#include <windows.h>
#include <shtypes.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// Hands a piece of a file being written to the disk; returns 0 or the system's error code.
using WritePiece = std::function<DWORD(std::string_view)>;
// Writes a file's bytes through `write` piece by piece; returns 0 or the first error.
using WritePieces = std::function<DWORD(const WritePiece& write)>;

class Files {
public:
    virtual ~Files() = default;
    // Creates (or truncates) `path`, writes exactly `bytes` and flushes them to the disk.
    // Returns 0 or the system's error code.
    virtual DWORD WriteNewFile(const std::wstring& path, std::string_view bytes);
    // The same with the bytes made as they are written: a file too big to hold twice.
    virtual DWORD WriteNewFileInPieces(const std::wstring& path, const WritePieces& pieces);
    // Puts `replacement` in the place of `target` in one step, replacing a target that exists;
    // until that step succeeds the target stays as it was. Returns 0 or the system's error code:
    // ERROR_SHARING_VIOLATION when another handle holds either file open (the system itself
    // says "access denied" for a target open with delete sharing), ERROR_ACCESS_DENIED only
    // when the rights or a read-only mark refuse it.
    virtual DWORD SwapIn(const std::wstring& replacement, const std::wstring& target);
    // Opens `path` for reading with no sharing at all, creating it when it is missing, so that
    // no other handle to it can be opened while `handle` lives; the file is deleted when the
    // handle closes. Returns 0 or the system's error
    // code (ERROR_SHARING_VIOLATION while another handle is open).
    virtual DWORD OpenExclusive(const std::wstring& path, UniqueKernelHandle& handle);
    // CreateDirectoryW without security attributes. Returns 0 or the system's error code.
    virtual DWORD CreateFolder(const std::wstring& path);
    // Renames `from` to `to` on the same volume (never a copy), written through to the disk;
    // a file at `to` is replaced only when `replace` is true, else ERROR_ALREADY_EXISTS.
    // Returns 0 or the system's error code.
    virtual DWORD MoveWithinVolume(const std::wstring& from, const std::wstring& to, bool replace);
    // KnownFolderPath: the shell's path of a known folder; nullopt when the shell has none.
    virtual std::optional<std::wstring> KnownFolder(const KNOWNFOLDERID& folder);

    static Files& Real();
};

inline Files& FileSystem() { return Seam<Files>::Get(); }

// The shell's path of a known folder (SHGetKnownFolderPath), whether the folder exists or not,
// never created; nullopt when the shell has none. Files' default KnownFolder; the Startup
// folders are looked up here directly, past the seam.
[[nodiscard]] std::optional<std::wstring> KnownFolderPath(const KNOWNFOLDERID& folder);

// How long a replacement waits for other handles on the file to close before it gives up.
inline constexpr DWORD kReplaceWaitMs = 3000;
// The suffix of the file a replacement is written to before it is swapped in.
inline constexpr wchar_t kReplacementSuffix[] = L".new";

// Called after the new file is written and before each try to swap it in; anything but 0 ends
// the replacement with that code and leaves the file as it is.
using BeforeSwap = std::function<DWORD()>;

// Replaces (or creates) the file at `path` with exactly `bytes`: they are written and flushed
// beside it, as `path` + ".new", and swapped in, so the file is always either the old or the
// new one. A swap refused because another program holds the file open is tried again until
// `waitMs` has passed, then ERROR_SHARING_VIOLATION. Returns 0 or the system's error code; on
// failure nothing is left beside it.
[[nodiscard]] DWORD ReplaceWholeFile(const std::wstring& path, std::string_view bytes, DWORD waitMs = kReplaceWaitMs,
                                     const BeforeSwap& beforeSwap = {});
// The same with the bytes written piece by piece as `pieces` makes them.
[[nodiscard]] DWORD ReplaceFileInPieces(const std::wstring& path, const WritePieces& pieces,
                                        DWORD waitMs = kReplaceWaitMs, const BeforeSwap& beforeSwap = {});
// Another handle holds the file: it may pass.
[[nodiscard]] bool IsBusyError(DWORD error) noexcept;

// A device such as NUL or CON (its full path begins with "\\.\"): nothing to swap there.
[[nodiscard]] bool IsDevicePath(const std::wstring& path);
// A file written as it goes, replaced as ReplaceWholeFile replaces one: the bytes go to
// `path` + ".new" beside it, which Commit flushes and swaps in; until then the file is as it
// was, and a new file never committed is removed. A device is written to directly.
class OutputFile {
public:
    explicit OutputFile(std::wstring path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Each returns 0 or the system's error code.
    [[nodiscard]] DWORD Open();
    [[nodiscard]] DWORD Write(std::string_view bytes);
    [[nodiscard]] DWORD Commit();

private:
    std::wstring m_path;
    std::wstring m_written;  // the new file, or the device itself
    bool m_device = false;
    bool m_committed = false;
    UniqueKernelHandle m_file;
};

// Which file a path names, whatever its spelling: case, slashes, links and short names are
// resolved by the file system through an open handle.
struct FileIdentity {
    DWORD volume = 0;
    ULONGLONG index = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of an existing file or folder; nothing when it cannot be opened.
[[nodiscard]] std::optional<FileIdentity> IdentityOf(const std::wstring& path);
// The path the file system resolves an existing file or folder to (links followed, long
// names); nothing when it cannot be opened.
[[nodiscard]] std::optional<std::wstring> ResolvedPath(const std::wstring& path);

// Hands `bytes` to `writeChunk` (which writes at most its size, says how much it wrote, and
// returns 0 or the system's error code) until all are written. A chunk that writes nothing
// ends it with ERROR_WRITE_FAULT. Returns 0 or the error.
[[nodiscard]] DWORD WriteAll(std::string_view bytes,
                             const std::function<DWORD(const char*, DWORD, DWORD&)>& writeChunk);

// The whole file into `bytes`. Returns 0 or the system's error code (ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND when there is no such file).
[[nodiscard]] DWORD ReadWholeFile(const std::wstring& path, std::string& bytes);
// The same into memory of the caller's: `buffer(size)` gives room for the file's `size` bytes;
// `read` says how many came (fewer when the file shrank meanwhile).
[[nodiscard]] DWORD ReadWholeFile(const std::wstring& path, const std::function<char*(size_t)>& buffer,
                                  size_t& read);
// The file handed to `take` piece by piece, holding one piece at a time; opened as ReadWholeFile opens it.
[[nodiscard]] DWORD ReadFileInChunks(const std::wstring& path, const std::function<void(std::string_view)>& take);
[[nodiscard]] bool IsMissingFileError(DWORD error) noexcept;

// A file read front to back a byte at a time through a buffer of its own, for a parser that
// pulls its input; opened as ReadWholeFile opens it.
class FileReader {
public:
    // Returns 0 or the system's error code.
    [[nodiscard]] DWORD Open(const std::wstring& path);
    // The next byte, or -1 at the end of the file or on a read error (Error() tells them apart).
    [[nodiscard]] int Next()
    {
        if (m_at == m_end && !Fill()) {
            return -1;
        }
        return static_cast<unsigned char>(m_buffer[m_at++]);
    }
    [[nodiscard]] DWORD Error() const noexcept { return m_error; }

private:
    bool Fill();

    UniqueKernelHandle m_file;
    std::string m_buffer;
    size_t m_at = 0;
    size_t m_end = 0;
    DWORD m_error = 0;
};
[[nodiscard]] bool IsDirectory(const std::wstring& path);
// Whether `path` names an existing file that is not a folder.
[[nodiscard]] bool IsExistingFile(const std::wstring& path);

} // namespace win
