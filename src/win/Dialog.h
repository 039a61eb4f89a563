// The dialog base: one static procedure that stores `this` at WM_INITDIALOG and forwards to
// a table of handlers (message, command id or notification -> member function). Any exception
// that leaves a handler is caught here, shown in an error box owned by the dialog, and the
// dialog stays usable. Every dialog opens centred on its owner; one without an owner opens
// centred on the work area of the monitor under the mouse.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace win {

class DialogBase {
public:
    explicit DialogBase(UINT templateId, HWND owner = nullptr) noexcept;
    virtual ~DialogBase();
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // Modal: returns the result given to End (-1 when the dialog could not be created).
    INT_PTR DoModal();
    // Modeless, for embedding and for tests that drive the dialog through its messages.
    HWND Create();

    [[nodiscard]] HWND Hwnd() const noexcept { return m_hwnd; }
    [[nodiscard]] HWND Owner() const noexcept { return m_owner; }
    [[nodiscard]] HWND Item(int id) const noexcept { return ::GetDlgItem(m_hwnd, id); }
    // The result a modeless dialog ended with, once it has ended.
    [[nodiscard]] std::optional<INT_PTR> EndResult() const noexcept { return m_endResult; }

    void End(INT_PTR result);

    // Called once every dialog has run its initialisation; tests use it to reach modal dialogs.
    using InitHook = std::function<void(DialogBase&)>;
    static void SetInitHook(InitHook hook);

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    // The handler table: returns true when the message was handled, with the procedure's result.
    virtual bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) = 0;
    // Enter and Escape when the table has no entry for IDOK / IDCANCEL.
    virtual void OnOK() { End(IDOK); }
    virtual void OnCancel() { End(IDCANCEL); }
    // After initialisation: centred on the owner, or on the work area under the mouse.
    virtual void PlaceOnScreen() noexcept;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleUnmapped(UINT message, WPARAM wParam, LPARAM lParam);
    void ReportError(const char* what) noexcept;

    UINT m_templateId;
    HWND m_owner;
    HWND m_hwnd = nullptr;
    bool m_modal = false;
    std::optional<INT_PTR> m_endResult;
};

// The size of a dialog template of this module, in dialog units; nothing when it has none.
[[nodiscard]] std::optional<SIZE> TemplateSizeOf(UINT templateId) noexcept;

// Matches any notification code of a WM_COMMAND or WM_NOTIFY entry.
inline constexpr UINT kAnyCode = 0xFFFFFFFFu;

// One row of a dialog's message table. The handler's signature is fixed by its kind:
//   command:      void T::Handler()
//   notification: LRESULT T::Handler(NMHDR& header)        (result goes to DWLP_MSGRESULT)
//   message:      INT_PTR T::Handler(UINT, WPARAM, LPARAM) (returned from the dialog procedure)
template <class T>
struct MessageEntry {
    using CommandHandler = void (T::*)();
    using NotifyHandler = LRESULT (T::*)(NMHDR&);
    using MessageHandler = INT_PTR (T::*)(UINT, WPARAM, LPARAM);

    UINT message;
    UINT id;
    UINT code;
    std::variant<CommandHandler, NotifyHandler, MessageHandler> handler;
};

template <class T>
MessageEntry<T> OnCommand(UINT id, void (T::*handler)(), UINT code = kAnyCode)
{
    return {WM_COMMAND, id, code, handler};
}

template <class T>
MessageEntry<T> OnNotify(UINT id, UINT code, LRESULT (T::*handler)(NMHDR&))
{
    return {WM_NOTIFY, id, code, handler};
}

template <class T>
MessageEntry<T> OnMessage(UINT message, INT_PTR (T::*handler)(UINT, WPARAM, LPARAM))
{
    return {message, 0, 0, handler};
}

// Runs the first entry of the table that matches the message.
template <class T>
bool DispatchTable(T& target, const std::vector<MessageEntry<T>>& table, HWND hwnd, UINT message, WPARAM wParam,
                   LPARAM lParam, INT_PTR& result)
{
    for (const MessageEntry<T>& entry : table) {
        if (entry.message != message) {
            continue;
        }
        if (message == WM_COMMAND) {
            if (entry.id != LOWORD(wParam) || (entry.code != kAnyCode && entry.code != HIWORD(wParam))) {
                continue;
            }
            (target.*std::get<typename MessageEntry<T>::CommandHandler>(entry.handler))();
            result = TRUE;
            return true;
        }
        if (message == WM_NOTIFY) {
            auto& header = *reinterpret_cast<NMHDR*>(lParam);
            if (entry.id != header.idFrom || (entry.code != kAnyCode && entry.code != header.code)) {
                continue;
            }
            const LRESULT answer = (target.*std::get<typename MessageEntry<T>::NotifyHandler>(entry.handler))(header);
            ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
            result = TRUE;
            return true;
        }
        result = (target.*std::get<typename MessageEntry<T>::MessageHandler>(entry.handler))(message, wParam, lParam);
        return true;
    }
    return false;
}

} // namespace win
