// Resource ids of the program: dialogs, menu, controls, commands, icon and bitmap.
#pragma once

// Numbers by which the code names the program's resources: CAboutUs, for one, hands its dialog id
// to DialogBase and reaches its controls through theirs. Control ids are looked up within one
// dialog, so they need to be unique only there: 1024 serves both IDC_LIST_FILES and IDC_EDIT_NAME.
#define IDD_ABOUT_DIALOG            100
#define IDR_MAINFRAME               128
#define IDB_ABOUT_PICTURE           131
#define IDD_STARTUPMANAGER_DIALOG   135
#define IDR_MENU_MAIN               136
#define IDD_ADD_NEW_ENTRY           137

// Main dialog
#define IDC_BTN_REMOVE              1013
#define IDC_BTN_ADDNEW              1014
#define IDC_BTN_CANCEL              1015
#define IDC_STATIC_TITLE            1020
#define IDC_STATIC_SUBTITLE         1021
#define IDC_TREE_LOCATIONS          1022
#define IDC_LIST_ENTRIES            1023
#define IDC_LIST_FILES              1024
#define IDC_STATIC_UNREADABLE       1030
#define IDC_EDIT_SEARCH             1031
#define IDC_STATIC_SEARCHCOUNT      1032
#define IDC_STATIC_WRITEBACK        1040
#define IDC_BTN_DISABLEAGAIN        1041
#define IDC_STATIC_SINCELASTLOOK    1042
#define IDC_LINK_SHOWREMOVED        1043

// Add/Edit dialog
#define IDC_BTN_BROWSE              1012
#define IDC_EDIT_NAME               1024
#define IDC_EDIT_COMMAND            1025
#define IDC_COMBO_ROOT              1026
#define IDC_COMBO_KEY               1027
#define IDC_COMBO_VIEW              1028

// About dialog
#define IDC_SYSLINK_WEB             1027
#define IDC_PICTURE                 1029

// Menu commands
#define ID_FILE_ADDNEW              32774
#define ID_FILE_EXIT                32775
#define ID_EDIT_DISABLE             32776
#define ID_EDIT_REMOVE              32777
#define ID_EDIT_ENABLE              32778
#define ID_EDIT_EDIT                32779
#define ID_TOOLS_EXECUTE            32780
#define ID_TOOLS_OPENLOCATION       32781
#define ID_TOOLS_TURNOFF            32783
#define ID_TOOLS_EXPORT             32784
#define ID_HELP_ABOUT               32785
#define ID_EDIT_ALLOW               32786
#define ID_FILE_RESTART_ADMIN       32787
#define ID_VIEW_REFRESH             32790
#define ID_VIEW_MARKSEEN            32791

#ifndef IDC_STATIC
// The guard lets an earlier definition stand.
#define IDC_STATIC                  (-1)
#endif
