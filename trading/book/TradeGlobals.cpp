#include "trading/book/TradeGlobals.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"
#include "market/Instrument.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"

int g_TradeArrayGrowBy[2] = { 3000, 2000 };
std::atomic<uint16_t> g_NextLocalNo { 0 };

uint16_t NextLocalNo() { return g_NextLocalNo++; }
std::atomic<int32_t> g_BatchCounter { 1 };
CtpAuthStrings g_CtpAuthStrings {};
TradeListLayout g_TradeListLayouts[TRADE_LIST_KINDS];

namespace {

template <size_t N>
void ReadAuthText(const char* key, char (&out)[N], const char* file) {
    char buf[256] = {};
    GetPrivateProfileString("System", key, "", buf, sizeof buf, file);
    std::snprintf(out, N, "%s", platform::GbkCut(buf, N - 1).c_str());
}

}  // namespace

void LoadCtpAuthStrings(const char* tradeIniPath) {
    ReadAuthText("CtpProductInfo", g_CtpAuthStrings.productInfo, tradeIniPath);
    ReadAuthText("CtpAuthCode", g_CtpAuthStrings.appId, tradeIniPath);
    ReadAuthText("CfmmcCompInfo", g_CtpAuthStrings.cfmmcCompany, tradeIniPath);
    ReadAuthText("CfmmcProductInfo", g_CtpAuthStrings.cfmmcProduct, tradeIniPath);
    ReadAuthText("CfmmcProductVersion", g_CtpAuthStrings.cfmmcVersion, tradeIniPath);
}

// ---- The trade bar's process-wide state --------------------------------------------------
std::atomic<int> g_TradeTab { -1 };
BYTE g_TradeBarReady = 0;
BYTE g_OrderFilter = 0;
BYTE g_KbdOrderFilter = 0;
BYTE g_TradeOnline = 0;
BYTE g_TradeStatus = 0;
BYTE g_OneKeyMode = 0;
BYTE g_TradeErrorBoxes = 1;
CString g_CfLogPath;
double g_TradeListRatio = 0.5;
int32_t g_CurrentAccount = 0;

namespace {

// One pool a thread: the sessions' merges make varieties on their own threads at the same time
// as the GUI thread, and a record handed out is not overwritten by another thread's turn.
thread_local FutVarityRecord t_VarietyPool[10];
thread_local int t_nVarietyPoolCursor = 0;

// Seconds after midnight of each window: the other futures markets, then market '5'.
struct SessionWindow { int32_t start, end; };
constexpr SessionWindow kSessionWindows0[] = {
    {32190, 32370}, {36780, 37740}, {41280, 48540}, {75390, 75570}};
constexpr SessionWindow kSessionWindows1[] = {{33090, 33270}, {41280, 46740}};

}  // namespace

void ResetTradeVarietyPool() {
    std::memset(t_VarietyPool, 0, sizeof t_VarietyPool);
    t_nVarietyPoolCursor = 0;
}

const FutVarityRecord* GetTradeVariety(const FuturesContractRecord* pContract) {
    if (!pContract) return nullptr;
    const int i = pContract->futVarityIndex;
    if (i >= 0 && i < g_FutVarietyList.GetSize()) return &g_FutVarietyList[i];
    // A contract without a product record gets no variety rather than another contract's.
    const FuturesProductRecord* pProduct = GetContractProduct(pContract);
    if (!pProduct) return nullptr;
    // Plain round robin: each use takes the next record of the pool.
    FutVarityRecord& v = t_VarietyPool[t_nVarietyPoolCursor];
    t_nVarietyPoolCursor = (t_nVarietyPoolCursor + 1) % (int)std::size(t_VarietyPool);
    std::memset(&v, 0, sizeof v);
    v.priceTick = pProduct->tickDivisor ? (double)pProduct->tickNumerator / pProduct->tickDivisor : 0;
    v.multiplier = pProduct->multiplier;
    if (v.defaultLots < 1) v.defaultLots = 1;
    return &v;
}

void BuildSessionWindows(time_t dayStart) {
    const auto fill = [dayStart](QuoteBreakGroup& g, const SessionWindow* w, int n) {
        g = QuoteBreakGroup {};
        g.count = n;
        for (int i = 0; i < n; ++i) {
            g.interval[i].start = (int32_t)(dayStart + w[i].start);
            g.interval[i].end = (int32_t)(dayStart + w[i].end);
        }
    };
    fill(g_QuoteBreakIntervals[0], kSessionWindows0, (int)std::size(kSessionWindows0));
    fill(g_QuoteBreakIntervals[1], kSessionWindows1, (int)std::size(kSessionWindows1));
}
