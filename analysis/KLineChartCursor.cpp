// The bar chart's cursor and read-out, its keys, the mouse on its panes, the indicator and pane
// commands, and the range selection.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "analysis/ChartDataDialogs.h"
#include "analysis/ChartPane.h"
#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "analysis/TechAnalisysPageView.h"
#include "analysis/TechAnalysisObj.h"
#include "analysis/TechObjFormer.h"
#include "formula/FormulaIndex.h"
#include "formula/FormulaManagerDlg.h"
#include "framework/DrawDataWindow.h"
#include "framework/DrawTitle.h"
#include "framework/FrameServices.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/RequestHeader.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/dialogs/MessageBox.h"

namespace {

constexpr int kDateLabelWidth = 90;
constexpr int kValueLabelWidth = 63;
// An indicator's number is its command less this value: 33008 stands for number 1.
constexpr UINT kFirstIndicatorCommand = 33007;
constexpr int kTowerId = INDICATOR_TOWER;
constexpr int kStepIndicatorCount = 20;  // Home and End step through formula numbers 1 to 20

// GetKeyState sets the top bit of its result while the key is down, which makes the value
// negative.
bool CtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

// The client DC of a view that has a window, prepared for logical coordinates.
class CViewDC {
public:
    // Without a view or a window no DC is made and Get gives null, so callers test it before they
    // draw. The DC is released when the object goes out of scope.
    explicit CViewDC(CBasePageView* pView) {
        if (pView && pView->GetSafeHwnd()) {
            m_dc = std::make_unique<CClientDC>(pView);
            pView->OnPrepareDC(m_dc.get(), nullptr);
        }
    }
    CDC* Get() const { return m_dc.get(); }

private:
    std::unique_ptr<CClientDC> m_dc;
};

// The main pane always counts. Another pane counts if one of its indicators has overlay kind 1 or
// 2. AddChosenFormula asks this before it adds a formula that must lie over price bars.
bool PaneHasPriceBars(const CChartPane* pPane) {
    if (pPane->m_bMainPane) return true;
    for (const auto& p : pPane->m_Indicators)
        if (p->m_nOverlayKind == 1 || p->m_nOverlayKind == 2) return true;
    return false;
}

}  // namespace

// ---- selected bar and cursor ----------------------------------------------------------------

int CDrawKLineChart::FirstVisibleBar() const { return m_Panes.empty() ? 0 : m_Panes.front()->m_nFirstBar; }

// The panes are scrolled together, so the first one answers for all of them; without panes the
// answer is 0.
int CDrawKLineChart::VisibleBarCount() const { return m_Panes.empty() ? 0 : m_Panes.front()->m_nVisible; }

// The flag is set for periods below 12, the same limit at which FormatCursorTime changes between
// clock time and weekday.
int32_t CDrawKLineChart::ToDateNumber(time_t t) const { return TimeToDateInt(CTime(t), m_nPeriod < 12); }

