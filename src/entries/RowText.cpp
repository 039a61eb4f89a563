// A row's text, its own or shared.
#include "entries/RowText.h"

#include <algorithm>
#include <utility>

namespace entries {

RowText::RowText(std::wstring_view text) : m_size(text.size())
{
    if (text.empty()) {
        return;  // no block for the empty name of a key's default value
    }
    std::shared_ptr<wchar_t[]> own = std::make_shared_for_overwrite<wchar_t[]>(text.size());
    wchar_t* const into = own.get();
    std::copy(text.begin(), text.end(), into);
    m_text = std::shared_ptr<const wchar_t>(std::move(own), into);
}

RowText RowText::Within(std::shared_ptr<const void> owner, std::wstring_view part)
{
    RowText text;
    text.m_size = part.size();
    text.m_text = std::shared_ptr<const wchar_t>(std::move(owner), part.data());
    return text;
}

} // namespace entries
