// A console gets characters, since its code page may be any; a pipe or file gets UTF-8, which
// PowerShell and scripts read as such.
#include "cli/Streams.h"

#include "win/FileAppend.h"
#include "win/Text.h"

#include <algorithm>

namespace cli {

namespace {

// WriteConsoleW takes a bounded count of characters at a time on older systems.
constexpr size_t kConsoleChunk = 8192;

bool IsConsole(HANDLE stream)
{
    DWORD mode = 0;
    return ::GetConsoleMode(stream, &mode) != FALSE;
}

DWORD WriteToConsole(HANDLE stream, std::wstring_view text)
{
    while (!text.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min(text.size(), kConsoleChunk));
        if (!::WriteConsoleW(stream, text.data(), chunk, &written, nullptr)) {
            return ::GetLastError();
        }
        if (written == 0 || written > chunk) {
            return ERROR_WRITE_FAULT;
        }
        text.remove_prefix(written);
    }
    return 0;
}

} // namespace

Streams StandardStreams()
{
    return {::GetStdHandle(STD_OUTPUT_HANDLE), ::GetStdHandle(STD_ERROR_HANDLE)};
}

DWORD WriteUtf8(HANDLE stream, std::string_view text)
{
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
        return ERROR_INVALID_HANDLE;
    }
    return IsConsole(stream) ? WriteToConsole(stream, win::FromUtf8(text)) : win::WriteToFile(stream, text);
}

DWORD WriteText(HANDLE stream, std::wstring_view text)
{
    return WriteUtf8(stream, win::ToUtf8(text));
}

} // namespace cli
