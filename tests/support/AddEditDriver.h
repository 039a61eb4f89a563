// Drives the modal Add/Edit dialog (or any modal dialog of ours) through posted messages: each
// dialog that opens is handed over at its initialisation, and what the handler posts ends it
// before it is ever shown.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace testing_support {

using DialogAct = std::function<void(HWND)>;

// Runs `open`; every dialog of ours that opens meanwhile is handed to `act` as it initialises.
void OnEveryDialog(const std::function<void()>& open, const DialogAct& act);

// Sets the text of control `id`, as typing it would.
void Type(HWND dialog, int id, const std::wstring& text);
// Selects the item of drop-down list `id` that reads exactly `item`.
void Choose(HWND dialog, int id, const std::wstring& item);
// Posts a click on button `id`.
void Click(HWND dialog, int id);

} // namespace testing_support
