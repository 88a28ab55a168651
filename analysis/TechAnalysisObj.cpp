/*
 * Computes chart indicators bar by bar and draws them into a chart pane; the volume averages, the
 * MIKE table and the tower line override parts of a line-based base. Init sets the counts and
 * leaves the length at 0, so SetLength must allocate storage before Calculate can fill it.
 * CalcRange then finds the extremes of the bars asked for, and GetRange merges them into the
 * caller's scale. FLT_MAX in a line marks a bar without a value. A parameter change recalculates
 * nothing, so Calculate and CalcRange have to run again after it.
 */
#include "analysis/TechAnalysisObj.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/ChartPane.h"
#include "analysis/IndicatorParamDialogs.h"
#include "framework/DrawMikeTable.h"
#include "framework/RichTextViewer.h"
#include "market/IniFile.h"
#include "market/SysControl.h"
#include "platform/gdi/DC.h"

IMPLEMENT_DYNAMIC(CTechAnalysisObj, CObject)
IMPLEMENT_DYNCREATE(CTechAnalysisVolume, CTechAnalysisObj)
IMPLEMENT_DYNCREATE(CTechAnalysisMIKE, CTechAnalysisObj)
IMPLEMENT_DYNCREATE(CTechAnalysisTow, CTechAnalysisObj)

const char* const kDailyParamKey = "日线";

