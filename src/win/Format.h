// printf-style formatting into a wide string, the same with every C library.
#pragma once

#include "win/Seam.h"

#include <cstdarg>
#include <cstddef>
#include <string>

namespace win {

// No text the program makes comes near it; it also ends the retries for a format the C
// library keeps refusing, which answers -1 as a buffer too short does.
inline constexpr size_t kFormatLimit = size_t{1} << 20;

// printf-style formatting (wide texts as %ls) into a wide string shorter than kFormatLimit; a
// longer text or a format the C library refuses gives an empty text and a line on the debug
// output.
[[nodiscard]] std::wstring Format(const wchar_t* format, ...);

// vswprintf behind a seam. ISO C's answers -1 for a buffer too short (glibc's and MSVC's do),
// MinGW's the length it needs: a test puts in the former, which MinGW never gives.
class WidePrinter {
public:
    virtual ~WidePrinter() = default;
    // vswprintf: `size` counts the terminating null.
    virtual int Print(wchar_t* buffer, size_t size, const wchar_t* format, va_list args);

    static WidePrinter& Real();
};

} // namespace win
