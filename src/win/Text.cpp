// Wide-string helpers shared by every room.
#include "win/Text.h"

#include "win/Handles.h"

#include <windows.h>

#include <algorithm>

namespace win {

// Compares against six characters and asks no locale, so a no-break space (U+00A0) is not blank
// here and the trimming functions keep it.
bool IsBlank(wchar_t c) noexcept
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

std::wstring TrimLeft(std::wstring_view text)
{
    // In a text that is all blanks `first` ends at size(), which substr accepts: the result is
    // empty, not an exception.
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) {
        ++first;
    }
    return std::wstring(text.substr(first));
}

std::wstring TrimRight(std::wstring_view text)
{
    size_t end = text.size();
    // `end` is one past the last character kept, so the test for zero comes before text[end - 1]
    // is read.
    while (end > 0 && IsBlank(text[end - 1])) {
        --end;
    }
    return std::wstring(text.substr(0, end));
}

std::wstring Trim(std::wstring_view text)
{
    // The string TrimRight returns lives until the whole expression is done, so the view TrimLeft
    // takes of it stays valid.
    return TrimLeft(TrimRight(text));
}

bool Contains(std::wstring_view text, std::wstring_view part) noexcept
{
    // An empty `part` is found at position 0, so each text contains it.
    return text.find(part) != std::wstring_view::npos;
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix) noexcept
{
    // substr cuts its count to what is there: a text shorter than the prefix gives a shorter piece
    // that compares unequal, and an empty prefix matches any text.
    return text.substr(0, prefix.size()) == prefix;
}

namespace {

// Answers with the CSTR_ values of CompareStringOrdinal; both callers of the kind "equal or not"
// need no more than CSTR_EQUAL.
int CompareNoCase(std::wstring_view a, std::wstring_view b) noexcept
{
    // An empty view may carry a null pointer, which CompareStringOrdinal takes for a bad argument,
    // so empty texts are settled without it. Two empty ones are equal.
    if (a.empty() || b.empty()) {
        return a.empty() && b.empty() ? CSTR_EQUAL : CSTR_LESS_THAN;
    }
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE);
}

} // namespace

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) noexcept
{
    // The ordinal comparison folds character by character and never changes a length, so texts of
    // different sizes are told apart without the system call.
    return a.size() == b.size() && CompareNoCase(a, b) == CSTR_EQUAL;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) noexcept
{
    // The size test keeps a text shorter than the prefix from going further; the piece compared
    // then has exactly the prefix's length.
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The invariant locale's upper case without linguistic rules is the table the ordinal
// comparison folds by (no Turkish dotless i, no sharp s turned into two letters).
std::wstring FoldCase(std::wstring_view text)
{
    std::wstring folded(text);
    // Plain ASCII folds alike in every locale: only its small letters change, without a kernel call.
    if (std::all_of(folded.begin(), folded.end(), [](wchar_t c) { return c < 0x80; })) {
        for (wchar_t& c : folded) {
            if (c >= L'a' && c <= L'z') {
                // The small and capital letters lie 0x20 apart: 'a' (0x61) becomes 'A' (0x41).
                c = static_cast<wchar_t>(c - (L'a' - L'A'));
            }
        }
        return folded;
    }
    if (!folded.empty()) {
        // One length serves for source and target, because this mapping without linguistic casing
        // gives one character for each it reads.
        const int length = static_cast<int>(folded.size());
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), length, folded.data(), length, nullptr,
                        nullptr, 0);
    }
    return folded;
}

void AssignLower(std::wstring& lower, std::wstring_view text)
{
    // What CharLowerBuffW does, from the kernel: that one would bring the window manager into
    // the console program with the first path it looks at.
    lower.assign(text);
    // Plain ASCII lowers alike in every locale (the mapping is not linguistic): no kernel call.
    if (std::all_of(lower.begin(), lower.end(), [](wchar_t c) { return c < 0x80; })) {
        for (wchar_t& c : lower) {
            if (c >= L'A' && c <= L'Z') {
                c = static_cast<wchar_t>(c + (L'a' - L'A'));
            }
        }
        return;
    }
    // An empty text never comes this far: all_of holds for it, and the ASCII branch has returned.
    // That matters because LCMapStringEx refuses a source length of zero.
    const int length = static_cast<int>(lower.size());
    (void)::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_LOWERCASE, text.data(), length, lower.data(), length, nullptr,
                          nullptr, 0);
}

std::wstring ToLower(std::wstring_view text)
{
    std::wstring lower;
    AssignLower(lower, text);
    return lower;
}

std::string LogicalSortKey(std::wstring_view text)
{
    // With SORT_DIGITSASNUMBERS "file2" comes before "file10"; by characters alone the '1' would
    // put "file10" first.
    constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE | SORT_DIGITSASNUMBERS;
    const int length = static_cast<int>(text.size());
    // The first call only measures. For LCMAP_SORTKEY the size is in bytes, not characters, and so
    // is the one handed to the second call.
    const int size = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, kFlags, text.data(), length, nullptr, 0, nullptr,
                                     nullptr, 0);
    // An empty text, or a call that fails, gets the empty key, which sorts before all others.
    if (size <= 0) {
        return {};
    }
    // A sort key is bytes, though the function's buffer is typed as characters.
    std::string key(static_cast<size_t>(size), '\0');
    const int written = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, kFlags, text.data(), length,
                                        reinterpret_cast<LPWSTR>(key.data()), size, nullptr, nullptr, 0);
    // Cut to what was really written, so a failed second call leaves an empty key rather than a
    // run of zero bytes.
    key.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return key;
}

