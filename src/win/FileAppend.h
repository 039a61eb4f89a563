// Appending bytes to a file in one piece. The write itself is a seam: Wine cannot make a
// write fail, and a failed write must leave the file as it was.
#pragma once

#include "win/Seam.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace win {

class FileWrites {
public:
    virtual ~FileWrites() = default;
    // WriteFile on an open handle; returns 0 or the system's error code. Fewer bytes than
    // asked count as a failure (the caller sees `written`).
    virtual DWORD Write(HANDLE file, const void* data, DWORD size, DWORD& written);

    static FileWrites& Real();
};

// Appends `bytes` at the end of the file at `path`, creating it when it is missing and never
// emptying it. Either all bytes are appended or the file is cut back to its former length.
// Returns 0 or the system's error code.
[[nodiscard]] DWORD AppendToFile(const std::wstring& path, std::string_view bytes);

} // namespace win