// Periods above 11 show the date and weekday, shorter ones the day and clock time: Friday 5
// January 2024 reads 24/01/05,五, and a minute bar of that day 01/05 09:30. A bar outside the array
// gives an empty text.
CString CDrawKLineChart::FormatCursorTime(int nBar) const {
    if (!m_pBars || nBar < 0 || nBar >= m_nBarCount) return CString();
    static const char* const kWeekdays[] = {"天", "一", "二", "三", "四", "五", "六"};
    const time_t t = m_pBars[nBar].time;
    std::tm tm {};
    platform::LocalTime(t, &tm);
    CString text;
    if (m_nPeriod > 11) {
        text.Format("%02d/%02d/%02d,%s", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday, kWeekdays[tm.tm_wday]);
    } else {
        text.Format("%02d/%02d %02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
    }
    return text;
}

// Moves, shows or hides the cursor; bar -1 hides it, and y below 0 means no height. Drawing the
// lines a second time takes them off, so they are drawn once at the old place before m_nCursorBar
// and m_nCursorY change, and once more at the new place. Changing either member outside this order
// would leave stale lines on the screen.
void CDrawKLineChart::MoveCursor(int nBar, CBasePageView* pView, int y) {
    if (nBar == m_nCursorBar && y == m_nCursorY) return;
    CViewDC viewDC(pView);
    CDC* pDC = viewDC.Get();
    CDrawTitleEx* pDateLabel = m_pLabels[0];
    CDrawTitleEx* pValueLabel = m_pLabels[1];
    // 1.
    if (pDC && m_nCursorBar >= 0) DrawCursorLines(pDC, nullptr);
    // 2.
    if (nBar < 0) {
        m_bCursorShown = 0;
        if (m_pDataWindow) m_pDataWindow->SetShown(0, pView);
        if (pDateLabel) pDateLabel->SetShown(0, pView);
        if (pView) pView->SelectDrawObj(nullptr, FALSE);
    } else if (!m_bCursorShown) {
        m_bCursorShown = 1;
        if (m_pDataWindow) m_pDataWindow->SetShown(1, pView);
    }
    // 3.
    m_nCursorBar = nBar;
    // Without a height there is no value to show, so the labels after the date label are hidden.
    if (y < 0) {
        for (int i = 1; i < 3; ++i)
            if (m_pLabels[i]) m_pLabels[i]->SetShown(0, pView);
    }
    m_nCursorY = y;
    // 4.
    if (nBar < 0) {
        for (CChartPane* pPane : m_Panes) pPane->SetCursorBar(-1, pView, pDC);
        return;
    }
    // Comes after m_nCursorBar is set, because the read-out takes its bar from there, and before
    // the value label is placed, because it decides whether the data window is shown.
    UpdateReadout(pView, pDC);
    for (CChartPane* pPane : m_Panes) pPane->SetCursorBar(nBar, pView, pDC);
    char value[32] = "";
    // This call also writes the value at the cursor's height into the buffer. If the text stays
    // empty, the value label is not shown.
    if (pDC) DrawCursorLines(pDC, value);
    if (y >= 0 && value[0] && pValueLabel) {
        CRect r(m_rcPosition.left, y, m_rcPosition.left + kValueLabelWidth, y + 17);
        // Kept clear of the data window: it ends 2 pixels above it.
        if (m_pDataWindow && m_pDataWindow->IsShown()) {
            const CRect& window = m_pDataWindow->m_rcPosition;
            // The two rectangles are tested for overlap, with 2 pixels to spare at the top. For a
            // window starting at 200, a label from 190 to 207 is moved by 200 - 2 - 207 = -9 and
            // ends at 198.
            if (r.bottom > window.top - 2 && r.top < window.bottom && r.left < window.right && r.right > window.left)
                r.OffsetRect(0, window.top - 2 - r.bottom);
        }
        pValueLabel->MoveTo(&r, pView);
        pValueLabel->SetText(value, pView);
        pValueLabel->SetShown(1, pView);
    }
    if (pDateLabel && !m_Panes.empty()) {
        // The label ends at the bar's x, but never further left than its own width: for a bar at x
        // = 40 it covers 0 to 90 instead of starting at -50.
        const int x = std::max(m_Panes.front()->GetBarX(nBar), kDateLabelWidth);
        const int below = m_Panes.back()->m_rcPosition.bottom;
        CRect r(x - kDateLabelWidth, below + 2, x, below + 19);
        pDateLabel->MoveTo(&r, pView);
        pDateLabel->SetText(FormatCursorTime(nBar), pView);
        pDateLabel->SetShown(1, pView);
    }
}

// Fills ten slots for the data window and gives 10, or gives 0 and leaves r untouched if the bar
// doesn't exist or nMax is too small. Slots without a value for this kind of chart stay 0. Prices
// are whole numbers in price units; UpdateReadout divides them for the intraday layout.
int CDrawKLineChart::GetReadoutValues(int nBar, int32_t* r, int nMax) const {
    if (!m_pBars || nBar < 0 || nBar >= m_nBarCount || nMax < 10) return 0;
    std::fill(r, r + 10, 0);
    const KLineBar& bar = m_pBars[nBar];
    const int32_t divisor = m_nVolumeDivisor > 0 ? m_nVolumeDivisor : 1;
    r[0] = ToDateNumber(bar.time);
    if (m_nDayCount) {
        // Price, average (the first pane's line at the bar), volume, the seventh field; the
        // average as the other prices, in price units: the line holds it divided by the divisor.
        r[1] = bar.close;
        r[6] = bar.volume / divisor;
        r[7] = bar.openInterest;
        r[8] = m_nRefPrice;
        if (!m_Panes.empty() && !m_Panes.front()->m_Indicators.empty()) {
            const CTechAnalysisObj* pObj = m_Panes.front()->m_Indicators.front().get();
            // FLT_MAX marks a bar for which the line has no value. The average then stays 0, as it
            // does when the indicator has no second line or ends before this bar.
            const float line = pObj->m_Lines.size() > 1 && nBar < pObj->m_nLength ? pObj->m_Lines[1][(size_t)nBar] : FLT_MAX;
            // Brought back to price units: a line value of 35.12 with divisor 100 becomes 3512.
            // The clamp comes before the rounding, so the result fits in 32 bits.
            const double average = (double)line * std::max<int>(m_nPriceDivisor, 1);
            if (line != FLT_MAX && std::isfinite(average))
                r[2] = (int32_t)std::lround(std::clamp(average, (double)INT32_MIN, (double)INT32_MAX));
        }
        return 10;
    }
    r[1] = bar.open;
    r[2] = bar.high;
    r[3] = bar.low;
    r[4] = bar.close;
    r[6] = bar.volume / divisor;
    // The reference is the close of the bar before. The first bar has none and uses its own open.
    r[8] = nBar > 0 ? m_pBars[nBar - 1].close : bar.open;
    if (m_nChartFlags & 0x02) {
        r[7] = bar.openInterest;
        // Station values: the change is taken wide.
        r[9] = Clamp32((int64_t)bar.openInterest - (nBar > 0 ? m_pBars[nBar - 1].openInterest : bar.openInterest));
    } else if (m_nChartFlags == 0) {
        r[5] = bar.openInterest;  // the amount of a stock bar
        // Integer division drops the part below a full divisor before the share is worked out.
        const int32_t lots = bar.volume / divisor * divisor;
        const double shares = m_pCapital ? m_pCapital->value8 : 0;
        // Volume as a whole percentage of the capital: 6,000,000 of 200,000,000 gives 3. Without a
        // capital figure the slot is -1, which keeps it apart from a true 0.
        r[9] = shares > 0 ? (int32_t)std::lround(lots / shares * 100) : -1;
    }
    return 10;
}

// Shows the values of m_nCursorBar, so that member must be set beforehand. A bar that doesn't
// exist hides the data window.
void CDrawKLineChart::UpdateReadout(CBasePageView* pView, CDC* pDC) {
    int32_t values[10];
    if (!GetReadoutValues(m_nCursorBar, values, 10)) {
        if (m_pDataWindow) m_pDataWindow->SetShown(0, pView);
        return;
    }
    if (!m_pDataWindow) return;
    m_pDataWindow->SetShown(1, pView);
    if (!m_nDayCount) {
        m_pDataWindow->FillValues(values, pView, pDC);
        return;
    }
    // The intraday layout: time, then price, average and reference as prices, volume, the
    // seventh field.
    const double divisor = m_nPriceDivisor > 0 ? m_nPriceDivisor : 1;
    // The record is packed: 4 bytes of time, three doubles from offset 4, then two 32-bit values
    // at 28 and 32, 36 bytes in all. The doubles are not aligned there, which is why the fields
    // are copied with memcpy.
    BYTE record[36] {};
    const double prices[3] = { values[1] / divisor, values[2] / divisor, values[8] / divisor };
    std::memcpy(record, &values[0], 4);
    std::memcpy(record + 4, prices, sizeof prices);
    std::memcpy(record + 28, &values[6], 4);
    std::memcpy(record + 32, &values[7], 4);
    // The index needs no further check, since GetReadoutValues has refused a bar outside the array
    // above.
    const bool today = (m_pSession && m_pSession->kind == 'N') || m_pBars[m_nCursorBar].time >= m_tDayOrigin;
    m_pDataWindow->DrawValues(record, pView, pDC, today ? TRUE : FALSE);
}

// ---- keys -------------------------------------------------------------------------------------

int CDrawKLineChart::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CBasePageView* pView) {
    const int visible = VisibleBarCount();
    const int first = FirstVisibleBar();
    const int lastBar = m_nBarCount - 1;
    const int lastVisible = first + std::max(visible, 1) - 1;
    // In the intraday layout the bars before m_nFixedFirstBar can't be reached with the keys.
    const int lowest = m_nDayCount ? std::max(0, m_nFixedFirstBar) : 0;
    const bool on = m_bCursorShown != 0;
    const bool ctrl = CtrlDown();
    int target = -2;  // the bar to select; -2 none
    switch (nChar) {
    case VK_RETURN:
        // While a code is being typed, Enter belongs to that input and goes on to the base class.
        if (g_pMainFrame && g_pMainFrame->TypedCodeLength() > 0) break;
        if (on) {
            if (m_nChartKind == 4 && m_nCursorBar >= 0 && m_pCode && IsStockKey(&m_pCode->key)) {
                RequestDayMinuteChart(pView, 0);
                return 1;
            }
            break;
        }
        if (m_nChartKind == 6 || !pView) break;
        // First Enter: the page's other chart (F5); the next one back (Esc). Posted, because the
        // frame replaces this view.
        pView->PostMessage(WM_KEYDOWN, g_DblClkToggle ? VK_ESCAPE : VK_F5, 0);
        g_DblClkToggle = g_DblClkToggle ? 0 : 1;
        return 1;
    case VK_ESCAPE:
        if (!on) break;
        MoveCursor(-1, pView, -1);
        return 1;
    case VK_END:
    case VK_HOME:
        if (on) {
            if (nChar == VK_END) target = ctrl ? lastBar : std::min(lastVisible, lastBar);
            else target = ctrl ? 0 : first;
            break;
        } else {
            // Without a selected pane the last one is used.
            CChartPane* pPane = m_pSelectedPane ? m_pSelectedPane : (m_Panes.empty() ? nullptr : m_Panes.back());
            if (!pPane) break;
            // Numbers without an indicator are passed over, so every one is reached both ways.
            int id = pPane->m_pCurrent ? pPane->m_pCurrent->m_nId : 0;
            CTechAnalysisObj* pObj = nullptr;
            for (int tries = 0; !pObj && tries < kStepIndicatorCount; ++tries) {
                pObj = pPane->StepIndicator(id, nChar == VK_HOME);
                // The numbers run in a circle: Home goes from 1 to 20, End from 20 to 1. The limit
                // on tries ends the search if no number yields an indicator.
                id = nChar == VK_HOME ? (id <= 1 ? kStepIndicatorCount : id - 1) : (id >= kStepIndicatorCount ? 1 : id + 1);
            }
            if (!pObj) break;
            ReplaceIndicator(pObj, pView, pPane, 0, FALSE);
            return 1;
        }
    case VK_LEFT: {
        // One bar at a time with the cursor on; with Ctrl, or when scrolling, a quarter of the
        // window, for instance 30 of 120 bars, and at least one.
        const int step = ctrl || !on ? std::max(visible / 4, 1) : 1;
        const int from = on ? m_nCursorBar : first;
        // A step past the oldest bar first stops on that bar. With the cursor on bar 5 and a step
        // of 30 it goes to bar 0; the next press finds it there and returns 0.
        if (from - step < lowest && first <= lowest) {
            if (on && from > lowest) {
                target = lowest;
                break;
            }
            return 0;  // the page asks for older bars
        }
        target = std::max(from - step, lowest);
        if (!on) {
            // The position is remembered although the cursor stays hidden, and Insert brings the
            // cursor up there if the bar is in view.
            m_nCursorBar = target;
            for (CChartPane* pPane : m_Panes) pPane->ScrollTo(pView, target);
            if (pView) pView->InvalidateObject(this);
            return 1;
        }
        break;
    }
    case VK_RIGHT: {
        if (on) {
            target = m_nCursorBar + (ctrl ? std::max(visible / 4, 1) : 1);
            target = std::min(target, lastBar);
            break;
        }
        // Here next is the bar that will stand at the right edge, so the new first bar is next -
        // visible + 1.
        int next = lastVisible + std::max(visible / 4, 1);
        if (m_nDayCount) {
            next = std::min(next, lastBar);
        } else if (next > lastBar) {
            // Into empty space only while half the window still shows bars.
            const int newFirst = next - visible + 1;
            // With 100 visible bars and the last bar 499, next = 530 leaves bars 431 to 499 in
            // view, 69 of them, and is allowed. With next = 560 only 39 would remain; the key is
            // used up without scrolling.
            if (lastBar - newFirst + 1 < visible / 2) return 1;
        }
        m_nCursorBar = next;
        for (CChartPane* pPane : m_Panes) pPane->ScrollTo(pView, std::max(lowest, next - visible + 1));
        if (pView) pView->InvalidateObject(this);
        return 1;
    }
    case VK_INSERT:
        if (on) break;
        // Takes the remembered bar if it is in view, else the last bar in the window.
        target = m_nCursorBar >= first && m_nCursorBar <= lastVisible ? m_nCursorBar : std::min(lastVisible, lastBar);
        if (target < 0) break;
        MoveCursor(target, pView, m_nCursorY);
        return 1;
    default: break;
    }
    // No case chose a bar, so the base class gets the key.
    if (target == -2) return CDrawObj::OnKeyDown(nChar, nRepCnt, nFlags, pView);
    target = std::max(target, lowest);
    if (target > lastBar) target = lastBar;
    // A chart without bars has lastBar = -1. The key counts as used, but no cursor is set.
    if (target < 0) return 1;
    MoveCursor(target, pView, m_nCursorY);
    return 1;
}

