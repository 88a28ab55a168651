#pragma once
// The formula-driven indicator: binds a compiled formula, turns its statements into output
// lines and computes them bar by bar through the formula interpreter and its function library.
// A pane binds one by its formula index; colours, special modes, range, drawing, title,
// parameter dialog and saving the layout entry come with the formula indicator's pane half.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/SarCalc.h"
#include "analysis/TechAnalysisObj.h"
#include "formula/CompiledFormula.h"
#include "market/Instrument.h"

#pragma pack(push, 1)
// One bar of a drawing function's line.
struct FormulaDrawRecord {
    BYTE mark;           // 0 nothing; 1 DRAWTEXT, DRAWICON; 0x11 STICKLINE; k + 1 PARTLINE
    float value1;
    union {
        float value2;    // STICKLINE
        int32_t colour;  // PARTLINE
    };
};
#pragma pack(pop)
static_assert(sizeof(FormulaDrawRecord) == 9);

// Line types and style flags of FormulaLineInfo.
enum : BYTE { LINE_SIGNAL = 0x01, LINE_HIDDEN = 0x02, LINE_DRAWING = 0x08 };
enum : BYTE { LINE_STYLE_COLOUR = 0x01, LINE_STYLE_THICK = 0x02, LINE_STYLE_DRAW = 0x04, LINE_STYLE_SIGNAL = 0x20 };

// One output line of a formula indicator.
struct FormulaLineInfo {
    BYTE styleFlags { 0 };
    int16_t statement { -1 };
    int16_t colourIndex { -1 };
    COLORREF colour { (COLORREF)-1 };
    int32_t thickness { 0 };        // or the signal code of a signal line
    int32_t drawStyle { -1 };
    CSarCalc* pSar { nullptr };
    BYTE type { 0 };                // LINE_SIGNAL, LINE_HIDDEN, LINE_DRAWING; 0 plain
};

// The cache of one function call over the bars.
struct FormulaCallState {
    const FormulaNode* pCall { nullptr };
    std::unique_ptr<double[]> values;  // buffer kind 0
    std::unique_ptr<BYTE[]> bytes;     // buffer kind 1
    std::unique_ptr<BYTE[]> aux;       // state kinds 240 and above
    int nCapacity { 0 };
    int nNext { 0 };
    BYTE nBufferKind { 0 };
    BYTE nStateKind { 0 };
};
enum : BYTE { CALL_DOUBLES = 0, CALL_BYTES = 1, CALL_NO_BUFFER = 4 };
enum : BYTE { CALL_STATE_FOUND = 16, SAR_STATE_FOUND = 16, SAR_STATE_NEW = 0x20 };

// What the interpreter reads of the chart it runs on; the chart pane fills it. On a spread
// chart the legs are 1 A, 2 B, 4 D and 5 E (leg 3 C is the chart's own spread series).
struct FormulaLegData {
    const KLineBar* pBars { nullptr };
    int nBars { 0 };
    int32_t nPriceDivisor { 1 };
    CodeItem code {};
    const StockFinanceRecord* pCapital { nullptr };
};
struct FormulaChartData {
    BYTE nKind { 0 };               // CHART_KIND_TICK, CHART_KIND_SPREAD
    int32_t nPriceDivisor { 1 };
    int32_t nVolumeDivisor { 1 };
    CodeItem code {};
    const StockFinanceRecord* pCapital { nullptr };  // on a spread chart that of leg A
    FormulaLegData legs[6];
};
enum : BYTE { CHART_KIND_TICK = 2, CHART_KIND_SPREAD = 6 };

// Formulas computed or ranged in their own way, by name.
enum : BYTE { FORMER_MODE_GENERAL = 0, FORMER_MODE_INTRADAY = 1, FORMER_MODE_TICK = 2, FORMER_MODE_ZERO_CENTRED = 3 };

// The layout entry of a formula indicator: name, pane, saved parameters and line colours.
enum { FORMER_LAYOUT_SIZE = 60, FORMER_LAYOUT_PARAMS = 10, FORMER_LAYOUT_COLOURS = 35 };

// A period argument of a formula function: cut toward zero, clamped far inside int.
int FormulaPeriod(double v);
// A formula value cut toward zero into *pOut; false when it has no such value (no value, not a
// number, beyond an int).
bool FormulaInt(double v, int32_t* pOut);

// The program-wide "FenShiTu" moving-average choice.
extern BYTE g_IntradayUseMA;

// The part of a recursive average's range where every bar takes the same step, left to be run
// beside another one's.
struct RecursiveTail {
    enum : BYTE { NONE, EMA, SMA, EXPMA };
    BYTE kind { NONE };
    double a { 0 }, b { 0 }, c { 0 };  // EMA k; SMA m, n - m, n; EXPMA n + 1
    double* buffer { nullptr };  // where the call's argument is to be computed
    const double* x { nullptr };
    double* cache { nullptr };
    double* out { nullptr };
    int next { 0 };
    int begin { 0 };
    int h { -1 };
    double prev { 0 };
};

