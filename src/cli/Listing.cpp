// Reading each location through the one reader of its kind.
#include "cli/Listing.h"

#include "entries/PublisherCache.h"
#include "entries/Read.h"
#include "entries/Users.h"

namespace cli {

// Works on the chunk in place. A null user, as ListAllUsers passes for the machine's locations,
// leaves the rows without an assignment here.
void ListingRows::Take(entries::Rows& chunk, const entries::UserRef& user)
{
    if (user) {
        entries::AssignUser(chunk, user);
    }
    for (entries::Row& row : chunk) {
        m_completer.Complete(row);
    }
    m_write(chunk);
}

// Rows go to `write` chunk by chunk as they are read; only the error sentences are held until the
// end.
std::vector<std::wstring> ListLocations(const std::vector<const locations::Node*>& leaves, const ChunkWriter& write)
{
    ListingRows rows(write);
    const entries::UserRef user = entries::ProcessUser();
    const std::vector<entries::LocationError> errors = entries::ReadLocationsInChunks(
        leaves, entries::StoreFor(leaves), entries::UserRoot{},
        [&](entries::Rows& chunk) { rows.Take(chunk, user); });
    std::vector<std::wstring> unreadable;
    for (const entries::LocationError& error : errors) {
        unreadable.push_back(entries::ErrorText(error));
    }
    return unreadable;
}

// The returned writer owns `write` but only refers to `cache`, which must outlive it. Chunks
// arrive const, so a copy is verified and passed on. Saving the cache is left to the caller.
ChunkWriter VerifyingPublishers(ChunkWriter write, entries::PublisherCache& cache)
{
    return [write = std::move(write), &cache](const entries::Rows& chunk) {
        entries::Rows verified = chunk;
        entries::VerifyAll(verified, cache);
        write(verified);
    };
}

// Holds every row at once, unlike ListLocations. `unreadable` and `unreadableLocations` grow
// together, so the same index means the same location in both.
Listing HoldLocations(const std::vector<const locations::Node*>& leaves)
{
    entries::Reading reading = entries::ReadLocations(leaves);
    Listing listing;
    for (const entries::LocationError& error : reading.errors) {
        listing.unreadable.push_back(entries::ErrorText(error));
        listing.unreadableLocations.push_back(error.location);
    }
    listing.rows = std::move(reading.rows);
    entries::AssignUser(listing.rows, entries::ProcessUser());
    entries::CompleteAll(listing.rows);
    return listing;
}

// Returns true when something was unreadable, not when all went well.
bool NameUnreadable(const Listing& listing, const Streams& streams)
{
    for (const std::wstring& problem : listing.unreadable) {
        Complain(streams, problem);
    }
    return !listing.unreadable.empty();
}

void VerifyPublishers(Listing& listing)
{
    // The answers the window keeps serve the console too, and the other way round.
    const std::shared_ptr<entries::PublisherCache> cache = entries::UserPublisherCache();
    entries::VerifyAll(listing.rows, *cache);
    // The result is dropped on purpose: the rows already have their answers, and a failed save
    // does not change them.
    static_cast<void>(cache->Save());
}

} // namespace cli
