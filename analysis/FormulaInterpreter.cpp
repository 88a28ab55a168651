// The formula interpreter: the value of an expression of the bound formula at one bar.
#include <algorithm>
#include <cfloat>
#include <cstring>
#include <ctime>
#include <new>

#include "analysis/TechObjFormer.h"
#include "formula/FormulaMath.h"
#include "formula/FormulaVocabulary.h"
#include "market/ErrorLog.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "platform/core/Clock.h"

namespace {

// Computes the value of one expression node at one bar by walking its tree. Operators recurse into
// their operands, calls go to CallFunction, and leaves read parameters, bars, quotes or capital. A
// reference to an earlier statement is read from that statement's finished line where there is
// one, so lines must be calculated in statement order with m_nCurLine naming the one in progress.
// FLT_MAX stands for a missing value and passes up through operators, while bad references and
// absent data mostly give 0. Functions that remember earlier bars keep their state per call node,
// in caches that grow with the chart.
constexpr double kInterpreterNoValue = FLT_MAX;

void InterpreterLog(int place, int level = 100, const char* text = nullptr) { LogError(level, 300, place, text); }

// Prices and volumes are divided by their divisor, on every path alike: a reciprocal times the
// field is not the quotient (30 * (1 / 100.0) is not 0.3 for every field).
double Divided(double v, int32_t divisor) { return divisor ? v / divisor : v; }

}  // namespace

// A statement's value: its line when an earlier line holds it, else its expression.
double CTechObjFormer::VariableValue(int i, int bar, bool fromExpression) {
    const FormulaVarInfo& v = m_VarInfo[i];
    // With fromExpression set, a constant is worked out from its root again instead of taken from
    // v.constant. The flag does not stop the line below from being read.
    if (!fromExpression && (v.flags & VAR_CONSTANT)) return v.constant;
    // Outside a line calculation this is -1, so no statement counts as earlier and every reference
    // is evaluated from its expression.
    const int current = m_nCurLine >= 0 && m_nCurLine < m_nLineCount ? m_LineInfo[m_nCurLine].statement : -1;
    // The test is strict because the current statement's own line is still being filled. While
    // statement 4 is calculated, statement 2 can be read from its line but statement 4 cannot.
    // Bars outside the line fall through to the expression.
    if (i < current && v.line >= 0 && bar >= 0 && bar < m_nLength) {
        const FormulaLineInfo& line = m_LineInfo[v.line];
        // Signal lines are stored as bytes and the others as floats, so a value read back from a
        // plain line has been narrowed to 32 bits. A drawing line is not read here and goes on to
        // the expression.
        if (line.type == LINE_SIGNAL) return m_LineBytes[v.line][bar];
        if (line.type != LINE_DRAWING) return m_Lines[v.line][bar];
    }
    // Within a line a statement is evaluated from its expression once a bar, however many
    // later statements refer to it.
    const bool memo = m_nMemoPass > 0 && i < (int)m_MemoBar.size();
    // One bar is remembered per statement, so asking for bars 7, 6, 7 evaluates three times. A new
    // pass number makes all entries stale at once without clearing them. Only m_MemoBar's size is
    // tested, so the three memo arrays must be sized together.
    if (memo && m_MemoPass[i] == m_nMemoPass && m_MemoBar[i] == bar) return m_MemoValue[i];
    const double value = Evaluate(m_pFormula->GetNode(m_pFormula->GetStatements()[i].root), bar);
    if (memo) {
        m_MemoPass[i] = m_nMemoPass;
        m_MemoBar[i] = bar;
        m_MemoValue[i] = value;
    }
    return value;
}

