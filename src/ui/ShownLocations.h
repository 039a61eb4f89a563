// What the window last read of every location, each row held once: a list holds the rows of
// the locations it was the last to read, this the others'. The record of the last look is made
// of both, so that the close reads no location again and no big key is held twice.
#pragma once

#include "entries/Read.h"
#include "entries/Rows.h"
#include "locations/Nodes.h"
#include "ui/ListedRows.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class ShownLocations {
public:
    using Leaves = std::vector<const locations::Node*>;

    // Reads every location (at the start, for Mark All As Seen), each location's rows in a
    // vector of their own: no list's rows are the latest of any location now. Until a list takes
    // its rows (TakeFirst), the reading is new.
    void ReadAll();
    // The same from a reading of every leaf made elsewhere (ahead, on another thread).
    void ReadAll(entries::LeafReads reads);
    // The first list shown after KeepAll takes its leaves' rows from that reading instead of
    // reading them again; nothing once a list has taken them or any list was read since.
    [[nodiscard]] std::optional<entries::Reading> TakeFirst(const Leaves& leaves);
    // The first view is shown: from now on a list reads its locations itself.
    void EndFirst();

    // `list` lets go of `rows` (all it held) before it reads `reread`: its rows of locations it
    // was the last to read and that are not read again stay here; what is held of `reread` goes
    // before it is read, so that a refresh never holds a location twice.
    void TakeBack(const ListedRows& list, entries::Rows rows, const Leaves& reread);
    // `list` now holds the rows of `leaves` as read, with these locations unreadable.
    void GivenTo(const ListedRows& list, const Leaves& leaves, const std::vector<entries::LocationError>& errors);

    // Each row held here, to complete; the lists' own are theirs.
    void ForEachHeld(const std::function<void(entries::Row&)>& visit);
    // The leaves whose last read rows `list` holds.
    [[nodiscard]] Leaves LeavesOf(const ListedRows& list) const;
    // Every location's rows (the lists' of the locations they read last, then those held here),
    // in the order of the tree's leaves; the rows stay where they are.
    [[nodiscard]] std::vector<const entries::Row*> Present(std::initializer_list<const ListedRows*> lists) const;
    [[nodiscard]] const std::vector<const locations::Node*>& Unreadable() const noexcept { return m_unreadable; }

private:
    struct Holder {
        const ListedRows* list = nullptr;
        Leaves leaves;  // those it read last
    };
    [[nodiscard]] Holder& HolderOf(const ListedRows& list);
    void Forget(const Leaves& leaves);

    struct LeafRows {
        const locations::Node* leaf = nullptr;
        entries::Rows rows;
    };
    std::vector<LeafRows> m_held;
    std::vector<const locations::Node*> m_unreadable;
    std::vector<Holder> m_holders;
    // The errors of KeepAll's reading while its rows are new.
    std::optional<std::vector<entries::LocationError>> m_firstErrors;
    std::vector<const locations::Node*> m_firstPartlyDenied;  // of that reading
};