// ---- the mouse --------------------------------------------------------------------------------

int CDrawKLineChart::SelectPane(CChartPane* pPane, CBasePageView* pView, UINT nFlags) {
    // The result tells whether the selection changed. HitTest relies on it to stop after a press
    // that only changed the pane.
    if (pPane == m_pSelectedPane) return 0;
    CViewDC viewDC(pView);
    CDC* pDC = viewDC.Get();
    // The lines are taken off before the selection changes and the frames are redrawn, then put
    // back at the end.
    if (pDC) DrawCursorLines(pDC, nullptr);
    CChartPane* pOld = m_pSelectedPane;
    m_pSelectedPane = pPane;
    m_nSelectedPaneNo = -1;
    for (size_t i = 0; i < m_Panes.size(); ++i)
        if (m_Panes[i] == pPane) m_nSelectedPaneNo = (int)i;
    if (pDC) {
        if (pOld) {
            pOld->DrawFrame(pDC, nullptr, 1);
            pOld->DrawFrame(pDC, nullptr, 2);
        }
        if (pPane) pPane->DrawFrame(pDC, nullptr, 0);
    }
    if (nFlags == HIT_PRESS) return 1;  // a right-button release keeps the lines off for its menu
    if (pDC) DrawCursorLines(pDC, nullptr);
    return 1;
}