double CTechObjFormer::Evaluate(const FormulaNode* n, int bar) {
    if (!n) return 0;  // a missing operand counts as 0
    const int kind = n->kind;
    // Kinds below 1000 are operators, and their operands are in op.left and op.right.
    if (kind < 1000) {
        const double left = Evaluate(m_pFormula->GetNode(n->op.left), bar);
        // A missing left operand ends the node before the right one is evaluated, so calls on the
        // right are not asked at this bar. The range evaluation keeps to the same rule. Exact
        // comparison works because FLT_MAX survives the trip from float to double unchanged.
        if (left == kInterpreterNoValue) return kInterpreterNoValue;
        if (IsUnaryFormulaOperator(kind)) return ApplyFormulaUnary(kind, left);
        const double right = Evaluate(m_pFormula->GetNode(n->op.right), bar);
        if (right == kInterpreterNoValue) return kInterpreterNoValue;
        double result = 0;
        if (ApplyFormulaOperator(kind, left, right, &result)) return result;
        InterpreterLog(100);
        return 0;
    }
    switch (kind) {
    case FN_NUMBER:
        return n->number;
    case FN_VARIABLE: {
        const int i = n->leaf.id;
        if (i < 0 || i >= m_pFormula->m_nStatementCount) {
            InterpreterLog(110);
            return 0;
        }
        // The common case first: a plain line computed before this one.
        const int line = m_VarInfo[i].line;
        // This must accept only cases where VariableValue would return the same float, otherwise
        // one reference would have two values depending on the path taken.
        if (line >= 0 && m_nCurLine >= 0 && i < m_LineInfo[m_nCurLine].statement && m_LineInfo[line].type <= LINE_HIDDEN
            && m_LineInfo[line].type != LINE_SIGNAL && !(m_VarInfo[i].flags & VAR_CONSTANT) && bar >= 0 && bar < m_nLength)
            return m_Lines[line][bar];
        return VariableValue(i, bar, false);
    }
    case FN_CALL:
        return CallFunction(n, bar);
    case FN_PARAM:
        return n->leaf.id >= 0 && n->leaf.id < 6 ? m_fCurParams[n->leaf.id] : 0;
    case FN_SERIES:
        return GetSeriesValue(bar, n->leaf.id, n->leaf.leg);
    case FN_CONST: {
        const int id = n->leaf.id;
        if (id == CONST_DRAWNULL) return kInterpreterNoValue;
        // The range test relies on the date and time ids lying together from CONST_DATE to
        // CONST_WEEKDAY, and the inner default answers for what the cases leave, the weekday.
        if (id >= CONST_DATE && id <= CONST_WEEKDAY) {
            struct tm t {};
            platform::LocalTime(GetBarTime(bar, n->leaf.leg), &t);
            switch (id) {
            // tm_year counts from 1900, so 15 March 2024 gives 124 * 10000 + 3 * 100 + 15 =
            // 1240315. CONST_YEAR adds the 1900 back and gives 2024.
            case CONST_DATE: return t.tm_year * 10000.0 + (t.tm_mon + 1) * 100 + t.tm_mday;
            case CONST_TIME: return t.tm_hour * 10000.0 + t.tm_min * 100 + t.tm_sec;
            case CONST_YEAR: return t.tm_year + 1900;
            case CONST_MONTH: return t.tm_mon + 1;
            case CONST_DAY: return t.tm_mday;
            case CONST_HOUR: return t.tm_hour;
            case CONST_MINUTE: return t.tm_min;
            // tm_wday starts at 0 for Sunday, so Sunday gives 1 and Saturday 7.
            default: return t.tm_wday + 1;
            }
        }
        // The bar-count words say what they are for: the bars of the chart, the bars from here
        // to the last one, and whether this is the last.
        if (id == CONST_TOTALBARSCOUNT) return std::max(m_nBarCount, 0);
        // The current bar is counted too: with 100 bars, bar 0 gives 100 and bar 99 gives 1.
        if (id == CONST_CURRBARSCOUNT) return std::max(m_nBarCount - bar, 0);
        if (id == CONST_ISLASTBAR) return bar == m_nBarCount - 1 ? 1 : 0;
        return 0;
    }
    case FN_QUOTE:
        return GetQuoteField(n->leaf.id, n->leaf.leg);
    case FN_FINANCE:
        return GetFinanceField(n->leaf.id, n->leaf.leg);
    default:
        InterpreterLog(132);
        return 0;
    }
}

