// The changes command: what was added, removed and changed since the last look, against the
// record the window writes as it closes; or, with --mark-seen, the present entries recorded.
#pragma once

#include "cli/Arguments.h"
#include "cli/Listing.h"
#include "cli/Streams.h"
#include "entries/LastSeen.h"

#include <optional>

namespace cli {

// Exit code 0 when nothing changed (or the record was written), 1 when something changed or
// something could not be read or written.
[[nodiscard]] int ShowChangesSinceLastLook(const Arguments& arguments, const Streams& streams);

// How many of the listing's rows of the process's own user, and of the machine, the record of
// the last look does not hold, counted a row at a time as they are written.
class NewSinceLastLook {
public:
    NewSinceLastLook();

    void Add(const entries::Row& row);
    // Nothing when there is no record.
    [[nodiscard]] std::optional<size_t> Count() const;

private:
    std::optional<entries::LastLook> m_look;
    std::wstring m_ownSid;
    size_t m_count = 0;
};

} // namespace cli
