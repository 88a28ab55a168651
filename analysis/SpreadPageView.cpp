// The spread page: its copy of the set-up, the bar requests of legs A and B, and the keys of the
// spread chart.
#include <algorithm>
#include <cstring>

#include "analysis/ChartLayouts.h"
#include "analysis/SpreadChart.h"
#include "analysis/TechAnalisysPageView.h"
#include "framework/FrameServices.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/RequestHeader.h"
#include "platform/dialogs/MessageBox.h"

// Turns two contracts into one derived chart: the page copies the set-up, checks its contracts,
// creates the chart and fetches each leg's bars separately. RequestMoreBars converts a wanted
// number of chart bars into a count per leg; RequestData passes both legs to AskLeg, which
// consults the local history first and requests what is lacking. Page and chart share the leg
// states and counts through pointers set in OnInitialUpdate. ExpireHighlights repeats a request
// whose count has not been cleared in time. Request words depend on the period, so
// BuildLegRequestTypes must run for both legs before a new period is asked for.
IMPLEMENT_DYNCREATE(CQhTechCompView, CBasePageView)

namespace {

// A leg's request states.
enum { LEG_STATE_PERIOD = 1, LEG_STATE_MORE = 2, LEG_STATE_COMPLETE = 3, LEG_STATE_NEW = 4 };
constexpr int kLegRequestLength = 19;
constexpr int kInstrumentPart = 7;
constexpr int kSetupContractBytes = 40;
const char* const kRelativePeriodMessage = "相对合约连续图 周期只能选日、月、周!";

// One leg with a selector other than CODE_EXACT is enough. The selector is the last byte of a
// leg's ten-byte contract record in the set-up.
bool UsesRelativeContract(const BYTE* pSetup) {
    return pSetup[SPREAD_CONTRACT_A + 9] != CODE_EXACT || pSetup[SPREAD_CONTRACT_B + 9] != CODE_EXACT;
}

}  // namespace

CQhTechCompTu* CQhTechCompView::Chart() const { return static_cast<CQhTechCompTu*>(m_pChart); }

// The three words of a leg differ in their low bits. With nibble 0x90 a futures leg gets 0xC998
// for more bars, 0xC999 after a period change and 0xC99B for a new chart; AskLeg tests bit 0 to
// recognise the latter two. Once the chart exists its resolved contract replaces the one in the
// set-up.
void CQhTechCompView::BuildLegRequestTypes(int nPeriod, int nLeg) {
    const CQhTechCompTu* pChart = Chart();
    CodeItem code {};
    std::memcpy(&code, m_Setup + 10 * nLeg, sizeof code);
    if (pChart) code = pChart->m_Legs[nLeg].code;
    const bool stock = IsStockKey(&code.key);
    const int word = (stock ? 0x4908 : 0xC908) | PeriodRequestNibble(nPeriod);
    m_nLegTypes[nLeg][LEG_TYPE_NEW] = word | 3;
    m_nLegTypes[nLeg][LEG_TYPE_PERIOD] = word | 1;
    m_nLegTypes[nLeg][LEG_TYPE_MORE] = word;
    // The instrument part: a stock's key, or market, futures index, variant, 0.
    BYTE* part = m_LegRequest[nLeg] + sizeof(RequestHeader);
    std::memset(part, 0, kInstrumentPart);
    if (stock) {
        std::memcpy(part, &code.key, sizeof code.key);
    } else {
        const int32_t index = code.index;
        part[0] = code.key.market;
        std::memcpy(part + 1, &index, 4);
        part[5] = pChart ? pChart->m_Legs[nLeg].variant : 0;
    }
}

