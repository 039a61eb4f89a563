// A console gets characters, since its code page may be any; a pipe or file gets UTF-8, which
// PowerShell and scripts read as such.
#include "cli/Streams.h"

#include "win/FileAppend.h"
#include "win/Files.h"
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

// The characters go through the one write loop as their bytes; the loop only ever moves whole
// characters, since it starts at an even count and each chunk written is a whole number of them.
DWORD WriteToConsole(HANDLE stream, std::wstring_view text)
{
    const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return win::WriteAll(bytes, [stream](const char* data, DWORD size, DWORD& written) -> DWORD {
        const auto characters = static_cast<DWORD>(std::min<size_t>(size / sizeof(wchar_t), kConsoleChunk));
        DWORD writtenCharacters = 0;
        if (!::WriteConsoleW(stream, reinterpret_cast<const wchar_t*>(data), characters, &writtenCharacters,
                             nullptr)) {
            return ::GetLastError();
        }
        written = writtenCharacters * sizeof(wchar_t);
        return 0;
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
    return Utf8Stream(stream).Write(text);
}

Utf8Stream::Utf8Stream(HANDLE stream) : m_stream(stream), m_console(IsConsole(stream)) {}

DWORD Utf8Stream::Write(std::string_view text) const
{
    if (m_stream == nullptr || m_stream == INVALID_HANDLE_VALUE) {
        return ERROR_INVALID_HANDLE;
    }
    return m_console ? WriteToConsole(m_stream, win::FromUtf8(text)) : win::WriteToFile(m_stream, text);
}

DWORD WriteText(HANDLE stream, std::wstring_view text)
{
    return WriteUtf8(stream, win::ToUtf8(text));
}

void Complain(const Streams& streams, const std::wstring& line)
{
    WriteText(streams.error, line + L"\n");
}

} // namespace cli
