/*
 * Runs a compiled formula as a pane indicator: the formula is bound to the object, its statements
 * are given lines, and the lines are filled bar by bar. Bind takes the chart's settings first;
 * BindFormula then resets the object, sets the parameters, lets PrepareStatements find constants
 * and history depths, and lets SetUpLines build the lines from them. A fresh binding has length 0,
 * so SetLength must come before Calculate, which refuses bars past the length. m_VarInfo and
 * m_LineInfo tie statements and lines together by index. ReloadFormula repeats the binding after
 * the formula store has moved.
 */
#include "analysis/TechObjFormer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/ChartPane.h"
#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "analysis/SpreadChart.h"
#include "formula/FormulaIndex.h"
#include "formula/FormulaVocabulary.h"

// LoadTechDrawings tests for this class with IsKindOf to decide whether a spread chart's data leg
// belongs in the drawing key.
IMPLEMENT_DYNAMIC(CTechObjFormer, CTechAnalysisObj)

CTechObjFormer::CTechObjFormer() { std::fill(std::begin(m_CallStateHints), std::end(m_CallStateHints), -1); }

// Goes through Reset so that the SAR chain is unlinked in a loop; destroying the head alone would
// recurse once per element.
CTechObjFormer::~CTechObjFormer() { CTechObjFormer::Reset(); }

// Leaves m_pFormula as it is, so BindFormula sets it after this call and ReloadFormula clears it
// by hand.
void CTechObjFormer::Reset() {
    CTechAnalysisObj::Reset();
    m_LineBytes.clear();
    m_LineInfo.clear();
    m_VarInfo.clear();
    m_CallStates.clear();
    std::fill(std::begin(m_CallStateHints), std::end(m_CallStateHints), -1);
    // The list is a chain of owners: unlink it one by one.
    while (m_pSarList) m_pSarList = std::move(m_pSarList->m_pNext);
}

// Returns FALSE with the object unchanged when the index is out of range or the formula has no
// code. Parameters come from pParams if given, else from a matching layout entry, else from the
// formula's own current values.
BOOL CTechObjFormer::Bind(CChartPane* pPane, int nFormula, const float* pParams, const BYTE* pLayoutEntry,
                          BOOL bAltPalette) {
    if (nFormula < 0 || nFormula >= g_FormulaCount || !g_FormulaIndex) return FALSE;
    const FormulaIndexRecord& record = g_FormulaIndex[nFormula];
    CompiledFormula* pFormula = GetFormulaCode(&record);
    if (!pFormula) return FALSE;
    m_bAltPalette = bAltPalette ? 1 : 0;
    if (pPane) pPane->m_bFormulaBound = 1;
    m_pPane = pPane;
    // The record's name may fill its whole field without a terminator, hence the extra byte.
    char name[sizeof(record.name) + 1];
    std::memcpy(name, record.name, sizeof(record.name));
    name[sizeof(record.name)] = 0;
    // On a spread chart the formula runs on the leg the pane chose and is named after it.
    BYTE leg = 0;
    CDrawKLineChart* pChart = pPane ? pPane->m_pChart : nullptr;
    if (pChart && pChart->m_nChartKind == CHART_KIND_SPREAD && record.type != FORMULA_TYPE_SPREAD &&
        record.type != FORMULA_TYPE_SPREAD_K) {
        // Sources up to 2 map to source + 1, others to leg 1: source 1 gives leg 2 and a name such
        // as "B.MA". ReloadFormula strips this two-character prefix before it searches.
        leg = g_ArbitrageDataSource <= 2 ? (BYTE)(g_ArbitrageDataSource + 1) : 1;
        std::snprintf(m_szName, sizeof m_szName, "%c.%s", 'A' + leg - 1, name);
    } else {
        std::snprintf(m_szName, sizeof m_szName, "%s", name);
    }
    // The two values differ only in 0x40, PANE_STYLE_FLIPPED.
    m_nPaneStyle = pFormula->m_bFlip ? 0x52 : 0x12;
    m_nOverlayKind = pFormula->m_nOverlay;
    m_pFormula = pFormula;
    // Set before UpdateDisplaySettings, which picks the leg's flags and decimals by it.
    m_nDefaultLeg = leg;
    // Has to precede BindFormula: SetUpLines reads m_nChartFlags to decide whether statements on
    // open interest get a line.
    if (pPane) UpdateDisplaySettings(pChart);
    // Parameters saved with the layout count only when they are as many as the formula has.
    float saved[6];
    if (!pParams && pLayoutEntry && pLayoutEntry[FORMER_LAYOUT_PARAMS] &&
        pLayoutEntry[FORMER_LAYOUT_PARAMS] == pFormula->GetParamCount()) {
        std::memcpy(saved, pLayoutEntry + FORMER_LAYOUT_PARAMS + 1, sizeof(saved));
        // saved is declared outside this block because pParams points at it until BindFormula has
        // copied the values.
        pParams = saved;
    }
    if (!BindFormula(pFormula, record.type, pParams, pLayoutEntry)) return FALSE;
    // BindFormula has put the leg back to 0, so it is set a second time.
    m_nDefaultLeg = leg;
    return TRUE;
}

