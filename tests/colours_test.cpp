// The colours of the main window by scheme: ours, or the system's in high-contrast mode; and the
// tree's selection without the focus, against any background (on screen: on_screen_test).
#include "ui/SchemeColours.h"
#include "ui/WarningColour.h"

#include <gtest/gtest.h>


TEST(SchemeColours, HighContrastTakesTheSystemsColoursOtherwiseOursStay)
{
    const TextColours lists = ListColours(false);
    EXPECT_EQ(lists.background, kListBackground);
    EXPECT_EQ(lists.text, RGB(0, 0, 0));
    EXPECT_EQ(CaptionColours(false).background, RGB(255, 160, 122));
    EXPECT_EQ(CaptionColours(false).text, RGB(255, 255, 255));

    EXPECT_EQ(ListColours(true).background, ::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(ListColours(true).text, ::GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(CaptionColours(true).background, ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(CaptionColours(true).text, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
}

// Whatever the tree stands on, the highlight passes; so does the text on it.
TEST(SchemeColours, TheUnfocusedTreeSelectionHasAtLeastThreeToOneAgainstAnyBackground)
{
    const COLORREF backgrounds[] = {RGB(255, 255, 255), RGB(0, 0, 0), kListBackground, RGB(0, 120, 215),
                                    RGB(128, 128, 128), ::GetSysColor(COLOR_WINDOW), ::GetSysColor(COLOR_HIGHLIGHT),
                                    ::GetSysColor(COLOR_BTNFACE)};
    for (const COLORREF background : backgrounds) {
        const TextColours selection = UnfocusedTreeSelection(background);
        EXPECT_GE(ContrastRatio(selection.background, background), kLeastHighlightContrast) << std::hex << background;
        EXPECT_GE(ContrastRatio(selection.text, selection.background), 4.5) << std::hex << background;
    }
}