// A positive result is the bar's index plus 1, so that 0 can mean no hit and bar 0 can still be
// reported. The pane under the point is selected first, then asked for its hit, and the cursor
// follows.
int CDrawKLineChart::HitTest(int x, int y, CBasePageView* pView, UINT nFlags) {
    if (!(nFlags & 0xFF)) return 0;
    if (pView && pView->m_Grid.GetRowCount() < (int)m_Panes.size()) return 0;
    CChartPane* pHit = nullptr;
    for (CChartPane* pPane : m_Panes) {
        if (pPane->m_rcPosition.PtInRect(CPoint(x, y))) {
            pHit = pPane;
            break;
        }
    }
    if (SelectPane(pHit, pView, nFlags) && nFlags == HIT_PRESS) return 0;
    if (!m_pSelectedPane) return 0;
    const bool first = m_pSelectedPane == m_Panes.front();
    const int hit = m_pSelectedPane->HitTest(x, y, pView, nFlags);
    if (hit > 0) {
        // A double click zooms a lower pane. In the first pane it hides a cursor that is shown,
        // and returns before the lines below could bring it back.
        if (nFlags & HIT_DBLCLK) {
            if (!first) {
                if (auto* pTech = DYNAMIC_DOWNCAST(CTechAnalisysPageView, pView))
                    pTech->TogglePaneZoom(m_nSelectedPaneNo, 1, this);
            } else if (m_bCursorShown) {
                MoveCursor(-1, pView, -1);
                return -1;
            }
        }
        if (hit - 1 != m_nCursorBar || y != m_nCursorY) MoveCursor(hit - 1, pView, y);
    } else if (hit == -1) {
        if (nFlags & HIT_PRESS) {
            MoveCursor(-1, pView, -1);
        } else if (nFlags & HIT_DBLCLK) {
            // Posted as an Enter key, so it takes the same path through OnKeyDown as the keyboard.
            if (pView) pView->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
            return -1;
        }
    }
    return hit;
}

