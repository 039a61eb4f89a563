// Reading every location on a thread of its own: each reader opens what it needs itself (COM
// included), and the rows are plain values handed over whole.
#include "entries/ReadAhead.h"

#include "entries/Complete.h"
#include "locations/Nodes.h"

namespace entries {

std::future<Reading> ReadEveryLocationAhead()
{
    return std::async(std::launch::async, [] {
        Reading reading = ReadLocations(locations::Leaves());
        CompleteAll(reading.rows);
        return reading;
    });
}

} // namespace entries
