// At 192 DPI (this test program's prefix is set to it), maximised: every column of both lists
// can be reached and every heading is whole at its fitted width; the header fits its font.
#include "support/ColumnChecks.h"
#include "support/MainDialogDriver.h"
#include "win/Dpi.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(At192Dpi, EveryColumnCanBeReachedMaximisedAndEveryHeadingIsWhole)
{
    MainDialogDriver driver;
    ASSERT_EQ(win::DpiOf(driver.Hwnd()), 192u) << "the checks here mean nothing";
    ExpectEveryColumnReachableWhenMaximised(driver);
}

TEST(At192Dpi, TheHeaderIsAsTallAsItsFont)
{
    MainDialogDriver driver;
    for (const win::ListView* list : {&driver.Dialog().m_listEntries, &driver.Dialog().m_listFiles}) {
        EXPECT_GE(HeaderHeight(*list), HeaderFontLineHeight(*list) + 2);
    }
}
