// Composing the "Windows Startup" cell.
#include "locations/WindowsStartupCell.h"

#include "locations/RegistryOutcomeText.h"
#include "locations/RegistryReader.h"
#include "win/Clock.h"
#include "win/Text.h"

#include <algorithm>

namespace locations {

std::wstring SwitchText(const StartupSwitch& value, SwitchTime time)
{
    switch (value.state) {
    case SwitchState::On:
        return L"On";
    case SwitchState::Off: {
        const std::wstring since =
            time == SwitchTime::Local ? win::LocalShortDateTime(value.offSince) : win::IsoUtcDateTime(value.offSince);
        return since.empty() ? L"Off" : L"Off since " + since;
    }
    case SwitchState::Unknown:
        return L"Unknown";
    default:
        return {};
    }
}

namespace {

void Append(std::wstring& text, std::wstring_view part)
{
    if (!text.empty()) {
        text += L' ';
    }
    text += part;
}

void AppendProgramMissing(std::wstring& text)
{
    Append(text, L"\u2014 program not found");
}

void MarkProgramMissing(WindowsStartupCell& cell)
{
    cell.programMissing = true;
    AppendProgramMissing(cell.text);
    AppendProgramMissing(cell.portableText);
}

bool IsProgramMissing(const std::wstring& commandLine, win::ProgramFinder& finder)
{
    return finder.OfCommandLine(commandLine).presence == win::ProgramPresence::Missing;
}

} // namespace

WindowsStartupCell MakeWindowsStartupCell(const StartupSwitch& value, NameElsewhere elsewhere, bool programMissing)
{
    WindowsStartupCell cell{SwitchText(value, SwitchTime::Local), false, SwitchText(value, SwitchTime::Utc)};
    for (std::wstring* text : {&cell.text, &cell.portableText}) {
        if (elsewhere == NameElsewhere::AlsoDisabled) {
            Append(*text, L"(also disabled here)");
        } else if (elsewhere == NameElsewhere::WrittenBack) {
            Append(*text, L"(written back by its program)");
        }
    }
    if (programMissing) {
        MarkProgramMissing(cell);
    }
    return cell;
}

std::wstring SwitchDescription(const SwitchKey& key, const std::wstring& name)
{
    return L"its Windows startup switch " + win::Quoted(name) + L" in " + key.Text();
}

std::wstring SwitchLeftUnchanged(LSTATUS error)
{
    return L" was left unchanged: " + RegistryOutcomePhrase(RegistryResultOf(error)) + L".";
}

void NameSet::Add(std::wstring_view name)
{
    m_names.insert(win::ToLower(name));
}

bool NameSet::Has(std::wstring_view name) const
{
    return !m_names.empty() && m_names.count(win::ToLower(name)) > 0;
}

std::vector<WindowsStartupCell> RegistryStartupCells(const NameDataList& values, const SwitchTable& switches,
                                                     const NameSet& elsewhere, NameElsewhere mark)
{
    std::vector<WindowsStartupCell> cells;
    cells.reserve(values.size());
    for (const NameData& value : values) {
        cells.push_back(MakeWindowsStartupCell(switches.Of(value.name),
                                               elsewhere.Has(value.name) ? mark : NameElsewhere::None, false));
        cells.back().programToLookUp = IsStringType(value.type) &&
                                       !std::all_of(value.data.begin(), value.data.end(), win::IsBlank);
    }
    return cells;
}

void LookUpPrograms(std::vector<WindowsStartupCell>& cells, const NameDataList& values, win::ProgramFinder& finder)
{
    for (size_t i = 0; i < cells.size() && i < values.size(); ++i) {
        if (cells[i].programToLookUp && IsProgramMissing(values[i].data, finder)) {
            MarkProgramMissing(cells[i]);
        }
        cells[i].programToLookUp = false;
    }
}

void CompleteProgramMark(win::ListRow& row, win::ProgramFinder& finder)
{
    if (row.cells.size() != kEntryColumnCount) {
        return;
    }
    if (IsProgramMissing(row.cells[kColumnCommand], finder)) {
        AppendProgramMissing(row.cells[kColumnWindowsStartup]);
        row.flags |= kRowProgramMissing;
    }
}

} // namespace locations
