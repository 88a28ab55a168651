// The CTP answers about an account other than orders and trades: its funds, the rows of a
// positions query, its name, trading codes and margin rates, and the exchanges' trading status.
#include <cstdlib>
#include <cstring>

#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/SubscribedContracts.h"
#include "market/Utilities.h"
#include "platform/core/Gbk.h"
#include "trading/book/CtpValues.h"
#include "trading/book/ExchangeStatus.h"
#include "trading/book/TradeBook.h"
#include "trading/book/TradeGlobals.h"

namespace {

// CTP fields are fixed arrays that can be full to the last byte with no terminating zero. The
// extra zeroed byte and the bounded length make the text end in either case, so a field of N
// characters comes out whole.
template <size_t N>
CString FieldText(const char (&field)[N]) {
    char text[N + 1] {};
    std::memcpy(text, field, strnlen(field, N));
    return CString(text);
}

// The last account of the broker with the id; the caller holds the accounts lock.
AccountRecord* FindLastCtpAccount(CArray<AccountRecord>& accounts, BYTE nBrokerIndex, const char* pszAccountId) {
    // Searching from the end makes the newest of several matching records win. A null id ends the
    // loop before its first step and gives null, just as an unknown account does. The pointer
    // returned points into the array, so it holds only while the accounts lock is kept.
    for (int i = accounts.GetSize() - 1; pszAccountId && i >= 0; --i) {
        AccountRecord& a = accounts[i];
        if (a.brokerIndex == nBrokerIndex && std::strncmp(a.accountId, pszAccountId, sizeof a.accountId) == 0) return &a;
    }
    return nullptr;
}

// The hedge kind of a position row: 0 speculation, 0x10 arbitrage, 4 hedge, 0x20 market making.
BYTE HedgeKind(char hedgeFlag) {
    // Speculation, '1' in CTP, has no case of its own: it shares 0 with any flag not listed here.
    switch (hedgeFlag) {
    case '2': return 0x10;
    case '3': return 4;
    case '5': return 0x20;
    default: return 0;
    }
}

// One side's fields that a positions row adds to, copied out of the packed record.
struct RowSide {
    // LoadRowSide fills these fields by position, so their order here must match both of its
    // lists. Two doubles exchanged would still compile and would mix up costs and averages.
    int32_t lots, today, frozen, frozenToday;
    double floatProfit, oldPositionCost, oldOpenCost, todayOpenCost, oldAvg, todayAvg, avg, openAvg;
};

RowSide LoadRowSide(const PositionRecord& r, bool bLong) {
    if (bLong)
        return { r.longLots, r.longTodayLots, r.longFrozen, r.longFrozenToday, r.longFloatProfit, r.longOldPositionCost,
                 r.longOldOpenCost, r.longTodayOpenCost, r.longOldAvgPrice, r.longTodayAvgPrice, r.longAvgPrice, r.longOpenAvgPrice };
    return { r.shortLots, r.shortTodayLots, r.shortFrozen, r.shortFrozenToday, r.shortFloatProfit, r.shortOldPositionCost,
             r.shortOldOpenCost, r.shortTodayOpenCost, r.shortOldAvgPrice, r.shortTodayAvgPrice, r.shortAvgPrice, r.shortOpenAvgPrice };
}

// Writes back the same twelve fields that LoadRowSide read. The margins and the exercise and
// abandon lots are not among them; AddPositionRow sets those straight in the record.
void StoreRowSide(PositionRecord& r, bool bLong, const RowSide& s) {
    if (bLong) {
        r.longLots = s.lots, r.longTodayLots = s.today, r.longFrozen = s.frozen, r.longFrozenToday = s.frozenToday;
        r.longFloatProfit = s.floatProfit, r.longOldPositionCost = s.oldPositionCost, r.longOldOpenCost = s.oldOpenCost;
        r.longTodayOpenCost = s.todayOpenCost, r.longOldAvgPrice = s.oldAvg, r.longTodayAvgPrice = s.todayAvg;
        r.longAvgPrice = s.avg, r.longOpenAvgPrice = s.openAvg;
    } else {
        r.shortLots = s.lots, r.shortTodayLots = s.today, r.shortFrozen = s.frozen, r.shortFrozenToday = s.frozenToday;
        r.shortFloatProfit = s.floatProfit, r.shortOldPositionCost = s.oldPositionCost, r.shortOldOpenCost = s.oldOpenCost;
        r.shortTodayOpenCost = s.todayOpenCost, r.shortOldAvgPrice = s.oldAvg, r.shortTodayAvgPrice = s.todayAvg;
        r.shortAvgPrice = s.avg, r.shortOpenAvgPrice = s.openAvg;
    }
}

// Adds one row of a positions query to a side of the record.
void AddPositionRow(PositionRecord& r, const CThostFtdcInvestorPositionField& row, int32_t M) {
    // Any direction but '2' counts as short here. That works because MergeCtpPosition turns away
    // net rows, direction '1', before it calls this.
    const bool bLong = row.PosiDirection == '2';
    RowSide s = LoadRowSide(r, bLong);
    // A long side is frozen by the closing sells, a short side by the closing buys.
    const int32_t closingFrozen = bLong ? row.ShortFrozen : row.LongFrozen;
    // An average over no lots is 0.
    const auto average = [](double sum, double divisor) { return divisor > 0 ? sum / divisor : 0; };

    // CTP may split one side into a row for old lots and one for today's, and both add up here.
    // With M = 10, an old row of 3 lots and cost 90000 gives oldAvg 90000 / 30 = 3000. A row of 2
    // lots opened today at cost 62000 gives todayAvg 62000 / 20 = 3100, and the side's avg becomes
    // 152000 / 50 = 3040.
    s.floatProfit += row.PositionProfit;
    s.lots += row.Position;
    if (row.YdPosition != 0) {
        s.oldPositionCost += row.PositionCost;
        s.oldOpenCost += row.OpenCost;
        // The old lots are the total less today's, so this row's lots must already be in the
        // total. If today's 2 lots came first and this row brings 3, the total is 5 and the
        // divisor counts 5 - 2 = 3 lots.
        s.oldAvg = average(s.oldPositionCost, (double)(s.lots - s.today) * M);
    } else {
        s.today = row.TodayPosition;
        s.todayOpenCost += row.OpenCost;
        s.todayAvg = average(s.todayOpenCost, (double)M * s.today);
    }
    // The two averages differ in the old lots only: avg takes them at position cost, openAvg at
    // the price they were opened at. Today's lots enter both at open cost.
    s.avg = average(s.oldPositionCost + s.todayOpenCost, (double)M * s.lots);
    s.openAvg = average(s.oldOpenCost + s.todayOpenCost, (double)M * s.lots);
    if (closingFrozen > 0) {
        // A negative count would swallow part of the new lots: -1 with 2 added would show 1
        // instead of 2.
        if (s.frozen < 0) s.frozen = 0;
        s.frozen += closingFrozen;
        if (row.YdPosition == 0) s.frozenToday += closingFrozen;
    }
    StoreRowSide(r, bLong, s);
    if (bLong) {
        r.longMargin = row.UseMargin;
        r.exerciseFrozen = row.StrikeFrozen;
        r.abandonFrozen = row.AbandonFrozen;
    } else {
        r.shortMargin = row.UseMargin;
    }
}

}  // namespace