namespace {

// A null text gives an empty string and a long one is cut to fit, with the terminator kept. Source
// and target must not overlap.
void CopyText(char* target, size_t size, const char* text) { std::snprintf(target, size, "%s", text ? text : ""); }

// Writes one title text at x and moves x past it.
void TitleText(CDC* pDC, const RECT* pRect, int* pX, const char* text, COLORREF colour) {
    // Once x has reached the right edge the remaining texts are dropped; the last one before it
    // may be cut by the rectangle.
    if (*pX >= pRect->right) return;
    pDC->SetTextColor(colour);
    CRect r(*pX, pRect->top, pRect->right, pRect->bottom);
    pDC->DrawText(text, -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    *pX += pDC->GetTextExtent(text, (int)std::strlen(text)).cx + 10;
}

}  // namespace

// Opens a range whose ends are equal, since the base Draw refuses such a range. With factor 0.5,
// 8..8 becomes 4..8, -8..-8 becomes -8..-4 and 0..0 becomes 0..1.
void SpreadFlatRange(float* pMax, float* pMin, float fFactor) {
    if (*pMax != *pMin) return;
    if (*pMax == 0) {
        *pMax = 1;
    } else if (*pMax > 0) {
        *pMin = *pMax * fFactor;
    } else {
        *pMax = *pMin * fFactor;  // negative: the top moves towards zero, so min stays below max
    }
}

// ---- the base ----

void CTechAnalysisObj::Init(const char* pszName, int nParams, int nLines, int nLevels) {
    // Clears the old lines, the length and the range first, so calling Init on an object in use
    // discards its results. The new lines are null pointers until SetLength allocates them.
    Reset();
    CopyText(m_szName, sizeof m_szName, pszName);
    m_nParamCount = std::max(0, nParams);
    m_Params.assign((size_t)m_nParamCount, 0);
    m_nLineCount = std::max(0, nLines);
    m_Lines.clear();
    m_Lines.resize((size_t)m_nLineCount);
    m_Colors.resize((size_t)m_nLineCount);
    for (int i = 0; i < m_nLineCount; ++i) m_Colors[(size_t)i] = GetColor(49 + i);
    m_nLevelCount = std::max(0, nLevels);
    m_Levels.assign((size_t)m_nLevelCount, 0.0f);
    CopyText(m_szParamKey, sizeof m_szParamKey, kDailyParamKey);
}

void CTechAnalysisObj::Reset() {
    m_Params.clear();
    m_Lines.clear();
    m_Colors.clear();
    m_Levels.clear();
    m_nParamCount = m_nLineCount = m_nLength = m_nLevelCount = 0;
    m_fMax = -FLT_MAX;
    m_fMin = FLT_MAX;
}

// Looks the list up by the indicator's name and the key. On failure pValues is left untouched, so
// callers keep their present parameters.
bool CTechAnalysisObj::ReadParamList(const char* pszKey, std::vector<int>* pValues) {
    if (!pszKey) return false;
    CArray<int, int> list;
    if (!ReadIniIntList(m_szName, pszKey, list)) return false;
    pValues->clear();
    for (int i = 0; i < list.GetSize(); ++i) pValues->push_back(list[i]);
    return true;
}

void CTechAnalysisObj::SetParamText(const char* pszKey) {
    std::vector<int> values;
    if (!ReadParamList(pszKey, &values)) return;
    // Only as many values as there are parameters are taken; a shorter list leaves the remaining
    // parameters as they were. The key is stored only after a successful read.
    const size_t n = std::min(values.size(), m_Params.size());
    std::copy(values.begin(), values.begin() + (ptrdiff_t)n, m_Params.begin());
    CopyText(m_szParamKey, sizeof m_szParamKey, pszKey);
}

int CTechAnalysisObj::EditParams(CWnd* pParent) {
    UNUSED_ALWAYS(pParent);
    return 0;
}

int CTechAnalysisObj::EditIntParams(int nCount, CWnd* pParent) {
    char key[sizeof m_szParamKey];
    // The dialog works on a local copy, so a cancel leaves the object's key alone. After OK the
    // values come in through the virtual SetParamText, which lets the volume indicator rebuild its
    // lines.
    CopyText(key, sizeof key, m_szParamKey);
    CIndicatorIntParamDlg dlg(m_szName, key, nCount, pParent);
    if (dlg.DoModal() != IDOK) return 0;
    SetParamText(key);
    return 1;
}

void CTechAnalysisObj::SetLength(int n) {
    // Zero or less frees the line buffers and empties the range, but keeps the lines themselves,
    // so a later SetLength can allocate them again.
    if (n <= 0) {
        for (std::unique_ptr<float[]>& line : m_Lines) line.reset();
        m_fMax = -FLT_MAX;
        m_fMin = FLT_MAX;
        m_nLength = n;
        return;
    }
    if (n == m_nLength) return;
    for (std::unique_ptr<float[]>& line : m_Lines) {
        std::unique_ptr<float[]> grown(new float[n]);
        // Bars beyond the old length start without a value. Going from 100 to 120 bars keeps 0 to
        // 99 and sets 100 to 119 to FLT_MAX until Calculate fills them.
        std::fill(grown.get(), grown.get() + n, FLT_MAX);
        if (line && m_nLength > 0) std::memcpy(grown.get(), line.get(), sizeof(float) * std::min(n, m_nLength));
        line = std::move(grown);
    }
    m_nLength = n;
}

int CTechAnalysisObj::DrawTitle(CDC* pDC, const RECT* pRect, int nBar, int nDivisor, int nDecimals) {
    if (!pDC || !pRect || nBar < 0 || nBar >= m_nLength) return 0;
    const COLORREF crOld = pDC->GetTextColor();
    int x = pRect->left;
    if (m_nLineCount > 0) TitleText(pDC, pRect, &x, m_szName, GetColor(80));
    // Names split at ";" with the empty ones skipped: the k-th name belongs to line k.
    std::vector<std::string> names;
    for (const char* p = m_szLineNames; *p;) {
        const char* end = std::strchr(p, ';');
        const size_t len = end ? (size_t)(end - p) : std::strlen(p);
        if (len) names.emplace_back(p, len);
        p += len + (end ? 1 : 0);
    }
    char format[16], text[64];
    // The clamp keeps the precision to one digit, which bounds the format's length; 2 decimals
    // give "%.2lf".
    std::snprintf(format, sizeof format, "%%.%dlf", std::clamp(nDecimals, 0, 9));
    for (int i = 0; i < m_nLineCount && i < (int)names.size(); ++i) {
        const COLORREF colour = i < (int)m_Colors.size() ? m_Colors[(size_t)i] : GetColor(80);
        TitleText(pDC, pRect, &x, names[(size_t)i].c_str(), colour);
        const float v = m_Lines[(size_t)i] ? m_Lines[(size_t)i][nBar] : FLT_MAX;
        // A bar without a value still shows the line's name, just no number. Otherwise 1234 with
        // divisor 100 and 2 decimals prints 12.34; divisor 0 prints the raw value.
        if (v >= FLT_MAX) continue;
        std::snprintf(text, sizeof text, format, nDivisor ? (double)v / nDivisor : (double)v);
        TitleText(pDC, pRect, &x, text, colour);
    }
    pDC->SetTextColor(crOld);
    return 1;
}

// Common entry check of the CalcRange methods; nEnd is exclusive. Without bReset the range goes on
// growing from its present ends. With no bars at all it is emptied whatever bReset says, while bad
// bounds leave it unchanged.
bool CTechAnalysisObj::BeginRange(int nStart, int nEnd, BOOL bReset, float fEmptyMin) {
    if (m_nLength == 0) {
        m_fMax = -FLT_MAX;
        m_fMin = fEmptyMin;
        return false;
    }
    if (nStart < 0 || nStart >= nEnd || nEnd > m_nLength) return false;
    if (bReset) {
        m_fMax = -FLT_MAX;
        m_fMin = fEmptyMin;
    }
    return true;
}

void CTechAnalysisObj::WidenByLines(int nStart, int nEnd) {
    for (const std::unique_ptr<float[]>& line : m_Lines)
        if (line) m_fMax = MaxOfFloatSeries(line.get(), nStart, nEnd, m_fMax, &m_fMin);
    // No line gave a value, so the maximum stays at its sentinel and GetRange will skip it.
    if (m_fMax == -FLT_MAX) return;
    SpreadFlatRange(&m_fMax, &m_fMin, 0.5f);
}

void CTechAnalysisObj::CalcRange(CChartPane* pPane, int nStart, int nEnd, BOOL bReset) {
    UNUSED_ALWAYS(pPane);
    if (BeginRange(nStart, nEnd, bReset, FLT_MAX)) WidenByLines(nStart, nEnd);
}

// The largest parameter serves as the number of bars: 5 and 10 give 10, and an indicator without
// parameters gives 0.
int CTechAnalysisObj::GetBarsNeeded() {
    int most = 0;
    for (int v : m_Params) most = std::max(most, v);
    return most;
}

void CTechAnalysisObj::Calculate(const KLineBar*, int, int) {}

void CTechAnalysisObj::Draw(CDC* pDC, CChartPane* pPane, const RECT* pClip, int nFirst, int nCount) {
    // The bars to draw must lie inside the calculated length, because the line pointers below are
    // offset by nFirst without another check.
    if (!pPane || nFirst < 0 || nFirst + nCount > m_nLength || m_fMax == m_fMin) return;
    if (m_nLevelCount > 0) pPane->DrawLevelLines(pDC, pClip, m_Levels.data(), m_nLevelCount, GetColor(65));
    for (int i = 0; i < m_nLineCount; ++i) {
        if (!m_Lines[(size_t)i]) continue;
        const COLORREF colour = i < (int)m_Colors.size() ? m_Colors[(size_t)i] : GetColor(49 + i);
        pPane->DrawSeriesLine(pDC, pClip, this, 1, colour, m_Lines[(size_t)i].get() + nFirst, nCount);
    }
}

void CTechAnalysisObj::GetRange(float* pMax, float* pMin) const {
    // An empty range (the sentinels) widens nothing.
    if (m_fMax > -FLT_MAX) *pMax = std::max(*pMax, m_fMax);
    // The two ends are tested separately: a volume object without bars has an empty maximum but a
    // minimum of 0, so it still pulls the scale down to 0.
    if (m_fMin < FLT_MAX) *pMin = std::min(*pMin, m_fMin);
}

// ---- tick volume ----

CTechAnalysisVolume::CTechAnalysisVolume() {
    Init("VOLTICK", 0, 0, 0);
    m_nPaneStyle = 0x12;
    // Init has just set the minimum to FLT_MAX; volume is measured from 0.
    m_fMin = 0;
}

// Unlike the base, the list also decides how many lines there are, one average for each value. The
// list 5, 10, 0, 20 gives two lines named 5PMA and 10PMA.
void CTechAnalysisVolume::SetParamText(const char* pszKey) {
    std::vector<int> values;
    if (!ReadParamList(pszKey, &values)) return;
    // A 0 ends the list: a first 0 means no averages.
    values.erase(std::find(values.begin(), values.end(), 0), values.end());
    std::string names;
    for (int v : values) names += std::to_string(v) + "PMA;";
    const int count = (int)values.size();
    if (count > m_nParamCount) {
        // Init resets the length to 0, so it is saved here to allocate the new lines at the same
        // size.
        const int length = m_nLength;
        char name[sizeof m_szName];
        // Init copies the name into m_szName, so passing m_szName itself would make source and
        // target overlap.
        std::memcpy(name, m_szName, sizeof name);
        Init(name, count, count, 0);
        for (int i = 0; i < count; ++i) m_Colors[(size_t)i] = GetColor(50 + i);
        SetLength(length);
    } else {
        // With no more averages than before, the surviving lines keep their buffers and colours,
        // but hold averages of the old periods until the next Calculate.
        m_nParamCount = m_nLineCount = count;
        m_Params.resize((size_t)count);
        m_Lines.resize((size_t)count);
        m_Colors.resize((size_t)count);
    }
    std::copy(values.begin(), values.end(), m_Params.begin());
    CopyText(m_szLineNames, sizeof m_szLineNames, names.c_str());
    CopyText(m_szParamKey, sizeof m_szParamKey, pszKey);
}

int CTechAnalysisVolume::EditParams(CWnd* pParent) { return EditIntParams(2, pParent); }

void CTechAnalysisVolume::CalcRange(CChartPane* pPane, int nStart, int nEnd, BOOL bReset) {
    // BeginRange is tested first, so the range is reset even when there is no pane to supply
    // volumes.
    if (!BeginRange(nStart, nEnd, bReset, 0) || !pPane) return;
    m_fMax = pPane->GetVolumeRange(nStart, nEnd, m_fMax, nullptr);
    m_fMin = 0;
}

// Fills only start to end but reads up to n - 1 bars before start, so pBars must begin at bar 0.
// With n = 5, bars 0 to 3 have no value and bar 4 averages bars 0 to 4.
void CTechAnalysisVolume::Calculate(const KLineBar* pBars, int start, int end) {
    if (!pBars || start < 0 || start >= end || end > m_nLength) return;
    for (int i = 0; i < m_nLineCount && i < (int)m_Params.size(); ++i) {
        const int n = m_Params[(size_t)i];
        float* line = m_Lines[(size_t)i].get();
        if (n <= 0 || !line) continue;
        for (int j = start; j < end; ++j) {
            if (j < n - 1) {
                line[j] = FLT_MAX;
                continue;
            }
            double sum = 0;
            for (int k = j - n + 1; k <= j; ++k) sum += pBars[k].volume;
            line[j] = (float)(sum / n);
        }
    }
}

void CTechAnalysisVolume::Draw(CDC* pDC, CChartPane* pPane, const RECT* pClip, int nFirst, int nCount) {
    if (!pPane || m_nPaneStyle == PANE_STYLE_NOTHING) return;
    // The bars go first so that the averages lie on top. The base then applies its own checks, so
    // the lines can be missing while the bars are drawn.
    pPane->DrawVolumeBars(pDC, pClip, nFirst, nCount, m_bTick);
    CTechAnalysisObj::Draw(pDC, pPane, pClip, nFirst, nCount);
}

// ---- MIKE ----

CTechAnalysisMIKE::CTechAnalysisMIKE() {
    // Seven lines: six price levels and, last, the bar's close, which DrawTitle hands to the table
    // apart from the levels.
    Init("MIKE2", 1, 7, 0);
    m_Params[0] = 25;
    CopyText(m_szLineNames, sizeof m_szLineNames, "MIKE2");
    m_nPaneStyle = PANE_STYLE_NO_SCALE;
}

CTechAnalysisMIKE::~CTechAnalysisMIKE() = default;

int CTechAnalysisMIKE::EditParams(CWnd* pParent) { return EditIntParams(1, pParent); }

// Loads the values of nBar into the table and paints it, instead of writing text into pRect. Draw
// later repaints whatever was loaded here last. Both do nothing while m_pTable is null.
int CTechAnalysisMIKE::DrawTitle(CDC* pDC, const RECT* pRect, int nBar, int nDivisor, int nDecimals) {
    UNUSED_ALWAYS(pRect);
    if (nBar < 0 || nBar >= m_nLength || !m_pTable) return 1;
    int32_t levels[6];
    for (int i = 0; i < 6; ++i) {
        const float v = m_Lines[(size_t)i] ? m_Lines[(size_t)i][nBar] : 0;
        // FLT_MAX does not fit an int32_t, so a missing value is turned into 0 before the cast.
        levels[i] = v < FLT_MAX ? (int32_t)v : 0;
    }
    const float close = m_Lines[6] ? m_Lines[6][nBar] : 0;
    m_pTable->SetValues(levels, close < FLT_MAX ? (int32_t)close : 0, FALSE, nDivisor, (int16_t)nDecimals, pDC);
    m_pTable->Draw(pDC, nullptr);
    return 1;
}

// The levels are shown as numbers in a table, so they leave the range empty and do not stretch the
// pane's scale.
void CTechAnalysisMIKE::CalcRange(CChartPane*, int, int, BOOL) {}

void CTechAnalysisMIKE::Calculate(const KLineBar* pBars, int start, int end) {
    if (!pBars || start < 0 || start >= end || end > m_nLength || m_nLineCount < 7) return;
    // A parameter below 1 would give an empty window and a division by zero further down.
    for (int v : m_Params)
        if (v < 1) return;
    const int n = m_Params[0];
    for (int i = start; i < end; ++i) {
        // Bars with fewer than n bars before them get 0 in all seven lines, not FLT_MAX; with n =
        // 25 these are bars 0 to 24.
        float out[7] {};
        if (i >= n) {
            float hh = -FLT_MAX, ll = FLT_MAX, s = 0;
            // The window ends before the bar itself.
            for (int k = i - n; k < i; ++k) {
                hh = std::max(hh, (float)pBars[k].high);
                ll = std::min(ll, (float)pBars[k].low);
                s += (float)(pBars[k].high + pBars[k].low + pBars[k].close) * 0.33333334f;
            }
            // With M the mean of (high + low + close) / 3 over the window, the levels are 2M - ll,
            // M + (hh - ll), 2hh - ll, 2M - hh, M - (hh - ll) and 2ll - hh. For hh = 12, ll = 8
            // and M = 10 they are 12, 14, 16, 8, 6 and 4.
            const float fn = (float)n;
            out[0] = (2 * s - fn * ll) / fn;
            out[1] = (s + (hh - ll) * fn) / fn;
            out[2] = 2 * hh - ll;
            out[3] = (s - (fn * hh - s)) / fn;
            out[4] = (s - (hh - ll) * fn) / fn;
            out[5] = 2 * ll - hh;
            out[6] = (float)pBars[i].close;
        }
        for (int l = 0; l < 7; ++l)
            if (m_Lines[(size_t)l]) m_Lines[(size_t)l][i] = out[l];
    }
}

void CTechAnalysisMIKE::Draw(CDC* pDC, CChartPane* pPane, const RECT* pClip, int nFirst, int nCount) {
    UNUSED_ALWAYS(pPane);
    if (!m_pTable || nFirst < 0 || nCount < 1 || nFirst + nCount > m_nLength) return;
    m_pTable->Draw(pDC, pClip);
}

// ---- tower line ----

CTechAnalysisTow::CTechAnalysisTow() {
    Init("Tow", 0, 0, 0);
    m_nPaneStyle = 0x1A;
    m_nOverlayKind = 3;
}

CTechAnalysisTow::~CTechAnalysisTow() = default;

// The tower line has no parameters, so the stored key is left as Init set it.
void CTechAnalysisTow::SetParamText(const char* pszKey) { UNUSED_ALWAYS(pszKey); }

// The results live in m_Records rather than in lines. The base call is still needed because it
// keeps m_nLength, which the range and calculation checks use.
void CTechAnalysisTow::SetLength(int n) {
    if (n <= 0) {
        m_Records.clear();
        m_Records.shrink_to_fit();
    } else {
        m_Records.resize((size_t)n, TowerRecord { 0, 0, 0, 0 });
    }
    CTechAnalysisObj::SetLength(n);
}

const TowerRecord* CTechAnalysisTow::GetRecords() const { return m_Records.empty() ? nullptr : m_Records.data(); }

void CTechAnalysisTow::CalcRange(CChartPane* pPane, int nStart, int nEnd, BOOL bReset) {
    UNUSED_ALWAYS(pPane);
    if (!BeginRange(nStart, nEnd, bReset, FLT_MAX) || (int)m_Records.size() < nEnd) return;
    for (int i = nStart; i < nEnd; ++i) {
        m_fMax = std::max(m_fMax, (float)m_Records[(size_t)i].top);
        m_fMin = std::min(m_fMin, (float)m_Records[(size_t)i].bottom);
    }
}

// Each record builds on the one before it, so a start above 0 needs valid records up to start - 1.
// In the flags, 0x01 is the direction of the last breakout (set for up), 0x02 says that the close
// is the top end of the block, and 0x80 marks a reversal.
void CTechAnalysisTow::Calculate(const KLineBar* pBars, int start, int end) {
    if (!pBars || start < 0 || start >= end || end > m_nLength || (int)m_Records.size() < end) return;
    for (int i = start; i < end; ++i) {
        const int32_t k0 = pBars[i].close;
        TowerRecord r { 0, 0, 0, 0 };
        if (i == 0) {
            const int32_t open = pBars[0].open;
            // The first block spans open to close; an unchanged price counts as rising.
            r = k0 < open ? TowerRecord { open, k0, 0, 0 } : TowerRecord { k0, open, 0, 3 };
            m_Records[0] = r;
            continue;
        }
        const TowerRecord prev = m_Records[(size_t)i - 1];
        // The reference is the index of the last breakout bar, except in a reversal record, where
        // the field holds a price. After a reversal that bar itself is therefore the breakout bar.
        const int k = (prev.flags & 0x80) ? i - 1 : prev.reference;
        if (k < 0 || k >= m_nLength) {
            ShowSystemMessage("CTechAnalysisTow TOW_Rev Error!");
            return;
        }
        // The close is compared with the last breakout block, not with the previous bar. After a
        // reversal, the limit for turning back is the price that was broken, not the far end of
        // the longer block.
        const TowerRecord b = m_Records[(size_t)k];
        int32_t hi = b.top, lo = b.bottom;
        if (b.flags & 0x80) {
            if (b.flags & 0x01) {
                lo = b.reference;
            } else {
                hi = b.reference;
            }
        }
        const int32_t p = (prev.flags & 0x01) ? prev.top : prev.bottom;
        // Closes 12, 14, 11, 13 after an open of 10 give blocks 10-12, 12-14, then 11-14 as a
        // reversal, since 11 is below 12. It stores 12 as its reference, so 13 turns the line up
        // again although it is below the block's top of 14.
        if (k0 < lo) {
            r = { p, k0, i, 0 };
            if (b.flags & 0x01) {
                r.reference = lo;
                r.flags |= 0x80;
            }
        } else if (k0 > hi) {
            r = { k0, p, i, 3 };
            if (!(b.flags & 0x01)) {
                r.reference = hi;
                r.flags |= 0x80;
            }
        } else {
            // Inside the limits the direction is kept, and the reference becomes an index again.
            // Flag 0x02 is cleared here and set below only where the close becomes the top.
            r.flags = (BYTE)(prev.flags & ~0x82);
            r.reference = (prev.flags & 0x80) ? i - 1 : prev.reference;
            const int32_t pT = prev.top, pB = prev.bottom;
            if (k0 > pT) {
                r.top = k0;
                r.bottom = (prev.flags & 0x03) ? pT : pB;
                r.flags |= 0x02;
            } else if (k0 < pB) {
                r.bottom = k0;
                r.top = (prev.flags & 0x03) == 0x03 ? pT : pB;
            } else if (prev.flags & 0x02) {
                // The close moves back into the previous block, so the new block runs from the end
                // where the last close stood to the new close. After 10-12 rising, a close of 11
                // gives 11-12.
                r.top = pT;
                r.bottom = k0;
            } else {
                r.top = k0;
                r.bottom = pB;
                r.flags |= 0x02;
            }
        }
        m_Records[(size_t)i] = r;
    }
}

void CTechAnalysisTow::Draw(CDC* pDC, CChartPane* pPane, const RECT* pClip, int nFirst, int nCount) {
    // The whole array is passed with nFirst beside it, because the indexes in the records count
    // from bar 0.
    if (pPane && !m_Records.empty()) pPane->DrawTowerLine(pDC, pClip, nFirst, nCount, m_Records.data());
}

void CTechAnalysisObj::SaveLayoutEntry(BYTE* pEntry) const {
    // The base has no settings to store and zeroes bytes 10 to 59, so the entry must have at least
    // 60 bytes; the first 10 are left to the caller.
    if (pEntry) std::memset(pEntry + 10, 0, 50);
}

void CTechAnalysisObj::ApplyLayoutEntry(const BYTE* pEntry) { UNUSED_ALWAYS(pEntry); }
