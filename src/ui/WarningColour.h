// The colours of a row whose program is not found: readable on the lists' own grey, and in a
// high-contrast theme a pair the theme itself keeps readable.
#pragma once

#include <windows.h>

struct TextColours {
    COLORREF text;
    COLORREF background;
};

// The lists' background (and the text background of their rows).
inline constexpr COLORREF kListBackground = RGB(212, 208, 200);

[[nodiscard]] TextColours WarningColours(bool highContrast) noexcept;
[[nodiscard]] bool IsHighContrastOn() noexcept;
// The contrast ratio of two colours as the accessibility guidelines define it (1 to 21).
[[nodiscard]] double ContrastRatio(COLORREF a, COLORREF b) noexcept;
