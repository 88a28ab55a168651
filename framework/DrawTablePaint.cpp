// Drawing of the text table: the frame with header, bars, grid lines and the selection bar,
// then the cells in their sign colours with arrows, markers and change highlights.
#include <algorithm>
#include <cstring>

#include "framework/DrawTable.h"
#include "framework/FrameServices.h"
#include "framework/ValueText.h"
#include "market/AppPaths.h"
#include "market/ColorFile.h"
#include "market/FrameGlobals.h"
#include "market/SysControl.h"

namespace {


// A line in a record's pen (a colour id); nothing for PS_NULL.
void PenLine(CDC* pDC, LOGPEN pen, int x1, int y1, int x2, int y2) {
    if (pen.lopnStyle == PS_NULL) return;
    // The pen's colour field holds a colour id, not an RGB value, so it goes through GetColor
    // here, at drawing time.
    CPen line((int)pen.lopnStyle, pen.lopnWidth.x, GetColor((int)pen.lopnColor));
    CPen* pOld = pDC->SelectObject(&line);
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
    // The old pen must be back in the DC before the local CPen is destroyed, as GDI does not free
    // an object that is still selected.
    pDC->SelectObject(pOld);
}

// Pen and brush share one colour, so outline and inside look like one shape. Both are deselected
// before their destructors run at the end of the function.
void FilledTriangle(CDC* pDC, COLORREF colour, int x, int y, int size, bool up) {
    CPen pen(PS_SOLID, 1, colour);
    CBrush brush(colour);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    DrawTriangle(pDC, x, y, size, up);
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
}

}  // namespace

// Splits a stored text into the sign that picks colour and arrow, and the text that is shown.
// "+12.30" gives sign '+' and visible "12.30"; a record with TCF_KEEP_SIGN shows the sign too,
// except a plus under TCA_STRIP_PLUS. Null or empty text is replaced by g_EmptyValueText first.
CDrawTable::CellLook CDrawTable::LookOfCell(const char* pszText, const CTableColumn& record) {
    const char* text = (pszText && *pszText) ? pszText : g_EmptyValueText;
    CellLook look { text[0], 0, CString(), CString() };
    // Marks are read only where a record carries them, and from the first byte alone: in other
    // cells a first byte such as 'm' or a GBK lead byte is text.
    if ((record.m_wFlags & TCF_ARROW_MARK) || (record.m_nAttribute & TCA_ARROW_FROM_QUOTE)) {
        const CellSign sign = DecodeCellSign(text);
        look.chSign = sign.chSign;
        look.nMark = sign.nMark;
    }
    // The first byte is rebuilt from the decoded sign, since the stored one may still have an
    // arrow mark mixed in.
    look.full = CString(&look.chSign, 1) + (text + 1);
    // A first character that is no sign belongs to the text: "12:30" is shown whole, with '1' as
    // its chSign.
    const bool isSign = look.chSign == '+' || look.chSign == '-' || look.chSign == ' ';
    if (record.m_wFlags & TCF_KEEP_SIGN)
        look.visible = (look.chSign == '+' && (record.m_nAttribute & TCA_STRIP_PLUS)) ? CString(text + 1) : look.full;
    else
        look.visible = isSign ? CString(text + 1) : look.full;
    return look;
}