void CTradeBook::SetInvestorName(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInvestorField* pInvestor) {
    if (!pInvestor) return;
    CSingleLock lock(&m_mtxAccounts, TRUE);
    AccountRecord* pAccount = FindLastCtpAccount(m_arAccounts, nBrokerIndex, pszAccountId);
    if (!pAccount) return;
    // Cut on a character boundary: half a GBK character would show as garbage.
    const std::string name = platform::GbkCut(std::string_view(pInvestor->InvestorName, strnlen(pInvestor->InvestorName, sizeof pInvestor->InvestorName)), 8);
    // The whole field is cleared first, so a shorter name leaves no tail of an earlier, longer
    // one.
    std::memset(pAccount->shortName, 0, sizeof pAccount->shortName);
    std::memcpy(pAccount->shortName, name.data(), name.size());
}

void CTradeBook::MergeCtpFunds(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradingAccountField* p) {
    if (!p) return;
    CSingleLock lock(&m_mtxAccounts, TRUE);
    AccountRecord* pAccount = FindCtpAccount(m_arAccounts, nBrokerIndex, pszAccountId);
    if (!pAccount) return;
    AccountRecord& a = *pAccount;
    // 1. US dollars have a block of their own.
    if (std::strncmp(p->CurrencyID, "USD", sizeof p->CurrencyID) == 0) {
        // A dollar answer fills this block and returns, so the main funds, the equity and the risk
        // ratio keep the values of the answer in the other currency.
        a.usd.preDeposit = p->PreDeposit;
        a.usd.deposit = p->Deposit;
        a.usd.withdraw = p->Withdraw;
        a.usd.available = p->Available;
        a.usd.withdrawQuota = p->WithdrawQuota;
        a.usd.preFundMortgageIn = p->PreFundMortgageIn;
        a.usd.preFundMortgageOut = p->PreFundMortgageOut;
        a.usd.fundMortgageIn = p->FundMortgageIn;
        a.usd.fundMortgageOut = p->FundMortgageOut;
        a.usd.fundMortgageAvailable = p->FundMortgageAvailable;
        a.usd.mortgageableFund = p->MortgageableFund;
        return;
    }
    // 2. to 4.
    a.funds.preBalance = p->PreBalance;
    a.funds.available = p->Available;
    a.funds.closeProfit = p->CloseProfit;
    a.funds.positionProfit = p->PositionProfit;
    a.funds.currentMargin = p->CurrMargin;
    a.funds.deliveryMargin = p->DeliveryMargin;
    a.funds.frozenMargin = p->FrozenMargin;
    a.funds.netDeposit = p->Deposit - p->Withdraw;
    a.funds.commission = p->Commission;
    a.currencyPledgeIn = p->FundMortgageIn;
    a.difference = p->CashIn;
    // The equity is worked out here from the parts just stored. For example, 100000 brought
    // forward, 5000 net deposit, 1200 close profit, -300 position profit, 50 commission and no
    // difference give 105850. The risk ratio follows last, once all the funds fields are in place.
    a.funds.dynamicEquity = a.funds.preBalance + a.funds.netDeposit + a.funds.closeProfit + a.funds.positionProfit
                            - a.funds.commission + a.difference;
    UpdateRiskRatio(a.funds);
}

