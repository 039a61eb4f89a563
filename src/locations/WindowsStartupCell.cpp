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

} // namespace

WindowsStartupCell MakeWindowsStartupCell(const StartupSwitch& value, NameElsewhere elsewhere, bool programMissing)
{
    WindowsStartupCell cell{SwitchText(value, SwitchTime::Local), programMissing,
                            SwitchText(value, SwitchTime::Utc)};
    for (std::wstring* text : {&cell.text, &cell.portableText}) {
        if (elsewhere == NameElsewhere::AlsoDisabled) {
            Append(*text, L"(also disabled here)");
        } else if (elsewhere == NameElsewhere::WrittenBack) {
            Append(*text, L"(written back by its program)");
        }
        if (programMissing) {
            Append(*text, L"\u2014 program not found");
        }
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
                                                     const NameSet& elsewhere, NameElsewhere mark,
                                                     win::ProgramFinder& finder)
{
    std::vector<WindowsStartupCell> cells;
    cells.reserve(values.size());
    for (const NameData& value : values) {
        const bool lookedFor = IsStringType(value.type) &&
                               !std::all_of(value.data.begin(), value.data.end(), win::IsBlank);
        const bool missing =
            lookedFor && finder.OfCommandLine(value.data).presence == win::ProgramPresence::Missing;
        cells.push_back(MakeWindowsStartupCell(switches.Of(value.name),
                                               elsewhere.Has(value.name) ? mark : NameElsewhere::None, missing));
    }
    return cells;
}

} // namespace locations