// Returns the rectangle the text is drawn in; DrawCell also hangs the arrow, marker, clip test and
// highlight fill on it. Text wider than a right-aligned cell gives a negative dx, so the rectangle
// reaches out to the left of the cell.
CRect CDrawTable::TextRect(CDC* pDC, const CRect& cell, const CTableColumn& record, const CString& visible) const {
    CString measured = visible;
    // The width is taken without the decimal point here, because DrawCell hands such prices to
    // DrawNumberText instead of DrawText.
    if ((record.m_wFlags & TCF_PRICE_DECIMALS) && g_PriceDecimalUnderline) measured.Remove('.');
    const CSize extent = pDC->GetTextExtent(measured);
    CRect r = cell;
    const int dy = (cell.Height() - extent.cy) / 2;
    r.top += dy;
    r.bottom -= dy;
    if (record.m_wFormat & DT_RIGHT) {
        int dx = cell.Width() - extent.cx;
        // For a cell from 0 to 100 and a text 40 wide, dx becomes 51 and right 91, so the text
        // keeps its 40 pixels. Transposed tables reserve nothing, as DrawCell puts their arrow
        // left of the text.
        if ((record.m_wFlags & TCF_ARROW_MARK) && !(m_wFlags & TABLE_TRANSPOSED)) {
            dx -= 9;  // room for the arrow
            r.right -= 9;
        }
        r.left += dx;
    } else if (record.m_wFormat & DT_CENTER) {
        const int dx = (cell.Width() - extent.cx) / 2;
        r.left += dx;
        r.right -= dx;
    }
    return r;
}

