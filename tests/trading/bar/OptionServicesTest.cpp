// Option exercise and its cancel, the merge of exercise returns, the request for quote and the
// text tables, on a bar without a window whose CTP session talks to a recording API.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "market/InstrumentTables.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/market/SampleTables.h"
#include "tests/trading/book/BookFilesProbe.h"
#include "tests/trading/ctp/FakeTraderApi.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/CtpValues.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"

namespace {

// Requests run from CTradeBar through the account's session into a fake API that records them, so
// each test reads back the CTP structs the bar filled. SetUp adds one account with key 1, and
// LongOption builds positions carrying the same key. The message box hook answers IDYES and keeps
// the text, so a confirmation neither blocks nor stops a request. The tests compare what was sent
// with what the bar keeps in m_arExercise, because the two must describe the same requests. The
// text tables are checked apart from this fixture, as they need no bar.
class OptionServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddOptionAccount("10001", 1);
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_optBoxes.push_back(text.c_str());
            return IDYES;
        });
    }
    // The hook's lambda captures this fixture, so it is dropped here; left in place, a message box
    // in a later test would write into a destroyed object.
    void TearDown() override { platform::SetMessageBoxHook({}); }

    // The session is assembled by hand instead of connecting: its SPI sends to m_optApi and
    // reports to m_optBar. The same key and id go into both the account record and the session's
    // own account.
    AccountRecord& AddOptionAccount(const char* pszId, int16_t nKey) {
        AccountRecord& r = m_optBar.m_arAccounts[m_optBar.AddAccount()];
        std::strcpy(r.accountId, pszId);
        r.accountKey = nKey;
        r.brokerFlags = BROKER_FLAG_CTP;
        CtpSessionAccount a;
        a.accountKey = (WORD)nKey;
        std::strcpy(a.accountId, pszId);
        r.pCtpSession.reset(new CCtpSession);
        r.pCtpSession->m_pSpi = std::make_unique<CCtpTraderSpi>("", &m_optApi, "9999", a, &m_optBar);
        return r;
    }
    // Today's lots are a part of nLots, not an addition to it: (5, 2) is a position of five, three
    // of them from earlier days. Value-initialising the record leaves exerciseFrozen and the other
    // unset fields at zero.
    static PositionRecord LongOption(char market, const char* pszId, int32_t nLots, int32_t nToday) {
        PositionRecord p {};
        p.market = market;
        p.code.key.market = (BYTE)market;
        std::strcpy(p.instrumentId, pszId);
        p.accountKey = 1;
        p.longLots = nLots;
        p.longTodayLots = nToday;
        return p;
    }
    std::vector<CThostFtdcInputExecOrderField> Inserts() {
        std::vector<CThostFtdcInputExecOrderField> out;
        for (const FakeCall& c : m_optApi.Calls("ReqExecOrderInsert")) out.push_back(c.As<CThostFtdcInputExecOrderField>());
        return out;
    }

    // The API is declared before the bar, so it is destroyed after it; the bar's session holds a
    // pointer to it.
    CFakeTraderApi m_optApi;
    std::vector<std::string> m_optBoxes;
    CTradeBar m_optBar;
};

struct OptExerciseCase {
    const char* name;
    char market;
    int32_t lots, today;
    std::vector<std::pair<int, char>> sent;  // lots and offset flag of each request
};
class OptionExerciseTest : public OptionServicesTest, public ::testing::WithParamInterface<OptExerciseCase> {};

