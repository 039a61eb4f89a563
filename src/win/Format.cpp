// printf-style formatting into a buffer that grows, within a bound, until the text fits.
#include "win/Format.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace win {

namespace {

constexpr size_t kFirstSize = 256;

// The size to try after `print` answered `length` for `size`; 0 when the bound is reached.
// The length, where the library tells it, is taken at once; otherwise the buffer doubles.
size_t NextSize(int length, size_t size) noexcept
{
    if (length >= 0) {
        const size_t needed = static_cast<size_t>(length) + 1;
        return needed <= kFormatLimit ? needed : 0;
    }
    return size < kFormatLimit ? std::min(size * 2, kFormatLimit) : 0;
}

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

std::wstring Format(const wchar_t* format, ...)
{
    WidePrinter& printer = Seam<WidePrinter>::Get();
    std::wstring text(kFirstSize, L'\0');
    for (;;) {
        va_list args;
        va_start(args, format);
        const int length = printer.Print(text.data(), text.size(), format, args);
        va_end(args);
        if (length >= 0 && static_cast<size_t>(length) < text.size()) {
            text.resize(static_cast<size_t>(length));
            return text;
        }
        const size_t next = NextSize(length, text.size());
        if (next == 0) {
            ::OutputDebugStringW(L"win::Format: the text reaches its bound, or the C library refused the format\n");
            return {};
        }
        text.resize(next);
    }
}

} // namespace win
