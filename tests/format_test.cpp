// win::Format as the program calls it: the formats of its messages, version-block keys and UTC
// times give the same text at every length, including those around the buffer's first size.
#include "win/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Formatted {
    const char* what;
    std::wstring made;
    std::wstring expected;
};

TEST(Format, TheFormatsTheProgramUsesGiveTheirTexts)
{
    const Formatted cases[] = {
        {"a count", win::Format(L"%d entries", 3), L"3 entries"},
        {"two counts", win::Format(L"%d outof %d entries deleted successfully.", 2, 5),
         L"2 outof 5 entries deleted successfully."},
        {"a version block's language and code page",
         win::Format(L"%04X%04X", unsigned{0x0409}, unsigned{0x04B0}), L"040904B0"},
        {"a UTC time",
         win::Format(L"%04u-%02u-%02uT%02u:%02u:%02uZ", 2026u, 12u, 24u, 5u, 0u, 7u), L"2026-12-24T05:00:07Z"},
        {"an error code", win::Format(L"Error %lu.", 4294967295ul), L"Error 4294967295."},
        {"a negative count", win::Format(L"%d runs", -1), L"-1 runs"},
        {"nothing to format", win::Format(L""), L""},
        {"a text of other scripts", win::Format(L"%ls=%d", L"Имя 名前", 1), L"Имя 名前=1"},
    };
    for (const Formatted& c : cases) {
        EXPECT_EQ(c.made, c.expected) << c.what;
    }
}

TEST(Format, ATextOfAnyLengthUpToItsBoundIsWhole)
{
    for (const size_t length : {size_t{1}, size_t{254}, size_t{255}, size_t{256}, size_t{257}, size_t{511},
                                size_t{512}, size_t{100000}, (size_t{1} << 20) - 3}) {
        const std::wstring longText(length, L'x');
        const std::wstring made = win::Format(L"%ls|%d", longText.c_str(), 7);
        EXPECT_EQ(made.size(), length + 2) << length;
        EXPECT_EQ(made, longText + L"|7") << length;
    }
}

TEST(Format, ATextBeyondItsBoundIsEmpty)
{
    const std::wstring tooLong(size_t{1} << 20, L'x');
    EXPECT_EQ(win::Format(L"%ls", tooLong.c_str()), L"");
}

} // namespace
