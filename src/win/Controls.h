// Thin views over the controls of a dialog: they borrow the HWND (the dialog owns the
// controls) and send one message per method.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <string_view>

namespace win {

class Window {
public:
    Window() noexcept = default;
    explicit Window(HWND hwnd) noexcept : m_hwnd(hwnd) {}

    void Attach(HWND hwnd) noexcept { m_hwnd = hwnd; }
    [[nodiscard]] HWND Hwnd() const noexcept { return m_hwnd; }
    [[nodiscard]] int Id() const noexcept { return ::GetDlgCtrlID(m_hwnd); }

    [[nodiscard]] std::wstring Text() const;
    void SetText(const std::wstring& text) const noexcept { ::SetWindowTextW(m_hwnd, text.c_str()); }
    void Show(bool visible) const noexcept { ::ShowWindow(m_hwnd, visible ? SW_SHOW : SW_HIDE); }
    // Whether the control itself is shown, whatever its parent: the dialog decides which of
    // its overlapping lists it shows, and that holds while the dialog is hidden too.
    [[nodiscard]] bool IsVisible() const noexcept
    {
        return (::GetWindowLongPtrW(m_hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    }
    void Enable(bool enabled) const noexcept { ::EnableWindow(m_hwnd, enabled ? TRUE : FALSE); }
    void Focus() const noexcept { ::SetFocus(m_hwnd); }
    void SetRedraw(bool redraw) const noexcept { Send(WM_SETREDRAW, redraw ? TRUE : FALSE); }
    [[nodiscard]] bool IsEnabled() const noexcept { return ::IsWindowEnabled(m_hwnd) != FALSE; }
    void SetFont(HFONT font, bool redraw = true) const noexcept
    {
        ::SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw ? TRUE : FALSE);
    }
    [[nodiscard]] HFONT Font() const noexcept { return reinterpret_cast<HFONT>(Send(WM_GETFONT)); }

protected:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const noexcept
    {
        return ::SendMessageW(m_hwnd, message, wParam, lParam);
    }

private:
    HWND m_hwnd = nullptr;
};

class Static : public Window {
public:
    using Window::Window;
    // STM_SETIMAGE: returns the bitmap the control showed before, which the caller now owns.
    HBITMAP SetBitmap(HBITMAP bitmap) const noexcept;
    [[nodiscard]] HBITMAP Bitmap() const noexcept;
};

class Button : public Window {
public:
    using Window::Window;
};

class Edit : public Window {
public:
    using Window::Window;
};

class ComboBox : public Window {
public:
    using Window::Window;
    int InsertString(int position, const std::wstring& text) const noexcept;
    // CB_SELECTSTRING: the first item after `start` (wrapping) that begins with `text`, ignoring case.
    int SelectString(int start, const std::wstring& text) const noexcept;
    int SetCurSel(int index) const noexcept { return static_cast<int>(Send(CB_SETCURSEL, index)); }
    [[nodiscard]] int CurSel() const noexcept { return static_cast<int>(Send(CB_GETCURSEL)); }
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(Send(CB_GETCOUNT)); }
    [[nodiscard]] std::wstring ItemText(int index) const;
};

class TreeView : public Window {
public:
    using Window::Window;
    HTREEITEM InsertItem(HTREEITEM parent, HTREEITEM after, const std::wstring& text, LPARAM data = 0) const noexcept;
    // The item's own data (the value given to InsertItem); -1 for no item.
    [[nodiscard]] LPARAM ItemData(HTREEITEM item) const noexcept;
    void SetLineColor(COLORREF color) const noexcept { Send(TVM_SETLINECOLOR, 0, static_cast<LPARAM>(color)); }
    void Expand(HTREEITEM item) const noexcept { Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item)); }
    void EnsureVisible(HTREEITEM item) const noexcept { Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)); }
    bool Select(HTREEITEM item) const noexcept
    {
        return Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != FALSE;
    }
    [[nodiscard]] HTREEITEM Next(HTREEITEM item, UINT relation) const noexcept
    {
        return reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    }
    [[nodiscard]] HTREEITEM Selection() const noexcept { return Next(nullptr, TVGN_CARET); }
    [[nodiscard]] HTREEITEM Root() const noexcept { return Next(nullptr, TVGN_ROOT); }
    [[nodiscard]] HTREEITEM Parent(HTREEITEM item) const noexcept { return Next(item, TVGN_PARENT); }
    [[nodiscard]] HTREEITEM FirstChild(HTREEITEM item) const noexcept { return Next(item, TVGN_CHILD); }
    [[nodiscard]] HTREEITEM NextSibling(HTREEITEM item) const noexcept { return Next(item, TVGN_NEXT); }
    [[nodiscard]] bool IsExpanded(HTREEITEM item) const noexcept;
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(Send(TVM_GETCOUNT)); }
    [[nodiscard]] std::wstring ItemText(HTREEITEM item) const;
};

class ListView : public Window {
public:
    using Window::Window;
    int InsertColumn(int index, const std::wstring& heading, int width, int format = LVCFMT_LEFT) const noexcept;
    [[nodiscard]] HWND Header() const noexcept { return reinterpret_cast<HWND>(Send(LVM_GETHEADER)); }
    [[nodiscard]] int ColumnCount() const noexcept;
    [[nodiscard]] std::wstring ColumnHeading(int index) const;
    [[nodiscard]] int ColumnWidth(int index) const noexcept { return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, index)); }
    bool SetColumnWidth(int index, int width) const noexcept
    {
        return Send(LVM_SETCOLUMNWIDTH, index, MAKELPARAM(width, 0)) != FALSE;
    }
    void SetBackgroundColor(COLORREF color) const noexcept { Send(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color)); }
    void SetTextBackgroundColor(COLORREF color) const noexcept
    {
        Send(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color));
    }
    void SetExtendedStyle(DWORD mask, DWORD style) const noexcept { Send(LVM_SETEXTENDEDLISTVIEWSTYLE, mask, style); }
    [[nodiscard]] DWORD ExtendedStyle() const noexcept
    {
        return static_cast<DWORD>(Send(LVM_GETEXTENDEDLISTVIEWSTYLE));
    }

    // A virtual list asks its owner for the text, as it does to draw it.
    [[nodiscard]] std::wstring ItemText(int item, int column) const;
    [[nodiscard]] int ItemCount() const noexcept { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
    // LVM_GETNEXTITEM with LVNI_SELECTED from `start` (-1 for the beginning); -1 when none.
    [[nodiscard]] int NextSelected(int start) const noexcept
    {
        return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(start), LVNI_SELECTED));
    }
    void SetSelected(int item, bool selected) const noexcept;
    [[nodiscard]] bool IsSelected(int item) const noexcept
    {
        return (Send(LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) & LVIS_SELECTED) != 0;
    }
    // LVM_HITTEST: the row under `clientPoint`; -1 when none.
    [[nodiscard]] int HitTest(POINT clientPoint) const noexcept;
    // LVM_GETITEMRECT: the rectangle of `part` (LVIR_BOUNDS, LVIR_LABEL...) of the row, in the
    // list's client coordinates; nothing when the list has no such row.
    [[nodiscard]] std::optional<RECT> ItemRect(int item, int part) const noexcept;
    // The list keeps its horizontal scroll position whatever rows it is given: back to the
    // first column.
    void ScrollToLeft() const noexcept;
};

} // namespace win