// Called once for each row of the answer, and the rows build on each other: row 0 clears the
// account's positions and later rows add to what is there. A query merged without its row 0 would
// count its lots on top of the old ones.
void CTradeBook::MergeCtpPosition(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInvestorPositionField* p, int16_t nRow) {
    WORD nSlot = 0;
    int16_t nKey = 0;
    if (!FindCtpAccountWord(nBrokerIndex, pszAccountId, nSlot, nKey)) return;
    // 1. The first row (or an empty answer) starts the account's positions afresh. No copy of the
    // position count is kept: every walk reads the list's size under the positions lock itself.
    if (nRow == 0) {
        // This comes before the row itself is checked, so an empty answer, or a first row with no
        // lots, still clears the account. The walk runs backwards because a removal shifts the
        // later records down, and a forward walk would skip one.
        CSingleLock lock(&m_mtxPositions, TRUE);
        for (int i = m_arPositions.GetSize() - 1; i >= 0; --i) {
            if (m_arPositions[i].accountKey != nKey) continue;
            m_arPositions.RemoveAt(i);
            m_bPositionsDirty = 1;
        }
        // The answer shows every fill returned before it: from now on they count as applied.
        CSingleLock orders(&m_mtxOrderBook, TRUE);
        for (OrderRecord& o : m_arOrders) {
            // Orders already marked are passed over, so the list is flagged as changed only when a
            // mark was really set.
            if (o.accountKey != nKey || o.lotsFilled <= 0 || (o.fundState & FUND_FILL_APPLIED)) continue;
            o.fundState |= FUND_FILL_APPLIED;
            m_bOrdersDirty = 1;
        }
    }
    // 2.
    if (!p || p->Position == 0 || p->PosiDirection == '1') return;

    // 3., 4.
    CInstrumentTablesReadLock tables;
    // The contract points into the instrument tables. The read lock above must therefore last as
    // long as the contract is used, which is down to the pricing in step 8.
    CtpContract contract;
    if (!FindCtpContractById(p->InstrumentID, contract)) {
        CString text;
        if (UnknownInstrumentMessage("Sfit查询持仓有误: 合约%s找不到对应的Lirano代码!", p->InstrumentID, sizeof p->InstrumentID, text))
            AddMessage(text, 128, 1);
        return;
    }
    // Options are contracts of the futures table too: their long positions are the ones exercised.
    const bool bTradable = (contract.pContract->kind & (KIND_FUTURES | KIND_OPTION)) != 0;
    // Other kinds of contract get no variety and end in the message below, as does a multiplier of
    // 0 or less, which could not turn costs into prices.
    const FutVarityRecord* pVariety = bTradable ? GetTradeVariety(contract.pContract) : nullptr;
    if (!pVariety || pVariety->multiplier <= 0) {
        CString text;
        text.Format("合约%s在交易品种代码表找不到相应记录, 可能需升级本软件!", (const char*)FieldText(p->InstrumentID));
        AddMessage(text, 128, 1);
        return;
    }
    const FutVarityRecord variety = *pVariety;  // the made-up varieties are a pool that others reuse
    const int32_t M = variety.multiplier;
    // 5.
    const BYTE hedge = HedgeKind(p->HedgeFlag);
    // At most 30 bytes are copied, so the text always ends in a zero. The memcpy into a new record
    // reads as many bytes as instrumentId has, so this buffer must not become shorter than that
    // field.
    char id[31] {};
    std::memcpy(id, p->InstrumentID, strnlen(p->InstrumentID, sizeof id - 1));

    // 6.
    CSingleLock lockPositions(&m_mtxPositions, TRUE);
    int nIndex = -1;
    // Row 0 skips the search, since step 1 has just removed the account's records. Later rows
    // match on account, hedge kind and instrument but not on direction: the long and short rows of
    // a contract share one record.
    for (int i = 0; nRow != 0 && i < m_arPositions.GetSize(); ++i) {
        const PositionRecord& r = m_arPositions[i];
        if (r.accountKey == nKey && r.hedge == hedge && std::strncmp(r.instrumentId, id, sizeof r.instrumentId) == 0) {
            nIndex = i;
            break;
        }
    }
    if (nIndex < 0) {
        PositionRecord& r = *InsertPositionRecord(nSlot);
        // The index is taken from the record's address, so it is right wherever the insertion put
        // it.
        nIndex = (int)(&r - m_arPositions.GetData());
        r.code = contract.code;
        r.accountSlot = nSlot;
        r.accountKey = nKey;
        r.market = (char)contract.code.key.market;
        std::memcpy(r.instrumentId, id, sizeof r.instrumentId);
        r.hedge = hedge;
        // The frame asks for the quotes of a contract the station does not push yet.
        if (AddSubscribedContract(&contract.code)) PostToMainFrame(WM_FRAME_COMMAND, 266, 0);
    }
    // The reference is taken by index after any insertion, because an insertion can move the
    // array's storage.
    PositionRecord& r = m_arPositions[nIndex];
    m_bPositionsDirty = 1;
    // 7.
    AddPositionRow(r, *p, M);
    // 8.
    r.markProfit = r.longFloatProfit + r.shortFloatProfit;
    double price = 0;
    if (g_FuturesQuotes && g_FuturesTable) {
        // The last price, or the reference price while there is none, is still a scaled number
        // here. The divisor for the contract's decimals turns it into a real price: with a divisor
        // of 10, 35205 becomes 3520.5.
        price = g_FuturesQuotes[contract.nIndex].lastPrice;
        if (price == 0) price = g_FuturesTable[contract.nIndex].refPrice;
    }
    r.lastPrice = price / GetPriceDivisor(contract.pContract->decimals);
    MarkPositionToMarket(r, variety);

    // 9. The newest trade numbers the fills show.
    CSingleLock lockFills(&m_mtxFills, TRUE);
    // New fills are appended, so the walk from the end meets the newest first, and 0 stands for
    // not found yet. With trades 11 of contract A, then 12 and 13 of B, a row of A gives 13 for
    // the account and 11 for the instrument.
    int32_t nAccountTrade = 0, nInstrumentTrade = 0;
    for (int i = m_arFills.GetSize() - 1; i >= 0 && (nAccountTrade == 0 || nInstrumentTrade == 0); --i) {
        const FillRecord& f = m_arFills[i];
        if (f.accountKey != nKey) continue;
        if (nAccountTrade == 0 && f.tradeNo != 0) nAccountTrade = f.tradeNo;
        if (nInstrumentTrade == 0 && std::strncmp(f.instrumentId, id, sizeof f.instrumentId) == 0) nInstrumentTrade = f.tradeNo;
    }
    r.updateTime = (int32_t)g_CurTimeT;
    r.lastTradeNo = nInstrumentTrade;
    lockFills.Unlock();
    // From here on the record must not be touched through r: another thread may insert or remove
    // positions. The account's trade number is a local copy and outlives the locks.
    lockPositions.Unlock();
    CSingleLock lockAccounts(&m_mtxAccounts, TRUE);
    if (AccountRecord* pAccount = FindCtpAccount(m_arAccounts, nBrokerIndex, pszAccountId)) pAccount->lastFillNumber = (uint32_t)nAccountTrade;
}

