// Sorting selected rows into those a command acts on and those it leaves alone.
#include "ui/RowKinds.h"

#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"

namespace {

constexpr size_t kFolderCellCount = 12;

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
        return cells.size() == kFolderCellCount;
    }
    return cells.size() == locations::kEntryColumnCount && cells[locations::kColumnStatus] == kind.status;
}

} // namespace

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
    if (!message.empty()) {
        message += L"\n\n";
    }
    message += L"Left alone, as they are ";
    message += TextOf(kind).notThis;
    message += L": ";
    for (size_t i = 0; i < others.size(); ++i) {
        message += i == 0 ? L"\"" : L", \"";
        message += others[i].empty() ? std::wstring() : others[i][0];
        message += L'"';
    }
    message += L'.';
    return message;
}
