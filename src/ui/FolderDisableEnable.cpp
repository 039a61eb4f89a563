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

void MoveFolderRows(entries::Rows selected, MoveDirection direction, const CommandContext& context)
{
    RowsByKind rows;
    for (entries::Row& row : selected) {
        const auto* file = std::get_if<entries::FileRow>(&row);
        const auto move = file != nullptr ? MoveOf(*file, direction) : std::nullopt;
        (move ? rows.wanted : rows.others).push_back(std::move(row));
    }
    const RowKind kind = RowKind::FolderFile;
    const Change change = direction == MoveDirection::Disable ? Change::Disable : Change::Enable;
    if (rows.wanted.empty()) {
        Tell(context, WithLeftAlone(disabled::NoSelectionText(direction), rows.others, kind, change));
        return;
    }
    std::vector<std::wstring> problems;
    bool accessDenied = false;
    bool changed = false;
    for (const entries::Row& row : rows.wanted) {
        const auto& file = std::get<entries::FileRow>(row);
        const FileMove move = *MoveOf(file, direction);
        folders::FileClash clash = folders::FileClash::Keep;
        if (folders::HoldsName(move.toFolder, file.name)) {
            // No is the default: the file there may be the only copy of something the user wants.
            if (Tell(context, ReplaceFileQuestion(file.name, move.toFolder), MB_YESNO | MB_DEFBUTTON2) != IDYES) {
                problems.push_back(win::Quoted(file.name) + L": you chose to keep the file of that name.");
                continue;
            }
            clash = folders::FileClash::Replace;
        }
        const DWORD error = folders::MoveFileInto(move.from, move.toFolder, clash);
        if (error == 0) {
            changed = true;
            continue;
        }
        problems.push_back(win::Quoted(file.name) + L": " + win::SystemErrorText(error));
        accessDenied = accessDenied || error == ERROR_ACCESS_DENIED;
        changed = changed || error == ERROR_FILE_NOT_FOUND;
    }
    std::wstring message;
    if (problems.empty()) {
        message = disabled::AllMovedText(direction);
    } else {
        message = disabled::NotEveryMovedText(direction) + (L"\n" + win::Join(problems, L"\n"));
    }
    message = WithLeftAlone(message, rows.others, kind, change);
    if (!message.empty()) {
        TellOrOfferRestart(context, message, accessDenied);
    }
    if (changed && context.refresh) {
        context.refresh();
    }
}
