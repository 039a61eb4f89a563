// What a command of the main dialog needs besides the rows it acts on: the window that owns
// its boxes, how the user is asked, and what the dialog does after a change. The dialog builds
// one for each command; a command never sees the dialog itself.
#pragma once

#include "Product.h"
#include "win/Prompts.h"

#include <windows.h>

#include <functional>
#include <string>

// The caption of every message box the program shows.
inline constexpr const auto& kMessageCaption = product::kMessageCaption;

struct CommandContext {
    HWND owner = nullptr;                // owns every box the command shows
    win::Prompts& prompts;               // what the user is asked and told
    std::function<void()> refresh;       // reads the view the rows came from again
    std::function<void()> restartAsAdministrator;  // the user's Yes to the restart offer
};

// Tells the user in a box owned by the context's window, with the program's caption.
int Tell(const CommandContext& context, const std::wstring& text, UINT type = MB_OK);

// Tells `message`; when a row was denied access and the program is not elevated, offers the
// restart with administrator rights in the same box, and restarts on Yes.
void TellOrOfferRestart(const CommandContext& context, const std::wstring& message, bool accessDenied);