// While the mouse is dragged, the cursor follows it within the selected pane. Outside that pane
// the full HitTest runs, which can select another one.
int CDrawKLineChart::MoveHandleTo(int nHandle, int x, int y, CBasePageView* pView) {
    UNUSED_ALWAYS(nHandle);
    if (!m_pSelectedPane) return 1;
    if (!m_pSelectedPane->m_rcPosition.PtInRect(CPoint(x, y))) return HitTest(x, y, pView, HIT_SELECTED);
    const int hit = m_pSelectedPane->HitTest(x, y, pView, HIT_SELECTED);
    if (hit > 0 && (hit - 1 != m_nCursorBar || y != m_nCursorY)) MoveCursor(hit - 1, pView, y);
    return 1;
}

// Hit 0 is handed to the selected pane. Any other hit asks for the minute chart of the cursor's
// day, with bar 1 as the lowest one allowed, whereas Enter also accepts bar 0.
void CDrawKLineChart::OnDblClk(int nHit, CBasePageView* pView) {
    if (nHit == 0 && m_pSelectedPane) {
        m_pSelectedPane->OnDblClk(0, pView);
        return;
    }
    RequestDayMinuteChart(pView, 1);
}

// Works only for a stock on chart kind 4 with the cursor on an existing bar at or after nMinBar;
// otherwise it gives 0 and sends nothing.
int CDrawKLineChart::RequestDayMinuteChart(CBasePageView* pView, int nMinBar) {
    if (m_nChartKind != 4 || !m_pCode || !IsStockKey(&m_pCode->key)) return 0;
    if (!m_pBars || m_nCursorBar < nMinBar || m_nCursorBar >= m_nBarCount) return 0;
    // The fields are copied to fixed offsets: type at 0, sequence number at 8, count at 10,
    // instrument at 12, date at 19. The bytes in between stay zero.
    BYTE request[26] {};
    const uint16_t type = 0x0F00, count = 2;
    const uint16_t seq = ++g_RequestSeq;
    const int32_t date = ToDateNumber(m_pBars[m_nCursorBar].time);
    std::memcpy(request, &type, 2);
    std::memcpy(request + 8, &seq, 2);
    std::memcpy(request + 10, &count, 2);
    std::memcpy(request + 12, &m_pCode->key, sizeof(InstrumentKey));
    std::memcpy(request + 19, &date, 4);
    if (pView) {
        // The view notes the sequence number before the packet goes out, so the number is in place
        // when the answer comes.
        pView->m_nReqSeq = (int16_t)seq;
        pView->SendRequest(request, (int)sizeof request);
    }
    return 1;
}

