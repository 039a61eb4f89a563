// Sorting selected rows into those a command acts on and those it leaves alone.
#include "ui/RowKinds.h"

#include "win/Text.h"

namespace {

struct KindText {
    RowKind kind;
    const wchar_t* notThisOne;  // why the others are left alone: one of them
    const wchar_t* notThese;    // more of them
};

constexpr KindText kKinds[] = {
    {RowKind::EnabledEntry, L"it is not an enabled registry entry", L"they are not enabled registry entries"},
    {RowKind::DisabledEntry, L"it is not a disabled registry entry", L"they are not disabled registry entries"},
    {RowKind::FolderFile, L"it is not a Startup-folder file", L"they are not Startup-folder files"},
    {RowKind::EnabledEntryOrFile, L"it is neither an enabled registry entry nor a Startup-folder file",
     L"they are neither enabled registry entries nor Startup-folder files"},
};

const KindText& TextOf(RowKind kind)
{
    for (const KindText& text : kKinds) {
        if (text.kind == kind) {
            return text;
        }
    }
    return kKinds[0];
}

RowKind KindOf(const entries::Row& row)
{
    if (const auto* entry = std::get_if<entries::EntryRow>(&row)) {
        return entry->IsLive() ? RowKind::EnabledEntry : RowKind::DisabledEntry;
    }
    return RowKind::FolderFile;
}

} // namespace

bool IsRowOfKind(const entries::Row& row, RowKind kind)
{
    const RowKind own = KindOf(row);
    if (kind == RowKind::EnabledEntryOrFile) {
        return own == RowKind::EnabledEntry || own == RowKind::FolderFile;
    }
    return own == kind;
}

RowsByKind SplitRowsByKind(entries::Rows rows, RowKind kind)
{
    RowsByKind split;
    for (entries::Row& row : rows) {
        (IsRowOfKind(row, kind) ? split.wanted : split.others).push_back(std::move(row));
    }
    return split;
}

std::wstring WithLeftAlone(std::wstring message, const entries::Rows& others, RowKind kind)
{
    if (others.empty()) {
        return message;
    }
    std::vector<std::wstring> names;
    for (const entries::Row& row : others) {
        names.push_back(win::Quoted(entries::NameOf(row)));
    }
    const KindText& text = TextOf(kind);
    return win::WithParagraph(std::move(message), std::wstring(L"Left alone, as ") +
                                                      (names.size() == 1 ? text.notThisOne : text.notThese) +
                                                      L": " + win::Join(names, L", ") + L".");
}

std::vector<locations::RegistryRow> RegistryRowsOf(const entries::Rows& rows)
{
    std::vector<locations::RegistryRow> registryRows;
    registryRows.reserve(rows.size());
    for (const entries::Row& row : rows) {
        if (const auto* entry = std::get_if<entries::EntryRow>(&row)) {
            registryRows.push_back({&entry->Registry(), entry->name, entry->command});
        }
    }
    return registryRows;
}
