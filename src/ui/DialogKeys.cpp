// Enter, Esc and closing: the keys a dialog turns into OK and Cancel never end the main window.
#include "ui/StartupDlg.h"

// Enter reaches the dialog as IDOK wherever the focus is (but on a button, which takes it as
// its own click): in a list it does what a double-click on the focused row does.
void CStartupDlg::OnEnterKey()
{
    win::VirtualListView* list = ListOf(::GetFocus());
    if (list == nullptr) {
        return;
    }
    const int row = list->FocusedIndex();
    if (row >= 0 && list->IsSelected(row)) {
        OnListDoubleClick(*list, row);
    }
}

// Esc reaches the dialog as IDCANCEL. The search box, when it holds text, is cleared here;
// otherwise Esc does nothing.
void CStartupDlg::OnEscapeKey()
{
    if (SearchHasText()) {
        ClearSearch();
    }
}

// The close box and Alt+F4 come as WM_CLOSE, which the dialog's default turns into IDCANCEL,
// that is Esc: they end the window here instead.
INT_PTR CStartupDlg::OnClose(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    Finish();
    return TRUE;
}
