// What every kind of row answers alike.
#include "entries/Rows.h"

namespace entries {

const locations::Node& LocationOf(const Row& row)
{
    return *std::visit([](const auto& typed) { return typed.location; }, row);
}

const std::wstring& NameOf(const Row& row)
{
    if (const auto* entry = std::get_if<EntryRow>(&row)) {
        return entry->name;
    }
    return std::get<FileRow>(row).name;
}

const User* UserOf(const Row& row)
{
    return std::visit([](const auto& typed) { return typed.user.get(); }, row);
}

bool IsPerUser(const locations::Node& location)
{
    if (location.registry != nullptr) {
        // Stored entries of either hive are in the user's own store.
        return location.registry->hive == HKEY_CURRENT_USER || location.side == locations::Side::Disabled;
    }
    return location.folder != nullptr && location.folder->switchHive == HKEY_CURRENT_USER;
}

void AssignUser(Rows& rows, const UserRef& user)
{
    for (Row& row : rows) {
        std::visit(
            [&user](auto& typed) {
                if (IsPerUser(*typed.location)) {
                    typed.user = user;
                }
            },
            row);
    }
}

bool IsEntry(const Row& row)
{
    return std::holds_alternative<EntryRow>(row);
}

bool IsFile(const Row& row)
{
    return std::holds_alternative<FileRow>(row);
}

bool IsProgramMissing(const Row& row)
{
    return std::visit([](const auto& typed) { return typed.program == Program::Missing; }, row);
}

const std::wstring& ProgramPathOf(const Row& row)
{
    return *std::visit([](const auto& typed) { return &typed.programPath; }, row);
}

const Publisher& PublisherOf(const Row& row)
{
    return *std::visit([](const auto& typed) { return &typed.publisher; }, row);
}

Publisher& PublisherOf(Row& row)
{
    return *std::visit([](auto& typed) { return &typed.publisher; }, row);
}

const Seen& SeenOf(const Row& row)
{
    return *std::visit([](const auto& typed) { return &typed.seen; }, row);
}

Seen& SeenOf(Row& row)
{
    return *std::visit([](auto& typed) { return &typed.seen; }, row);
}

bool IsLate(const Row& row)
{
    if (const auto* file = std::get_if<FileRow>(&row)) {
        return !file->detailsRead || file->program == Program::ToLookUp;
    }
    return std::get<EntryRow>(row).program == Program::ToLookUp;
}

} // namespace entries
