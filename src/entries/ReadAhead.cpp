// Reading every location on a thread of its own: each reader opens what it needs itself (COM
// included), and the rows are plain values handed over whole.
#include "entries/ReadAhead.h"

#include "entries/Complete.h"
#include "locations/Nodes.h"

#include <utility>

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

ReadingAhead& ReadingAhead::operator=(ReadingAhead&& other) noexcept
{
    if (this != &other) {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        m_reads = std::move(other.m_reads);
        m_thread = std::move(other.m_thread);
    }
    return *this;
}

ReadingAhead::~ReadingAhead()
{
    if (m_thread.joinable()) {
        m_thread.join();  // the thread writes into m_reads until it ends
    }
}

ReadingAhead ReadingAhead::Start()
{
    ReadingAhead ahead;
    ahead.m_reads = std::make_unique<std::optional<LeafReads>>();
    ahead.m_thread = std::thread([slot = ahead.m_reads.get()] {
        LeafReads reads = ReadEachLocation(locations::Leaves());
        CompleteIfFew(reads);
        *slot = std::move(reads);
    });
    return ahead;
}

LeafReads ReadingAhead::Take()
{
    m_thread.join();
    LeafReads reads = std::move(m_reads->value());
    m_reads.reset();
    return reads;
}

} // namespace entries