// Evaluates the k-th argument of a call, counted from 0. Arguments are leaves: an operator or a
// call in this place is logged and gives 0.
double CTechObjFormer::EvalArg(const FormulaNode* pCall, int k, int bar) {
    const int at = pCall->call.first + k;
    // call.last is inclusive. A function that asks for more arguments than the call was given gets
    // 0 and a log entry, not the next call's argument.
    if (pCall->call.first < 0 || at > pCall->call.last || at >= m_pFormula->m_nArgCount) {
        InterpreterLog(133);
        return 0;
    }
    const FormulaArg& a = m_pFormula->GetArgs()[at];
    switch (a.kind) {
    case FN_NUMBER:
        return a.number;
    case FN_VARIABLE:
        if (a.leaf.id < 0 || a.leaf.id >= m_pFormula->m_nStatementCount) return 0;
        return VariableValue(a.leaf.id, bar, true);
    case FN_PARAM:
        return a.leaf.id >= 0 && a.leaf.id < 6 ? m_fCurParams[a.leaf.id] : 0;
    case FN_SERIES:
        return GetSeriesValue(bar, a.leaf.id, a.leaf.leg);
    case FN_CONST:
    case FN_QUOTE:
    case FN_FINANCE:
        return Evaluate(&a, bar);
    default:
        InterpreterLog(135, 200);
        return 0;
    }
}

// Resolves an argument once so that a loop over bars can read memory directly. Only a bar field of
// an ordinary chart or a finished float line qualifies; otherwise the reader goes back with just
// the call and the argument number.
CTechObjFormer::ArgReader CTechObjFormer::Reader(const FormulaNode* pCall, int k) {
    ArgReader reader { this, pCall, k };
    const int at = pCall->call.first + k;
    if (pCall->call.first < 0 || at > pCall->call.last || at >= m_pFormula->m_nArgCount) return reader;
    const FormulaArg& a = m_pFormula->GetArgs()[at];
    if (a.kind == FN_SERIES && m_pBars && m_Chart.nKind != CHART_KIND_SPREAD && m_Chart.nKind != CHART_KIND_TICK
        && a.leaf.id >= SERIES_OPEN && a.leaf.id <= SERIES_VOL) {
        // The series id is used as a count of int32 words from the bar's time, so the ids from
        // SERIES_OPEN to SERIES_VOL must stay in step with the field order of KLineBar.
        reader.field = &m_pBars[0].time + a.leaf.id;
        const int32_t divisor = a.leaf.id == SERIES_VOL ? m_Chart.nVolumeDivisor : m_Chart.nPriceDivisor;
        // A divisor of 0 becomes 1, which gives the same value as Divided leaving the field
        // undivided.
        reader.divisor = divisor ? divisor : 1;
    } else if (a.kind == FN_VARIABLE && a.leaf.id >= 0 && a.leaf.id < m_pFormula->m_nStatementCount) {
        const int current = m_nCurLine >= 0 && m_nCurLine < m_nLineCount ? m_LineInfo[m_nCurLine].statement : -1;
        const int line = m_VarInfo[a.leaf.id].line;
        // Signal lines hold bytes and have no floats to point at, and drawing lines are not read
        // back, so both are left to the slower path.
        if (a.leaf.id < current && line >= 0 && !(m_LineInfo[line].type & (LINE_SIGNAL | LINE_DRAWING)))
            reader.line = m_Lines[line].get();
    }
    return reader;
}

// ---------------------------------------------------------------------------------------------
// Per-call caches

