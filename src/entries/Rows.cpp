// What every kind of row answers alike.
#include "entries/Rows.h"

#include <algorithm>
#include <iterator>

namespace entries {

// Asks a row of the variant for what its kinds have in common, so that callers need not know which
// kind they hold, and gathers rows into lists. The getters that hand out references visit for a
// pointer first and dereference it after. IsPerUser decides from the location's node, and
// AssignUser relies on it to label rows. RoomFor and JoinRows work as a pair: a list read with the
// room the one gives lets the other join smaller lists into it in its own buffer.
HeldVersionStrings::HeldVersionStrings(const HeldVersionStrings& other)
    : m_strings(other.m_strings ? std::make_unique<folders::VersionStrings>(*other.m_strings) : nullptr)
{
}

HeldVersionStrings& HeldVersionStrings::operator=(const HeldVersionStrings& other)
{
    if (this != &other) {
        // The copy is made before the old block is let go, so a failed allocation leaves this
        // object as it was.
        m_strings = other.m_strings ? std::make_unique<folders::VersionStrings>(*other.m_strings) : nullptr;
    }
    return *this;
}

const std::wstring& HeldVersionStrings::operator[](folders::VersionField field) const
{
    // Static, because the caller gets a reference: it must stay valid after the call, and reading
    // must not make a block.
    static const std::wstring none;
    return m_strings ? (*m_strings)[field] : none;
}

std::wstring& HeldVersionStrings::operator[](folders::VersionField field)
{
    // Asking through a non-const object makes the block even if nothing is then written; read
    // through a const reference to keep it unmade.
    if (!m_strings) {
        m_strings = std::make_unique<folders::VersionStrings>();
    }
    return (*m_strings)[field];
}

void HeldVersionStrings::Assign(folders::VersionStrings strings)
{
    // Looked at before the strings are moved from. When each is empty, a block held from before is
    // dropped too.
    const bool any = std::any_of(strings.begin(), strings.end(), [](const std::wstring& s) { return !s.empty(); });
    m_strings = any ? std::make_unique<folders::VersionStrings>(std::move(strings)) : nullptr;
}

Rows WithOwnText(Rows rows)
{
    for (Row& row : rows) {
        if (auto* entry = std::get_if<EntryRow>(&row)) {
            entry->name = entry->name.Own();
            entry->command = entry->command.Own();
        }
    }
    return rows;
}

size_t RoomFor(size_t rows) noexcept
{
    constexpr size_t kMostRoom = 4096;
    // 800 rows get room for 900; from 32768 rows on the extra stays at 4096. Fewer than 8 rows get
    // none.
    return rows + std::min(rows / 8, kMostRoom);
}

Rows JoinRows(std::vector<Rows*> parts)
{
    std::erase_if(parts, [](const Rows* part) { return part->empty(); });
    size_t total = 0;
    for (const Rows* part : parts) {
        total += part->size();
    }
    const auto largest = std::max_element(parts.begin(), parts.end(),
                                          [](const Rows* a, const Rows* b) { return a->size() < b->size(); });
    // With no parts left, `largest` is the end and an empty list is returned below. Sizes 2, 1000
    // and 3 with room for 1125 make a total of 1005, so the 1000 stay in their buffer.
    if (largest != parts.end() && (*largest)->capacity() >= total) {
        Rows joined = std::move(**largest);
        Rows before;
        before.reserve(total - joined.size());
        for (auto part = parts.begin(); part != largest; ++part) {
            std::move((*part)->begin(), (*part)->end(), std::back_inserter(before));
            **part = {};
        }
        // One insert shifts the large part once, however many parts come before it.
        joined.insert(joined.begin(), std::make_move_iterator(before.begin()), std::make_move_iterator(before.end()));
        for (auto part = largest + 1; part != parts.end(); ++part) {
            std::move((*part)->begin(), (*part)->end(), std::back_inserter(joined));
            **part = {};
        }
        return joined;
    }
    Rows joined;
    joined.reserve(total);
    for (Rows* part : parts) {
        std::move(part->begin(), part->end(), std::back_inserter(joined));
        *part = {};
    }
    return joined;
}

const locations::Node& LocationOf(const Row& row)
{
    return *std::visit([](const auto& typed) { return typed.location; }, row);
}

std::wstring_view NameOf(const Row& row)
{
    // The return type is spelled out because a visit needs one type from each alternative, and the
    // names are RowText in one kind and std::wstring in the others.
    return std::visit([](const auto& typed) -> std::wstring_view { return typed.name; }, row);
}

const User* UserOf(const Row& row)
{
    return std::visit([](const auto& typed) { return typed.user.get(); }, row);
}

bool IsPerUser(const locations::Node& location)
{
    if (location.registry != nullptr) {
        // Stored entries of either hive are in the user's own store.
        return location.registry->hive == HKEY_CURRENT_USER || location.side == locations::Side::Disabled;
    }
    if (location.place != nullptr) {
        return location.place->hive == HKEY_CURRENT_USER;
    }
    return location.folder != nullptr && location.folder->switchHive == HKEY_CURRENT_USER;
}

// Narrower than IsPerUser: a stored entry of a machine key is per user there but not in the user's
// hive here.
bool IsInUserHive(const locations::Node& leaf)
{
    if (leaf.place != nullptr) {
        return leaf.place->hive == HKEY_CURRENT_USER;
    }
    return leaf.registry != nullptr && leaf.registry->hive == HKEY_CURRENT_USER && leaf.side == locations::Side::Enabled;
}

void AssignUser(Rows& rows, const UserRef& user)
{
    for (Row& row : rows) {
        std::visit(
            [&user](auto& typed) {
                // Rows of other locations keep the user they have; they are not reset to null.
                if (IsPerUser(*typed.location)) {
                    typed.user = user;
                }
            },
            row);
    }
}

bool IsEntry(const Row& row)
{
    return std::holds_alternative<EntryRow>(row);
}

bool IsFile(const Row& row)
{
    return std::holds_alternative<FileRow>(row);
}

bool IsPlace(const Row& row)
{
    return std::holds_alternative<PlaceRow>(row);
}

// False also while the program is still to be looked up, so it does not mean the program was
// found.
bool IsProgramMissing(const Row& row)
{
    return std::visit([](const auto& typed) { return typed.program == Program::Missing; }, row);
}

const std::wstring& ProgramPathOf(const Row& row)
{
    // The lambda returns a pointer because its deduced return type would otherwise be a copy, and
    // the reference would outlive it.
    return *std::visit([](const auto& typed) { return &typed.programPath; }, row);
}

const Publisher& PublisherOf(const Row& row)
{
    return *std::visit([](const auto& typed) { return &*typed.publisher; }, row);
}

Publisher& PublisherOf(Row& row)
{
    // Edit makes a publisher where none is held, while the const overload reads a shared default;
    // choose the overload by whether the row is to change.
    return *std::visit([](auto& typed) { return &typed.publisher.Edit(); }, row);
}

const Seen& SeenOf(const Row& row)
{
    return *std::visit([](const auto& typed) { return &typed.seen; }, row);
}

Seen& SeenOf(Row& row)
{
    return *std::visit([](auto& typed) { return &typed.seen; }, row);
}

bool IsLate(const Row& row)
{
    if (const auto* file = std::get_if<FileRow>(&row)) {
        return !file->detailsRead || file->program == Program::ToLookUp;
    }
    return std::visit([](const auto& typed) { return typed.program == Program::ToLookUp; }, row);
}

} // namespace entries