// Does nothing without a formula, and without a chart sets only the decimals. m_pFormula,
// m_nOverlayKind and m_nDefaultLeg must already be set.
void CTechObjFormer::UpdateDisplaySettings(CDrawKLineChart* pChart) {
    if (!m_pFormula) return;
    const char c = m_pFormula->m_cDecimals;
    // '3' gives 3 decimals; a character that is no digit, 'P' included, gives 2 until the chart's
    // own decimals replace it below.
    m_nDecimals = (BYTE)(c >= '0' && c <= '9' ? c - '0' : 2);
    if (!pChart) return;
    if (m_pPane) m_pPane->m_nDayCountFlag = pChart->m_nDayCount > 1 ? 1 : 0;
    const bool spread = pChart->m_nChartKind == CHART_KIND_SPREAD;
    // Legs 1 and 2 become slots 0 and 1. Legs 0 and 3 give -1, which selects the chart's own flags
    // and decimals.
    const int legSlot = m_nDefaultLeg == 1 || m_nDefaultLeg == 2 ? m_nDefaultLeg - 1 : -1;
    m_nChartFlags = spread && legSlot >= 0 ? pChart->m_nLegFlags[legSlot] : pChart->m_nChartFlags;
    // What the interpreter reads of the chart.
    m_Chart.nKind = pChart->m_nChartKind;
    // A zero divisor becomes 1, here and for the legs and volume below, so that dividing by it
    // stays defined.
    m_Chart.nPriceDivisor = pChart->m_nPriceDivisor ? pChart->m_nPriceDivisor : 1;
    m_Chart.pCapital = pChart->m_pCapital;
    // The live quote fields (REAL_*, DYNAINFO) look the contract up by code.
    m_Chart.code = pChart->m_pCode ? *pChart->m_pCode : CodeItem {};
    // Null when the chart is not a spread chart; both legs then get an empty code.
    auto* spreadChart = dynamic_cast<CQhTechCompTu*>(pChart);
    for (int l = 0; l < 2; ++l) {
        // Stored at l + 1 so that the index equals the leg number used in m_nDefaultLeg.
        m_Chart.legs[l + 1].code = spreadChart ? spreadChart->m_Legs[l].code : CodeItem {};
        m_Chart.legs[l + 1].pBars = pChart->m_pLegBars[l];
        m_Chart.legs[l + 1].nBars = pChart->m_nLegBarCount[l];
        m_Chart.legs[l + 1].nPriceDivisor = pChart->m_nLegDivisor[l] ? pChart->m_nLegDivisor[l] : 1;
    }
    // Without bars the formula's own decimals stand and the volume divisor keeps its earlier
    // value.
    if (pChart->m_nBarCount > 0) {
        // Overlays and formulas marked 'P' show prices, so they take the decimals of the leg or
        // chart.
        if (m_nOverlayKind != 0 || c == 'P') {
            const int decimals = spread && legSlot >= 0 ? pChart->m_nLegDecimals[legSlot] : pChart->m_nPriceDecimals;
            m_nDecimals = (BYTE)std::clamp<int>(decimals, 0, 9);
        }
        m_nVolumeDivisor = pChart->m_nVolumeDivisor ? pChart->m_nVolumeDivisor : 1;
        m_Chart.nVolumeDivisor = m_nVolumeDivisor;
    }
}

