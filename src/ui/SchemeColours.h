// The colours of the lists, the caption band and the tree's selection: ours, or in high-contrast
// mode the system's, so that a user's scheme is kept where it matters most.
#pragma once

#include "ui/WarningColour.h"

#include <windows.h>

// The least contrast a highlight needs against what it stands on (the guidelines' figure for
// parts of a control that must be seen).
inline constexpr double kLeastHighlightContrast = 3.0;

[[nodiscard]] TextColours ListColours(bool highContrast) noexcept;
[[nodiscard]] TextColours CaptionColours(bool highContrast) noexcept;

// The tree's selected item while another control has the focus: the system's highlight, or,
// where that is too faint against the tree's background, a dark or a light one that is not.
[[nodiscard]] TextColours UnfocusedTreeSelection(COLORREF treeBackground) noexcept;
