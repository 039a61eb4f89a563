// Warning colours, and the custom draw that gives them to the rows of both lists.
#include "ui/WarningColour.h"

#include "ui/StartupDlg.h"

#include <cmath>

namespace {

// Dark red: 5.5 : 1 against the lists' grey, where 4.5 is the guidelines' least for text.
constexpr COLORREF kWarningText = RGB(160, 0, 0);

double Channel(BYTE value) noexcept
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(COLORREF colour) noexcept
{
    return 0.2126 * Channel(GetRValue(colour)) + 0.7152 * Channel(GetGValue(colour)) +
           0.0722 * Channel(GetBValue(colour));
}

} // namespace

TextColours WarningColours(bool highContrast) noexcept
{
    if (highContrast) {
        // The tooltip pair: a theme makes it readable, and it differs from the selection's.
        return {::GetSysColor(COLOR_INFOTEXT), ::GetSysColor(COLOR_INFOBK)};
    }
    return {kWarningText, kListBackground};
}

bool IsHighContrastOn() noexcept
{
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof(contrast);
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

double ContrastRatio(COLORREF a, COLORREF b) noexcept
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::fmax(la, lb) + 0.05) / (std::fmin(la, lb) + 0.05);
}

LRESULT CStartupDlg::OnListCustomDraw(NMHDR& header)
{
    auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
        // Asked once a paint, not once a cell: under Wine with a theme every such question
        // goes to the server three times.
        m_paintWarningColours = WarningColours(IsHighContrastOn());
        return CDRF_NOTIFYITEMDRAW;
    }
    if ((draw.nmcd.dwDrawStage & CDDS_ITEMPREPAINT) != CDDS_ITEMPREPAINT) {
        return CDRF_DODEFAULT;
    }
    // A virtual list keeps no item data: the row's marks are read from its rows.
    const win::VirtualListView* list = ListOf(header.hwndFrom);
    const auto row = static_cast<size_t>(draw.nmcd.dwItemSpec);
    const std::uint32_t flags = list != nullptr ? list->Flags(row) : 0;
    const bool missing = (flags & kRowProgramMissing) != 0;
    if (missing) {
        draw.clrText = m_paintWarningColours.text;
        draw.clrTextBk = m_paintWarningColours.background;
    }
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        // A new or changed row's "Seen" cell is drawn in bold, which a high-contrast theme keeps.
        if ((flags & kRowSeenMarked) != 0) {
            return CDRF_NOTIFYSUBITEMDRAW | (missing ? CDRF_NEWFONT : 0);
        }
        return missing ? CDRF_NEWFONT : CDRF_DODEFAULT;
    }
    if (list == nullptr) {
        return CDRF_DODEFAULT;
    }
    const auto columns = RowsOf(*list).Columns();
    const auto column = static_cast<size_t>(draw.iSubItem);
    const bool seen = column < columns.size() && columns[column].id == report::ColumnId::Seen;
    ::SelectObject(draw.nmcd.hdc, seen ? SeenMarkFont(*list) : list->Font());
    return CDRF_NEWFONT;
}

HFONT CStartupDlg::SeenMarkFont(const win::ListView& list)
{
    const HFONT font = list.Font();
    if (!m_fontSeenMark || m_fontSeenMarkFrom != font) {
        LOGFONTW description{};
        ::GetObjectW(font != nullptr ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)),
                     sizeof(description), &description);
        description.lfWeight = FW_BOLD;
        m_fontSeenMark.reset(::CreateFontIndirectW(&description));
        m_fontSeenMarkFrom = font;
    }
    return m_fontSeenMark.get();
}
