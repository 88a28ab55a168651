/*
 * Shows the values at the cursor as label lines with value lines beneath them. Build chooses the
 * lines from the layout and the market class, and FillValues or, for layout 6, DrawValues later
 * writes texts by row number. Those numbers are counted by hand from the order in which Build adds
 * its items, so a line added or removed in one place must be matched in the other. Both fillers
 * end by widening the label column where needed and then painting or invalidating the window.
 */
#include "framework/DrawDataWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/BasePageView.h"
#include "framework/ValueText.h"
#include "market/InstrumentLookup.h"
#include "market/SysControl.h"

IMPLEMENT_DYNCREATE(CDrawDataWindow, CDrawTable)

namespace {

constexpr int kBySign = -1;

// A label line (when there is a label) and its value line.
void Item(std::vector<CTableColumn>& rows, const char* label, WORD flags, int colour) {
    // A null label adds only a value line, which then stands as a further value under the label
    // before it. An item therefore takes two rows or one, and the row numbers of the fillers count
    // on that.
    if (label) rows.push_back(CTableColumn::CTableColumnFromTitle(0, label, 0x0800, DT_RIGHT, kBySign, 33));
    rows.push_back(CTableColumn::CTableColumnFromTitle(0, "", flags, DT_RIGHT, colour, 33));
}

// The open interest and its change, of futures.
void OpenInterestItems(std::vector<CTableColumn>& rows) {
    Item(rows, "持 仓 量", 0x4A00, 66);
    Item(rows, nullptr, 0xCA00, kBySign);
}

void IndexItems(std::vector<CTableColumn>& rows) {
    Item(rows, "指　　数", 0x4A00, kBySign);
    Item(rows, "涨　　跌", 0x6A00, kBySign);
    Item(rows, "成 交 量", 0x0A00, 9);
}

template <class T>
T ReadAt(const BYTE* p, int offset) {
    T v;
    // Copied bytewise because the doubles lie at offsets such as 4 and 12, which are not multiples
    // of eight.
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

}  // namespace

CDrawDataWindow::CDrawDataWindow(const RECT& rect) : CDrawTable(rect) {
    m_wFlags |= TABLE_TRANSPOSED | TABLE_ROW_RECORDS | TABLE_BORDERS | TABLE_FILL | DRAWOBJ_MOVABLE;
    m_bFrozen = 1;
}

bool CDrawDataWindow::IsFutures() const {
    // The two tests differ for combined classes: class 3 has bit 0x02 set and counts as futures in
    // every layout but 3, where only the exact value 2 does.
    return m_nLayout == 3 ? m_nMarketClass == 2 : (m_nMarketClass & 0x02) != 0;
}

int CDrawDataWindow::Build(CBasePageView* pView, int nLayout) {
    // Stored before IsFutures is asked, since the answer depends on the layout. The market class
    // must be set by then too, as it decides which rows exist.
    m_nLayout = nLayout;
    const bool futures = IsFutures();
    std::vector<CTableColumn> rows;
    // The time takes rows 0 and 1, so the first value of every layout falls on row 3.
    Item(rows, "时　　间 ", 0x8A00, 20);
    switch (nLayout) {
    case 1:
        Item(rows, "最 新 价", 0x4A00, kBySign);
        Item(rows, "涨　　跌", 0x6A00, kBySign);
        Item(rows, "均　　价", 0x4A00, kBySign);
        Item(rows, "成 交 量", 0x0A00, 9);
        if (futures) OpenInterestItems(rows);
        break;
    case 2:
        for (const char* label : { "开　　盘", "最　　高", "最　　低", "收　　盘" }) Item(rows, label, 0x4A00, kBySign);
        Item(rows, "成 交 量", 0x0A00, 9);
        if (futures) OpenInterestItems(rows);
        if (m_nMarketClass == 0) {
            Item(rows, "成交金额", 0x0A00, 9);
            Item(rows, "换 手 ％", 0x0A00, 9);
        }
        Item(rows, "涨 幅 ％", 0xCA00, kBySign);
        Item(rows, "震 幅 ％", 0xCA00, 9);
        break;
    case 3:
        if (m_nMarketClass & 0x04) {
            Item(rows, "叫 买 价", 0x4A00, 50);
            Item(rows, "中 间 价", 0x4A00, 51);
            Item(rows, "叫 卖 价", 0x4A00, 49);
            break;
        }
        Item(rows, "最 新 价", 0x4A00, 49);
        if (futures) {
            Item(rows, "增    仓", 0xCA00, kBySign);
            Item(rows, "单笔增仓", 0xCA00, kBySign);
        }
        Item(rows, "总 成 交", 0x4A00, 8);
        Item(rows, "成 交 量", 0x1A00, 9);
        if (futures) Item(rows, "持 仓 量", 0x4A00, 66);
        break;
    case 4:
        // Four rows for each label, one label and three legs: the labels stand on rows 2, 6, 10
        // and 14, and the volume label on row 18 with its values on 19 and 20.
        for (const char* label : { "开　　盘", "最　　高", "最　　低", "收　　盘" }) {
            Item(rows, label, 0xCA00, 9);
            Item(rows, nullptr, 0xCA00, 9);
            Item(rows, nullptr, 0xCA00, 9);
        }
        Item(rows, "成 交 量", 0x8A00, 9);
        Item(rows, nullptr, 0x8A00, 9);
        break;
    case 5:
        Item(rows, "领    先", 0x4A00, kBySign);
        IndexItems(rows);
        break;
    case 6:
        Item(rows, "价　　位", 0x4A00, kBySign);
        Item(rows, nullptr, 0x6A00, kBySign);
        Item(rows, nullptr, 0xCA00, kBySign);
        Item(rows, "均　　价", 0x4A00, kBySign);
        Item(rows, "成 交 量", 0x0A00, 67);
        if (futures) OpenInterestItems(rows);
        break;
    default:
        IndexItems(rows);
        break;
    }
    const std::vector<CTableColumn> columns { CTableColumn::CTableColumnFromTitle(0, "", 0x0100, DT_CENTER, kBySign, 33) };
    m_nUsedRows = (int)rows.size();
    CFont* pFont = GetFont(23);
    return Create(0, (int)rows.size(), 1, pFont ? (HFONT)*pFont : nullptr, LOGPEN { PS_INSIDEFRAME, { 1, 1 }, 34 },
                  columns, rows, pView);
}

void CDrawDataWindow::FillValues(const int32_t* r, CBasePageView* pView, CDC* pDC) {
    // Layout 6 has a record of another shape and is filled by DrawValues.
    if (m_Codes.empty() || !r || m_nLayout == 6) return;
    CodeItem& code = m_Codes[0];
    int32_t divisor = 1;
    int16_t decimals = 0;
    // Layout 4 mixes three legs with a divisor and decimals each, so no single price format is
    // looked up for it.
    if (m_nLayout != 4) {
        if (IsStockKey(&code.key)) {
            divisor = GetStockPriceDivisor(code.key.market);
            decimals = (int16_t)GetStockPriceDecimals(&code.key);
        } else {
            BYTE type = m_nMarketClass;
            // The lookup can change the class through its last argument, and IsFutures is asked
            // only after the class has been stored again.
            divisor = GetPriceFormatByCode(&code.key, &decimals, &type);
            m_nMarketClass = ShownContractType(code.key.market, type);
        }
    }
    const bool futures = IsFutures();
    // The price that the others are compared with comes from the record for layout 2 and for
    // futures in layout 1, otherwise from the instrument.
    const int32_t reference = (m_nLayout == 2 || (m_nLayout == 1 && futures)) ? r[8] : GetInstrumentRefPrice(&code);

    CMeasureDC measure(pView, m_hFont);
    char text[VALUE_TEXT_SIZE];
    auto put = [&](int row, const char* t) { SetCellText(0, row, t, measure.Get(), 1); };
    auto price = [&](int row, int32_t v) {
        FormatValueText(v, reference, divisor, decimals, text);
        put(row, text);
    };
    auto integer = [&](int row, int32_t v) {
        FormatSignedRatioText(v, 0, 1, 0, text);
        put(row, text);
    };

    FormatRatioText(r[0], 1, -8, text);
    put(1, text);
    if (m_nLayout == 3 && (m_nMarketClass & 0x04)) {
        // Bid, middle and ask in the order Build adds them; the record holds them in fields 7, 1
        // and 3.
        const int rows[] = { 3, 5, 7 };
        const int32_t values[] = { r[7], r[1], r[3] };
        for (int i = 0; i < 3; ++i) {
            FormatTwoSignRatioText(values[i], 0, divisor, decimals, text);
            put(rows[i], text);
        }
    } else if (m_nLayout == 3) {
        price(3, r[1]);
        int row = 5;
        if (futures) {
            integer(5, r[3]);
            integer(7, r[4]);
            // Two further items precede the total for futures, so it moves from row 5 to row 9.
            row = 9;
        }
        integer(row, r[6]);
        // The trade's side: 'B' a buyer's trade is drawn falling, 'S' rising.
        FormatSignedRatioText(r[2], 0, 1, 0, text);
        // Byte 20 is the first byte of field 5, read here as a character and not as a number.
        const BYTE side = ((const BYTE*)r)[20];
        text[0] = side == 'B' ? '-' : side == 'S' ? '+' : ' ';
        put(row + 2, text);
        integer(row + 4, r[7]);
    } else if (m_nLayout == 4) {
        for (int k = 0; k < 12; ++k) {
            // Fields 1 to 12 run leg by leg within open, high, low and close. For k = 7 the leg is
            // 1 and the group 2, so r[8] goes to row 3 + 8 + 1 = 12, the middle line of the low.
            const int leg = k % 3;
            FormatRatioText(r[1 + k], m_nLegDivisors[leg], m_nLegDecimals[leg], text);
            put(3 + 4 * (k / 3) + leg, text);
        }
        FormatRatioText(r[13], 1, 0, text);
        put(19, text);
        FormatRatioText(r[14], 1, 0, text);
        put(20, text);
    } else {
        int row = 3;
        // The leading value takes row 3 and pushes the index and its change down by one item.
        if (m_nLayout == 5) {
            price(3, r[3]);
            row = 5;
        }
        price(row, r[1]);
        row += 2;
        if (m_nLayout == 2) {
            // Open has gone to row 3; high, low and close follow on 5, 7 and 9, which leaves row
            // at 11 for the volume.
            for (int k = 2; k <= 4; ++k, row += 2) price(row, r[k]);
        } else {
            // Without a positive price the change is shown as empty, not as a fall by the whole
            // reference.
            if (r[1] > 0) FormatSignedRatioText((int32_t)((int64_t)r[1] - reference), 0, divisor, decimals, text);
            else std::strcpy(text, g_EmptyValueText);
            put(row, text);
            row += 2;
            if (m_nLayout == 1) {
                price(row, r[2]);
                row += 2;
            }
        }
        integer(row, r[6]);
        row += 2;
        if ((m_nLayout == 1 || m_nLayout == 2) && futures) {
            integer(row, r[7]);
            integer(row + 1, r[9]);
            // Open interest is one label with two values, so the next value is three rows on, not
            // two.
            row += 3;
        }
        if (m_nLayout == 2 && m_nMarketClass == 0) {
            integer(row, r[5]);
            row += 2;
            // For class 0, field 9 is the turnover in hundredths of a percent, 1234 giving 12.34,
            // and -1 means there is none. For futures the same field is the change in open
            // interest; class 0 has bit 0x02 clear, so the two readings never meet.
            if (r[9] == -1) text[0] = 0;
            else FormatAmountText(r[9] / 100.0, 2, text, 0);
            put(row, text);
            row += 2;
        }
        if (m_nLayout == 2) {
            // Rise of the close over the reference, then high less low over the reference. The
            // price divisor cancels out, so raw integers serve: a close of 1050 on a reference of
            // 1000 gives 5. A zero reference gives 0 instead of a division by zero.
            FormatAmountText(reference ? (r[4] - (double)reference) * 100 / reference : 0.0, 2, text, 0);
            put(row, text);
            FormatAmountText(reference ? ((double)r[2] - r[3]) * 100 / reference : 0.0, 2, text, 0);
            put(row + 2, text);
        }
    }
    // Fitting comes first because it can move the window, and Show takes the area to repaint from
    // the position.
    FitValues(measure.Get(), pView);
    Show(pView, pDC);
}

void CDrawDataWindow::DrawValues(const BYTE* pRecord, CBasePageView* pView, CDC* pDC, BOOL bWithChange) {
    // Only layout 6 has the rows written below: price on 3 to 5, average on 7, volume on 9 and,
    // for futures, open interest on 11 and 12.
    if (m_nLayout != 6 || !pRecord) return;
    const double price = ReadAt<double>(pRecord, 4), average = ReadAt<double>(pRecord, 12);
    const double reference = ReadAt<double>(pRecord, 20);
    const int32_t volume = ReadAt<int32_t>(pRecord, 28), openInterest = ReadAt<int32_t>(pRecord, 32);
    // The first leg slot serves as the decimals of this layout, so the owner must set it here as
    // well.
    const int16_t decimals = m_nLegDecimals[0];
    CMeasureDC measure(pView, m_hFont);
    char text[VALUE_TEXT_SIZE];
    auto put = [&](int row) { SetCellText(0, row, text, measure.Get(), 1); };

    FormatRatioText(ReadAt<int32_t>(pRecord, 0), 1, -8, text);
    put(1);
    FormatSignedDoubleText(price, reference, decimals, text);
    put(3);
    FormatSignedAbsDoubleText(price - reference, 0, decimals, text);
    put(4);
    FormatSignedAbsDoubleText(reference ? (price - reference) * 100 / reference : 0.0, 0, 2, text);
    // The empty text is left as it is, so a missing value does not turn into a lone mark with a
    // percent sign.
    if (std::strcmp(text, g_EmptyValueText) != 0) std::strcat(text, "%");
    put(5);
    FormatSignedDoubleText(average, reference, decimals, text);
    put(7);
    FormatSignedRatioText(volume, 0, 1, 0, text);
    put(9);
    if (IsFutures()) {
        FormatSignedRatioText(openInterest, 0, 1, 0, text);
        put(11);
        // The change is taken against m_nLastOpenInterest, which is not updated here. Without a
        // change a blank is written, so that the one from the previous point does not stay.
        if (bWithChange) FormatSignedRatioText((int32_t)((int64_t)openInterest - m_nLastOpenInterest), 0, 1, 0, text);
        else std::strcpy(text, " ");
        put(12);
    }
    FitValues(measure.Get(), pView);
    Show(pView, pDC);
}

void CDrawDataWindow::AdjustCellRect(int, int, RECT* pRect) const {
    // Moves the left edge back over the label column and the grid line beside it.
    pRect->left -= m_nLabelWidth + m_Pen.lopnWidth.x;
}

void CDrawDataWindow::FitValues(CDC* pMeasure, CBasePageView* pView) {
    // Starts from the present width, so the column only grows; shorter values at the next cursor
    // position do not make the window shrink and jump.
    int widest = m_nLabelWidth;
    for (int row = 0; row < m_nUsedRows; ++row) {
        const CTableColumn* record = CellRecord(0, row);
        const int index = CellIndex(0, row);
        if (TakesPlace(record) && index >= 0 && !m_Cells[index].IsEmpty())
            widest = std::max(widest, MeasureCellText(pMeasure, *record, m_Cells[index]));
    }
    // With no wider value the window stays where it is and the move is spared.
    if (widest == m_nLabelWidth) return;
    m_nLabelWidth = widest;
    const CRect at = m_rcPosition;
    MoveTo(&at, pView);
}

void CDrawDataWindow::Show(CBasePageView* pView, CDC* pDC) {
    // The whole window is marked, since the values and the width may both have changed.
    m_rcInvalid = m_rcPosition;
    if (pDC) Draw(pDC, nullptr);
    else if (pView) pView->InvalidateObject(this);
}

void CDrawDataWindow::SetShown(int bShown, CBasePageView* pView) {
    m_bShown = bShown;
    // Needed when hiding too: Draw then paints nothing, and the area has to be repainted without
    // the window.
    Invalidate(pView);
}

void CDrawDataWindow::Draw(CDC* pDC, const RECT* pClip) {
    // Hidden windows can still be filled, as the check stands here and not in the fillers.
    if (m_bShown) CDrawTable::Draw(pDC, pClip);
}
