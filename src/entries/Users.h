// The users rows are read for: the process's own, or an account named by its SID.
#pragma once

#include "entries/Rows.h"

#include <string>

namespace entries {

// The user the process runs as, whose HKEY_CURRENT_USER and folders a plain listing reads.
[[nodiscard]] UserRef ProcessUser();

// The account of `sid`, named "DOMAIN\name", or by the SID itself when that cannot be resolved.
[[nodiscard]] UserRef UserOfSid(const std::wstring& sid);

} // namespace entries
