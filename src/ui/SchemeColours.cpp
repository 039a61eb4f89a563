// Which colours the main window draws with, by scheme.
#include "ui/SchemeColours.h"

#include <initializer_list>

namespace {

constexpr COLORREF kCaptionBand = RGB(255, 160, 122);
constexpr COLORREF kCaptionText = RGB(255, 255, 255);
constexpr COLORREF kListText = RGB(0, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Blues near the system's own: the dark one for light backgrounds, the light one for dark ones.
constexpr COLORREF kDarkHighlight = RGB(0, 70, 140);
constexpr COLORREF kLightHighlight = RGB(150, 200, 255);
// The guidelines' least for text.
constexpr double kLeastTextContrast = 4.5;

} // namespace

TextColours ListColours(bool highContrast) noexcept
{
    if (highContrast) {
        return {::GetSysColor(COLOR_WINDOWTEXT), ::GetSysColor(COLOR_WINDOW)};
    }
    return {kListText, kListBackground};
}

TextColours CaptionColours(bool highContrast) noexcept
{
    if (highContrast) {
        return {::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_HIGHLIGHT)};
    }
    return {kCaptionText, kCaptionBand};
}

TextColours UnfocusedTreeSelection(COLORREF treeBackground) noexcept
{
    const TextColours system{::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_HIGHLIGHT)};
    if (ContrastRatio(system.background, treeBackground) >= kLeastHighlightContrast &&
        ContrastRatio(system.text, system.background) >= kLeastTextContrast) {
        return system;
    }
    // Black and white come last: one of them passes against any background.
    COLORREF highlight = kBlack;
    for (const COLORREF candidate : {kDarkHighlight, kLightHighlight, kBlack, kWhite}) {
        if (ContrastRatio(candidate, treeBackground) >= kLeastHighlightContrast) {
            highlight = candidate;
            break;
        }
    }
    const COLORREF text = ContrastRatio(kWhite, highlight) >= ContrastRatio(kBlack, highlight) ? kWhite : kBlack;
    return {text, highlight};
}
