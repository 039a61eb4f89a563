// A console gets characters, since its code page may be any; a pipe or file gets UTF-8, which
// PowerShell and scripts read as such.
#include "cli/Streams.h"

#include "win/Text.h"

#include <algorithm>

namespace cli {

namespace {

// WriteConsoleW takes a bounded count of characters at a time on older systems.
constexpr size_t kConsoleChunk = 8192;
constexpr size_t kFileChunk = 1u << 20;

bool IsConsole(HANDLE stream)
{
    DWORD mode = 0;
    return ::GetConsoleMode(stream, &mode) != FALSE;
}

// Writes `text` in pieces of at most `chunk` units through `write`, which says how many it took.
template <class Unit, class Write>
DWORD WriteInPieces(std::basic_string_view<Unit> text, size_t chunk, Write write)
{
    while (!text.empty()) {
        DWORD written = 0;
        if (!write(text.data(), static_cast<DWORD>(std::min(text.size(), chunk)), written)) {
            return ::GetLastError();
        }
        if (written == 0) {
            return ERROR_WRITE_FAULT;
        }
        text.remove_prefix(written);
    }
    return 0;
}

DWORD WriteToConsole(HANDLE stream, std::wstring_view text)
{
    return WriteInPieces(text, kConsoleChunk, [stream](const wchar_t* data, DWORD count, DWORD& written) {
        return ::WriteConsoleW(stream, data, count, &written, nullptr) != FALSE;
    });
}

DWORD WriteBytes(HANDLE stream, std::string_view bytes)
{
    return WriteInPieces(bytes, kFileChunk, [stream](const char* data, DWORD count, DWORD& written) {
        return ::WriteFile(stream, data, count, &written, nullptr) != FALSE;
    });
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
    return IsConsole(stream) ? WriteToConsole(stream, win::FromUtf8(text)) : WriteBytes(stream, text);
}

DWORD WriteText(HANDLE stream, std::wstring_view text)
{
    return WriteUtf8(stream, win::ToUtf8(text));
}

} // namespace cli
