// Writing to the standard output and error: wide characters on a console, UTF-8 bytes without
// a byte-order mark to a pipe or a file.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace cli {

struct Streams {
    HANDLE out = nullptr;
    HANDLE error = nullptr;
};

// The process's standard output and error.
[[nodiscard]] Streams StandardStreams();

// Writes UTF-8 text: on a console as WriteConsoleW gives it characters, anywhere else as the
// bytes themselves. Returns 0 or the system's error code.
DWORD WriteUtf8(HANDLE stream, std::string_view text);
DWORD WriteText(HANDLE stream, std::wstring_view text);

// WriteUtf8 for a stream written to many times, such as a listing's: whether it is a console is
// asked once, not for each piece (under Wine each asking is a call to its server).
class Utf8Stream {
public:
    explicit Utf8Stream(HANDLE stream);
    DWORD Write(std::string_view text) const;

private:
    HANDLE m_stream;
    bool m_console;
};
// One line on the standard error.
void Complain(const Streams& streams, const std::wstring& line);

} // namespace cli
