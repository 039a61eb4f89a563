// Pictures beside menu items: menus draw a 32-bit bitmap with premultiplied alpha, not an icon.
#pragma once

#include "win/Handles.h"

#include <windows.h>

namespace win {

// The system's shield (the sign of a step that asks for administrator rights), `size` pixels
// square; shared by the system, never destroyed. Null when the system has none.
[[nodiscard]] HICON ShieldIcon(int size) noexcept;

// `icon` drawn into a top-down 32-bit bitmap of `width` x `height` with premultiplied alpha;
// an icon without alpha is made transparent where its mask says. Empty when it cannot be made.
[[nodiscard]] UniqueBitmap MenuBitmapFromIcon(HICON icon, int width, int height);

// Turns a bitmap of MenuBitmapFromIcon into the look of a greyed item: grey, half faded. Menus
// draw such a bitmap as it is whatever the item's state.
bool GreyMenuBitmap(HBITMAP bitmap) noexcept;

// Shows `bitmap` beside the menu item `id`; the menu borrows it, so it must outlive the menu.
bool SetMenuItemBitmap(HMENU menu, UINT id, HBITMAP bitmap) noexcept;

} // namespace win