// The store's image may have moved: the formula is found again by name and bound again keeping
// parameters, leg and chosen colours; one that is gone or has no code leaves the object empty
// rather than pointing into the old image.
void CTechObjFormer::ReloadFormula() {
    if (!m_szName[0]) return;
    m_pFormula = nullptr;  // the image it pointed into may be gone
    // "B.MA" is searched as "MA".
    const char* name = m_szName[0] && m_szName[1] == '.' ? m_szName + 2 : m_szName;
    FormulaIndexRecord* record = nullptr;
    CompiledFormula* pFormula = FindFormulaByName(name, &record) >= 0 ? GetFormulaCode(record) : nullptr;
    if (!pFormula) {
        Reset();
        m_pFormula = nullptr;
        return;
    }
    // Colours, leg, length and parameters are all taken out before BindFormula, whose Reset would
    // drop them.
    BYTE entry[FORMER_LAYOUT_SIZE] {};
    SaveLayoutColours(entry);
    const BYTE leg = m_nDefaultLeg;
    // An object emptied while its formula was gone takes the pane's length again.
    const int length = m_pPane ? m_pPane->m_nPointCount : m_nLength;
    float params[6];
    std::memcpy(params, m_fCurParams, sizeof(params));
    BindFormula(pFormula, record->type, params, entry);
    m_nDefaultLeg = leg;
    // The new lines have no storage yet; this allocates them without values, so they need a
    // Calculate before they show anything.
    SetLength(length);
}

// The order is fixed: constants and depths depend on the parameters, and the choice of lines
// depends on the depths. The leg ends up 0, and callers that need one set it afterwards. pParams,
// when given, must hold six floats even if the formula has fewer parameters.
bool CTechObjFormer::BindFormula(CompiledFormula* pFormula, BYTE nType, const float* pParams,
                                 const BYTE* pLayoutEntry) {
    if (!pFormula) return false;
    m_nDefaultLeg = 0;
    m_nFormulaType = nType;
    Reset();
    m_pFormula = pFormula;
    m_VarInfo.assign(pFormula->m_nStatementCount, FormulaVarInfo { 0, 0, -1, 0, 0 });
    const int params = pFormula->GetParamCount();
    if (params > 0) m_nParamCount = params;
    for (int i = 0; i < 6; ++i) {
        const float stored = pFormula->m_Params[i].current;  // packed: read by value
        m_fCurParams[i] = pParams ? pParams[i] : stored;
    }
    PrepareStatements();
    SetUpLines(pLayoutEntry);
    return true;
}

// Works in two passes over the statements: the first marks and evaluates constants, the second
// finds how many bars each hidden or output statement needs. Flags from an earlier run are cleared
// first.
void CTechObjFormer::PrepareStatements() {
    if (!m_pFormula) return;
    const FormulaStatement* statements = m_pFormula->GetStatements();
    const int count = m_pFormula->m_nStatementCount;
    const int savedLine = m_nCurLine;
    m_nCurLine = -1;  // constants are evaluated from their expressions
    for (int i = 0; i < count; ++i) {
        FormulaVarInfo& v = m_VarInfo[i];
        v.line = -1;
        v.flags &= ~(VAR_CONSTANT | VAR_DEPTH_KNOWN);
        if (statements[i].kind <= FORMULA_HIDDEN && m_pFormula->IsConstantExpr(statements[i].root)) {
            v.flags |= VAR_CONSTANT;
            // A constant is the same on every bar, so bar 0 stands for all of them.
            v.constant = Evaluate(m_pFormula->GetNode(statements[i].root), 0);
        }
    }
    m_nCurLine = savedLine;
    m_nBarsNeeded = 0;
    for (int i = 0; i < count; ++i) {
        const BYTE kind = statements[i].kind;
        if (kind != FORMULA_HIDDEN && kind != FORMULA_OUTPUT) continue;
        FormulaVarInfo& v = m_VarInfo[i];
        v.flags |= VAR_DEPTH_KNOWN;
        BYTE uses = 0;
        // GetRequiredBars is handed the whole table, so the constants of the first pass and the
        // depths of earlier statements are already in it.
        v.depth = m_pFormula->GetRequiredBars(statements[i].root, m_VarInfo.data(), m_fCurParams, &uses);
        // The deepest statement decides: depths of 1, 5 and 20 give 20.
        m_nBarsNeeded = std::max(m_nBarsNeeded, v.depth);
        // A hidden statement's window use is kept apart from the outputs'.
        if (kind == FORMULA_HIDDEN && (uses & USES_WINDOW)) uses = (BYTE)((uses & ~USES_WINDOW) | 0x04);
        v.seriesUse = uses;
    }
}