// ---- indicators ---------------------------------------------------------------------------------

int CDrawKLineChart::ReplaceIndicator(CTechAnalysisObj* pObj, CBasePageView* pView, CChartPane* pPane, BYTE nAddMode,
                                      BOOL bKeepScale) {
    if (!pObj) return 0;
    pObj->SetParamText(m_strCaption);
    if (!pPane) pPane = m_pSelectedPane;
    // With no pane given or selected, an overlay goes to the first pane and other indicators to
    // the last.
    if (!pPane && !m_Panes.empty()) pPane = pObj->m_nOverlayKind ? m_Panes.front() : m_Panes.back();
    if (!pPane) {
        delete pObj;
        return 0;
    }
    if (m_nDayCount && pPane == m_Panes.front()) {
        AfxMessageBox("分时走势主图不能更换指标!", MB_OK);
        delete pObj;
        return 0;
    }
    // The scale already set on the pane is kept on request; otherwise the chart's price scale
    // applies.
    const int16_t divisor = bKeepScale ? (int16_t)pPane->m_nValueDivisor : m_nPriceDivisor;
    const int16_t decimals = bKeepScale ? (int16_t)pPane->m_nDecimals : m_nPriceDecimals;
    if (!pPane->AddIndicator(pObj, pView, divisor, decimals, nAddMode)) {
        delete pObj;
        return 0;
    }
    // The leftmost visible bar needs earlier bars for its value. An indicator that needs 60 bars
    // in a window of 120 wants 180; a pane holding 150 asks for the missing ones.
    if (pObj->GetBarsNeeded() + pPane->m_nVisible > pPane->m_nPointCount) {
        if (auto* pTech = DYNAMIC_DOWNCAST(CTechAnalisysPageView, pView)) pTech->RequestMore(pPane->GetMissingBars(), FALSE, 0);
    }
    if (pView) pView->InvalidateObject(pPane);
    return 1;
}

// A formula chosen in the selection dialog goes into the selected pane, else the first one, with
// the parameter values taken in the dialog.
static void AddChosenFormula(CDrawKLineChart* pChart, const CFormulaManagerDlg& dlg, BOOL bSecondAxis,
                             CBasePageView* pView) {
    if (dlg.m_strChosenName.IsEmpty()) return;
    CChartPane* pPane = pChart->m_pSelectedPane ? pChart->m_pSelectedPane
                                                : (pChart->m_Panes.empty() ? nullptr : pChart->m_Panes.front());
    if (!pPane) return;
    FormulaIndexRecord* pRecord = nullptr;
    const int nFormula = FindFormulaByName(dlg.m_strChosenName.c_str(), &pRecord);
    if (nFormula < 0 || !pRecord) {
        // A special formula the program computes itself.
        pChart->ReplaceIndicator(
            pPane->CreateIndicatorByName(dlg.m_strChosenName.c_str(), pChart->m_nChartFlags, nullptr, nullptr), pView,
            pPane, bSecondAxis ? 4 : g_IndicatorOverlay, FALSE);
        return;
    }
    const FormulaIndexRecord& record = *pRecord;
    if (record.flags & FORMULA_NO_CODE) return;
    const bool spread = pChart->m_nChartKind == 6;
    // Formulas of the two spread types are accepted only on chart kind 6.
    if ((record.type == FORMULA_TYPE_SPREAD || record.type == FORMULA_TYPE_SPREAD_K) && !spread) return;
    BYTE mode = g_IndicatorOverlay;
    // These two types are drawn over price bars, so the pane must have some, and their mode is 1
    // whatever the overlay switch or second axis says.
    if (record.type == 1 || record.type == 2) {
        if (!PaneHasPriceBars(pPane)) {
            AfxMessageBox("错误:当前图区无K线!", MB_OK);
            return;
        }
        mode = 1;
    } else if (bSecondAxis) {
        mode = 4;
    }
    // Null stands for no values taken in the dialog.
    const float* pParams = dlg.m_nParamCount > 0 ? dlg.m_fParams : nullptr;
    pChart->ReplaceIndicator(pPane->CreateFormulaIndicator(nFormula, pParams, nullptr), pView, pPane, mode, FALSE);
}

