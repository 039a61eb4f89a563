// Window placement on the monitors' work areas.
#include "win/Placement.h"

#include <algorithm>

namespace win {

namespace {

// Falls back to the primary monitor's work area when there is no monitor or it cannot be queried,
// so callers need no error path of their own.
RECT WorkAreaOf(HMONITOR monitor) noexcept
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor == nullptr || !::GetMonitorInfoW(monitor, &info)) {
        RECT area{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        return area;
    }
    return info.rcWork;
}

// Adds half the extent to the near edge, which also holds left of the primary monitor: -1920 to 0
// gives -960.
POINT CentreOf(const RECT& rect) noexcept
{
    return {rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2};
}

void MoveTo(HWND window, const RECT& place) noexcept
{
    ::SetWindowPos(window, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The restored place of WINDOWPLACEMENT is in workspace coordinates: relative to the work
// area of the primary monitor, whose own top-left corner is the screen's origin.
POINT WorkspaceOrigin() noexcept
{
    const RECT primary = WorkAreaOf(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
    return {primary.left, primary.top};
}

RECT Shifted(const RECT& rect, LONG dx, LONG dy) noexcept
{
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// Innermost first: the hook procedure has no data of its own.
thread_local CentreNextWindowOn* t_innermost = nullptr;

} // namespace

RECT CentredWithin(const RECT& rect, POINT centre, const RECT& area) noexcept
{
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    LONG left = centre.x - width / 2;
    LONG top = centre.y - height / 2;
    // The near edge is applied last, so it wins when the window is too large: a width of 1200 in
    // an area from 0 to 1000 gives min(left, -200), then max with 0, so 0.
    left = std::max(std::min(left, area.right - width), area.left);
    top = std::max(std::min(top, area.bottom - height), area.top);
    return {left, top, left + width, top + height};
}

RECT WorkAreaOf(HWND window) noexcept
{
    return WorkAreaOf(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

RECT KeptInside(const RECT& rect, const RECT& area) noexcept
{
    // The size is cut before the position is worked out: with a width no larger than the area's,
    // `area.right - width` cannot fall left of `area.left`, and both edges end up inside.
    const LONG width = std::min(rect.right - rect.left, area.right - area.left);
    const LONG height = std::min(rect.bottom - rect.top, area.bottom - area.top);
    const LONG left = std::max(std::min(rect.left, area.right - width), area.left);
    const LONG top = std::max(std::min(rect.top, area.bottom - height), area.top);
    return {left, top, left + width, top + height};
}

RestoredPlace RestoredPlaceOf(HWND window) noexcept
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!::GetWindowPlacement(window, &placement)) {
        RECT rect{};
        ::GetWindowRect(window, &rect);
        // GetWindowRect already answers in screen pixels, so this fallback is not shifted.
        return {rect, ::IsZoomed(window) != FALSE};
    }
    const POINT origin = WorkspaceOrigin();
    // Styles, not showCmd: a window that is ending is hidden, yet keeps its maximised style.
    const bool maximised =
        ::IsZoomed(window) != FALSE || (::IsIconic(window) && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
    // With a taskbar 40 pixels high along the top of the primary monitor, a stored top of 100
    // becomes 140 on the screen.
    return {Shifted(placement.rcNormalPosition, origin.x, origin.y), maximised};
}

void PlaceRestored(HWND window, const RestoredPlace& place) noexcept
{
    const RECT area = WorkAreaOf(::MonitorFromRect(&place.rect, MONITOR_DEFAULTTONEAREST));
    const RECT rect = KeptInside(place.rect, area);
    if (!place.maximised) {
        ::SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // The reverse of the shift in RestoredPlaceOf: without it, each save and restore would move
    // the window by the primary work area's offset.
    const POINT origin = WorkspaceOrigin();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.rcNormalPosition = Shifted(rect, -origin.x, -origin.y);
    ::SetWindowPlacement(window, &placement);
}

RECT WorkAreaUnderMouse() noexcept
{
    POINT mouse{};
    ::GetCursorPos(&mouse);
    return WorkAreaOf(::MonitorFromPoint(mouse, MONITOR_DEFAULTTONEAREST));
}

void CentreOnWorkAreaUnderMouse(HWND window) noexcept
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    const RECT area = WorkAreaUnderMouse();
    MoveTo(window, CentredWithin(rect, CentreOf(area), area));
}

void CentreOnWindow(HWND window, HWND reference) noexcept
{
    // A minimised window stands far off every monitor.
    if (::IsIconic(reference)) {
        CentreOnWorkAreaUnderMouse(window);
        return;
    }
    RECT rect{};
    RECT around{};
    ::GetWindowRect(window, &rect);
    ::GetWindowRect(reference, &around);
    const POINT centre = CentreOf(around);
    // The centre picks the monitor, so a reference straddling two monitors puts the window wholly
    // on the one that holds its middle.
    const RECT area = WorkAreaOf(::MonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST));
    MoveTo(window, CentredWithin(rect, centre, area));
}

// Scopes form a stack per thread through `m_outer`, so they must end in reverse order on the
// thread that made them. With a null reference no hook is set, and an enclosing scope stays in
// force.
CentreNextWindowOn::CentreNextWindowOn(HWND reference) noexcept : m_reference(reference), m_outer(t_innermost)
{
    if (reference == nullptr) {
        return;
    }
    m_hook = ::SetWindowsHookExW(WH_CBT, &CentreNextWindowOn::OnCbtEvent, nullptr, ::GetCurrentThreadId());
    // Only a scope whose hook was set becomes the innermost; the destructor makes the same test,
    // so it undoes just what was done here.
    if (m_hook != nullptr) {
        t_innermost = this;
    }
}

CentreNextWindowOn::~CentreNextWindowOn()
{
    if (m_hook != nullptr) {
        ::UnhookWindowsHookEx(m_hook);
        t_innermost = m_outer;
    }
}

// Activation comes after the system has sized and placed the box, and before it is drawn.
LRESULT CALLBACK CentreNextWindowOn::OnCbtEvent(int code, WPARAM wParam, LPARAM lParam)
{
    // Nested scopes each hook this same procedure, so one activation can pass through it several
    // times. Every pass sees the innermost scope, whose `m_placed` stops a second placing and
    // leaves the outer scope's turn unused.
    CentreNextWindowOn* scope = t_innermost;
    if (scope == nullptr) {
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    const auto window = reinterpret_cast<HWND>(wParam);
    // `wParam` is a window only for some codes, so the code is tested before the handle is used.
    // Activating the reference itself or a child window does not use up the scope.
    if (code == HCBT_ACTIVATE && !scope->m_placed && window != scope->m_reference &&
        (::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0) {
        // Set before the move, so an activation raised while moving is not placed again.
        scope->m_placed = true;
        CentreOnWindow(window, scope->m_reference);
    }
    // The next hook's answer is passed back because a nonzero result would forbid the activation.
    return ::CallNextHookEx(scope->m_hook, code, wParam, lParam);
}

} // namespace win