// Outputs, and hidden statements that need history, get lines; a statement that reads open
// interest only on charts whose flags byte is 2.
void CTechObjFormer::SetUpLines(const BYTE* pLayoutEntry) {
    const FormulaStatement* statements = m_pFormula->GetStatements();
    const int count = m_pFormula->m_nStatementCount;
    int lines = 0;
    // An upper bound only: the loop below may still leave out open interest statements, so
    // m_nLineCount is taken from m_LineInfo.
    for (int i = 0; i < count; ++i)
        if (statements[i].kind == FORMULA_OUTPUT || m_VarInfo[i].depth > 1) ++lines;
    m_LineInfo.clear();
    for (int i = 0; i < count && (int)m_LineInfo.size() < lines; ++i) {
        const FormulaStatement& s = statements[i];
        if (s.kind != FORMULA_OUTPUT && m_VarInfo[i].depth <= 1) continue;
        // A statement skipped here keeps the line index -1 from PrepareStatements.
        if (m_nChartFlags != 2 && m_pFormula->UsesSeries(s.root, SERIES_OPENINT)) continue;
        FormulaLineInfo info;
        info.statement = (int16_t)i;
        if (const FormulaNode* sar = m_pFormula->FindSarCall(s.root)) {
            BYTE flags = 0;
            info.pSar = FindSarState(sar, &flags);
        }
        const FormulaNode* root = m_pFormula->GetNode(s.root);
        // Relies on the drawing functions being numbered from FUNC_DRAWTEXT upwards; a function of
        // another sort added there would get draw records instead of floats.
        if (root && root->kind == FN_CALL && root->call.func >= FUNC_DRAWTEXT) info.type = LINE_DRAWING;
        if (s.kind == FORMULA_HIDDEN) {
            // Overrides a drawing type, so a hidden statement stores plain floats.
            info.type = LINE_HIDDEN;
        } else if (s.firstStyle >= 0 && s.lastStyle < m_pFormula->m_nStyleCount) {
            // Styles apply in order and the last of a kind wins. Signal and thick share
            // info.thickness, so the later of the two sets it.
            for (int k = s.firstStyle; k <= s.lastStyle; ++k) {
                const FormulaStyle& style = m_pFormula->GetStyles()[k];
                switch (style.kind) {
                case FORMULA_STYLE_DRAW:
                    info.styleFlags |= LINE_STYLE_DRAW;
                    info.drawStyle = style.value;
                    break;
                case FORMULA_STYLE_SIGNAL:
                    info.styleFlags |= LINE_STYLE_SIGNAL;
                    info.type = LINE_SIGNAL;
                    info.thickness = style.value;
                    if (style.value & SIGNAL_KSTAR) m_bSignalKLine = 1;
                    break;
                case FORMULA_STYLE_THICK:
                    info.styleFlags |= LINE_STYLE_THICK;
                    info.thickness = style.value;
                    break;
                case FORMULA_STYLE_COLOR:
                    info.styleFlags |= LINE_STYLE_COLOUR;
                    info.colour = (COLORREF)style.value;
                    break;
                default:
                    break;
                }
            }
        }
        m_VarInfo[i].line = (int16_t)m_LineInfo.size();
        m_LineInfo.push_back(info);
    }
    m_nLineCount = (int)m_LineInfo.size();
    SetUpColours(pLayoutEntry);
    // The formula's extra axis values are reference levels.
    m_nLevelCount = std::clamp<int>(m_pFormula->m_nAxisCount, 0, 4);
    // The count is limited to 0 to 4, so a negative one copies nothing.
    m_Levels.assign(m_pFormula->m_fAxisValues, m_pFormula->m_fAxisValues + m_nLevelCount);
    m_Lines.clear();
    m_Lines.resize(m_nLineCount);
    m_LineBytes.clear();
    m_LineBytes.resize(m_nLineCount);
    const int length = m_nLength;
    // With the old length still in place SetLength would return early and leave the new lines
    // without storage.
    m_nLength = 0;
    SetLength(length);
}

