// Appending to a file: open or create without truncating, write at the end, and on a failed
// write cut the file back, so no half-written text stays behind.
#include "win/FileAppend.h"

#include "win/Files.h"
#include "win/Handles.h"

namespace win {

namespace {

// Best effort: the write's own error is what the caller reports.
void CutBack(HANDLE file, LARGE_INTEGER length)
{
    if (::SetFilePointerEx(file, length, nullptr, FILE_BEGIN)) {
        ::SetEndOfFile(file);
    }
}

} // namespace

DWORD FileWrites::Write(HANDLE file, const void* data, DWORD size, DWORD& written)
{
    written = 0;
    return ::WriteFile(file, data, size, &written, nullptr) ? 0 : ::GetLastError();
}

FileWrites& FileWrites::Real()
{
    static FileWrites real;
    return real;
}

DWORD WriteToFile(HANDLE file, std::string_view bytes)
{
    FileWrites& writes = Seam<FileWrites>::Get();
    return WriteAll(bytes, [file, &writes](const char* data, DWORD size, DWORD& written) {
        return writes.Write(file, data, size, written);
    });
}

DWORD AppendToFile(const std::wstring& path, std::string_view bytes)
{
    UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return ::GetLastError();
    }
    LARGE_INTEGER length{};
    if (!::GetFileSizeEx(file.get(), &length) || !::SetFilePointerEx(file.get(), length, nullptr, FILE_BEGIN)) {
        return ::GetLastError();
    }
    if (const DWORD error = WriteToFile(file.get(), bytes); error != 0) {
        CutBack(file.get(), length);
        return error;
    }
    return 0;
}

} // namespace win