// One step of an expression of operators computed in one pass (FormulaSeries.cpp).
struct FusedStep;

class CDrawKLineChart;
class CIndicatorParamDlg;

class CTechObjFormer : public CTechAnalysisObj {
    DECLARE_DYNAMIC(CTechObjFormer)
public:
    CTechObjFormer();
    ~CTechObjFormer() override;

    // Binds the formula of the index entry for the pane: its compiled formula, name (with the
    // leg on spread charts), pane style and overlay kind; the parameters are the given six
    // values, else those saved in the layout entry when their count agrees, else the formula's;
    // line colours from the palette and the layout entry. FALSE when the entry has no code.
    virtual BOOL Bind(CChartPane* pPane, int nFormula, const float* pParams, const BYTE* pLayoutEntry,
                      BOOL bAltPalette = FALSE);
    // Takes decimals, flags byte, divisors and legs from the chart before the pane sets its scale.
    virtual void UpdateDisplaySettings(CDrawKLineChart* pChart);
    // The formula store changed: the formula is found again by name. One that is gone leaves the
    // object without lines, so nothing reads the old image.
    virtual void ReloadFormula();

    // The pane half: colours, range, drawing, title, parameters and the layout entry.
    COLORREF GetLineColour(int line) const;
    int VisibleLineCount() const;
    void CalcRange(CChartPane* pPane, int nStart, int nEnd, BOOL bReset) override;
    void Draw(CDC* pDC, CChartPane* pPane, const RECT* pClip, int nFirst, int nCount) override;
    int DrawTitle(CDC* pDC, const RECT* pRect, int nBar, int nDivisor, int nDecimals) override;
    // "NAME:value" of a titled line at the bar; false for a line the title leaves out.
    bool GetTitleText(int line, int nBar, int nDivisor, int nDecimals, char* pszOut, size_t nSize) const;
    // Dialog 304 over the parameters and the colours of the lines without a style colour:
    // bit 0 parameters changed, bit 1 colours changed.
    int EditParams(CWnd* pParent) override;
    // Live from dialog 304: its values (and intraday option) computed and drawn at once; its
    // colours (and the shown lines) drawn at once.
    void ApplyDialogParams(CIndicatorParamDlg* pDlg);
    void ApplyColourChanges(CIndicatorParamDlg* pDlg);
    void SaveLayoutEntry(BYTE* pEntry) const override;
    void SaveLayoutColours(BYTE* pEntry) const;
    void ApplyLayoutEntry(const BYTE* pEntry) override;
    // "FenShiTu": the price and average values at the bar; false past the lines.
    bool GetReadoutValues(double* pValues, int bar) const;

    // Takes a compiled formula (a stored block or an override) of the given type: statement
    // records, parameters (the formula's current values unless six are given), depths and lines.
    bool BindFormula(CompiledFormula* pFormula, BYTE nType, const float* pParams = nullptr,
                     const BYTE* pLayoutEntry = nullptr);
    // Constant statements and depths again, after a parameter change.
    void PrepareStatements();

    void Reset() override;
    void SetLength(int n) override;
    int GetBarsNeeded() override { return m_nBarsNeeded; }
    void Calculate(const KLineBar* pBars, int start, int end) override;

    // The interpreter.
    double Evaluate(const FormulaNode* pNode, int bar);
    double EvalArg(const FormulaNode* pCall, int k, int bar);
    int GetCallState(const FormulaNode* pCall, BYTE* pKind, BYTE nStateKind);
    CSarCalc* FindSarState(const FormulaNode* pCall, BYTE* pFlags);
    double GetSeriesValue(int bar, int series, int leg);
    time_t GetBarTime(int bar, int leg);
    bool FindLegBar(int leg, int* pBar, const KLineBar** ppBars, int32_t* pDivisor);
    double GetQuoteField(int field, int leg);
    double GetFinanceField(int field, int leg);

    // Line values: plain and hidden lines float per bar, signal lines a byte, drawing lines a
    // record.
    float* GetLineValues(int line) { return m_Lines[line].get(); }
    BYTE* GetSignalBytes(int line) { return m_LineBytes[line].get(); }
    FormulaDrawRecord* GetDrawRecords(int line) { return (FormulaDrawRecord*)m_LineBytes[line].get(); }

