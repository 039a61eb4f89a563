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

bool IsLate(const Row& row)
{
    if (const auto* file = std::get_if<FileRow>(&row)) {
        return !file->detailsRead || file->program == Program::ToLookUp;
    }
    return std::get<EntryRow>(row).program == Program::ToLookUp;
}

} // namespace entries