std::wstring Quoted(std::wstring_view text)
{
    // Quotation marks inside the text stay as they are; nothing is escaped.
    std::wstring quoted;
    quoted.reserve(text.size() + 2);
    quoted += L'"';
    quoted += text;
    quoted += L'"';
    return quoted;
}

std::wstring WithParagraph(std::wstring message, std::wstring_view paragraph)
{
    if (!message.empty()) {
        message += L"\n\n";
    }
    message += paragraph;
    return message;
}

std::wstring Join(const std::vector<std::wstring>& parts, std::wstring_view separator)
{
    std::wstring joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes before each part but the first, and empty parts keep theirs: "a", ""
        // and "b" joined by "," give "a,,b".
        if (i > 0) {
            joined += separator;
        }
        joined += parts[i];
    }
    return joined;
}

std::wstring ReplaceAll(std::wstring text, std::wstring_view from, std::wstring_view to)
{
    // An empty `from` is found at every position, so the loop below would never end.
    if (from.empty()) {
        return text;
    }
    // The search goes on behind the text just put in, so a `to` that contains `from` is not
    // replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

namespace {

// U+FFFD is a single UTF-16 unit, so putting it in place of a lone half keeps the length of the
// text.
constexpr wchar_t kReplacement = 0xFFFD;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

std::wstring WithoutLoneSurrogates(std::wstring_view text)
{
    std::wstring clean(text);
    // A high half counts as paired only when a low half follows at once: D800 0041 DC00 becomes
    // FFFD 0041 FFFD.
    for (size_t at = 0; at < clean.size(); ++at) {
        if (IsHighSurrogate(clean[at]) && at + 1 < clean.size() && IsLowSurrogate(clean[at + 1])) {
            ++at; // a whole pair
        } else if (IsHighSurrogate(clean[at]) || IsLowSurrogate(clean[at])) {
            clean[at] = kReplacement;
        }
    }
    return clean;
}

// Encoded here in one pass rather than by the system, whose handling of a lone half varies
// and whose two calls a cell (sizing, then converting) cost more than the encoding itself.
void AppendUtf8(std::string& utf8, std::wstring_view text)
{
    // Most cells are ASCII to their end: that run is copied a character a byte, in one go.
    size_t ascii = 0;
    // Stops at the first character from 0x80 up; the loop further down takes over at that index.
    while (ascii < text.size() && text[ascii] < 0x80) {
        ++ascii;
    }
    const size_t end = utf8.size();
    utf8.resize(end + ascii);
    std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(ascii), utf8.begin() + static_cast<std::ptrdiff_t>(end),
                   [](wchar_t c) { return static_cast<char>(c); });
    if (ascii == text.size()) {
        return;
    }
    // A lower bound, since each remaining unit gives at least one byte; longer sequences make the
    // string grow by itself.
    utf8.reserve(utf8.size() + text.size() - ascii);
    for (size_t at = ascii; at < text.size(); ++at) {
        char32_t c = text[at];
        if (IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The low half is then skipped, or it would be written again as a lone one.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            ++at;
        } else if (IsHighSurrogate(text[at]) || IsLowSurrogate(text[at])) {
            c = kReplacement;
        }
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes, five bits and six: U+00E9 becomes C3 A9.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes, four bits and twice six: U+20AC becomes E2 82 AC. U+FFFD for a lone
            // half goes this way too.
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Four bytes, reached only by a joined pair: U+1F600 becomes F0 9F 98 80.
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

std::string ToUtf8(std::wstring_view text)
{
    std::string utf8;
    AppendUtf8(utf8, text);
    return utf8;
}

namespace {

std::wstring FromCodePage(std::string_view text, UINT codePage)
{
    // MultiByteToWideChar fails on a length of zero, so an empty text is answered here.
    if (text.empty()) {
        return {};
    }
    // The length is given, so the size counts no terminator and zero bytes inside the text are
    // converted like others. With no flags set, invalid bytes do not make the call fail.
    const int size = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

} // namespace

std::wstring FromUtf8(std::string_view text)
{
    return FromCodePage(text, CP_UTF8);
}

std::wstring FromAnsi(std::string_view text)
{
    return FromCodePage(text, CP_ACP);
}

std::wstring SystemErrorText(unsigned long code)
{
    UniqueLocalMemory<wchar_t> buffer;
    // The system allocates the buffer and writes its address through the pointer passed as the
    // text argument. IGNORE_INSERTS leaves placeholders such as %1 in the text, as there are no
    // arguments to fill them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
    // System messages end in a line break, which TrimRight takes off. A code without a message
    // still gets a text, such as "Error 5." for 5.
    return length > 0 ? TrimRight(std::wstring_view(buffer.get(), length)) : Format(L"Error %lu.", code);
}

} // namespace win

namespace win {

std::wstring SystemErrorTextOf(long result)
{
    // 0x80070005 carries the Win32 facility, so its low 16 bits, 5, are looked up; an HRESULT of
    // another facility is looked up whole.
    const bool fromSystem = HRESULT_FACILITY(result) == FACILITY_WIN32;
    return SystemErrorText(fromSystem ? HRESULT_CODE(result) : static_cast<unsigned long>(result));
}

std::wstring SystemErrorPhrase(unsigned long code)
{
    std::wstring text = SystemErrorText(code);
    // Takes off one full stop, so the fallback "Error 5." becomes "Error 5" as well.
    if (!text.empty() && text.back() == L'.') {
        text.pop_back();
    }
    return text;
}

} // namespace win
