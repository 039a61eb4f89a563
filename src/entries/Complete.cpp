// Completing rows late.
#include "entries/Complete.h"

#include "folders/FileVersionInfo.h"
#include "folders/ShortcutTarget.h"

namespace entries {

namespace {

// Enough to share every program of a user's entries; the finder's answers are dropped after.
constexpr size_t kAnswersRemembered = 4096;

} // namespace

// The finder is made at first use and replaced once it holds 4096 answers or more. A replacement
// destroys the old one, so the returned reference is good only until the next call.
win::ProgramFinder& Completer::Finder()
{
    if (!m_finder || m_finder->Answers() >= kAnswersRemembered) {
        m_finder.emplace();
    }
    return *m_finder;
}

// Whatever is neither an entry nor a place is taken for a FileRow; std::get throws on another
// kind, so a new kind of row needs its own branch.
void Completer::Complete(Row& row)
{
    if (auto* entry = std::get_if<EntryRow>(&row)) {
        CompleteCommand(entry->command, entry->program, entry->programPath);
    } else if (auto* place = std::get_if<PlaceRow>(&row)) {
        CompleteCommand(place->command, place->program, place->programPath);
    } else {
        CompleteFile(std::get<FileRow>(row));
    }
}

void Completer::CompleteCommand(std::wstring_view command, Program& program, std::wstring& programPath)
{
    // A row already looked up is left alone, which makes a second Complete cheap.
    if (program != Program::ToLookUp) {
        return;
    }
    win::ProgramLookup lookup = Finder().OfCommandLine(command);
    // Anything but Missing counts as Found, yet the path is filled only on a definite answer. A
    // Found row may therefore have no new path.
    program = lookup.presence == win::ProgramPresence::Missing ? Program::Missing : Program::Found;
    if (lookup.presence == win::ProgramPresence::Found) {
        programPath = std::move(lookup.path);
    }
}

void Completer::CompleteFile(FileRow& row)
{
    if (!row.detailsRead) {
        // Marked before the reading, so a file without version strings is not opened for them
        // again.
        row.detailsRead = true;
        folders::VersionStrings version;
        folders::ReadVersionStrings(row.path.c_str(), version);
        row.version.Assign(std::move(version));
    }
    if (row.program != Program::ToLookUp) {
        return;
    }
    // Found stands unless a shortcut's target proves missing; an unreadable shortcut keeps it,
    // without a path.
    row.program = Program::Found;
    if (!folders::IsShortcutFile(row.path)) {
        if (Finder().OfFile(row.path) == win::ProgramPresence::Found) {
            row.programPath = row.path;
        }
        return;
    }
    // COM is set up at the first shortcut and kept for later ones.
    if (!m_com) {
        m_com.emplace();
    }
    const std::optional<std::wstring> target = folders::ReadShortcutTarget(row.path);
    if (!target) {
        return;
    }
    const win::ProgramPresence presence = Finder().OfFile(*target);
    if (presence == win::ProgramPresence::Missing) {
        row.program = Program::Missing;
    } else if (presence == win::ProgramPresence::Found) {
        row.programPath = *target;
    }
}

void CompleteAll(Rows& rows)
{
    // One completer for all rows, so that they share the finder's answers.
    Completer completer;
    for (Row& row : rows) {
        completer.Complete(row);
    }
}

} // namespace entries