int CTechObjFormer::GetCallState(const FormulaNode* pCall, BYTE* pKind, BYTE nStateKind) {
    // pKind works both ways: it brings in the buffer kind wanted and takes back CALL_STATE_FOUND
    // for an existing state or 0 for a new one. The result is an index into m_CallStates, or -1
    // when memory runs out.
    const int count = (int)m_CallStates.size();
    // The hint is only a guess at the index. Two calls may share one of the 64 places, which costs
    // a scan but cannot return the wrong state, since node and state kind are compared below.
    int16_t& hint = m_CallStateHints[((uintptr_t)pCall / sizeof(FormulaNode) + nStateKind) % 64];
    // Step -1 tries the hint, and the steps from 0 on scan the whole list.
    for (int k = -1; k < count; ++k) {
        const int i = k < 0 ? hint : k;
        if (i < 0 || i >= count) continue;
        FormulaCallState& s = *m_CallStates[i];
        if (s.pCall != pCall || s.nStateKind != nStateKind) continue;
        *pKind = CALL_STATE_FOUND;
        hint = (int16_t)i;
        // The line has grown since the cache was made. Old values are copied and the added bars
        // read 0, so a recursive average can go on from where it stopped. All new buffers are
        // obtained before any is swapped in, so a failed allocation leaves the old state whole.
        if (s.nCapacity < m_nLength && !(s.nBufferKind & CALL_NO_BUFFER)) {
            const int n = m_nLength;
            std::unique_ptr<BYTE[]> bytes, aux;
            std::unique_ptr<double[]> values;
            if (s.nBufferKind == CALL_BYTES) bytes.reset(new (std::nothrow) BYTE[n + 1]());
            else values.reset(new (std::nothrow) double[n + 1]());
            if (s.aux) aux.reset(new (std::nothrow) BYTE[n + 1]());
            if ((s.nBufferKind == CALL_BYTES ? !bytes : !values) || (s.aux && !aux)) {
                InterpreterLog(136, 200);
                return -1;
            }
            if (bytes) {
                std::memcpy(bytes.get(), s.bytes.get(), s.nCapacity);
                s.bytes = std::move(bytes);
            }
            if (values) {
                std::memcpy(values.get(), s.values.get(), sizeof(double) * s.nCapacity);
                s.values = std::move(values);
            }
            if (aux) {
                std::memcpy(aux.get(), s.aux.get(), s.nCapacity);
                s.aux = std::move(aux);
            }
            s.nCapacity = n;
        }
        return i;
    }
    // New caches start cleared, so a bar no pass has written reads 0.
    auto s = std::make_unique<FormulaCallState>();
    s->pCall = pCall;
    s->nBufferKind = *pKind;
    s->nStateKind = nStateKind;
    s->nCapacity = std::max(m_nLength, 0);
    bool ok = true;
    if (*pKind == CALL_BYTES) ok = (s->bytes = std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[s->nCapacity + 1]())) != nullptr;
    else if (!(*pKind & CALL_NO_BUFFER))
        ok = (s->values = std::unique_ptr<double[]>(new (std::nothrow) double[s->nCapacity + 1]())) != nullptr;
    // State kinds from 240 up also get a byte per bar in aux, beside their main buffer.
    if (ok && nStateKind >= 240) ok = (s->aux = std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[s->nCapacity + 1]())) != nullptr;
    if (!ok) {
        InterpreterLog(136, 200);
        return -1;
    }
    *pKind = 0;
    // The list holds pointers, so growing it does not move the states themselves.
    m_CallStates.push_back(std::move(s));
    hint = (int16_t)count;
    return count;
}

CSarCalc* CTechObjFormer::FindSarState(const FormulaNode* pCall, BYTE* pFlags) {
    for (CSarCalc* s = m_pSarList.get(); s; s = s->m_pNext.get()) {
        if (s->m_pCall != pCall) continue;
        *pFlags = SAR_STATE_FOUND;
        return s;
    }
    auto s = std::make_unique<CSarCalc>();
    s->m_pCall = pCall;
    // The old head must move into the new state before m_pSarList is overwritten, or the rest of
    // the chain would be destroyed. The list keeps ownership, and callers get a borrowed pointer.
    s->m_pNext = std::move(m_pSarList);
    m_pSarList = std::move(s);
    *pFlags = SAR_STATE_NEW;
    return m_pSarList.get();
}

// ---------------------------------------------------------------------------------------------
// Chart data

const FormulaLegData* CTechObjFormer::SpreadLeg(int leg) const {
    return leg >= 1 && leg <= 5 && leg != 3 ? &m_Chart.legs[leg] : nullptr;
}

