#pragma once
// A book with one CTP account (broker 0, "10001", key 5, slot 0, an empty session) over a small
// futures table: SHFE rb2505, DCE m2505, CFFEX IF2505 and INE sc2505 (multiplier 10 each) and
// DCE a2505 without a variety. The book records what it asks of the layers above.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "market/FrameGlobals.h"
#include "market/InstrumentTables.h"
#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/trading/RingWatch.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"
#include "trading/ctp/CtpSession.h"

class CRecordingBook : public CTradeBook {
public:
    std::vector<std::string> queries;    // "funds", "positions"
    int nPositionsChanged { 0 };
    std::vector<int> numberKnown;        // indexes given to OnOrderNumberKnown
    std::vector<int32_t> filled;         // order numbers given to OnOrderFilled
    int nShownKind { 4 };

    void AskCtpQuery(CCtpSession*, CtpQueryKind kind) override { queries.push_back(kind == CTP_QUERY_FUNDS ? "funds" : "positions"); }
    void OnPositionsChanged(WORD, WORD, BYTE) override { ++nPositionsChanged; }
    void OnOrderNumberKnown(OrderRecord&, int nIndex) override { numberKnown.push_back(nIndex); }
    void OnOrderFilled(OrderRecord& order) override { filled.push_back(order.orderNo); }
    int ShownListKind() const override { return nShownKind; }
};

template <size_t N>
void SetText(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

class CtpBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);  // as the process starts
        platform::SetFakeClock(CTime(2026, 3, 10, 10, 0, 0).GetTime(), 0);
        g_CurTimeT = platform::Now();
        FuturesTableBuilder f;
        f.AddFutures('0', "rb0505", "螺纹2505", "rb2505", 1);
        f.AddFutures('1', "m 0505", "豆粕2505", "m2505", 1);
        f.AddFutures('5', "IF0505", "沪深2505", "IF2505", 1);
        f.AddFutures('3', "sc0505", "原油2505", "sc2505", 1);
        f.Add('1', "a 0505", "豆一2505", "a2505", KIND_FUTURES);
        // An option: its product is in the second table.
        f.Add('0', "cuC800", "cu2506C80000", "cu2506C80000", KIND_OPTION | KIND_GROUP2, (int16_t)f.AddProduct(0, 0, true), 0, 0);
        f.Install();
        AddCtpAccount(book);
    }
    // The CTP account of the book: broker 0, "10001", key 5, an empty session.
    static AccountRecord& AddCtpAccount(CTradeBook& b) {
        AccountRecord& a = b.m_arAccounts[b.AddAccount()];
        a.brokerIndex = 0;
        a.accountKey = 5;
        SetText(a.accountId, "10001");
        a.brokerFlags = BROKER_FLAG_CTP;
        a.pCtpSession.reset(new CCtpSession());
        return a;
    }
    void TearDown() override {
        book.m_arAccounts.RemoveAll();
        FreeInstrumentTables();
        platform::UseRealClock();
        g_CurTimeT = 0;
    }
    AccountRecord& Account() { return book.m_arAccounts[0]; }
    // The contract entry of an instrument id.
    static CodeItem Code(const char* id) {
        CodeItem code {};
        FindContractByInstrumentId(&code, id);
        return code;
    }
    void SetRatio(const char* id, double ratio) {
        if (!Account().pMarginRatios) Account().pMarginRatios = std::make_unique<CArray<MarginRatioEntry>>();
        MarginRatioEntry e {};
        e.code = Code(id);
        e.ratio = ratio;
        Account().pMarginRatios->Add(e);
    }
    // A CTP order of the account: buy-open speculation, 2 lots at 3650 of rb2505, reference 17 of
    // front 1 and session 7, inserted at 10:00:00.
    static CThostFtdcOrderField CtpOrder(char status = '3', int32_t seq = 1) {
        CThostFtdcOrderField o {};
        SetText(o.InstrumentID, "rb2505");
        SetText(o.ExchangeID, "SHFE");
        SetText(o.OrderRef, "17");
        o.Direction = '0';
        o.CombOffsetFlag[0] = '0';
        o.CombHedgeFlag[0] = '1';
        o.LimitPrice = 3650;
        o.VolumeTotalOriginal = 2;
        o.TimeCondition = '3';
        o.VolumeCondition = '1';
        SetText(o.OrderLocalID, "         17");
        SetText(o.OrderSysID, "      123456");
        o.OrderStatus = status;
        o.VolumeTraded = 0;
        o.VolumeTotal = 2;
        SetText(o.InsertDate, "20260310");
        SetText(o.InsertTime, "10:00:00");
        o.SequenceNo = seq;
        o.FrontID = 1;
        o.SessionID = 7;
        return o;
    }
    // A trade of that order.
    static CThostFtdcTradeField CtpTrade(int32_t lots = 2, double price = 3650, int32_t seq = 1, const char* tradeId = "   9001") {
        CThostFtdcTradeField t {};
        SetText(t.InstrumentID, "rb2505");
        SetText(t.ExchangeID, "SHFE");
        SetText(t.OrderRef, "17");
        SetText(t.TradeID, tradeId);
        t.Direction = '0';
        SetText(t.OrderSysID, "      123456");
        t.OffsetFlag = '0';
        t.HedgeFlag = '1';
        t.Price = price;
        t.Volume = lots;
        SetText(t.TradeDate, "20260310");
        SetText(t.TradeTime, "10:00:05");
        SetText(t.OrderLocalID, "         17");
        t.SequenceNo = seq;
        return t;
    }
    // An order record of the account as the book holds it after sending.
    OrderRecord MakeOrder(const char* id, BYTE flags, double price, int32_t lots) {
        OrderRecord o {};
        o.code = Code(id);
        o.accountSlot = 0;
        o.accountKey = 5;
        o.market = (char)o.code.key.market;
        SetText(o.instrumentId, id);
        o.flags = flags;
        o.price = price;
        o.lots = lots;
        o.status = ORDER_QUEUED;
        return o;
    }
    PositionRecord& AddPosition(const char* id) {
        CSingleLock lock(&book.m_mtxPositions, TRUE);
        PositionRecord& p = *book.InsertPositionRecord(0);
        p.code = Code(id);
        p.accountKey = 5;
        p.market = (char)p.code.key.market;
        SetText(p.instrumentId, id);
        return p;
    }
    BYTE Adjust(OrderRecord& order, int32_t lots) {
        CSingleLock a(&book.m_mtxPositions, TRUE), b(&book.m_mtxOrderBook, TRUE), c(&book.m_mtxAccounts, TRUE);
        return book.AdjustPositionAndFunds(Account(), order, lots);
    }

    CRecordingBook book;
};
