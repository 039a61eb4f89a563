// printf-style formatting into a buffer that grows, within a bound, until the text fits.
#include "win/Format.h"

#include "win/GrowingBuffer.h"

#include <windows.h>

#include <cwchar>

namespace win {

namespace {

constexpr size_t kFirstSize = 256;
// Doubling from the first size reaches the bound in this many tries.
constexpr int kMostTries = 13;

} // namespace

int WidePrinter::Print(wchar_t* buffer, size_t size, const wchar_t* format, va_list args)
{
    return std::vswprintf(buffer, size, format, args);
}

WidePrinter& WidePrinter::Real()
{
    static WidePrinter real;
    return real;
}

// The length, where the library tells it, is taken at once; otherwise the buffer doubles.
std::wstring Format(const wchar_t* format, ...)
{
    WidePrinter& printer = Seam<WidePrinter>::Get();
    std::wstring text;
    int length = -1;
    va_list args;
    va_start(args, format);
    const DWORD error = GrowUntilItFits({L"win::Format", kFirstSize, kFormatLimit, kMostTries}, [&](size_t room) {
        text.resize(room);
        va_list attempt;
        va_copy(attempt, args);
        length = printer.Print(text.data(), room, format, attempt);
        va_end(attempt);
        if (length >= 0 && static_cast<size_t>(length) < room) {
            return Fit::Fits();
        }
        // -1 is also the answer to a format the library refuses, at every size.
        return Fit::TooSmall(length >= 0 ? static_cast<size_t>(length) + 1 : 0);
    });
    va_end(args);
    if (error != 0) {
        return {};
    }
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace win
