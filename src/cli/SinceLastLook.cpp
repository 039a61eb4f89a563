// Reading every location, holding it against the record of the last look, and writing out the
// differences or the new record.
#include "cli/SinceLastLook.h"

#include "cli/Run.h"
#include "entries/LastSeen.h"
#include "entries/Users.h"
#include "report/ChangeReport.h"
#include "report/Summary.h"
#include "win/Accounts.h"
#include "win/Clock.h"
#include "win/Text.h"

namespace cli {

namespace {

// Empty both when there is no file path to read from and when the read gives no record; callers
// treat the two alike.
std::optional<entries::SeenRecord> UserRecord()
{
    const std::optional<std::wstring> file = entries::UserLastSeenFile();
    return file ? entries::ReadSeenRecord(*file) : std::nullopt;
}

// Builds the new record from the look already taken and writes it over the file that look was read
// from. The unreadable locations go along because rows absent there do not show that entries are
// gone.
int MarkSeen(const entries::LastLook& look, const Listing& listing, const Streams& streams)
{
    const std::optional<std::wstring> file = entries::UserLastSeenFile();
    if (!file) {
        Complain(streams, L"There is no application-data folder, so the record of the last look cannot be written.");
        return kExitIncomplete;
    }
    // Taken once, so the time printed is the time in the record.
    const FILETIME now = win::Now();
    const entries::SeenRecord record = look.RecordOf(listing.rows, listing.unreadableLocations, now);
    if (const DWORD error = entries::WriteSeenRecord(*file, record); error != 0) {
        Complain(streams, L"Could not write " + win::Quoted(*file) + L": " + win::SystemErrorText(error) +
                              L" The record is left as it was.");
        return kExitIncomplete;
    }
    WriteText(streams.out, L"Recorded " + std::to_wstring(record.entries.size()) + L" entries as seen at " +
                               win::IsoUtcDateTime(now) + L".\n");
    // The record is written even if some locations could not be read, but the exit code still
    // tells of them.
    return listing.unreadable.empty() ? kExitDone : kExitIncomplete;
}

} // namespace

// The order matters: rows are held, then verified if asked, then compared, and only then recorded
// or reported.
int ShowChangesSinceLastLook(const Arguments& arguments, const Streams& streams)
{
    Listing listing = HoldLocations(locations::Leaves());
    if (arguments.verify) {
        VerifyPublishers(listing);
    }
    int code = NameUnreadable(listing, streams) ? kExitIncomplete : kExitDone;
    // The old record is read here, before MarkSeen can replace it.
    entries::LastLook look(UserRecord(), win::Now());
    look.Look(listing.rows, listing.unreadableLocations);
    // `code` is not passed on: MarkSeen works out its own from the same list of unreadable
    // locations.
    if (arguments.markSeen) {
        return MarkSeen(look, listing, streams);
    }
    // Having no record is told on the standard error but leaves `code` as it is.
    if (!look.HasRecord()) {
        Complain(streams, L"No earlier look is recorded: every entry is seen for the first time. Closing the window, "
                          L"its Mark All As Seen, or changes --mark-seen records one.");
    }
    // Kept in a local because `source` holds only the bare pointer, which must stay good until the
    // changes are formatted.
    const entries::UserRef user = entries::ProcessUser();
    const report::ChangeSource source{win::ComputerName(), user.get()};
    if (const DWORD error = WriteUtf8(streams.out, report::FormatChanges(ListingFormat(arguments), look.Changes(), source));
        error != 0) {
        Complain(streams, L"Could not write the standard output: " + win::SystemErrorText(error));
        code = kExitIncomplete;
    }
    if (arguments.summary) {
        WriteText(streams.out, report::ChangesSummaryLine(look.Changes(), look.HasRecord(), look.Since(),
                                                          listing.unreadable.size()) +
                                   L"\n");
    }
    // kExitChanged and kExitIncomplete are both 1, so returning the first hides no failure: one
    // change plus one unreadable location still gives 1.
    return look.Changes().empty() ? code : kExitChanged;
}

NewSinceLastLook::NewSinceLastLook() : m_ownSid(win::ProcessUserSid())
{
    // `m_look` is set only when a record was read; left empty, it makes Add count nothing and
    // Count return nothing.
    if (std::optional<entries::SeenRecord> record = UserRecord()) {
        m_look.emplace(std::move(record), win::Now());
    }
}

void NewSinceLastLook::Add(const entries::Row& row)
{
    // Another user's rows (list --all-users) are not in this user's record.
    const entries::User* user = entries::UserOf(row);
    // A row without a user belongs to the machine and is counted too. Of an unrecorded machine
    // row, a recorded row of one's own and another user's row, only the first adds to the count.
    if (m_look && (user == nullptr || win::EqualsNoCase(user->sid, m_ownSid)) && !m_look->IsRecorded(row)) {
        ++m_count;
    }
}

std::optional<size_t> NewSinceLastLook::Count() const
{
    // Zero means a record that holds every row counted against it; nothing means there was no
    // record to ask.
    return m_look ? std::optional<size_t>(m_count) : std::nullopt;
}

} // namespace cli