double CTechObjFormer::GetSeriesValue(int bar, int series, int leg) {
    const KLineBar* bars = m_pBars;
    int count = m_nBarCount;
    int32_t divisor = m_Chart.nPriceDivisor;
    if (m_Chart.nKind == CHART_KIND_SPREAD) {
        // Leg 0 means the default leg. Legs 1 and 2 are read at the same bar number as asked, 4
        // and 5 are matched by time, and 3 keeps the main bars set above.
        const int l = leg ? leg : m_nDefaultLeg;
        if (l <= 0 || l > 5) {
            InterpreterLog(90, 100, "m_pData==NULL!");
            return 0;
        }
        if (l == 1 || l == 2) {
            bars = m_Chart.legs[l].pBars;
            count = m_Chart.legs[l].nBars;
            divisor = m_Chart.legs[l].nPriceDivisor;
        } else if (l >= 4) {
            if (!FindLegBar(l, &bar, &bars, &divisor)) {
                InterpreterLog(300, 200, "套利分析中缺辅助合约数据,可能是您未安装加强包");
                return series < SERIES_VOL ? GetQuoteField(QUOTE_FIELD_PRECLOSE, l) : 0;
            }
            count = m_Chart.legs[l].nBars;
        }
    }
    // The check comes after the leg is chosen, because bars, count and even the bar number may
    // have been replaced.
    if (!bars || bar < 0 || bar >= count) {
        InterpreterLog(90, 100, "m_pData==NULL!");
        return 0;
    }
    const KLineBar& b = bars[bar];
    // Tick charts put other data in the same bar fields: the price is in close, buy in open, sell
    // in openInterest and the total in high. Open, high, low and close therefore all give the one
    // price. Unlisted ids below SERIES_TICK_PRICE go on to the ordinary switch.
    if (m_Chart.nKind == CHART_KIND_TICK) {
        switch (series) {
        case SERIES_OPEN:
        case SERIES_HIGH:
        case SERIES_LOW:
        case SERIES_CLOSE:
        case SERIES_TICK_PRICE: return Divided(b.close, divisor);
        case SERIES_TICK_BUY: return Divided(b.open, divisor);
        case SERIES_TICK_SELL: return Divided(b.openInterest, divisor);
        case SERIES_TICK_TOTAL: return Divided(b.high, m_Chart.nVolumeDivisor);
        default:
            if (series >= SERIES_TICK_PRICE) return 0;
            break;
        }
    }
    switch (series) {
    case SERIES_TIME: return b.time;
    case SERIES_OPEN: return Divided(b.open, divisor);
    case SERIES_HIGH: return Divided(b.high, divisor);
    case SERIES_LOW: return Divided(b.low, divisor);
    case SERIES_CLOSE: return Divided(b.close, divisor);
    case SERIES_VOL: return Divided(b.volume, m_Chart.nVolumeDivisor);
    case SERIES_OPENINT: return b.openInterest;
    case SERIES_AMOUNT: return b.openInterest * 10000.0;
    default: return 0;
    }
}

time_t CTechObjFormer::GetBarTime(int bar, int leg) {
    const KLineBar* bars = m_pBars;
    int count = m_nBarCount;
    if (m_Chart.nKind == CHART_KIND_SPREAD) {
        const int l = leg ? leg : m_nDefaultLeg;
        // Legs 3 to 5 keep the main series' bars here, so for legs 4 and 5 the time is that of the
        // main bar they are matched to, not of their own.
        if (l == 1 || l == 2) {
            bars = m_Chart.legs[l].pBars;
            count = m_Chart.legs[l].nBars;
        } else if (l <= 0 || l > 5) {
            bars = nullptr;
        }
    }
    if (!bars || bar < 0 || bar >= count) {
        InterpreterLog(91, 100, "m_pData==NULL!");
        return 0;
    }
    return std::max<time_t>(bars[bar].time, 0);
}

