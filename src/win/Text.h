// Wide-string helpers shared by every room: trimming, searching, comparing, formatting.
#pragma once

// Format has a file of its own; the callers that format with the other helpers find it here.
#include "win/Format.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace win {

// White space as the platform's string classes trim it: blank, tab, CR, LF, VT, FF.
[[nodiscard]] bool IsBlank(wchar_t c) noexcept;
[[nodiscard]] std::wstring Trim(std::wstring_view text);
[[nodiscard]] std::wstring TrimLeft(std::wstring_view text);
[[nodiscard]] std::wstring TrimRight(std::wstring_view text);

[[nodiscard]] bool Contains(std::wstring_view text, std::wstring_view part) noexcept;
[[nodiscard]] bool StartsWith(std::wstring_view text, std::wstring_view prefix) noexcept;
// The one case-blind rule for names (the store, the marks, the switches, the console): the
// platform's ordinal comparison, which folds each character by its upper-case table.
[[nodiscard]] bool EqualsNoCase(std::wstring_view a, std::wstring_view b) noexcept;
// `text` folded by the same table, as a key of names that EqualsNoCase holds equal.
[[nodiscard]] std::wstring FoldCase(std::wstring_view text);
[[nodiscard]] bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) noexcept;
[[nodiscard]] std::wstring ToLower(std::wstring_view text);
// The same into `lower`, whose room is used again.
void AssignLower(std::wstring& lower, std::wstring_view text);
// Bytes that order texts as the file browser orders names (numbers by their value, any case)
// when compared as plain bytes: one system call per text instead of one per comparison.
[[nodiscard]] std::string LogicalSortKey(std::wstring_view text);

// The text between double quotation marks, as messages name entries and paths.
[[nodiscard]] std::wstring Quoted(std::wstring_view text);
[[nodiscard]] std::wstring Join(const std::vector<std::wstring>& parts, std::wstring_view separator);
// `message` with `paragraph` after it, a blank line between them when `message` is not empty.
[[nodiscard]] std::wstring WithParagraph(std::wstring message, std::wstring_view paragraph);
[[nodiscard]] std::wstring ReplaceAll(std::wstring text, std::wstring_view from, std::wstring_view to);

// UTF-8 only at the edges where a file format asks for it. UTF-8 cannot carry a lone UTF-16
// surrogate (half of a pair): each is written as U+FFFD.
[[nodiscard]] std::string ToUtf8(std::wstring_view text);
// The same bytes appended to `utf8`, for the writers that put many cells into one buffer.
void AppendUtf8(std::string& utf8, std::wstring_view text);
// `text` with every surrogate that is not half of a pair replaced by U+FFFD.
[[nodiscard]] std::wstring WithoutLoneSurrogates(std::wstring_view text);
[[nodiscard]] std::wstring FromUtf8(std::string_view text);
// The system's ANSI code page, as the platform's own text files use it.
[[nodiscard]] std::wstring FromAnsi(std::string_view text);

// The system's own text for an error code (FormatMessageW), without the trailing line break.
[[nodiscard]] std::wstring SystemErrorText(unsigned long code);
// The system's text for an HRESULT (a long): that of its Win32 code when it carries one.
[[nodiscard]] std::wstring SystemErrorTextOf(long result);
// The same without its closing full stop, to stand inside a sentence.
[[nodiscard]] std::wstring SystemErrorPhrase(unsigned long code);

// A map keyed by text that is asked by a view (std::wstring_view, a literal) as well as by a
// string: a look-up makes no string of its own.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::wstring_view text) const noexcept { return std::hash<std::wstring_view>{}(text); }
};
template <class Value>
using TextMap = std::unordered_map<std::wstring, Value, TextHash, std::equal_to<>>;

} // namespace win