// Paints background, bands, cells and frame, then puts the DC's font, text colour and background
// mode back. The early return comes before the DC is touched, so nothing needs restoring there.
void CDrawTable::Draw(CDC* pDC, const RECT* pClip) {
    if (m_rcOuter.IsRectEmpty() || m_Rows.GetSize() == 0) return;
    CFont* pOldFont = m_hFont ? pDC->SelectObject(CFont::FromHandle(m_hFont)) : nullptr;
    // Transparent text lets the row bands and highlight fills show behind the characters.
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOldText = pDC->GetTextColor();
    // The background goes first even where the frame is drawn over the cells.
    if (m_wFlags & TABLE_FILL) pDC->FillSolidRect(m_rcPosition, GetColor(m_bFontScaled ? 87 : 1));
    if (!m_bFontScaled) DrawFrame(pDC);

    const int start = CellIndex(m_nFirstColumn, m_nFirstRow);
    if (m_nUsedRows > 0 && start >= 0) {
        const int defaultColour = m_bFontScaled ? 87 : 1;
        // Bands are skipped when their colour equals the background's, as they would not be
        // visible.
        if (m_bFontScaled && g_OddEvenBackDiff && GetColor(82) != GetColor(defaultColour)) {
            for (int row = m_nFirstRow; row < m_nUsedRows && IsRowVisible(row); ++row) {
                // Parity is that of the row's number in the table, not of its place on screen, so
                // a row keeps its band when the table scrolls.
                if (row & 1) continue;
                CRect band = RowStrip(row);
                band.bottom -= 2;
                band.left = m_rcPosition.left;
                band.right = m_rcPosition.right;
                pDC->FillSolidRect(band, GetColor(82));
            }
        }
        // One underlined font for the whole pass: the registry rebuilds it on every request.
        HFONT hUnderline = nullptr;
        if (g_PriceDecimalUnderline) {
            CFont* pFont = pDC->GetCurrentFont();
            CFont* pUnder = pFont ? GetUnderlineFont((HFONT)*pFont) : nullptr;
            hUnderline = pUnder ? (HFONT)*pUnder : nullptr;
        }
        // The cells are placed as GetCellRect places them, a table's own move of a cell
        // included (an override of GetCellRect only empties scrolled cells, passed over here too).
        CellOffsets offsets;
        // The offsets are measured once and reused by each CellRect call in the loop below.
        MeasureCellOffsets(&offsets);
        for (int i = start; i < CellCount(); ++i) {
            const CPoint cr = SplitCellIndex(i);
            // Leaving the loop here relies on the cell index running row by row: once one row is
            // past the used or visible ones, so are the later ones.
            if (cr.y >= m_nUsedRows || !IsRowVisible(cr.y)) break;
            CRect cell;
            if (!CellRect(cr.x, cr.y, cell, &offsets) || cell.IsRectEmpty()) continue;  // scrolled out
            DrawCell(pDC, i, cell, pClip, hUnderline);
        }
    }

    // With a scaled font the frame comes last, because the bands run across the whole width and
    // would paint over the vertical grid lines.
    if (m_bFontScaled) DrawFrame(pDC);
    pDC->SetTextColor(crOldText);
    pDC->SetBkMode(nOldMode);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// Draws one cell in layers: arrow, sign marker, highlight fill, then text. The fill must come
// before the text or it would cover it.
void CDrawTable::DrawCell(CDC* pDC, int nIndex, const CRect& cell, const RECT* pClip, HFONT hUnderline) {
    const CPoint cr = SplitCellIndex(nIndex);
    const CTableColumn* record = CellRecord(cr.x, cr.y);
    if (!TakesPlace(record)) return;
    const CellLook look = LookOfCell(m_Cells[nIndex], *record);
    const CRect text = TextRect(pDC, cell, *record, look.visible);
    if (pClip) {
        CRect meet;
        // The test uses the text's rectangle rather than the cell's, so text overflowing a narrow
        // cell is still repainted. A cell skipped here keeps its change stamp as it is.
        if (!meet.IntersectRect(text, pClip)) return;
        if ((m_nOptions & TABLE_OPT_CLIP_RIGHT) && cell.right > pClip->right) return;
    }
    const WORD flags = record->m_wFlags;

    if (flags & TCF_ARROW_MARK) {
        // -1 means no arrow, 0 down, 1 up. A mark in the sign byte decides first; the sign itself
        // counts only when there is no mark.
        int up = -1;
        if (look.nMark == SIGN_MARK_UP) up = 1;
        else if (look.nMark == SIGN_MARK_DOWN) up = 0;
        else if (!look.nMark && look.chSign == '+') up = 1;
        else if (!look.nMark && look.chSign == '-') up = 0;
        if (up >= 0) {
            const COLORREF colour = GetColor(up ? 16 : 18);
            // For right-aligned text, right + 4 is the middle of the 9 pixels TextRect left free.
            const int x = (m_wFlags & TABLE_TRANSPOSED) ? text.left - 5 : text.right + 4;
            const int y = up ? text.top + 6 : text.bottom - 6;
            FilledTriangle(pDC, colour, x, y, 4, up == 1);
            // The shaft is 3 pixels wide and joins the triangle at y. With text from 10 to 30, an
            // up arrow has y 16 and a shaft from 16 to 28, a down arrow y 24 and a shaft from 12
            // to 24.
            if (up) pDC->FillSolidRect(CRect(x - 1, y, x + 2, text.bottom - 2), colour);
            else pDC->FillSolidRect(CRect(x - 1, text.top + 2, x + 2, y), colour);
        }
    }

    const CString& stored = m_Cells[nIndex];
    // The stored text is tested, not the look, because LookOfCell has already replaced an empty
    // one; cells without a value get no marker.
    if ((flags & TCF_SIGN_MARKER) && !stored.IsEmpty() && stored != g_EmptyValueText) {
        // A cell colour of -1 means that the sign chooses the marker's colour and lets '-' turn it
        // down. With a fixed colour the marker points up whatever the sign.
        const bool bySign = record->m_nCellColor == -1;
        int colourId = record->m_nCellColor;
        if (bySign) colourId = look.chSign == '+' ? 16 : look.chSign == '-' ? 18 : 17;
        const bool down = bySign && look.chSign == '-';
        const int half = text.Height() / 2;
        const CTableColumn* column = m_Columns.GetAt(cr.x);
        int x = cell.left + text.Height() - 2;
        // In a cell wider than the column's minimum the marker is placed from the right edge, so
        // it stays near the value: right edge 100, minimum 60 and text height 16 give x 50.
        if (m_nMarkerSide) x = text.left - half;
        else if (cell.Width() > column->m_nMinimum) x = cell.right - column->m_nMinimum + half + 2;
        const int y = down ? cell.top + half : cell.top + half + half / 2;
        FilledTriangle(pDC, GetColor(colourId), x, y, half - 2, !down);
    }

    DWORD none = 0;
    // A stamp above 1 is the time of a change in seconds. A cell without a stamp is bound to the
    // local zero, so the code below can write to it without a further check.
    DWORD& stamp = (size_t)nIndex < m_ChangeStamps.size() ? m_ChangeStamps[(size_t)nIndex] : none;
    int colourId;
    if (m_bHighlight && !(record->m_nAttribute & TCA_NO_HIGHLIGHT) && g_RefreshWay != 2 && stamp > 1 &&
        g_CurTimeT < (time_t)stamp + g_HighlightSeconds) {
        colourId = 40;
        if (g_RefreshWay == 1) pDC->FillSolidRect(text, GetColor(42));
    } else {
        // An expired stamp drops to 1, so it cannot light up again. This also happens when
        // highlighting is off or excluded for the record. With stamp 1000 and 3 seconds, the cell
        // is lit through 1002 and plain from 1003.
        if (stamp > 1) stamp = 1;
        // Colours are chosen in this order: the compact style, the record's own colour, then the
        // sign.
        if (g_CompactQuoteStyle && m_bFontScaled && !(record->m_nAttribute & TCA_SIGN_FROM_QUOTE)) colourId = 86;
        else if (record->m_nCellColor != -1) colourId = record->m_nCellColor;
        else colourId = SignColorId(look.chSign);
    }
    pDC->SetTextColor(GetColor(colourId));

    CRect r = text;
    if ((flags & TCF_PRICE_DECIMALS) && hUnderline)
        DrawNumberText(pDC, look.visible, look.visible.GetLength(), r, record->m_wFormat | DT_SINGLELINE, hUnderline);
    else
        pDC->DrawText(look.visible, r, record->m_wFormat | DT_SINGLELINE | DT_NOPREFIX);
}

void CDrawTable::DrawFrame(CDC* pDC) {
    CRect r = m_rcPosition;
    const COLORREF penColour = GetColor((int)m_Pen.lopnColor);
    // GDI uses only the x part of a LOGPEN width, so the same value serves both directions. Each
    // border shrinks r by it even when the pen is PS_NULL.
    const int bx = m_Pen.lopnWidth.x, by = m_Pen.lopnWidth.y;
    if (m_wFlags & TABLE_BORDER_LEFT) {
        PenLine(pDC, m_Pen, r.left, r.top, r.left, r.bottom);
        r.left += bx;
    }
    if (m_wFlags & TABLE_BORDER_TOP) {
        PenLine(pDC, m_Pen, r.left, r.top, r.right, r.top);
        r.top += by;
    }
    if (m_wFlags & TABLE_BORDER_RIGHT) {
        PenLine(pDC, m_Pen, r.right - 1, r.top, r.right - 1, r.bottom);
        r.right -= bx;
    }
    if (m_wFlags & TABLE_BORDER_BOTTOM) {
        PenLine(pDC, m_Pen, r.left, r.bottom - 1, r.right, r.bottom - 1);
        r.bottom -= by;
    }

    // Cells start where ApplyMargins puts them, so the lines and bars meet the cells.
    const CRect content = ApplyMargins(m_rcPosition);
    // Frame pages divide the width inside the borders, cell pages the whole position: 600 wide
    // with two 1-pixel borders and 3 pages gives 199 and 200.
    const int framePage = r.Width() / m_nPages;
    const int cellPage = m_rcPosition.Width() / m_nPages;
    // In a transposed table each page starts with its row labels and a bar, so the page's left
    // edge lies this far before its cells.
    const int labelShift = (m_wFlags & TABLE_TRANSPOSED) ? m_nLabelWidth + bx : 0;
    const int headerTop = r.top, headerBottom = r.top + m_nHeaderHeight;
    int lastColumn = -1;
    // Column 0 stays in place while columns 1 to m_nScrolledColumns are scrolled away; with 2
    // scrolled the order is 0, 3, 4. The last shown column is needed because it gets no grid line
    // on its right.
    for (int c = 0; c < m_nColumns; ++c)
        if (TakesPlace(m_Columns.GetAt(c)) && !(c > 0 && c <= m_nScrolledColumns)) lastColumn = c;

    for (int page = 0; page < m_nPages; ++page) {
        const int cellsLeft = content.left + page * cellPage;
        const int pageLeft = cellsLeft - labelShift;
        const int pageRight = pageLeft + framePage;
        int pageBottom = content.top;
        // For a row record m_nWidth is the height. Unused rows count too, so vertical lines run
        // down the full page.
        for (int k = 0; k < m_nRowsPerPage; ++k) pageBottom += m_Rows.GetAt(page * m_nRowsPerPage + k)->m_nWidth;
        if ((m_wFlags & TABLE_PAGE_BARS) && page > 0) pDC->FillSolidRect(pageLeft - bx, r.top, bx, r.Height(), penColour);

        int x = cellsLeft;
        for (int c = 0; c <= lastColumn; ++c) {
            const CTableColumn* column = m_Columns.GetAt(c);
            if ((c > 0 && c <= m_nScrolledColumns) || !TakesPlace(column)) continue;
            if (m_wFlags & TABLE_HEADER) {
                CRect title(x, headerTop, x + column->m_nWidth, headerBottom);
                // DT_LEFT is 0, so a column with a plain left format gets a centred title.
                const UINT format = column->m_wFormat ? column->m_wFormat : DT_CENTER;
                pDC->SetTextColor(GetColor(column->m_nHeaderColor));
                pDC->DrawText(ColumnTitle(*column), title, format | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
            x += column->m_nWidth;
            if (c != lastColumn) PenLine(pDC, column->m_GridPen, x - 1, headerTop, x - 1, pageBottom);
        }
        // The bar spans all pages at once, so it is drawn for the first page only.
        if ((m_wFlags & TABLE_HEADER) && (m_wFlags & TABLE_HEADER_BAR) && page == 0)
            pDC->FillSolidRect(r.left, headerBottom, r.Width(), by, penColour);

        int rowTop = content.top;
        for (int k = 0; k < m_nRowsPerPage; ++k) {
            // The number moves with scrolling, but the record belongs to the place on the page, so
            // heights and pens stay put while rows move through them.
            const int row = m_nFirstRow + page * m_nRowsPerPage + k;
            const CTableColumn* record = m_Rows.GetAt(page * m_nRowsPerPage + k);
            const int rowBottom = rowTop + record->m_nWidth;
            if (row >= m_nUsedRows) break;
            if (m_wFlags & TABLE_TRANSPOSED) {
                if (m_wFlags & TABLE_HEADER_BAR)
                    pDC->FillSolidRect(pageLeft + m_nLabelWidth, rowTop, bx, record->m_nWidth, penColour);
                const int shift = page > 0 ? 4 : 0;
                CRect label(pageLeft + shift, rowTop, pageLeft + shift + m_nLabelWidth, rowBottom);
                pDC->SetTextColor(GetColor(record->m_nHeaderColor));
                // The title may fill its array without a terminating zero, so its length is
                // bounded by the array size.
                pDC->DrawText(CString(record->m_szTitle, (int)strnlen(record->m_szTitle, sizeof record->m_szTitle)),
                              label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
            if (k < m_nRowsPerPage - 1) PenLine(pDC, record->m_GridPen, pageLeft, rowBottom - 1, pageRight, rowBottom - 1);
            if ((m_wFlags & TABLE_SELECTABLE) && row == m_nSelRow) {
                // The bar straddles the row's lower edge, 2 pixels high and 4 in from the sides,
                // and never runs past the outer rectangle.
                const int right = std::min<int>(pageRight, m_rcOuter.right) - 4;
                pDC->FillSolidRect(CRect(pageLeft + 4, rowBottom - 1, right, rowBottom + 1), GetColor(129));
            }
            rowTop = rowBottom;
        }
    }
}
