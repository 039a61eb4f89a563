// Reading every location on a thread of its own: each reader opens what it needs itself (COM
// included), and the rows are plain values handed over whole.
#include "entries/ReadAhead.h"

#include "entries/Complete.h"
#include "locations/Nodes.h"

namespace entries {

namespace {

// A usual machine's rows are completed ahead, so that the first frame pays for none of their
// look-ups; a huge key is left to be completed row by row as drawn, each completed row holding
// more than a bare one.
constexpr size_t kCompletedAheadAtMost = 4096;

void CompleteIfFew(LeafReads& reads)
{
    size_t count = 0;
    for (const LeafRead& each : reads) {
        count += each.read.rows.size();
    }
    if (count > kCompletedAheadAtMost) {
        return;
    }
    Completer completer;
    for (LeafRead& each : reads) {
        for (Row& row : each.read.rows) {
            completer.Complete(row);
        }
    }
}

} // namespace

std::future<LeafReads> ReadEveryLocationAhead()
{
    return std::async(std::launch::async, [] {
        LeafReads reads = ReadEachLocation(locations::Leaves());
        CompleteIfFew(reads);
        return reads;
    });
}

} // namespace entries
