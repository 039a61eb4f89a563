// Where each location's last read rows are: with the list that read it last, or here.
#include "ui/ShownLocations.h"

#include <algorithm>
#include <unordered_map>

namespace {

bool Contains(const ShownLocations::Leaves& leaves, const locations::Node* leaf)
{
    return std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
}

bool IsIn(const entries::Row& row, const ShownLocations::Leaves& leaves)
{
    return Contains(leaves, &entries::LocationOf(row));
}

} // namespace

void ShownLocations::KeepAll(entries::Reading reading)
{
    for (Holder& holder : m_holders) {
        holder.leaves.clear();
    }
    m_held = {};
    m_unreadable.clear();
    m_held = std::move(reading.rows);
    for (const entries::LocationError& error : reading.errors) {
        m_unreadable.push_back(error.location);
    }
    m_firstErrors = std::move(reading.errors);
}

std::optional<entries::Reading> ShownLocations::TakeFirst(const Leaves& leaves)
{
    if (!m_firstErrors) {
        return std::nullopt;
    }
    entries::Reading reading;
    // Leaf after leaf, as a reading of these leaves would have them.
    for (const locations::Node* leaf : leaves) {
        for (entries::Row& row : m_held) {
            if (&entries::LocationOf(row) == leaf) {
                reading.rows.push_back(std::move(row));
            }
        }
    }
    std::erase_if(m_held, [&leaves](const entries::Row& row) { return IsIn(row, leaves); });
    for (const entries::LocationError& error : *m_firstErrors) {
        if (Contains(leaves, error.location)) {
            reading.errors.push_back(error);
        }
    }
    std::erase_if(m_unreadable, [&leaves](const locations::Node* leaf) { return Contains(leaves, leaf); });
    reading.notes = entries::NotesOf(leaves);
    m_firstErrors.reset();
    return reading;
}

void ShownLocations::EndFirst()
{
    m_firstErrors.reset();
}

ShownLocations::Holder& ShownLocations::HolderOf(const ListedRows& list)
{
    for (Holder& holder : m_holders) {
        if (holder.list == &list) {
            return holder;
        }
    }
    return m_holders.emplace_back(Holder{&list, {}});
}

void ShownLocations::Forget(const Leaves& leaves)
{
    std::erase_if(m_held, [&leaves](const entries::Row& row) { return IsIn(row, leaves); });
    std::erase_if(m_unreadable, [&leaves](const locations::Node* leaf) { return Contains(leaves, leaf); });
}

void ShownLocations::TakeBack(const ListedRows& list, entries::Rows rows, const Leaves& reread)
{
    Holder& holder = HolderOf(list);
    for (entries::Row& row : rows) {
        if (IsIn(row, holder.leaves) && !IsIn(row, reread)) {
            m_held.push_back(std::move(row));
        }
    }
    holder.leaves.clear();
    rows = {};
    Forget(reread);
}

void ShownLocations::GivenTo(const ListedRows& list, const Leaves& leaves,
                             const std::vector<entries::LocationError>& errors)
{
    m_firstErrors.reset();
    Forget(leaves);
    for (Holder& holder : m_holders) {
        std::erase_if(holder.leaves, [&leaves](const locations::Node* leaf) { return Contains(leaves, leaf); });
    }
    HolderOf(list).leaves = leaves;
    for (const entries::LocationError& error : errors) {
        m_unreadable.push_back(error.location);
    }
}

ShownLocations::Leaves ShownLocations::LeavesOf(const ListedRows& list) const
{
    for (const Holder& holder : m_holders) {
        if (holder.list == &list) {
            return holder.leaves;
        }
    }
    return {};
}

std::vector<const entries::Row*> ShownLocations::Present(std::initializer_list<const ListedRows*> lists) const
{
    std::unordered_map<const locations::Node*, std::vector<const entries::Row*>> byLeaf;
    for (const entries::Row& row : m_held) {
        byLeaf[&entries::LocationOf(row)].push_back(&row);
    }
    for (const ListedRows* list : lists) {
        const Leaves leaves = LeavesOf(*list);
        for (const entries::Row& row : list->AllAsRead()) {
            if (IsIn(row, leaves)) {
                byLeaf[&entries::LocationOf(row)].push_back(&row);
            }
        }
    }
    std::vector<const entries::Row*> present;
    for (const locations::Node* leaf : locations::Leaves()) {
        if (const auto found = byLeaf.find(leaf); found != byLeaf.end()) {
            present.insert(present.end(), found->second.begin(), found->second.end());
        }
    }
    return present;
}
