// The list command: the rows of the locations asked for, read by the readers the dialog reads
// them with, completed and handed on a chunk at a time as they are read, never all held.
#pragma once

#include "cli/Streams.h"
#include "entries/Complete.h"
#include "entries/PublisherCache.h"
#include "entries/Rows.h"
#include "locations/Nodes.h"

#include <functional>
#include <string>
#include <vector>

namespace cli {

// Where a listing's rows go, in tree order, each location's rows as its list shows them.
using ChunkWriter = std::function<void(const entries::Rows& chunk)>;

// Makes each chunk read ready to be written: its per-user rows given their user, every row
// completed (each distinct program looked up once for the whole listing).
class ListingRows {
public:
    explicit ListingRows(ChunkWriter write) : m_write(std::move(write)) {}

    void Take(entries::Rows& chunk, const entries::UserRef& user);

private:
    ChunkWriter m_write;
    entries::Completer m_completer;
};

// A key, folder or store that does not exist is a location without rows, not a failure.
// Returns one sentence for each location that could not be read.
[[nodiscard]] std::vector<std::wstring> ListLocations(const std::vector<const locations::Node*>& leaves,
                                                      const ChunkWriter& write);
// list --verify: each chunk's publishers asked of `cache` and waited for before it is written.
[[nodiscard]] ChunkWriter VerifyingPublishers(ChunkWriter write, entries::PublisherCache& cache);

// The changes command compares every row with the record of the last look: it holds them all.
struct Listing {
    entries::Rows rows;                    // in tree order, each location's rows as its list shows them
    std::vector<std::wstring> unreadable;  // one sentence for each location that could not be read
    std::vector<const locations::Node*> unreadableLocations;  // the process user's own listing: which
};

[[nodiscard]] Listing HoldLocations(const std::vector<const locations::Node*>& leaves);
// Names each location that could not be read on the standard error; whether there was one.
bool NameUnreadable(const Listing& listing, const Streams& streams);
// Every row's publisher asked and waited for; rows must be completed.
void VerifyPublishers(Listing& listing);

} // namespace cli