void CQhTechCompView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    if (!m_bSetupGiven) {
        std::memcpy(m_Setup, g_SpreadAnalysisSetup, sizeof m_Setup);
        // The first 40 bytes are the four contract records. Clearing just these keeps the types,
        // the ratio flag, the factors and the period for the next page that copies the global
        // set-up.
        std::memset(g_SpreadAnalysisSetup, 0, kSetupContractBytes);
    }
    for (int l = 0; l < 2; ++l) {
        CodeItem code {};
        std::memcpy(&code, m_Setup + 10 * l, sizeof code);
        // Resolved on a copy, purely as a check. A failure returns before a chart exists, which is
        // why the other methods test Chart() before they use it.
        if (!ResolveSpreadLeg(&code)) {
            m_bSetupInvalid = 1;
            return;
        }
    }
    for (int offset : { (int)SPREAD_SETUP_CONTRACT_D, (int)SPREAD_SETUP_CONTRACT_E }) {
        CodeItem code {};
        std::memcpy(&code, m_Setup + offset, sizeof code);
        // Contracts D and E are optional: a zero market marks an empty slot, and only a filled one
        // has to be found.
        if (code.key.market && !FindInstrument(&code, false)) {
            m_bSetupInvalid = 1;
            return;
        }
    }
    auto* block = reinterpret_cast<ChartLayoutBlock*>(m_Setup + SPREAD_HEADER_SIZE);
    if (block->paneCount == 0) block = g_SpreadLayouts.defaultBlock.paneCount ? &g_SpreadLayouts.defaultBlock : nullptr;
    m_pLayoutBlock = reinterpret_cast<BYTE*>(block);
    m_nLayoutBlockSize = block ? (int)sizeof(ChartLayoutBlock) : 0;

    auto* pChart = new CQhTechCompTu(CRect(0, 0, 0, 0), this, m_Setup);
    m_pChart = pChart;
    pChart->AddToView(this);
    for (int l = 0; l < 2; ++l) {
        // The chart clears the page's own counters through these pointers when replies arrive.
        // They are set before the first request, and the chart must already exist because
        // BuildLegRequestTypes reads its legs.
        pChart->m_pLegState[l] = &m_nLegState[l];
        pChart->m_pLegCount[l] = &m_nLegCount[l];
        m_nLegState[l] = LEG_STATE_NEW;
        m_bLegSent[l] = 0;
        m_tLegAsked[l] = 0;
        BuildLegRequestTypes(pChart->m_nPeriod, l);
    }
    pChart->m_pThirdState = &m_nThirdState;
    m_nThirdState = 0;
    SetTechPageTitle();
    CreatePaneLayout(std::max(1, (int)pChart->m_Panes.size()), 200, 0);
}

void CQhTechCompView::OnFormulaChanged(const char* pszName) {
    if (m_pChart) m_pChart->OnFormulaChanged(pszName, this);
}

