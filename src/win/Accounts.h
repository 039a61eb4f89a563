// Who an account is, and what the machine is called: the names a record of a fleet carries.
#pragma once

#include <string>

namespace win {

// The SID of the process's user as "S-1-5-21-..."; empty when the token cannot be asked.
[[nodiscard]] std::wstring ProcessUserSid();

// "DOMAIN\name" of a SID given as text; empty when it cannot be resolved (a deleted account,
// a domain that cannot be reached).
[[nodiscard]] std::wstring AccountNameOfSid(const std::wstring& sid);

// The machine's NetBIOS name, as %COMPUTERNAME% gives it; empty when it cannot be asked.
[[nodiscard]] std::wstring ComputerName();

} // namespace win
