// The state of Windows' own startup switch of an entry, as a value: what a row carries and a
// column draws, apart from the reading and writing of the switch keys (StartupSwitch).
#pragma once

#include <windows.h>

namespace locations {

enum class SwitchState {
    None,     // Windows keeps no switch for the entry
    On,
    Off,
    Unknown,  // a value we cannot read or do not understand
};

struct StartupSwitch {
    SwitchState state = SwitchState::None;
    FILETIME offSince{};  // UTC; Off only
};

} // namespace locations
