// A row's text, its own or shared.
#include "entries/RowText.h"

#include <algorithm>
#include <utility>

namespace entries {

// Holds a row's characters either in a block of their own or as a pointer into a buffer that a
// counted Hold keeps alive. m_data and m_size describe the characters in both cases. Copying a
// shared text adds one to the Hold's count, while copying an owned one copies its block; the last
// Release deletes the Hold and with it the share in the buffer. A null owner makes a Keeper
// without a Hold, which counts nothing.
RowText::Keeper::Keeper(std::shared_ptr<const void> owner)
    : m_hold(owner ? std::make_unique<Hold>(std::move(owner)).release() : nullptr)
{
}

RowText::Keeper::Keeper(const Keeper& other) noexcept : m_hold(other.m_hold)
{
    // Relaxed order is enough to add: other already holds a count, so the Hold cannot go
    // meanwhile.
    if (m_hold != nullptr) {
        m_hold->count.fetch_add(1, std::memory_order_relaxed);
    }
}

RowText::Keeper& RowText::Keeper::operator=(const Keeper& other) noexcept
{
    if (this != &other) {
        Keeper copy(other);
        std::swap(m_hold, copy.m_hold);
    }
    return *this;
}

RowText::Keeper::Keeper(Keeper&& other) noexcept : m_hold(std::exchange(other.m_hold, nullptr)) {}

RowText::Keeper& RowText::Keeper::operator=(Keeper&& other) noexcept
{
    if (this != &other) {
        Release();
        m_hold = std::exchange(other.m_hold, nullptr);
    }
    return *this;
}

RowText::Keeper::~Keeper()
{
    Release();
}

void RowText::Keeper::Release() noexcept
{
    // fetch_sub returns the count before the subtraction: of two keepers, the first to leave sees
    // 2 and the second sees 1 and deletes.
    if (m_hold != nullptr && m_hold->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::unique_ptr<Hold> last(m_hold);  // the last of its keepers: the buffer may go
    }
    m_hold = nullptr;
}

RowText::RowText(std::wstring_view text) : m_size(text.size())
{
    if (text.empty()) {
        return;  // no block for the empty name of a key's default value
    }
    m_own = std::make_unique_for_overwrite<wchar_t[]>(text.size());
    std::copy(text.begin(), text.end(), m_own.get());
    m_data = m_own.get();
}

RowText::RowText(const RowText& other) : m_keeper(other.m_keeper), m_data(other.m_data), m_size(other.m_size)
{
    if (other.m_own) {
        m_own = std::make_unique_for_overwrite<wchar_t[]>(m_size);
        std::copy(other.begin(), other.end(), m_own.get());
        m_data = m_own.get();
    }
}

RowText& RowText::operator=(const RowText& other)
{
    if (this != &other) {
        *this = RowText(other);
    }
    return *this;
}

// Moving m_own leaves its block where it is, so the m_data taken over still points to it.
RowText::RowText(RowText&& other) noexcept
    : m_own(std::move(other.m_own)), m_keeper(std::move(other.m_keeper)),
      m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

RowText& RowText::operator=(RowText&& other) noexcept
{
    if (this != &other) {
        m_own = std::move(other.m_own);
        m_keeper = std::move(other.m_keeper);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

RowText RowText::Within(const Keeper& keeper, std::wstring_view part)
{
    RowText text;
    text.m_keeper = keeper;
    text.m_data = part.data();
    text.m_size = part.size();
    return text;
}

} // namespace entries
