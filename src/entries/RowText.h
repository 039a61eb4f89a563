// A row's text that may be a part of a buffer the row shares with the other rows read from it:
// the lines of a store's section of half a million entries become rows that point into the
// store's one buffer, with no heap block of their own. Immutable; a copy shares the text.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace entries {

class RowText {
public:
    RowText() = default;
    // A copy of the text, held by this text alone.
    RowText(std::wstring_view text);  // NOLINT(google-explicit-constructor): a row's text is set as a string is
    RowText(const std::wstring& text) : RowText(std::wstring_view(text)) {}  // NOLINT(google-explicit-constructor)
    RowText(const wchar_t* text) : RowText(std::wstring_view(text)) {}      // NOLINT(google-explicit-constructor)
    // A part of a buffer that `owner` keeps alive; nothing is copied.
    [[nodiscard]] static RowText Within(std::shared_ptr<const void> owner, std::wstring_view part);

    operator std::wstring_view() const noexcept { return View(); }  // NOLINT(google-explicit-constructor)
    [[nodiscard]] std::wstring_view View() const noexcept { return {m_text.get(), m_size}; }
    // The same text held by this text alone: a part of a buffer no longer keeps the buffer.
    [[nodiscard]] RowText Own() const { return RowText(View()); }
    // A string of its own, ending in a zero as the system's calls want it.
    [[nodiscard]] std::wstring Copy() const { return std::wstring(View()); }

    [[nodiscard]] const wchar_t* data() const noexcept { return m_text.get(); }
    [[nodiscard]] size_t size() const noexcept { return m_size; }
    [[nodiscard]] bool empty() const noexcept { return m_size == 0; }
    [[nodiscard]] const wchar_t* begin() const noexcept { return m_text.get(); }
    [[nodiscard]] const wchar_t* end() const noexcept { return m_text.get() + m_size; }
    [[nodiscard]] wchar_t operator[](size_t at) const noexcept { return m_text.get()[at]; }

    friend bool operator==(const RowText& a, const RowText& b) noexcept { return a.View() == b.View(); }
    friend bool operator==(const RowText& a, std::wstring_view b) noexcept { return a.View() == b; }
    friend bool operator==(const RowText& a, const std::wstring& b) noexcept { return a.View() == b; }
    friend bool operator==(const RowText& a, const wchar_t* b) noexcept { return a.View() == b; }

private:
    std::shared_ptr<const wchar_t> m_text;
    size_t m_size = 0;
};

} // namespace entries