// The bar of leg D or E at the time of the main series' bar, or the last one before it.
bool CTechObjFormer::FindLegBar(int leg, int* pBar, const KLineBar** ppBars, int32_t* pDivisor) {
    if (leg != 4 && leg != 5) return false;
    const FormulaLegData& data = m_Chart.legs[leg];
    if (!data.pBars || data.nBars <= 0 || !m_pBars || *pBar < 0 || *pBar >= m_nBarCount) return false;
    const int32_t t = m_pBars[*pBar].time;
    // Each of the two legs remembers its last match, as bars are usually asked in order. With leg
    // bars at 100 and 200 and the cursor on 100, time 150 stays there and 200 moves on one; a time
    // past 200 needs the search.
    int& cursor = m_nLegCursor[leg - 4];
    int found = -1;
    if (cursor >= 0 && cursor < data.nBars) {
        if (data.pBars[cursor].time == t) found = cursor;
        else if (cursor + 1 < data.nBars && data.pBars[cursor].time < t && t <= data.pBars[cursor + 1].time)
            found = data.pBars[cursor + 1].time == t ? cursor + 1 : cursor;
    }
    if (found < 0) {
        int lo = 0, hi = data.nBars - 1;
        // A time before the leg's first bar still gets bar 0, although that bar is later.
        if (t < data.pBars[0].time) found = 0;
        else if (t >= data.pBars[hi].time) found = hi;
        else {
            while (lo < hi) {
                // Rounding up is what ends the loop: with lo 0 and hi 1, mid is 1 and either
                // branch closes the gap. Rounded down, mid would be 0 and lo = mid would repeat
                // forever.
                int mid = (lo + hi + 1) / 2;
                if (data.pBars[mid].time <= t) lo = mid;
                else hi = mid - 1;
            }
            found = lo;
        }
    }
    cursor = found;
    *pBar = found;
    *ppBars = data.pBars;
    *pDivisor = data.nPriceDivisor;
    return true;
}

double CTechObjFormer::GetQuoteField(int field, int leg) {
    const int l = leg ? leg : m_nDefaultLeg;
    if (l == 3 || l > 5) return 0;
    // The lookup works on a local copy, so the chart's own code stays as it is whatever happens to
    // this one.
    CodeItem code = m_Chart.code;
    int32_t divisor = m_Chart.nPriceDivisor;
    if (m_Chart.nKind == CHART_KIND_SPREAD) {
        const FormulaLegData* data = SpreadLeg(l ? l : 1);
        if (!data || data->code.key.market == 0) return 0;
        code = data->code;
        divisor = data->nPriceDivisor;
    }
    if (divisor == 0) divisor = 1;
    InstrumentRecord* record = FindInstrument(&code, false);
    if (!record) return 0;
    const int index = code.index;
    const bool stock = IsStockKey(&record->key);
    // Stocks and futures have separate quote tables, so the index is checked against the count of
    // the table it will be used in.
    if (index < 0 || index >= (stock ? g_StockCount : g_FuturesCount)) return 0;
    const int32_t* word = stock ? (g_StockQuotes ? g_StockQuotes[index].word : nullptr)
                                : (g_FuturesQuotes ? g_FuturesQuotes[index].word : nullptr);
    if (!word) return 0;
    switch (field) {
    case QUOTE_FIELD_PRECLOSE: return (double)record->refPrice / divisor;
    case QUOTE_FIELD_OPEN: return (double)word[5] / divisor;
    case QUOTE_FIELD_HIGH: return (double)word[6] / divisor;
    case QUOTE_FIELD_LOW: return (double)word[7] / divisor;
    case QUOTE_FIELD_NEW: return (double)word[8] / divisor;
    // Volumes are returned as stored, without the chart's volume divisor that GetSeriesValue
    // applies to bars.
    case QUOTE_FIELD_VOL: return word[9];
    case QUOTE_FIELD_SINGLEVOL: return word[4];
    case QUOTE_FIELD_AMOUNT: return word[10] * 10000.0;
    case QUOTE_FIELD_BUY: return (double)word[11] / divisor;
    case QUOTE_FIELD_SELL: return (double)word[17] / divisor;
    case QUOTE_FIELD_BUYVOL: return word[12];
    case QUOTE_FIELD_SELLVOL: return word[18];
    default: return 0;
    }
}

double CTechObjFormer::GetFinanceField(int field, int leg) {
    const int l = leg ? leg : m_nDefaultLeg;
    // Capital is available for leg 2 and for the main instrument, which answers for legs 0 and 1.
    if (l >= 3) return 0;
    const StockFinanceRecord* capital = l == 2 ? m_Chart.legs[2].pCapital : m_Chart.pCapital;
    if (!capital || field != FINANCE_CAPITAL) return 0;
    return capital->value8 * 10000.0;
}
