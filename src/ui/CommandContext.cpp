// The boxes every command shows through its context.
#include "ui/CommandContext.h"

#include "ui/AdminRestart.h"

// Passes the context's prompts and owner window to each box, so commands need no dialog of their
// own.
int Tell(const CommandContext& context, const std::wstring& text, UINT type)
{
    return context.prompts.Message(context.owner, text, kMessageCaption, type);
}

void TellOrOfferRestart(const CommandContext& context, const std::wstring& message, bool accessDenied)
{
    // The message is shown before the callback is tested: an empty one, which would throw if
    // called, only makes Yes do nothing.
    if (TellOfferingRestart(context.prompts, context.owner, message, accessDenied) && context.restartAsAdministrator) {
        context.restartAsAdministrator();
    }
}