// A length of 0 or less frees the values but keeps the line descriptions, so a later positive
// length allocates the same lines again.
void CTechObjFormer::SetLength(int n) {
    if (n <= 0) {
        for (auto& line : m_Lines) line.reset();
        for (auto& bytes : m_LineBytes) bytes.reset();
        m_fMax = -FLT_MAX;
        m_fMin = FLT_MAX;
        m_nLength = n;
        return;
    }
    if (n == m_nLength) return;
    // Growing from 100 to 150 keeps 100 bars and leaves 50 without a value; shrinking back keeps
    // the first 100.
    const int kept = std::min(n, m_nLength);
    for (int i = 0; i < m_nLineCount; ++i) {
        const BYTE type = m_LineInfo[i].type;
        if (type == LINE_SIGNAL || type == LINE_DRAWING) {
            // A line uses either m_LineBytes or m_Lines, by its type. Signals take one byte per
            // bar and drawings one record, and zero means no mark.
            const size_t size = type == LINE_SIGNAL ? 1 : sizeof(FormulaDrawRecord);
            std::unique_ptr<BYTE[]> grown(new BYTE[size * n]());
            if (m_LineBytes[i]) std::memcpy(grown.get(), m_LineBytes[i].get(), size * kept);
            m_LineBytes[i] = std::move(grown);
        } else {
            std::unique_ptr<float[]> grown(new float[n]);
            std::fill(grown.get(), grown.get() + n, FLT_MAX);
            if (m_Lines[i]) std::memcpy(grown.get(), m_Lines[i].get(), sizeof(float) * kept);
            m_Lines[i] = std::move(grown);
        }
    }
    m_nLength = n;
}

// Recalculates only [start, end) and leaves earlier bars as they are. Each line goes through the
// first route that fits: draw records, chained lines, a whole series at once, or bar by bar.
void CTechObjFormer::Calculate(const KLineBar* pBars, int start, int end) {
    if (!m_pFormula || start < 0 || start >= end || end > m_nLength) return;
    m_nBarCount = end;
    m_pBars = pBars;
    m_nCalcStart = start;
    // Running call states and SAR states are moved to the first bar of this range, wherever the
    // previous calculation left them.
    for (auto& state : m_CallStates) state->nNext = start;
    for (CSarCalc* sar = m_pSarList.get(); sar; sar = sar->m_pNext.get()) sar->m_nNext = start;
    // The special modes fill lines by their own methods and need at least two; with fewer the
    // general loop runs.
    if (m_nSpecialMode == FORMER_MODE_INTRADAY && m_nLineCount >= 2) {
        CalculateIntraday(start, end);
        return;
    }
    if (m_nSpecialMode == FORMER_MODE_TICK && m_nLineCount >= 2) {
        CalculateTicks(end);
        return;
    }
    const FormulaStatement* statements = m_pFormula->GetStatements();
    StartCalculation();
    for (int line = 0; line < m_nLineCount; ++line) {
        m_nCurLine = line;
        // The first line runs as pass 1, while StartCalculation stamps the memo entries with 0, so
        // an untouched entry never carries the current pass.
        ++m_nMemoPass;
        const FormulaLineInfo& info = m_LineInfo[line];
        const FormulaVarInfo& var = m_VarInfo[info.statement];
        m_nCurDepth = var.depth;
        const FormulaNode* root = m_pFormula->GetNode(statements[info.statement].root);
        // Depth 20 makes bar 19 the first with enough history, unless start is later. The 64-bit
        // step keeps depth - 1 from overflowing.
        const int first = (int)std::max<int64_t>(start, (int64_t)var.depth - 1);
        if (info.type == LINE_DRAWING) {
            FillDrawing(line, root, first, end);
            continue;
        }
        if (info.type == LINE_SIGNAL) {
            BYTE* signals = m_LineBytes[line].get();
            std::fill(signals + start, signals + end, 0);
            // Long ranges try the series route first; when it returns false the bar loop does the
            // work.
            if (end - first >= m_nSeriesThreshold && CalculateSeriesLine(line, root, first, end)) continue;
            // Only a result of exactly 1 is a signal; 2 or "no value" gives 0.
            for (int bar = first; bar < end; ++bar) signals[bar] = Evaluate(root, bar) == 1 ? 1 : 0;
            continue;
        }
        float* values = m_Lines[line].get();
        // first can lie past end: with start 0, end 10 and depth 20 it is 19, so bars 0 to 9 are
        // blanked and the loops below do not run.
        for (int bar = start; bar < first && bar < end; ++bar) values[bar] = FLT_MAX;
        if (CalculateChainedLines(line, start, end)) {
            ++line;  // the next line came with this one
            continue;
        }
        if (end - first >= m_nSeriesThreshold && CalculateSeriesLine(line, root, first, end)) continue;
        for (int bar = first; bar < end; ++bar) values[bar] = (float)Evaluate(root, bar);
    }
    m_nCurLine = -1;
    m_nMemoPass = 0;
}