// Action '1' goes out as an Exec request. On market '0' a position of 5 with 2 from today gives 5
// - 2 = 3 lots with CloseYesterday, then 2 with CloseToday. When all 2 lots are today's, the older
// part is 0 and no request is made for it. On market '1' the 5 lots stay together under Close.
TEST_P(OptionExerciseTest, SplitsTodaysLotsOnlyOnShfe) {
    const OptExerciseCase& c = GetParam();
    PositionRecord p = LongOption(c.market, "cu2606C80000", c.lots, c.today);
    m_optBar.ExerciseFromPosition(p, '1', m_optBar.m_arAccounts[0], nullptr, nullptr);
    std::vector<std::pair<int, char>> sent;
    for (const auto& r : Inserts()) {
        sent.emplace_back(r.Volume, r.OffsetFlag);
        EXPECT_EQ(r.ActionType, THOST_FTDC_ACTP_Exec);
    }
    // Comparing the whole vectors checks the number of requests and their order as well as lots
    // and flags.
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(m_optBar.m_arExercise.GetSize(), (int)c.sent.size());
}
INSTANTIATE_TEST_SUITE_P(Exchanges, OptionExerciseTest, ::testing::Values(
    OptExerciseCase{"ShfeFiveWithTwoToday", '0', 5, 2, {{3, THOST_FTDC_OF_CloseYesterday}, {2, THOST_FTDC_OF_CloseToday}}},
    OptExerciseCase{"ShfeAllToday", '0', 2, 2, {{2, THOST_FTDC_OF_CloseToday}}},
    OptExerciseCase{"DceFive", '1', 5, 2, {{5, THOST_FTDC_OF_Close}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both records belong to the same position, with the newer abandon at index 1. Five frozen lots
// must turn the cancel to the exercise at index 0, so picking the newest record would fail here.
TEST_F(OptionServicesTest, CancelWhileStrikeFrozenTakesOnlyTheExercise) {
    PositionRecord p = LongOption('1', "m2405-C-3000", 5, 0);
    m_optBar.ExerciseFromPosition(p, '1', m_optBar.m_arAccounts[0], nullptr, nullptr);  // exercise, older
    m_optBar.ExerciseFromPosition(p, '2', m_optBar.m_arAccounts[0], nullptr, nullptr);  // abandon, newer
    ASSERT_EQ(m_optBar.m_arExercise.GetSize(), 2);
    p.exerciseFrozen = 5;
    // The probe is made after both inserts, so what it checks is the change made by the cancel.
    CBookFilesProbe files(m_optBar);
    m_optBar.ExerciseFromPosition(p, 'd', m_optBar.m_arAccounts[0], nullptr, nullptr);
    EXPECT_TRUE(files.ChangesReachTheFiles());
    auto cancels = m_optApi.Calls("ReqExecOrderAction");
    ASSERT_EQ(cancels.size(), 1u);
    char ref[16];
    // CTP carries the reference as text, so the record's number is printed in decimal for the
    // comparison.
    std::snprintf(ref, sizeof ref, "%d", m_optBar.m_arExercise[0].execRef);
    EXPECT_STREQ(cancels[0].As<CThostFtdcInputExecOrderActionField>().ExecOrderRef, ref);
    EXPECT_EQ(m_optBar.m_arExercise[0].result, 'f');
    // A result of 0 shows that the abandon was left alone.
    EXPECT_EQ(m_optBar.m_arExercise[1].result, 0);
}

// The return matches no record in the bar, which is empty here, so it must add one. Its reference
// is padded with blanks and has to be read as the number 77.
TEST_F(OptionServicesTest, ReturnFromAnotherTerminalIsAppendedWithItsText) {
    InstallSampleFutures();
    CThostFtdcExecOrderField e {};
    std::strcpy(e.InvestorID, "10001");
    std::strcpy(e.InstrumentID, "m2405-C-3000");
    std::strcpy(e.ExchangeID, "DCE");
    std::strcpy(e.ExecOrderRef, "        77");
    e.Volume = 4;
    e.ActionType = THOST_FTDC_ACTP_Exec;
    // A result character without a text of its own; the message must then end in 未知.
    e.ExecResult = 'x';
    e.FrontID = 9;
    e.SessionID = 99;
    CCtpTraderSpi* pSpi = m_optBar.m_arAccounts[0].pCtpSession->m_pSpi.get();
    m_optBar.SfitRtnExecOrder(pSpi, &e, -1);
    ASSERT_EQ(m_optBar.m_arExercise.GetSize(), 1);
    EXPECT_EQ(m_optBar.m_arExercise[0].lots, 4);
    EXPECT_EQ(m_optBar.m_arExercise[0].execRef, 77);
    EXPECT_EQ(m_optBar.m_arExercise[0].refFlags, 0x80);
    ASSERT_GE(m_optBar.m_nLastMessage, 0);
    const std::string line = m_optBar.m_arMessages[m_optBar.m_nLastMessage].text.c_str();
    EXPECT_NE(line.find("执行宣告通知: m2405-C-3000 投机 4手 执行 未知"), std::string::npos) << line;
    // The same return again changes nothing to tell.
    const int nLast = m_optBar.m_nLastMessage;
    m_optBar.SfitRtnExecOrder(pSpi, &e, -1);
    EXPECT_EQ(m_optBar.m_arExercise.GetSize(), 1);
    EXPECT_EQ(m_optBar.m_nLastMessage, nLast);
    FreeInstrumentTables();
}

// There is one account, so 7 is out of range. The request must go out through index 0, and the
// global itself is set back to 0.
TEST_F(OptionServicesTest, RequestForQuoteOutOfRangeUsesTheFirstAccount) {
    g_CurrentAccount = 7;
    m_optBar.RequestForQuote(CodeItem {}, "m2405-C-3000");
    EXPECT_EQ(g_CurrentAccount, 0);
    ASSERT_EQ(m_optBoxes.size(), 1u);
    EXPECT_EQ(m_optBoxes[0], "您确定要对合约 m2405-C-3000 询价吗？");
    auto calls = m_optApi.Calls("ReqForQuoteInsert");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_STREQ(calls[0].As<CThostFtdcInputForQuoteField>().InstrumentID, "m2405-C-3000");
}

// The table is a function pointer, so one test body serves the five text functions.
struct OptTextCase {
    const char* (*table)(char);
    char c;
    const char* text;
};
class OptionTextTest : public ::testing::TestWithParam<OptTextCase> {};

TEST_P(OptionTextTest, CharacterToText) { EXPECT_STREQ(GetParam().table(GetParam().c), GetParam().text); }
// The cases expecting 未知 pin the fallback: '5', '0' and '9' have no text in their tables.
INSTANTIATE_TEST_SUITE_P(Tables, OptionTextTest, ::testing::Values(
    OptTextCase{ExecResultText, '1', "持仓不够"}, OptTextCase{ExecResultText, 'n', "没有执行"},
    OptTextCase{ExecResultText, '5', "未知"}, OptTextCase{ExecResultMessageText, '9', "没有足够的历史成交"},
    OptTextCase{CtpHedgeFlagText, '3', "套保"}, OptTextCase{CtpHedgeFlagText, '1', "投机"},
    OptTextCase{SelfCloseFlagText, '3', "履约后期货"}, OptTextCase{SelfCloseFlagText, '0', "未知"},
    OptTextCase{SubmitStatusText, '4', "报单拒绝"}, OptTextCase{SubmitStatusText, '9', "未知"}));

}  // namespace
