// Where each location's last read rows are: with the list that read it last, or here.
#include "ui/ShownLocations.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace {

// Keeps the last read rows of each leaf in one place: with the list that took them, recorded in
// m_holders, or in m_held, one vector per leaf. ReadAll fills m_held and opens a one-time offer
// that TakeFirst uses up and EndFirst or GivenTo withdraws. For a later read a list's old rows go
// to TakeBack, then the new reading is reported with GivenTo; that order matters, since GivenTo
// overwrites the leaves recorded for the list. Present joins both places into one sequence of
// pointers. Leaves and lists are compared by address throughout.
bool Contains(const ShownLocations::Leaves& leaves, const locations::Node* leaf)
{
    return std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
}

} // namespace

void ShownLocations::ReadAll()
{
    ReadAll(entries::ReadEachLocation(locations::Leaves()));
}

void ShownLocations::ReadAll(entries::LeafReads reads)
{
    for (Holder& holder : m_holders) {
        holder.leaves.clear();
    }
    m_held = {};
    m_unreadable.clear();
    m_firstPartlyDenied.clear();
    std::vector<entries::LocationError> errors;
    for (entries::LeafRead& each : reads) {
        if (each.read.error != 0) {
            errors.push_back({each.leaf, each.read.error});
            m_unreadable.push_back(each.leaf);
        }
        if (each.read.partlyDenied) {
            m_firstPartlyDenied.push_back(each.leaf);
        }
        m_held.push_back({each.leaf, std::move(each.read.rows)});
    }
    // Set even when no location failed: an engaged but empty vector still means the reading is
    // new, and TakeFirst tests just that.
    m_firstErrors = std::move(errors);
}

std::optional<entries::Reading> ShownLocations::TakeFirst(const Leaves& leaves)
{
    if (!m_firstErrors) {
        return std::nullopt;
    }
    entries::Reading reading;
    // Leaf after leaf, as a reading of these leaves has them; the largest location's rows are
    // taken whole, so that a key of 100,000 values is never held twice while its list takes it.
    std::vector<entries::Rows*> taken;
    for (const locations::Node* leaf : leaves) {
        for (LeafRows& held : m_held) {
            if (held.leaf == leaf && !held.rows.empty()) {
                taken.push_back(&held.rows);
            }
        }
    }
    // Joined before Forget below: `taken` points into m_held, and erasing there would leave its
    // pointers dangling.
    reading.rows = entries::JoinRows(std::move(taken));
    for (const entries::LocationError& error : *m_firstErrors) {
        if (Contains(leaves, error.location)) {
            reading.errors.push_back(error);
        }
    }
    Forget(leaves);
    reading.notes = entries::NotesOf(leaves);
    if (std::any_of(leaves.begin(), leaves.end(),
                    [this](const locations::Node* leaf) { return Contains(m_firstPartlyDenied, leaf); })) {
        reading.notes.emplace_back(entries::kPartlyDeniedNote);
    }
    m_firstErrors.reset();
    return reading;
}

void ShownLocations::EndFirst()
{
    m_firstErrors.reset();
}

// Adds an entry for a list met for the first time. The reference holds only until the next new
// list, as m_holders may then reallocate.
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
    std::erase_if(m_held, [&leaves](const LeafRows& held) { return Contains(leaves, held.leaf); });
    std::erase_if(m_unreadable, [&leaves](const locations::Node* leaf) { return Contains(leaves, leaf); });
}

void ShownLocations::TakeBack(const ListedRows& list, entries::Rows rows, const Leaves& reread)
{
    Holder& holder = HolderOf(list);
    Leaves kept;
    for (const locations::Node* leaf : holder.leaves) {
        if (!Contains(reread, leaf)) {
            kept.push_back(leaf);
        }
    }
    // Cleared even when nothing is kept: the list has let go of its rows, so until GivenTo names
    // it again Present must count no leaf as its own.
    holder.leaves.clear();
    Forget(reread);
    if (kept.empty()) {
        return;
    }
    // The location with the most rows keeps the vector they came in, the others' rows moved out
    // of it into vectors of their size: a list of a huge key beside a few others is never held
    // twice, nor grown row by row.
    std::unordered_map<const locations::Node*, size_t> counts;
    for (const entries::Row& row : rows) {
        ++counts[&entries::LocationOf(row)];
    }
    // `kept` is not empty here, so the result can be dereferenced. A leaf without rows counts as 0
    // and still gets an entry. With kept leaves of 2, 100,000 and 3 rows, new vectors of 2 and 3
    // are made and the 100,000 stay in `rows`.
    const locations::Node* largest = *std::max_element(
        kept.begin(), kept.end(), [&counts](const locations::Node* a, const locations::Node* b) {
            return counts[a] < counts[b];
        });
    for (const locations::Node* leaf : kept) {
        if (leaf == largest) {
            continue;
        }
        LeafRows& held = m_held.emplace_back(LeafRows{leaf, {}});
        held.rows.reserve(counts[leaf]);
        for (entries::Row& row : rows) {
            if (&entries::LocationOf(row) == leaf) {
                held.rows.push_back(std::move(row));
            }
        }
    }
    // Also drops the rows of leaves outside `kept`: those about to be reread and those another
    // list has read since.
    std::erase_if(rows, [largest](const entries::Row& row) { return &entries::LocationOf(row) != largest; });
    m_held.push_back({largest, std::move(rows)});
}

void ShownLocations::GivenTo(const ListedRows& list, const Leaves& leaves,
                             const std::vector<entries::LocationError>& errors)
{
    m_firstErrors.reset();
    Forget(leaves);
    // A leaf has one holder at a time: another list may still show rows of it, but they are no
    // longer the latest.
    for (Holder& holder : m_holders) {
        std::erase_if(holder.leaves, [&leaves](const locations::Node* leaf) { return Contains(leaves, leaf); });
    }
    HolderOf(list).leaves = leaves;
    // Comes after Forget, which removed the old marks of these leaves, so a location that fails
    // twice in a row is listed once.
    for (const entries::LocationError& error : errors) {
        m_unreadable.push_back(error.location);
    }
}

void ShownLocations::ForEachHeld(const std::function<void(entries::Row&)>& visit)
{
    for (LeafRows& held : m_held) {
        for (entries::Row& row : held.rows) {
            visit(row);
        }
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

// The pointers lead into m_held and into the lists' own rows, so they are good only until either
// changes.
std::vector<const entries::Row*> ShownLocations::Present(std::initializer_list<const ListedRows*> lists) const
{
    std::unordered_map<const locations::Node*, std::vector<const entries::Row*>> byLeaf;
    for (const LeafRows& held : m_held) {
        std::vector<const entries::Row*>& rows = byLeaf[held.leaf];
        for (const entries::Row& row : held.rows) {
            rows.push_back(&row);
        }
    }
    for (const ListedRows* list : lists) {
        const Leaves leaves = LeavesOf(*list);
        for (const entries::Row& row : list->AllAsRead()) {
            // A list can still hold rows of a leaf that another list has read since; without this
            // test that leaf would come twice, once stale.
            if (Contains(leaves, &entries::LocationOf(row))) {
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