void CTradeBook::MergeMarginRate(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInstrumentMarginRateField* p) {
    if (!p) return;
    CInstrumentTablesReadLock tables;
    CtpContract contract;
    if (!FindCtpContractById(p->InstrumentID, contract)) return;
    const FutVarityRecord* pVariety = GetTradeVariety(contract.pContract);
    if (!pVariety) return;
    MarginRatioEntry entry {};
    entry.code = contract.code;
    entry.ratio = p->LongMarginRatioByMoney;
    entry.fundsRecorded = 0;
    CSingleLock lock(&m_mtxAccounts, TRUE);  // readers of the list take it too
    AccountRecord* pAccount = FindCtpAccount(m_arAccounts, nBrokerIndex, pszAccountId);
    if (!pAccount) return;
    // The list is created with the account's first rate, so the pointer stays null for an account
    // that never got one.
    if (!pAccount->pMarginRatios) pAccount->pMarginRatios = std::make_unique<CArray<MarginRatioEntry>>();
    CArray<MarginRatioEntry>& list = *pAccount->pMarginRatios;
    // A newer rate replaces the instrument's entry: the first one is the one every reader finds.
    for (MarginRatioEntry& e : list) {
        if (std::memcmp(&e.code.key, &entry.code.key, sizeof entry.code.key) == 0) {
            e = entry;
            return;
        }
    }
    // Reached only when no entry has this key, which keeps the list at one entry per instrument.
    list.Add(entry);
}