// Adds or removes panes at the end until there are nCount; a count below 1, or the present one,
// changes nothing.
void CDrawKLineChart::SetPaneCount(int nCount, CBasePageView* pView) {
    const int current = (int)m_Panes.size();
    if (nCount == current || nCount < 1) return;
    if (nCount > current) {
        // The names the chart's first panes took: a pane brought back is the one taken away.
        const std::vector<CString> names = PaneNamesOf(DefaultList());
        for (int i = current; i < nCount; ++i) {
            CString name;
            if (i < (int)names.size()) name = names[(size_t)i];
            else if (i == 0 && m_nChartKind != CHART_KIND_SPREAD && names.empty()) name = "VOL";
            auto* pPane = new CChartPane(pView, this, (int16_t)i, CRect(0, 0, 0, 0), m_rcChartMargins, name,
                                         m_nChartFlags, nullptr);
            pPane->m_nCursorBar = m_nCursorBar;
            const bool volume = name.CompareNoCase("VOL") == 0;
            pPane->m_bVolumePane = volume ? 1 : 0;
            // The divisor is limited to the range of the 16-bit parameter, and to at least 1.
            if (volume) pPane->SetScale((int16_t)std::clamp<int32_t>(m_nVolumeDivisor, 1, 32767), 0);
            else pPane->SetScale(m_nPriceDivisor, m_nPriceDecimals);
            // The new pane takes over the first pane's view, so that its bars stand under the same
            // bars.
            if (!m_Panes.empty()) pPane->CopyViewState(m_Panes.front());
            m_Panes.push_back(pPane);
            if (pView) pView->InsertDrawObject(pPane);
        }
    } else {
        while ((int)m_Panes.size() > nCount) {
            CChartPane* pPane = m_Panes.back();
            m_Panes.pop_back();
            // The view must let go of the pane before it is deleted.
            if (pView) pView->RemoveDrawObject(pPane);
            delete pPane;
        }
        // The selected pane may be among those just deleted, so the pointer is cleared in any
        // case.
        m_pSelectedPane = nullptr;
        m_nSelectedPaneNo = -1;
    }
    // The difference is signed: going from 3 to 5 panes passes 2, and back again -2.
    if (pView) pView->AddPaneColumns(nCount - current);
}

void CDrawKLineChart::OnCommand(UINT nID, CBasePageView* pView) {
    if (nID == 33098) {
        SaveLayoutAsDefault(pView);
        return;
    }
    if (nID == 35322) {
        ShowDataList(pView);
        return;
    }
    // Commands for a pane fall back on the last one if none is selected. The flip commands 33099
    // and 33100 are excepted and do nothing without a selection.
    if (nID != 33099 && nID != 33100 && !m_pSelectedPane && !m_Panes.empty()) m_pSelectedPane = m_Panes.back();
    CChartPane* pPane = m_pSelectedPane;
    if (nID >= 33008 && nID <= 33034) {
        if (!pPane) return;
        CTechAnalysisObj* pObj = nullptr;
        if (nID == 33030) pObj = pPane->CreateIndicatorByName("MA", m_nChartFlags, nullptr, nullptr);
        else if (nID == 33031) pObj = pPane->CreateIndicatorByName("VOL", m_nChartFlags, nullptr, nullptr);
        else if (nID == 33029) pObj = pPane->CreateIndicatorById(kTowerId, m_nChartFlags);
        else pObj = pPane->CreateIndicatorById((int)(nID - kFirstIndicatorCommand), m_nChartFlags);
        if (!pObj) return;
        // The pane's own flags change only after the indicator was accepted; a refused one leaves
        // the pane as it was.
        if (ReplaceIndicator(pObj, pView, pPane, g_IndicatorOverlay, FALSE)) {
            pPane->m_bVolumePane = nID == 33031 ? 1 : 0;
            if (nID == 33029) pPane->m_nStyleByCommand = 3;
        }
        return;
    }
    if (nID >= 33078 && nID <= 33081) {
        if (!pPane) return;
        // The four commands give the styles 1 to 4.
        const BYTE style = (BYTE)(nID - 33077);
        // Style 3 is set together with the indicator of command 33029. On leaving it MA is put
        // back first, so that the pane does not keep that indicator under another style.
        if (pPane->m_nStyleByCommand == 3 && style != 3)
            ReplaceIndicator(pPane->CreateIndicatorByName("MA", m_nChartFlags, nullptr, nullptr), pView, pPane, 0, FALSE);
        pPane->m_nStyleByCommand = style;
        if (pView) pView->InvalidateObject(pPane);
        return;
    }
    if (nID == 33082 || nID == 33083 || nID == 33084) {
        if (nID == 33084 && m_nChartKind != 6) {
            AfxMessageBox("错误:仅套利分析有第二坐标!", MB_OK);
            return;
        }
        const int mode = m_nChartKind == 6 ? 2 : m_nChartKind == 2 ? 17 : 1;
        CFormulaManagerDlg dlg(mode, pView);
        if (dlg.DoModal() == IDOK) AddChosenFormula(this, dlg, nID == 33084, pView);
        return;
    }
    if (nID >= 33085 && nID <= 33092) {
        // 33085 to 33092 stand for 1 to 8 panes.
        SetPaneCount((int)(nID - 33084), pView);
        return;
    }
    switch (nID) {
    case 33093:
        if (pPane) pPane->OnDblClk(0, pView);
        return;
    case 33094:
    case 33095:
        if (pPane) pPane->RemoveOverlayFormulas(pView, nID == 33094 ? 0 : 1);
        return;
    // A switch for the indicators added from now on; those already in the panes stay as they are.
    case 33096: g_IndicatorOverlay = g_IndicatorOverlay ? 0 : 1; return;
    case 33097: OnDblClk(m_nCursorBar, pView); return;
    case 33099:
    case 33100:
        if (pPane) pPane->SetFlipped(pView, nID == 33100);
        return;
    default: break;
    }
    if (nID >= 35006 && nID <= 35299 && pPane) {
        const int formula = (int)(nID - 35006);
        // The command range is wider than the number of formulas may be, so the index is checked
        // against the loaded count.
        if (formula >= g_FormulaCount || !g_FormulaIndex) return;
        // One byte longer than the field and zeroed, so the name is terminated even if it fills
        // the whole field.
        char name[sizeof g_FormulaIndex[0].name + 1] {};
        std::memcpy(name, g_FormulaIndex[formula].name, sizeof g_FormulaIndex[0].name);
        ReplaceIndicator(pPane->CreateIndicatorByName(name, m_nChartFlags, nullptr, nullptr), pView, pPane,
                         g_IndicatorOverlay, FALSE);
    }
}

