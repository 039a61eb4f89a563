// Sorting selected rows into those a command acts on and those it leaves alone.
#include "ui/RowKinds.h"

#include "win/Text.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Decides which selected rows a command may change and puts into words why the others stay.
// SplitRowsByKind asks TakesChange of each row, which needs both the right kind and a location
// that does not refuse. WithLeftAlone goes through the rejected rows and works the reason out
// again, so it must be given the same kind and change as the split. The table below holds the
// words for a wrong kind, while a refusal brings its own from the location.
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
    {RowKind::EnabledSide, L"it is not enabled", L"they are not enabled"},
    {RowKind::DisabledSide, L"it is not disabled", L"they are not disabled"},
};

// A kind without a line in the table would get the first line's words, so a new RowKind needs a
// line there.
const KindText& TextOf(RowKind kind)
{
    for (const KindText& text : kKinds) {
        if (text.kind == kind) {
            return text;
        }
    }
    return kKinds[0];
}

// Gives one of three basic kinds only; EnabledEntryOrFile and the two sides are groupings that
// IsRowOfKind settles. A place's row counts as a live entry.
RowKind KindOf(const entries::Row& row)
{
    if (const auto* entry = std::get_if<entries::EntryRow>(&row)) {
        return entry->IsLive() ? RowKind::EnabledEntry : RowKind::DisabledEntry;
    }
    return entries::IsPlace(row) ? RowKind::EnabledEntry : RowKind::FolderFile;
}

std::wstring QuotedNames(const std::vector<const entries::Row*>& rows)
{
    std::vector<std::wstring> names;
    for (const entries::Row* row : rows) {
        names.push_back(win::Quoted(entries::NameOf(*row)));
    }
    return win::Join(names, L", ");
}

} // namespace

const wchar_t* RefusalOf(const entries::Row& row, Change change)
{
    return locations::RefusalAt(entries::LocationOf(row), change);
}

bool TakesChange(const entries::Row& row, RowKind kind, Change change)
{
    return IsRowOfKind(row, kind) && RefusalOf(row, change) == nullptr;
}

bool IsRowOfKind(const entries::Row& row, RowKind kind)
{
    const RowKind own = KindOf(row);
    if (kind == RowKind::EnabledEntryOrFile) {
        return own == RowKind::EnabledEntry || own == RowKind::FolderFile;
    }
    // The sides go by where the row is kept, not by its type, so a file in a disabled subfolder is
    // on the disabled side though KindOf calls it a FolderFile.
    if (kind == RowKind::EnabledSide || kind == RowKind::DisabledSide) {
        const bool enabled = entries::LocationOf(row).side == locations::Side::Enabled;
        return enabled == (kind == RowKind::EnabledSide);
    }
    return own == kind;
}

RowsByKind SplitRowsByKind(entries::Rows rows, RowKind kind, Change change)
{
    RowsByKind split;
    // The test finishes before the row is moved, and each row lands in exactly one list with the
    // order kept.
    for (entries::Row& row : rows) {
        (TakesChange(row, kind, change) ? split.wanted : split.others).push_back(std::move(row));
    }
    return split;
}

std::wstring WithLeftAlone(std::wstring message, const entries::Rows& others, RowKind kind, Change change)
{
    // Grouped by reason, in the order each reason is first met.
    std::vector<const entries::Row*> ofOtherKinds;
    std::vector<std::pair<const wchar_t*, std::vector<const entries::Row*>>> refused;
    for (const entries::Row& row : others) {
        // The wrong kind wins: the location is asked only about a row of the right kind, so no row
        // is named twice.
        const wchar_t* reason = IsRowOfKind(row, kind) ? RefusalOf(row, change) : nullptr;
        if (reason == nullptr) {
            ofOtherKinds.push_back(&row);
            continue;
        }
        // Matched by pointer, not by text: a group is one string handed out by RefusalAt.
        auto group = std::find_if(refused.begin(), refused.end(), [reason](const auto& g) { return g.first == reason; });
        if (group == refused.end()) {
            refused.push_back({reason, {}});
            group = std::prev(refused.end());
        }
        group->second.push_back(&row);
    }
    std::vector<std::wstring> sentences;
    if (!ofOtherKinds.empty()) {
        const KindText& text = TextOf(kind);
        sentences.push_back(std::wstring(L"Left alone, as ") +
                            (ofOtherKinds.size() == 1 ? text.notThisOne : text.notThese) + L": " +
                            QuotedNames(ofOtherKinds) + L".");
    }
    for (const auto& [reason, rows] : refused) {
        sentences.push_back(L"Left alone, as " + std::wstring(reason) + L": " + QuotedNames(rows) + L".");
    }
    return sentences.empty() ? message : win::WithParagraph(std::move(message), win::Join(sentences, L"\n"));
}

// The result may be shorter than `rows`, so positions need not match. Each location goes in as a
// pointer, not a copy, and has to stay alive while the result is used.
std::vector<locations::RegistryRow> RegistryRowsOf(const entries::Rows& rows)
{
    std::vector<locations::RegistryRow> registryRows;
    registryRows.reserve(rows.size());
    for (const entries::Row& row : rows) {
        if (const auto* entry = std::get_if<entries::EntryRow>(&row)) {
            registryRows.push_back({&entry->Registry(), entry->name.Copy(), entry->command.Copy()});
        }
    }
    return registryRows;
}
