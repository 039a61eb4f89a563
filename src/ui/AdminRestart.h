// Administrator rights when a change needs them: the caption that shows them, the offer to
// restart with them when the system denied a change, and the command line that reopens the
// node the user was on.
#pragma once

#include "Product.h"
#include "win/Prompts.h"

#include <windows.h>

#include <string>

// The main dialog's caption while the program runs elevated.
inline constexpr wchar_t kElevatedCaption[] = L"" NOLT_PRODUCT_NAME L" (Administrator)";

// Asked once at the end of a message that names a row the system denied access to.
inline constexpr wchar_t kRestartQuestion[] = L"Restart " NOLT_PRODUCT_NAME L" as administrator to change these entries?";

// The command line of the restart: `/select "<tree path>"` without the path's last backslash;
// empty when no node is selected.
[[nodiscard]] std::wstring RestartParameters(const std::wstring& treePath);

// Shows `message` through `prompts` in a box owned by `owner`. When a row was denied access and the program is
// not elevated, the box also asks the restart question with Yes and No: returns whether the
// user chose Yes. Nothing is restarted here.
bool TellOfferingRestart(win::Prompts& prompts, HWND owner, const std::wstring& message, bool accessDenied);