void CQhTechCompView::SetPeriod(int nPeriod) {
    CQhTechCompTu* pChart = Chart();
    if (!pChart || nPeriod == pChart->m_nPeriod) return;
    // Refused before anything is changed, so the set-up, the request words and the chart stay on
    // the old period together.
    if (UsesRelativeContract(m_Setup) && nPeriod < KPERIOD_DAY) {
        AfxMessageBox(kRelativePeriodMessage, MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_Setup[SPREAD_SETUP_PERIOD] = (BYTE)nPeriod;
    const int bars = pChart->SetPeriod(nPeriod, this);
    for (int l = 0; l < 2; ++l) {
        BuildLegRequestTypes(nPeriod, l);
        m_nLegState[l] = LEG_STATE_NEW;
        // A zero time stops ExpireHighlights from repeating the old period's request, and the
        // reset of m_nThirdState below lets RequestMoreBars past its complete check.
        m_tLegAsked[l] = 0;
    }
    m_nThirdState = 0;
    RequestMoreBars(bars, TRUE);
}

int CQhTechCompView::Layout() {
    CQhTechCompTu* pChart = Chart();
    if (m_Grid.IsEmpty() || !pChart) return 1;
    const CRect left = ChartColumnRect(this);
    if (left.IsRectEmpty()) return 0;
    pChart->MoveTo(&left, this);
    pChart->LayoutPanes(this);
    // A request still out is waited for (or asked again by the tick), never doubled.
    const bool waiting = (m_tLegAsked[0] && m_nLegCount[0]) || (m_tLegAsked[1] && m_nLegCount[1]);
    if (m_nLegState[0] != LEG_STATE_COMPLETE && m_nLegState[1] != LEG_STATE_COMPLETE && !waiting &&
        !pChart->m_Panes.empty() && pChart->m_Panes.front()->m_rcInner.Width() > 0)
        RequestMoreBars(pChart->GetBarsNeeded(), TRUE);
    return 1;
}

int CQhTechCompView::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (int r = CBasePageView::HandleKey(nChar, nRepCnt, nFlags)) return r;
    CQhTechCompTu* pChart = Chart();
    if (!pChart) return 0;
    switch (nChar) {
    case VK_LEFT:
        RequestMoreBars(pChart->m_nBarCount, TRUE);
        return 1;
    case VK_UP:
    case VK_DOWN:
        RequestMoreBars(pChart->Zoom(nChar == VK_UP ? 1 : -1, this), TRUE);
        return 1;
    case VK_F5:
        pChart->ToggleRatioSpread(this);
        return 1;
    default: return 0;
    }
}

void CQhTechCompView::RequestMoreBars(int nWanted, BOOL bReset) {
    CQhTechCompTu* pChart = Chart();
    if (!pChart || nWanted < 1 || m_nThirdState == LEG_STATE_COMPLETE) return;
    if (bReset) pChart->m_nWanted = nWanted;
    for (int l = 0; l < 2; ++l) {
        const int u = pChart->m_Legs[l].Unconsumed();
        if (u < nWanted + 100) {
            // The hundred extra bars are a reserve for bars that find no partner. For 300 wanted
            // bars, a leg with 50 unconsumed ones gets 50 - 400 = -350, an empty leg gets -400,
            // and a leg with 400 or more asks for nothing. The bound keeps the count within 16
            // bits.
            m_nLegCount[l] = (int16_t)std::max(-32767, u < 1 ? -(nWanted + 100) : u - (nWanted + 100));
            m_bLegSent[l] = 0;
        } else {
            m_nLegCount[l] = 0;
            m_bLegSent[l] = 1;
        }
    }
    RequestData();
}

void CQhTechCompView::RequestData() {
    CQhTechCompTu* pChart = Chart();
    if (!pChart) return;
    // A leg that asks for nothing gets no quote from a request either (after a new login the
    // station knows nothing of the page): it is subscribed instead.
    for (int l = 0; l < 2; ++l)
        if (!AskLeg(l)) KeepQuotePushed(pChart->m_Legs[l].code);
}

// True means that a request went out; RequestData subscribes the leg's contract in the other
// cases. The state advances before the local history is consulted, so a leg served from its day
// file also asks with the plain word next time.
bool CQhTechCompView::AskLeg(int l) {
    CQhTechCompTu* pChart = Chart();
    if (m_bLegSent[l]) return false;
    int32_t type;
    if (m_nLegState[l] == LEG_STATE_COMPLETE) {
        m_nLegCount[l] = 0;
        m_bLegSent[l] = 1;
        return false;
    }
    if (m_nLegState[l] == LEG_STATE_NEW) {
        type = m_nLegTypes[l][LEG_TYPE_NEW];
        m_nLegState[l] = LEG_STATE_MORE;
    } else if (m_nLegState[l] == LEG_STATE_PERIOD) {
        type = m_nLegTypes[l][LEG_TYPE_PERIOD];
        m_nLegState[l] = LEG_STATE_MORE;
    } else {
        type = m_nLegTypes[l][LEG_TYPE_MORE];
    }
    // Leg A's numbers are even, leg B's odd, whatever other pages took in between.
    g_RequestSeq = (uint16_t)(g_RequestSeq + 1);
    // One more step when the parity is wrong: from 10, leg A skips 11 and takes 12, then leg B
    // takes 13. The wrap from 65535 to 0 keeps the parity.
    if ((g_RequestSeq & 1) != l) g_RequestSeq = (uint16_t)(g_RequestSeq + 1);
    m_bLegSent[l] = 1;
    if (m_nLegCount[l] >= 0) return false;
    const int cached = pChart->CheckLegHistory(l, this);
    if (cached == HISTORY_ALL_LOCAL) {
        m_nLegCount[l] = 0;
        return false;
    }
    if (cached > 0) {
        m_nLegCount[l] = (int16_t)-std::min(cached, 32767);
        const int nibble = type & 0xF0;
        // Weeks and months are built from the local days, so the missing part is fetched as days:
        // 0xC9A8 becomes 0xC998.
        if (nibble == 0xA0 || nibble == 0xB0) type = (type & ~0xF0) | 0x90;
    }
    BYTE* request = m_LegRequest[l];
    RequestHeader header {};
    header.type = (uint16_t)type;
    header.seq = g_RequestSeq;
    header.count = (uint16_t)m_nLegCount[l];
    std::memcpy(request, &header, sizeof header);
    m_nReqSeq = (int16_t)g_RequestSeq;
    // Number and type are stored before the request is sent, so that the chart can match the reply
    // to this leg.
    pChart->m_nExpectedSeq[l] = g_RequestSeq;
    pChart->m_nAskedType[l] = type;
    BYTE out[kLegRequestLength + kInstrumentPart];
    std::memcpy(out, request, kLegRequestLength);
    int length = kLegRequestLength;
    // Bit 0 is set in the new and period words only. The partner's seven bytes were prepared by
    // BuildLegRequestTypes and make the request 19 + 7 = 26 bytes long.
    if (l == 0 && (type & 1)) {
        // The station learns the partner of a first request.
        std::memcpy(out + length, m_LegRequest[1] + sizeof(RequestHeader), kInstrumentPart);
        length += kInstrumentPart;
    }
    SendLeg(l, out, length);
    return true;
}

void CQhTechCompView::SendLeg(int nLeg, const BYTE* pRequest, int nLength) {
    std::memcpy(m_LegResend[nLeg], pRequest, (size_t)nLength);
    m_nLegResendLength[nLeg] = nLength;
    m_tLegAsked[nLeg] = g_CurTimeT;
    SendRequest(m_LegResend[nLeg], nLength);
}

void CQhTechCompView::ExpireHighlights(CTime now) {
    CBasePageView::ExpireHighlights(now);
    CQhTechCompTu* pChart = Chart();
    if (!pChart) return;
    for (int l = 0; l < 2; ++l) {
        // A reply that came cleared the count; one still missing is asked for again under a new
        // number, so that the lost one cannot stall the page.
        if (m_nLegCount[l] == 0 || m_tLegAsked[l] == 0 || pChart->m_nExpectedSeq[l] < 0) {
            m_tLegAsked[l] = 0;
            continue;
        }
        if (now.GetTime() - m_tLegAsked[l] < LEG_REPLY_TIMEOUT) continue;
        g_RequestSeq = (uint16_t)(g_RequestSeq + 1);
        if ((g_RequestSeq & 1) != l) g_RequestSeq = (uint16_t)(g_RequestSeq + 1);
        // Only the number is replaced. Type, count and the partner part remain as first sent, so
        // the repeat asks for the same bars.
        std::memcpy(m_LegResend[l] + offsetof(RequestHeader, seq), &g_RequestSeq, 2);
        pChart->m_nExpectedSeq[l] = g_RequestSeq;
        m_tLegAsked[l] = now.GetTime();
        SendRequest(m_LegResend[l], m_nLegResendLength[l]);
    }
}

IKLineChartInput* CQhTechCompView::PageChart() const { return m_pChart; }
