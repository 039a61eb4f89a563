// What the main window shows on screen, read back from the screen: each control drawn whole
// after every resize, and the tree's selection visible while the list has the focus. The window
// is shown for it (the other tests leave it hidden), so the programs that call these run alone.
#pragma once

#include "support/MainDialogDriver.h"

namespace testing_support {

// Resized wider and narrower, maximised and restored: after each, every control shows what it
// shows after a forced full repaint.
void ExpectEveryControlDrawnWholeAfterResizing(MainDialogDriver& driver);

// The list has the focus: the tree's selected item stands out from the tree's background by at
// least the least contrast of a highlight.
void ExpectTreeSelectionVisibleWithoutFocus(MainDialogDriver& driver);

} // namespace testing_support
