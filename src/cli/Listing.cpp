// Reading each location through the one reader of its kind.
#include "cli/Listing.h"

#include "entries/Complete.h"
#include "entries/PublisherCache.h"
#include "entries/Read.h"

namespace cli {

Listing ListLocations(const std::vector<const locations::Node*>& leaves, bool verify)
{
    entries::Reading reading = entries::ReadLocations(leaves);
    Listing listing;
    for (const entries::LocationError& error : reading.errors) {
        listing.unreadable.push_back(entries::ErrorText(error));
    }
    listing.rows = std::move(reading.rows);
    entries::CompleteAll(listing.rows);
    if (verify) {
        entries::PublisherCache cache;
        entries::VerifyAll(listing.rows, cache);
    }
    return listing;
}

} // namespace cli
