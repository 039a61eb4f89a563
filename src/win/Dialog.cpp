// The dialog base: procedure, dispatch and the catch-all that keeps exceptions out of USER32.
#include "win/Dialog.h"

#include "Product.h"
#include "win/Placement.h"
#include "win/Prompts.h"
#include "win/Text.h"

#include <exception>
#include <string>

namespace win {

namespace {

DialogBase::InitHook& CurrentInitHook()
{
    static DialogBase::InitHook hook;
    return hook;
}

} // namespace

DialogBase::DialogBase(UINT templateId, HWND owner) noexcept : m_templateId(templateId), m_owner(owner) {}

DialogBase::~DialogBase()
{
    if (m_hwnd != nullptr && !m_modal) {
        // The derived dialog is gone by now: the messages of the destruction (WM_DESTROY, the
        // controls' notifications) must not reach it, or they call a pure virtual Dispatch.
        ::SetWindowLongPtrW(m_hwnd, DWLP_USER, 0);
        ::DestroyWindow(m_hwnd);
    }
}

void DialogBase::SetInitHook(InitHook hook)
{
    CurrentInitHook() = std::move(hook);
}

INT_PTR DialogBase::DoModal()
{
    m_modal = true;
    m_endResult.reset();
    const INT_PTR result = ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), m_owner,
                                             &DialogBase::DialogProc, reinterpret_cast<LPARAM>(this));
    m_modal = false;
    return result;
}

HWND DialogBase::Create()
{
    m_modal = false;
    m_endResult.reset();
    return ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), m_owner,
                                &DialogBase::DialogProc, reinterpret_cast<LPARAM>(this));
}

void DialogBase::End(INT_PTR result)
{
    m_endResult = result;
    if (m_modal) {
        ::EndDialog(m_hwnd, result);
    } else {
        ::DestroyWindow(m_hwnd);
    }
}

INT_PTR CALLBACK DialogBase::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogBase* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<DialogBase*>(lParam);
        self->m_hwnd = hwnd;
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    } else {
        self = reinterpret_cast<DialogBase*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (self == nullptr) {
        return FALSE;
    }
    if (message == WM_NCDESTROY) {
        // Cleared first, so no late message reaches an object that is going away.
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->m_hwnd = nullptr;
        return FALSE;
    }
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (const std::exception& error) {
        self->ReportError(error.what());
    } catch (...) {
        self->ReportError("unknown error");
    }
    return TRUE;
}

INT_PTR DialogBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const BOOL defaultFocus = OnInitDialog();
        PlaceOnScreen();
        if (CurrentInitHook()) {
            CurrentInitHook()(*this);
        }
        return defaultFocus;
    }
    INT_PTR result = FALSE;
    if (Dispatch(message, wParam, lParam, result)) {
        return result;
    }
    return HandleUnmapped(message, wParam, lParam);
}

INT_PTR DialogBase::HandleUnmapped(UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        OnOK();
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    if (message == WM_HELP) {
        return TRUE; // there is no help content: F1 shows nothing
    }
    return FALSE;
}

void DialogBase::PlaceOnScreen() noexcept
{
    if (m_owner != nullptr) {
        CentreOnWindow(m_hwnd, m_owner);
    } else {
        CentreOnWorkAreaUnderMouse(m_hwnd);
    }
}

// Everything that allocates happens in here, guarded: a handler that failed for want of memory
// may fail again while its message is made, and nothing may reach USER32.
void DialogBase::ReportError(const char* what) noexcept
{
    try {
        UserPrompts().Message(m_hwnd, L"The command could not be completed: " + FromUtf8(what), product::kMessageCaption,
                              MB_OK | MB_ICONERROR);
        return;
    } catch (...) {
        ::OutputDebugStringW(L"The text of a failed command's error could not be made.\n");
    }
    try {
        UserPrompts().Message(m_hwnd, L"The command could not be completed.", product::kMessageCaption, MB_OK | MB_ICONERROR);
    } catch (...) {
        // Nothing more can be told; the dialog stays usable.
    }
}

std::optional<SIZE> TemplateSizeOf(UINT templateId) noexcept
{
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    const HGLOBAL loaded = resource != nullptr ? ::LoadResource(module, resource) : nullptr;
    const auto* words = loaded != nullptr ? static_cast<const WORD*>(::LockResource(loaded)) : nullptr;
    if (words == nullptr || ::SizeofResource(module, resource) < 26) {
        return std::nullopt;
    }
    // DLGTEMPLATEEX (version 1, signature 0xFFFF): the size stands after the help id, styles,
    // item count and place; DLGTEMPLATE: after the styles, item count and place.
    const bool extended = words[0] == 1 && words[1] == 0xFFFF;
    const size_t sizeAt = extended ? 11 : 7;
    return SIZE{static_cast<short>(words[sizeAt]), static_cast<short>(words[sizeAt + 1])};
}

} // namespace win
