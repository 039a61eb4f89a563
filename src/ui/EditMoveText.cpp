// The words of an Edit that moves its entry.
#include "ui/EditMoveText.h"

#include "locations/RegistryOutcomeText.h"
#include "win/Text.h"

namespace {

// The key's section and the name go inside one pair of quotes, joined by a backslash, so the two
// read as a single path.
std::wstring Place(const locations::RegistryLocation& location, const std::wstring& name, bool withKey)
{
    return win::Quoted(withKey ? locations::StoreSection(location) + L"\\" + name : name);
}

} // namespace

std::wstring MoveQuestion(const locations::RegistryLocation& fromLocation, const std::wstring& fromName,
                          const locations::RegistryLocation& toLocation, const std::wstring& toName)
{
    // Compares addresses, not contents: a caller whose entry only changes its name must pass the
    // same location object twice, since an equal copy would bring the keys into the question.
    const bool withKey = &fromLocation != &toLocation;
    // The text names the No button, so the box that shows it needs one.
    return L"Move " + Place(fromLocation, fromName, withKey) + L" to " + Place(toLocation, toName, withKey) +
           L"? Choose No to keep both entries.";
}

std::wstring MoveOutcomeText(const locations::ValueMove& move, const locations::RegistryLocation& to,
                             const std::wstring& fromName, const std::wstring& toName)
{
    // The order of the tests matters: a failed write returns before the read-back, the old value
    // or the switch lines are looked at.
    if (!move.written.Ok()) {
        return win::Quoted(toName) + L", startup entry is not updated.\n\n" +
               locations::RegistryOutcomeSentence(move.written, locations::StoreSection(to));
    }
    if (!move.readBack) {
        return win::Quoted(toName) + L", startup entry is not updated: the new value did not read back as written. " +
               win::Quoted(fromName) + L" stays where it was, so the entry may now be in both places.";
    }
    std::wstring text = win::Quoted(toName) + L", startup entry is updated successfully.";
    // An old value left behind doesn't undo the success: its paragraph follows the success line,
    // and any switch lines still come after it.
    if (!move.OldGone()) {
        text = win::WithParagraph(std::move(text), win::Quoted(fromName) +
                                                       L" could not be removed from its old place: " +
                                                       locations::RegistryOutcomePhrase(move.oldDeleted) +
                                                       L". The entry is now in both places.");
    }
    if (!move.switchLines.empty()) {
        text = win::WithParagraph(std::move(text),
                                  L"Windows will see it differently:\n" + win::Join(move.switchLines, L"\n"));
    }
    return text;
}
