// Reading each location through the one reader of its kind.
#include "cli/Listing.h"

#include "entries/PublisherCache.h"
#include "entries/Read.h"
#include "entries/Users.h"
#include "win/Parallel.h"

#include <iterator>
#include <variant>

namespace cli {

namespace {

// Rows held back before they are completed and written: a few thousand rows of a big key keep the
// threads busy, and hold no more than a chunk's worth of memory.
constexpr size_t kRowsHeldAtMost = 8192;
// From this many rows a part, their programs are looked up by several threads.
constexpr size_t kRowsAPartAtLeast = 1024;

} // namespace

void ListingRows::Take(entries::Rows& chunk, const entries::UserRef& user)
{
    if (user) {
        entries::AssignUser(chunk, user);
    }
    m_held.insert(m_held.end(), std::make_move_iterator(chunk.begin()), std::make_move_iterator(chunk.end()));
    chunk.clear();
    if (m_held.size() >= kRowsHeldAtMost) {
        Finish();
    }
}

void ListingRows::Finish()
{
    if (m_held.empty()) {
        return;
    }
    CompleteHeld();
    m_write(m_held);
    m_held.clear();
}

void ListingRows::CompleteHeld()
{
    const size_t parts = win::PartsFor(m_held.size(), kRowsAPartAtLeast);
    while (m_helpers.size() < parts) {
        m_helpers.push_back(std::make_unique<entries::Completer>());
    }
    win::ForEachPart(parts, [&](size_t part) {
        const win::Share share = win::ShareOf(m_held.size(), part, parts);
        for (size_t at = share.first; at < share.end; ++at) {
            if (!std::holds_alternative<entries::FileRow>(m_held[at])) {
                m_helpers[part]->Complete(m_held[at]);
            }
        }
    });
    for (entries::Row& row : m_held) {
        if (std::holds_alternative<entries::FileRow>(row)) {
            m_completer.Complete(row);
        }
    }
}

std::vector<std::wstring> ListLocations(const std::vector<const locations::Node*>& leaves, const ChunkWriter& write)
{
    ListingRows rows(write);
    const entries::UserRef user = entries::ProcessUser();
    const std::vector<entries::LocationError> errors = entries::ReadLocationsInChunks(
        leaves, entries::StoreFor(leaves), entries::UserRoot{},
        [&](entries::Rows& chunk) { rows.Take(chunk, user); });
    rows.Finish();
    std::vector<std::wstring> unreadable;
    for (const entries::LocationError& error : errors) {
        unreadable.push_back(entries::ErrorText(error));
    }
    return unreadable;
}

ChunkWriter VerifyingPublishers(ChunkWriter write, entries::PublisherCache& cache)
{
    return [write = std::move(write), &cache](const entries::Rows& chunk) {
        entries::Rows verified = chunk;
        entries::VerifyAll(verified, cache);
        write(verified);
    };
}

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
    static_cast<void>(cache->Save());
}

} // namespace cli