// ---- range selection ----------------------------------------------------------------------------

void CDrawKLineChart::SelectRange(int x1, int y1, int x2, int y2, CBasePageView* pView, BOOL bNoDialog) {
    if (m_Panes.empty()) return;
    CChartPane* pFirst = m_Panes.front();
    // Hits count from 1. A miss on the left becomes bar 1, and a miss or a point past the end on
    // the right becomes the last bar; the subtraction below turns both into indices.
    int first = pFirst->HitTest(x1, y1, pView, 0x12);
    int last = pFirst->HitTest(x2, y2, pView, 0x12);
    if (first < 1) first = 1;
    if (last > m_nBarCount || last <= 0) last = m_nBarCount;
    if (last < first) return;
    if (m_nChartKind == 4 && !bNoDialog) {
        if (!m_pCode) return;
        // The dialog is given the addresses of the count and the pointer, so an array replaced by
        // SetBars while it is open can be seen through them.
        CIntervalStatsDlg dlg((BYTE)m_nPeriod, *m_pCode, first - 1, last - 1, &m_nBarCount, &m_pBars, m_nTimeOffset,
                              pView);
        if (dlg.DoModal() == IDOK && dlg.m_bZoom) ZoomToRange(dlg.m_nFirst, dlg.m_nLast, pView);
        return;
    }
    ZoomToRange(first - 1, last - 1, pView);
}

void CDrawKLineChart::ZoomToRange(int nFirst, int nLast, CBasePageView* pView) {
    // The intraday layout is not zoomed, and a range of fewer than five bars is ignored.
    if (m_nDayCount || m_Panes.empty() || nLast - nFirst + 1 < 5) return;
    // The range is spread over the inner width less 2 pixels: 602 pixels and 60 bars give 10
    // pixels a bar.
    const float spacing = (float)(m_Panes.front()->m_rcInner.Width() - 2) / (float)(nLast - nFirst + 1);
    // A pane of no usable width would give a spacing of 0 or less, which must not be stored.
    if (!(spacing > 0)) return;
    m_fSpacing = spacing;
    for (CChartPane* pPane : m_Panes) {
        pPane->SetBarSpacing(spacing, pView);
        pPane->ScrollTo(pView, nFirst);
    }
    if (pView) pView->InvalidateObject(this);
}

void CDrawKLineChart::ShowDataList(CBasePageView* pView) { RunDataList(m_pBars, m_nBarCount, DATA_LIST_BARS, pView); }

// Runs the list modally, one at a time: m_pDataList is set while it is open, and a second call
// then returns at once. The source must hold nCount records of the size of KLineBar, whatever the
// mode.
void CDrawKLineChart::RunDataList(const void* pData, int nCount, BYTE nMode, CBasePageView* pView) {
    if (m_pDataList || !pData || nCount <= 0 || !m_pCode) return;
    // The list works on a copy: a reply or the live bar may replace the chart's array while it runs
    // (the tick chart hands the list its new array with every trade).
    std::vector<KLineBar> copy((size_t)nCount);
    std::memcpy(copy.data(), pData, copy.size() * sizeof(KLineBar));
    CChartDataListDlg dlg(copy.data(), nCount, m_nChartFlags, *m_pCode, nMode, (BYTE)m_nPeriod, m_nTimeOffset,
                          m_strCaption.c_str(), pView);
    m_pDataList = &dlg;
    dlg.DoModal();
    // The dialog lives on the stack, so the pointer must be cleared before the method returns.
    m_pDataList = nullptr;
}
