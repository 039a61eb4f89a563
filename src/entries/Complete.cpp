// Completing rows late.
#include "entries/Complete.h"

#include "folders/FileVersionInfo.h"
#include "folders/ShortcutTarget.h"

namespace entries {

void Completer::Complete(Row& row)
{
    if (auto* entry = std::get_if<EntryRow>(&row)) {
        CompleteEntry(*entry);
    } else {
        CompleteFile(std::get<FileRow>(row));
    }
}

void Completer::CompleteEntry(EntryRow& row)
{
    if (row.program != Program::ToLookUp) {
        return;
    }
    const bool missing = m_finder.OfCommandLine(row.command).presence == win::ProgramPresence::Missing;
    row.program = missing ? Program::Missing : Program::Found;
}

void Completer::CompleteFile(FileRow& row)
{
    if (!row.detailsRead) {
        row.detailsRead = true;
        folders::VersionStrings version;
        folders::ReadVersionStrings(row.path.c_str(), version);
        row.version.Assign(std::move(version));
    }
    if (row.program != Program::ToLookUp) {
        return;
    }
    row.program = Program::Found;
    if (folders::IsShortcutFile(row.path)) {
        if (!m_com) {
            m_com.emplace();
        }
        const std::optional<std::wstring> target = folders::ReadShortcutTarget(row.path);
        if (target && m_finder.OfFile(*target) == win::ProgramPresence::Missing) {
            row.program = Program::Missing;
        }
    }
}

void CompleteAll(Rows& rows)
{
    Completer completer;
    for (Row& row : rows) {
        completer.Complete(row);
    }
}

} // namespace entries