    BYTE m_nDecimals { 2 };
    BYTE m_nDefaultLeg { 0 };    // 0 own bars; 1, 2 spread leg A, B; 3 the spread series
    BYTE m_bSignalKLine { 0 };
    BYTE m_nFormulaType { 0 };
    BYTE m_bExtraFlag { 0 };     // its K-lines in blue
    BYTE m_bReadout { 0 };       // "FenShiTu": answers the cursor read-out
    BYTE m_nSpecialMode { 0 };   // FORMER_MODE_...
    BYTE m_bMovingAverage { 0 }; // "FenShiTu": a moving average instead of the day's average
    BYTE m_bAltPalette { 0 };    // line colours from colour id 144 on
    int32_t m_nVolumeDivisor { 1 };
    double m_dIntradaySums[2] {};
    CChartPane* m_pPane { nullptr };
    CompiledFormula* m_pFormula { nullptr };
    std::vector<FormulaLineInfo> m_LineInfo;
    std::vector<FormulaVarInfo> m_VarInfo;
    int m_nBarsNeeded { 0 };
    std::unique_ptr<CSarCalc> m_pSarList;
    const KLineBar* m_pBars { nullptr };
    FormulaChartData m_Chart;
    int m_nCalcStart { -1 };
    int m_nBarCount { -1 };
    int m_nCurLine { -1 };
    int m_nCurDepth { 0 };
    std::vector<std::unique_ptr<FormulaCallState>> m_CallStates;
    int m_nLegCursor[2] { -1, -1 };
    // Lines of at least this many bars to compute are computed node by node over the range;
    // shorter ones (the live bar) bar by bar. Both give the same values.
    int m_nSeriesThreshold { 64 };
    // An expression of operators over values that do not depend on how far they are asked is
    // computed in one pass, a block of bars at a time; off, one operator at a time. Both give
    // the same values.
    bool m_bFuseOperators { true };

private:
    // Reads argument k of a call bar after bar: straight from a bar field or from a line already
    // computed where the argument is one, else through EvalArg.
    struct ArgReader {
        CTechObjFormer* self;
        const FormulaNode* call;
        int k;
        const int32_t* field { nullptr };  // every 7th int32 is the next bar's
        double divisor { 1 };              // the field's divisor
        const float* line { nullptr };
        double operator()(int j) const {
            if (line) return line[j];
            if (field) return field[(size_t)j * 7] / divisor;
            return self->EvalArg(call, k, j);
        }
        // The sum over bars [from, to], and the first bar holding the largest (smallest) value.
        double Sum(int from, int to) const;
        int Extreme(int from, int to, bool highest) const;
    };
    ArgReader Reader(const FormulaNode* pCall, int k);

    bool ListsColour(int line) const;
    bool SetColourOverride(int line, COLORREF colour);
    void RedrawPane();
    void SetUpLines(const BYTE* pLayoutEntry = nullptr);
    void SetUpColours(const BYTE* pLayoutEntry);
    void StartCalculation();
    void CalculateIntraday(int start, int end);
    void CalculateTicks(int end);
    void DrawDrawingLine(CDC* pDC, CChartPane* pPane, const RECT* pClip, int line, int nFirst, int nCount);
    void DrawPlainLine(CDC* pDC, CChartPane* pPane, const RECT* pClip, int line, int nFirst, int nCount);
    double CallFunction(const FormulaNode* pCall, int bar);
    double Windowed(const FormulaNode* pCall, int f, int count, int h);
    double Smoothing(const FormulaNode* pCall, int f, int count, int h);
    double Signal(const FormulaNode* pCall, int f, int count, int h);
    double TwoArguments(const FormulaNode* pCall, int f, int h);
    double OneArgument(const FormulaNode* pCall, int f, int h);
    double ZigFamily(const FormulaNode* pCall, int f, int count, int h);
    double Sar(const FormulaNode* pCall, int h);
    void FillDrawing(int line, const FormulaNode* pCall, int from, int end);
    int CallDepth(const FormulaNode* pCall);
    // The ordinary cache of a call (state kind 0), null when it cannot be had.
    FormulaCallState* CallState(const FormulaNode* pCall, BYTE nBufferKind);
    double VariableValue(int statement, int bar, bool fromExpression);
    const FormulaLegData* SpreadLeg(int leg) const;