void CTradeBook::SetTradingCode(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradingCodeField* p, bool) {
    if (!p) return;
    BYTE slot = 0;
    const char market = CtpMarketOfExchange(p->ExchangeID);
    // The slots do not follow the market digits: market '5' takes slot 3, which moves '3' and '4'
    // up to slots 4 and 5. An exchange not listed here is ignored.
    switch (market) {
    case '0': slot = 0; break;
    case '1': slot = 1; break;
    case '2': slot = 2; break;
    case '5': slot = 3; break;
    case '3': slot = 4; break;
    case '4': slot = 5; break;
    default: return;
    }
    // The client code is only tested for being there; what the account keeps in the slot is the
    // market character.
    if (p->ClientID[0] == 0) return;
    CSingleLock lock(&m_mtxAccounts, TRUE);
    if (AccountRecord* pAccount = FindCtpAccount(m_arAccounts, nBrokerIndex, pszAccountId)) pAccount->exchangeCodes[slot] = (BYTE)market;
}

void CTradeBook::OnCtpInstrumentStatus(const CThostFtdcInstrumentStatusField* p, int32_t nLoginTime, int32_t) {
    if (!p) return;
    // 1.
    const int nEnter = CtpSecondsOfDay(p->EnterTime);
    // A missing or unreadable enter time counts as the start of the day.
    const time_t tEnter = nEnter > 0 ? nEnter : 0;
    // 2.
    const time_t now = platform::Now();
    const time_t tDayStart = DayStartTime(CTime(now)).GetTime();
    // This runs before the age check below, so a status that is then dropped has still renewed the
    // day's start.
    RenewDayStart(tDayStart);
    // 3.
    const time_t distance = std::llabs((long long)(now - tDayStart - tEnter));
    BYTE slot = 255;
    char id[81] {};
    std::memcpy(id, p->InstrumentID, strnlen(p->InstrumentID, sizeof p->InstrumentID));
    ExchangeSlotFromCtp(p->ExchangeID, id, slot);
    // 4. Statuses replayed at login are old; CZCE sends its own without an enter time.
    const bool bCzceLate = slot == 2 && p->EnterTime[0] == 0 && nLoginTime != 0 && now - nLoginTime > 180;
    // A status counts only within 60 seconds of its enter time, on either side. Without an enter
    // time the distance is all the time since the day's start, which would nearly always fail.
    // Hence the exception for slot 2, which itself waits until 180 seconds after login so that
    // replayed statuses stay out.
    if (distance > 60 && !bCzceLate) return;
    // 5.
    BYTE state = 0;
    // In CTP's codes '0' is before trading, '1' no trading, '2' continuous trading, '3' auction
    // ordering, '5' auction match and '6' closed. Auction balance, '4', has no case and gives 0
    // like an unknown code.
    switch (p->InstrumentStatus) {
    case '0':
    case '1': state = 9; break;
    case '2': state = 8; break;
    case '3': state = 4; break;
    case '5': state = 5; break;
    case '6': state = 11; break;
    default: state = 0; break;
    }
    // 6.
    OnExchangeStatus(slot, state, 0);
}
