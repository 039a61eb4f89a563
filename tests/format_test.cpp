// win::Format with the C library as it answers here (MinGW's vswprintf tells the length it
// needs) and as ISO C's answers elsewhere (-1 for a buffer too short, glibc's and MSVC's): the
// program's formats give their texts, and a text of any length up to the bound comes whole.
#include "win/Format.h"
#include "win/Seam.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The C library's answers, counted.
class CountingPrinter : public win::WidePrinter {
public:
    int Print(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) override
    {
        ++calls;
        return WidePrinter::Print(buffer, size, format, args);
    }
    int calls = 0;
};

// ISO C's answer: -1 whenever the text does not fit, however long it is.
class IsoPrinter : public CountingPrinter {
public:
    int Print(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) override
    {
        const int length = CountingPrinter::Print(buffer, size, format, args);
        return length >= 0 && static_cast<size_t>(length) < size ? length : -1;
    }
};

// A format the library refuses at every size (an encoding error).
class RefusingPrinter : public CountingPrinter {
public:
    int Print(wchar_t*, size_t, const wchar_t*, va_list) override
    {
        ++calls;
        return -1;
    }
};

struct Formatted {
    const char* what;
    std::wstring made;
    std::wstring expected;
};

void ExpectTheProgramsFormats()
{
    const Formatted cases[] = {
        {"a count", win::Format(L"%d entries", 3), L"3 entries"},
        {"two counts", win::Format(L"%d of %d entries deleted successfully.", 2, 5),
         L"2 of 5 entries deleted successfully."},
        {"a version block's language and code page",
         win::Format(L"%04X%04X", unsigned{0x0409}, unsigned{0x04B0}), L"040904B0"},
        {"a UTC time", win::Format(L"%04u-%02u-%02uT%02u:%02u:%02uZ", 2026u, 12u, 24u, 5u, 0u, 7u),
         L"2026-12-24T05:00:07Z"},
        {"an error code", win::Format(L"Error %lu.", 4294967295ul), L"Error 4294967295."},
        {"a negative count", win::Format(L"%d runs", -1), L"-1 runs"},
        {"a count of 64 bits and a fraction", win::Format(L"%lld of %.1f MB", 123456789012LL, 12.5),
         L"123456789012 of 12.5 MB"},
        {"nothing to format", win::Format(L""), L""},
        {"a text of other scripts", win::Format(L"%ls=%d", L"Имя 名前", 1), L"Имя 名前=1"},
    };
    for (const Formatted& c : cases) {
        EXPECT_EQ(c.made, c.expected) << c.what;
    }
}

// Texts of thousands of characters: a failure names the length, not the text.
void ExpectText(const std::wstring& made, const std::wstring& expected, const char* what)
{
    EXPECT_EQ(made.size(), expected.size()) << what << ", " << expected.size() << " characters";
    EXPECT_TRUE(made == expected) << what << ", " << expected.size() << " characters";
}

void ExpectWholeTextsUpToTheBound()
{
    for (const size_t length : {size_t{1}, size_t{253}, size_t{254}, size_t{255}, size_t{256}, size_t{510},
                                size_t{511}, size_t{512}, size_t{100000}, win::kFormatLimit - 3}) {
        const std::wstring text(length, L'x');
        ExpectText(win::Format(L"%ls|%d", text.c_str(), 7), text + L"|7", "a text and a number");
    }
    const std::wstring longest(win::kFormatLimit - 1, L'y');
    ExpectText(win::Format(L"%ls", longest.c_str()), longest, "the longest text within the bound");
    const std::wstring tooLong(win::kFormatLimit, L'z');
    ExpectText(win::Format(L"%ls", tooLong.c_str()), L"", "a text as long as the bound");
}

TEST(Format, WithTheLibraryThatTellsTheLengthItNeeds)
{
    CountingPrinter library;
    win::ScopedSeam<win::WidePrinter> seam(library);
    ExpectTheProgramsFormats();
    ExpectWholeTextsUpToTheBound();

    library.calls = 0;
    const std::wstring text(100000, L'x');
    ExpectText(win::Format(L"%ls", text.c_str()), text, "a long text");
    EXPECT_EQ(library.calls, 2) << "the length it tells is taken at once";
}

TEST(Format, WithALibraryThatAnswersAsIsoCDoes)
{
    IsoPrinter library;
    win::ScopedSeam<win::WidePrinter> seam(library);
    ExpectTheProgramsFormats();
    ExpectWholeTextsUpToTheBound();
}

TEST(Format, AFormatTheLibraryRefusesGivesAnEmptyTextAfterBoundedTries)
{
    RefusingPrinter library;
    win::ScopedSeam<win::WidePrinter> seam(library);
    EXPECT_EQ(win::Format(L"%d entries", 3), L"");
    // One try per size, doubling from 256 characters up to the bound.
    EXPECT_EQ(library.calls, 13);
}

} // namespace