    // Lines computed over their range (FormulaSeries.cpp).
    bool CalculateSeriesLine(int line, const FormulaNode* root, int first, int end);
    // Lines `line` and `line` + 1 in one pass when the second is a recursive average of the
    // first (KDJ's K and D): both recurrences run side by side. False, with nothing computed,
    // for other lines.
    bool CalculateChainedLines(int line, int start, int end);
    bool SeriesStatement(int statement);
    bool SeriesVariable(int statement);
    bool SeriesItem(const FormulaArg& arg);
    bool SeriesNode(const FormulaNode* pNode);
    int LineOfVariable(int statement) const;
    void SeriesOf(const FormulaNode* pNode, int from, int to, double* pOut);
    void LeafSeries(const FormulaNode& leaf, int from, int to, double* pOut);
    void VariableSeries(int statement, int from, int to, double* pOut);
    void ArgSeries(const FormulaNode* pCall, int k, int from, int to, double* pOut);
    void SeriesOperator(const FormulaNode* pNode, int from, int to, double* pOut);
    bool ScalarOperand(const FormulaNode* pNode, double* pValue) const;
    bool FusedOperator(const FormulaNode* pNode, int from, int to, double* pOut);
    bool PureOperand(const FormulaNode* pNode, int& size);
    bool PureArg(const FormulaArg& arg) const;
    void FusedSteps(const FormulaNode* pNode, bool root, int from, int to, std::vector<FusedStep>& steps,
                    std::vector<std::pair<int, const double*>>& kept, int& taken);
    // A bar field read straight from the bars over [0, to), null when it is not there.
    const int32_t* BarField(int id, int to, int32_t* pDivisor) const;
    void SeriesCall(const FormulaNode* pCall, int from, int to, double* pOut);
    void WindowSeries(const FormulaNode* pCall, int from, int to, double* pOut);
    void WindowValues(int f, int n, int d, const double* x, int begin, int to, double* pOut);
    // HHV and LLV over whole windows of plain values, by blocks.
    void SlidingExtreme(const double* x, int n, int first, int to, bool highest, double* pOut);
    void RecursiveSeries(const FormulaNode* pCall, int f, int n, int d, const double* x, int begin, int to,
                         double* pOut, RecursiveTail* pTail = nullptr);
    static void FinishTail(RecursiveTail& tail);
    static void FinishTails(RecursiveTail& left, RecursiveTail& right);
    // The right tail's argument (at pRightArgument) is the left one's values as their line keeps
    // them (the line takes them from nLineFirst on).
    static void FinishChainedTails(RecursiveTail& left, float* pLine, int nLineFirst, RecursiveTail& right,
                                   double* pRightArgument);
    static bool TailHasEveryValue(const RecursiveTail& tail);
    double* TakeScratch();
    void GiveScratchBack() { --m_nScratchTop; }
    // Sharing over a range: what a node or a statement computes, named by its kind, operands and
    // arguments. False for what keeps a state of its own (the recursive averages) or is not
    // evaluated over a range.
    bool ShareKey(const FormulaNode* pNode, std::string& key);
    bool LeafShareKey(const FormulaArg& leaf, std::string& key);
    void PrepareSharing();
    void CountShareKeys(const FormulaNode* pNode);
    int SharedSlot(const FormulaNode* pNode);
    int SharedSeries(int slot, int from, int to, double* pOut);
    void KeepSharedSeries(int slot, int from, int to, const double* pValues);

    std::vector<std::unique_ptr<BYTE[]>> m_LineBytes;  // signal and drawing lines
    // Range evaluation: per statement whether it can be evaluated over a range (-1 not judged
    // yet) and its values over [0, end) when it is evaluated from its expression; the buffers
    // of the nodes being evaluated. All of it lives for one calculation.
    std::vector<signed char> m_SeriesStatementKnown;
    std::vector<std::vector<double>> m_StatementSeries;
    std::vector<int> m_StatementSeriesEnd;
    std::vector<std::unique_ptr<double[]>> m_Scratch;
    int m_nScratchCapacity { 0 };
    int m_nScratchTop { 0 };
    // A statement evaluated from its expression whose expression computes what an earlier
    // one's does reads that one's values (m_StatementCanon: the statement whose values it
    // takes); a node met more than once in the lines' expressions is computed once a calculation.
    struct KeptSeries {
        std::unique_ptr<double[]> values;
        int capacity { 0 };
        int from { 0 };
        int to { 0 };
    };
    bool m_bSharingReady { false };
    std::vector<int> m_StatementCanon;
    std::unordered_map<std::string, int> m_ShareCounts;
    std::unordered_map<std::string, int> m_KeptSlots;  // by name, the slot in m_Kept
    std::vector<KeptSeries> m_Kept;
    std::unordered_map<const FormulaNode*, int> m_NodeSlots;  // of the line m_nNodeSlotsLine
    int m_nNodeSlotsLine { -1 };
    RecursiveTail* m_pTail { nullptr };  // asked of the next recursive average

    // The walk evaluates a statement from its expression once a bar: the value of the last bar
    // asked, valid for one line of one calculation (pass 0: outside a calculation).
    std::vector<int> m_MemoBar;
    std::vector<int> m_MemoPass;
    std::vector<double> m_MemoValue;
    int m_nMemoPass { 0 };
    // Where each call's state was found last, by a hash of the call: most lookups take one look.
    int16_t m_CallStateHints[64];
};
