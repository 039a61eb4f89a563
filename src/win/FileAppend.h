// Writing bytes to an open file, and appending them to a file in one piece. The write itself
// is a seam: Wine cannot make a write fail, and a failed append must leave the file as it was.
#pragma once

#include "win/Seam.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace win {

class FileWrites {
public:
    virtual ~FileWrites() = default;
    // One WriteFile on an open handle: returns 0 or the system's error code, and in `written`
    // how many bytes it wrote, which may be fewer than asked.
    virtual DWORD Write(HANDLE file, const void* data, DWORD size, DWORD& written);

    static FileWrites& Real();
};

// Writes all of `bytes` at the file's position, one Write after the other (WriteAll): a short
// write goes on with the rest, and one that writes nothing ends with ERROR_WRITE_FAULT.
// Returns 0 or the system's error code.
[[nodiscard]] DWORD WriteToFile(HANDLE file, std::string_view bytes);

// Appends `bytes` at the end of the file at `path`, creating it when it is missing and never
// emptying it. Either all bytes are appended or the file is cut back to its former length.
// Returns 0 or the system's error code.
[[nodiscard]] DWORD AppendToFile(const std::wstring& path, std::string_view bytes);

} // namespace win
