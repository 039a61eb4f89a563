// Moving an entry to another name or location.
#include "locations/ValueMove.h"

#include "locations/RegistryReader.h"
#include "locations/StartupSwitch.h"
#include "locations/SwitchCleanup.h"
#include "locations/WindowsStartupCell.h"
#include "win/Text.h"

namespace locations {

namespace {

bool ReadsBackAs(const RegistryLocation& location, const std::wstring& name, const std::wstring& command, DWORD type)
{
    const ValueRead read = ReadRegistryValue(location, name);
    return read.Ok() && !read.textAfterZero && read.value.type == type && read.value.data == command;
}

// The old entry's switch given to the new one; no switch there leaves the new one none either.
void CarrySwitch(const std::optional<RawSwitch>& old, const RegistryLocation& to, const std::wstring& name,
                 std::vector<std::wstring>& lines)
{
    const auto key = SwitchKeyOf(to);
    if (!key || !old) {
        return;
    }
    const SwitchChange change = PutSwitchBack(*key, name, *old);
    if (change.Ok()) {
        return;
    }
    const bool unknown = change.outcome == SwitchOutcome::Unknown;
    lines.push_back(win::Quoted(name) + L": " + SwitchDescription(*key, name) +
                    (unknown ? std::wstring(kUnknownSwitchLeft) : SwitchLeftUnchanged(change.error)));
}

} // namespace

ValueMove MoveRegistryValue(const RegistryRow& from, const RegistryLocation& to, const std::wstring& name,
                            const std::wstring& command, DWORD type)
{
    ValueMove move;
    // Read before anything is written: the new name may share the old one's switch key.
    const auto oldKey = SwitchKeyOf(*from.location);
    const std::optional<RawSwitch> oldSwitch = oldKey ? ReadRawSwitch(*oldKey, from.name) : RawSwitch{};
    move.written = WriteRegistryValue(to, name, command, type);
    if (!move.written.Ok()) {
        return move;
    }
    move.readBack = ReadsBackAs(to, name, command, type);
    if (!move.readBack) {
        return move;
    }
    CarrySwitch(oldSwitch, to, name, move.switchLines);
    move.oldDeleted = DeleteRegistryValue(from);
    if (move.OldGone()) {
        const std::vector<std::wstring> forgotten = ForgetSwitchesOf({from});
        move.switchLines.insert(move.switchLines.end(), forgotten.begin(), forgotten.end());
    }
    return move;
}

} // namespace locations
