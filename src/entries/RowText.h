// A row's text that may be a part of a buffer the row shares with the other rows read from it:
// the lines of a store's section of half a million entries become rows that point into the
// store's one buffer, with no heap block of their own. A text of its own is one block of its
// characters alone, as a string's: a key of 100,000 values pays no more for its rows' texts than
// it would as strings. Immutable; a copy of a shared text shares it, a copy of its own is a copy.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace entries {

class RowText {
public:
    // What keeps a buffer alive for the texts that point into it. The texts count the keeper, not
    // the buffer's shared_ptr: rows made at once on several threads each count the keeper of
    // their own thread, and a text costs no control block of its own.
    class Keeper {
    public:
        Keeper() = default;
        explicit Keeper(std::shared_ptr<const void> owner);
        Keeper(const Keeper& other) noexcept;
        Keeper& operator=(const Keeper& other) noexcept;
        Keeper(Keeper&& other) noexcept;
        Keeper& operator=(Keeper&& other) noexcept;
        ~Keeper();
        explicit operator bool() const noexcept { return m_hold != nullptr; }

    private:
        friend class RowText;
        struct Hold {
            explicit Hold(std::shared_ptr<const void> kept) : owner(std::move(kept)) {}
            std::atomic<size_t> count{1};
            std::shared_ptr<const void> owner;
        };
        void Release() noexcept;
        Hold* m_hold = nullptr;  // counted: the last keeper or text lets it go
    };

    RowText() = default;
    // A copy of the text, held by this text alone.
    RowText(std::wstring_view text);  // NOLINT(google-explicit-constructor): a row's text is set as a string is
    RowText(const std::wstring& text) : RowText(std::wstring_view(text)) {}  // NOLINT(google-explicit-constructor)
    RowText(const wchar_t* text) : RowText(std::wstring_view(text)) {}      // NOLINT(google-explicit-constructor)
    RowText(const RowText& other);
    RowText& operator=(const RowText& other);
    // A text moved from is empty.
    RowText(RowText&& other) noexcept;
    RowText& operator=(RowText&& other) noexcept;
    ~RowText() = default;
    // A part of a buffer that `keeper` keeps alive; nothing is copied.
    [[nodiscard]] static RowText Within(const Keeper& keeper, std::wstring_view part);

    operator std::wstring_view() const noexcept { return View(); }  // NOLINT(google-explicit-constructor)
    [[nodiscard]] std::wstring_view View() const noexcept { return {m_data, m_size}; }
    // The same text held by this text alone: a part of a buffer no longer keeps the buffer.
    [[nodiscard]] RowText Own() const { return RowText(View()); }
    // A string of its own, ending in a zero as the system's calls want it.
    [[nodiscard]] std::wstring Copy() const { return std::wstring(View()); }

    [[nodiscard]] const wchar_t* data() const noexcept { return m_data; }
    [[nodiscard]] size_t size() const noexcept { return m_size; }
    [[nodiscard]] bool empty() const noexcept { return m_size == 0; }
    [[nodiscard]] const wchar_t* begin() const noexcept { return m_data; }
    [[nodiscard]] const wchar_t* end() const noexcept { return m_data + m_size; }
    [[nodiscard]] wchar_t operator[](size_t at) const noexcept { return m_data[at]; }

    friend bool operator==(const RowText& a, const RowText& b) noexcept { return a.View() == b.View(); }
    friend bool operator==(const RowText& a, std::wstring_view b) noexcept { return a.View() == b; }
    friend bool operator==(const RowText& a, const std::wstring& b) noexcept { return a.View() == b; }
    friend bool operator==(const RowText& a, const wchar_t* b) noexcept { return a.View() == b; }

private:
    std::unique_ptr<wchar_t[]> m_own;  // the characters of a text of its own
    Keeper m_keeper;                   // or what keeps the buffer its characters are in
    const wchar_t* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace entries
