// The entry point of every test program: COM and the common controls, as the program has them.
#include "win/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

int wmain(int argc, wchar_t** argv)
{
    testing::InitGoogleTest(&argc, argv);
    win::ComScope com;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_LINK_CLASS};
    ::InitCommonControlsEx(&controls);
    return RUN_ALL_TESTS();
}
