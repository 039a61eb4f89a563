// The store's text as read, held once and never changed: the file's own units when it is
// UTF-16LE, the store's own form (its bytes are its text, read into pages made present at once),
// else the text decoded from its bytes.
#pragma once

#include "win/PresentPages.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace disabled {

class StoreChars {
public:
    using Units = std::vector<wchar_t, win::PresentAllocator<wchar_t>>;

    StoreChars() = default;
    explicit StoreChars(std::wstring text) : m_text(std::move(text)) {}
    explicit StoreChars(Units units) : m_units(std::move(units)) {}

    [[nodiscard]] const wchar_t* data() const noexcept { return m_units.empty() ? m_text.data() : m_units.data(); }
    [[nodiscard]] size_t size() const noexcept { return m_units.empty() ? m_text.size() : m_units.size(); }
    [[nodiscard]] std::wstring_view View() const noexcept { return {data(), size()}; }

private:
    std::wstring m_text;
    Units m_units;  // or these, when the file was its own text
};

} // namespace disabled
