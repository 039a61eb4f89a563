// The driver of modal dialogs through posted messages.
#include "support/AddEditDriver.h"

#include "win/Dialog.h"

namespace testing_support {

void OnEveryDialog(const std::function<void()>& open, const DialogAct& act)
{
    // The hook refers to "act" by reference, so it is cleared below before this function returns.
    win::DialogBase::SetInitHook([&](win::DialogBase& dialog) { act(dialog.Hwnd()); });
    open();
    win::DialogBase::SetInitHook(nullptr);
}

void Type(HWND dialog, int id, const std::wstring& text)
{
    ::SetWindowTextW(::GetDlgItem(dialog, id), text.c_str());
}

void Choose(HWND dialog, int id, const std::wstring& item)
{
    const HWND combo = ::GetDlgItem(dialog, id);
    // Starting at -1 searches the whole list. Without a match the result is -1, and selecting that
    // clears the selection.
    const LRESULT index = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(item.c_str()));
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Posting returns at once, so the click is handled by the dialog's message loop after
// initialisation, not in the middle of it.
void Click(HWND dialog, int id)
{
    ::PostMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

} // namespace testing_support
