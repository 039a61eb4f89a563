// Moving Startup-folder files out of the folder Windows starts from, and back.
#include "ui/FolderDisableEnable.h"

#include "disabled/MoveText.h"
#include "folders/DisabledFiles.h"
#include "locations/Catalogue.h"
#include "locations/Nodes.h"
#include "ui/RowKinds.h"
#include "win/Text.h"

#include <optional>

namespace {

using disabled::MoveDirection;

// Sorts the selected rows into files the command can move and others, moves the first group one by
// one, then tells the outcome in one message and refreshes the view if needed. The source side and
// target folder are worked out in one place, which both the sorting and the moving use, so the two
// agree on what a movable row is. A failed or declined file does not stop the rest.
struct FileMove {
    std::wstring from;
    std::wstring toFolder;
};

// Where a file row goes: from its folder into the disabled subfolder, or back. Nothing when the
// row is not on the side the command takes from, or the shell names no such folder.
std::optional<FileMove> MoveOf(const entries::FileRow& row, MoveDirection direction)
{
    const locations::Side from =
        direction == MoveDirection::Disable ? locations::Side::Enabled : locations::Side::Disabled;
    if (row.location == nullptr || row.location->side != from) {
        return std::nullopt;
    }
    // This is the Startup folder for rows of either side: disabling adds the subfolder to it as
    // the target, enabling uses it unchanged. The source is the row's own path.
    const auto startup = locations::FolderPath(*row.location->folder);
    if (!startup) {
        return std::nullopt;
    }
    return FileMove{row.path, direction == MoveDirection::Disable ? folders::DisabledSubfolder(*startup) : *startup};
}

std::wstring ReplaceFileQuestion(const std::wstring& name, const std::wstring& folder)
{
    return L"A file named " + win::Quoted(name) + L" is already in \"" + folder +
           L"\".\n\nReplace it with the one being moved?";
}

} // namespace

bool IsFileToMove(const entries::Row& row, MoveDirection direction)
{
    const auto* file = std::get_if<entries::FileRow>(&row);
    return file != nullptr && MoveOf(*file, direction).has_value();
}

FileMoves MoveFiles(const entries::Rows& files, MoveDirection direction, const CommandContext& context)
{
    FileMoves moves;
    for (const entries::Row& row : files) {
        // Relies on the caller having kept only rows that pass IsFileToMove: std::get throws for
        // another kind of row, and the optional below is dereferenced without a test.
        const auto& file = std::get<entries::FileRow>(row);
        const FileMove move = *MoveOf(file, direction);
        // Set anew for each file, so a Yes to replacing one never carries over to the next.
        folders::FileClash clash = folders::FileClash::Keep;
        if (folders::HoldsName(move.toFolder, file.name)) {
            // No is the default: the file there may be the only copy of something the user wants.
            if (Tell(context, ReplaceFileQuestion(file.name, move.toFolder), MB_YESNO | MB_DEFBUTTON2) != IDYES) {
                moves.told.notMoved.push_back(win::Quoted(file.name) + L": you chose to keep the file of that name.");
                continue;
            }
            clash = folders::FileClash::Replace;
        }
        const DWORD error = folders::MoveFileInto(move.from, move.toFolder, clash);
        if (error == 0) {
            ++moves.told.moved;
            moves.changed = true;
            continue;
        }
        moves.told.notMoved.push_back(win::Quoted(file.name) + L": " + win::SystemErrorText(error));
        moves.accessDenied = moves.accessDenied || error == ERROR_ACCESS_DENIED;
        // A file that is gone counts as a change although nothing was moved, because the list
        // still shows it. Other errors leave the flag as it was.
        moves.changed = moves.changed || error == ERROR_FILE_NOT_FOUND;
    }
    return moves;
}

void MoveFolderRows(entries::Rows selected, MoveDirection direction, const CommandContext& context)
{
    RowsByKind rows;
    for (entries::Row& row : selected) {
        (IsFileToMove(row, direction) ? rows.wanted : rows.others).push_back(std::move(row));
    }
    const RowKind kind = RowKind::FolderFile;
    const Change change = direction == MoveDirection::Disable ? Change::Disable : Change::Enable;
    // With nothing to move, the message names the rows left alone and the view is not read again.
    if (rows.wanted.empty()) {
        Tell(context, WithLeftAlone(disabled::NoSelectionText(direction), rows.others, kind, change));
        return;
    }
    const FileMoves moves = MoveFiles(rows.wanted, direction, context);
    std::wstring message;
    if (moves.told.notMoved.empty()) {
        message = disabled::AllMovedText(direction);
    } else {
        // If two of three files moved, the text is followed by one line, for the third.
        message = disabled::NotEveryMovedText(direction) + (L"\n" + win::Join(moves.told.notMoved, L"\n"));
    }
    message = WithLeftAlone(message, rows.others, kind, change);
    // No box appears when both the outcome text and the note on other rows come out empty.
    if (!message.empty()) {
        TellOrOfferRestart(context, message, moves.accessDenied);
    }
    // Comes after the message, and also when only some files moved. The callback may be unset, so
    // it is tested before the call.
    if (moves.changed && context.refresh) {
        context.refresh();
    }
}