// What one calculation keeps of its statements starts empty.
void CTechObjFormer::StartCalculation() {
    const size_t count = (size_t)std::max<int>(m_pFormula->m_nStatementCount, 0);
    m_SeriesStatementKnown.assign(count, -1);
    // Resized without clearing: old contents may remain, but the end of 0 set next marks them as
    // not computed. m_MemoValue relies on its bar and pass stamps in the same way.
    m_StatementSeries.resize(count);
    m_StatementSeriesEnd.assign(count, 0);
    m_MemoBar.assign(count, -1);
    m_MemoPass.assign(count, 0);
    m_MemoValue.resize(count);
    m_nMemoPass = 0;
    m_bSharingReady = false;
    m_StatementCanon.clear();
}

namespace {

// A place on the chart: a value the chart can put a mark at, false for no value or not a number.
bool ChartPlace(double v, float* pOut) {
    // Written as a negated comparison because NaN fails every comparison; infinities and FLT_MAX
    // are turned away too. *pOut is then left untouched.
    if (!(std::fabs(v) < FLT_MAX)) return false;
    *pOut = (float)v;
    return true;
}

// A condition that truncates to non-zero; no value is no condition.
bool TruncatesToNonZero(double v) { return v != FLT_MAX && std::fabs(v) >= 1; }

}  // namespace

// DRAWTEXT, DRAWICON, STICKLINE and PARTLINE mark the bars where they draw. A bar whose place or
// colour has no value is not marked: there is nothing to draw there.
void CTechObjFormer::FillDrawing(int line, const FormulaNode* pCall, int from, int end) {
    FormulaDrawRecord* records = GetDrawRecords(line);
    // Clears from the start of the calculation, not from the first computable bar, so bars without
    // enough history lose marks from an earlier run.
    std::memset(records + m_nCalcStart, 0, sizeof(FormulaDrawRecord) * (end - m_nCalcStart));
    if (!pCall || pCall->kind != FN_CALL) return;
    // Arguments first to last inclusive: 2 to 6 are 5 arguments. A negative first means none.
    const int args = pCall->call.first < 0 ? 0 : pCall->call.last - pCall->call.first + 1;
    for (int bar = from; bar < end; ++bar) {
        FormulaDrawRecord& r = records[bar];
        float value1 = 0, value2 = 0;
        int32_t colour = 0;
        switch (pCall->call.func) {
        case FUNC_DRAWTEXT:
        case FUNC_DRAWICON:
            if (EvalArg(pCall, 0, bar) == 1 && ChartPlace(EvalArg(pCall, 1, bar), &value1)) {
                r.mark = 1;
                r.value1 = value1;
            }
            break;
        case FUNC_STICKLINE:
            // A stick needs both of its ends; if either has no value the bar stays unmarked.
            if (EvalArg(pCall, 0, bar) == 1 && ChartPlace(EvalArg(pCall, 1, bar), &value1) &&
                ChartPlace(EvalArg(pCall, 2, bar), &value2)) {
                r.mark = 0x11;
                r.value1 = value1;
                r.value2 = value2;
            }
            break;
        case FUNC_PARTLINE: {
            if (args < 3) break;
            // Argument 0 is the place, followed by condition and colour pairs: 5 arguments give 2
            // pairs, a sixth without a partner is ignored, and at most 7 pairs count.
            const int pairs = std::min((args - 1) / 2, 7);
            for (int k = 0; k < pairs; ++k) {
                // A condition of 0.9 does not hold, while -1.5 does.
                if (!TruncatesToNonZero(EvalArg(pCall, 2 * k + 1, bar))) continue;
                if (ChartPlace(EvalArg(pCall, 0, bar), &value1) && FormulaInt(EvalArg(pCall, 2 * k + 2, bar), &colour)) {
                    // Pairs are numbered from 1, since 0 means no mark.
                    r.mark = (BYTE)(k + 1);
                    r.value1 = value1;
                    r.colour = colour;
                }
                // The first condition that holds ends the search, even when its place or colour
                // had no value; later pairs are not tried.
                break;
            }
            break;
        }
        default:
            break;
        }
    }
}
