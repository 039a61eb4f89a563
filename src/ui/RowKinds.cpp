// Sorting selected rows into those a command acts on and those it leaves alone.
#include "ui/RowKinds.h"

#include "folders/StartupFolder.h"
#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "win/Text.h"

namespace {

struct KindText {
    RowKind kind;
    const wchar_t* status;  // the Status cell of a registry row; nullptr for folder rows
    const wchar_t* notThis; // why the others are left alone
};

constexpr KindText kKinds[] = {
    {RowKind::EnabledEntry, locations::kStatusEnabled, L"not enabled registry entries"},
    {RowKind::DisabledEntry, locations::kStatusDisabled, L"not disabled registry entries"},
    {RowKind::FolderFile, nullptr, L"not Startup-folder files"},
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

bool IsOfKind(const RowCells& cells, const KindText& kind)
{
    if (kind.status == nullptr) {
        return cells.size() == folders::kFolderColumnCount;
    }
    return cells.size() == locations::kEntryColumnCount && cells[locations::kColumnStatus] == kind.status;
}

} // namespace

bool IsRowOfKind(const RowCells& cells, RowKind kind)
{
    return IsOfKind(cells, TextOf(kind));
}

RowsByKind SplitRowsByKind(std::vector<RowCells> rows, RowKind kind)
{
    RowsByKind split;
    for (RowCells& cells : rows) {
        (IsOfKind(cells, TextOf(kind)) ? split.wanted : split.others).push_back(std::move(cells));
    }
    return split;
}

std::wstring WithLeftAlone(std::wstring message, const std::vector<RowCells>& others, RowKind kind)
{
    if (others.empty()) {
        return message;
    }
    std::vector<std::wstring> names;
    for (const RowCells& row : others) {
        names.push_back(win::Quoted(row.empty() ? std::wstring() : row[0]));
    }
    return win::WithParagraph(std::move(message), std::wstring(L"Left alone, as they are ") + TextOf(kind).notThis +
                                                      L": " + win::Join(names, L", ") + L".");
}
