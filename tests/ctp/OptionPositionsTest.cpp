// The front's option positions to exercise: the long calls every account starts with, the lots
// frozen by waiting declarations in the position rows, and the exchange's verdict on them.
#include <cstring>
#include <map>
#include <string>

#include "tests/ctp/CtpHarness.h"

namespace {

// Starts a front with option positions switched on, logs one client in, and follows one exercise
// declaration through to its result. SetUp puts the switch into config before StartFront, then
// keeps the logged-in client for the test. OptionRows sends a new position query on each call, so
// the checks before the declaration, while it waits and after the verdict each see the front's
// current answer.
class CtpOptionPositionsTest : public CtpTest {
protected:
    void SetUp() override {
        CtpTest::SetUp();
        config.bOptionPositions = true;
        StartFront();
        m_pOptClient = &NewClient();
        m_pOptClient->Start(front->Port());
        ASSERT_TRUE(m_pOptClient->LogIn());
    }
    // The long rows by instrument: lots, today's lots, lots frozen for exercise.
    struct OptRow {
        int lots { 0 }, today { 0 }, strikeFrozen { 0 }, rows { 0 };
    };
    std::map<std::string, OptRow> OptionRows() {
        CThostFtdcQryInvestorPositionField q {};
        ctpwire::SetText(q.BrokerID, kBroker);
        ctpwire::SetText(q.InvestorID, kUser);
        std::map<std::string, OptRow> out;
        for (auto& e : m_pOptClient->Query([&](int id) { return m_pOptClient->api->ReqQryInvestorPosition(&q, id); })) {
            // An entry without a record holds no position; skipping it keeps a blank instrument
            // out of the map.
            if (e.record.empty()) continue;
            const auto r = e.As<CThostFtdcInvestorPositionField>();
            OptRow& row = out[r.InstrumentID];
            // One instrument may come in several rows, so lots add up while strikeFrozen keeps the
            // value of the last row read.
            row.lots += r.Position;
            row.today += r.TodayPosition;
            row.strikeFrozen = r.StrikeFrozen;
            ++row.rows;
        }
        return out;
    }
    CtpClient* m_pOptClient { nullptr };
};

TEST_F(CtpOptionPositionsTest, LongCallsAreExercisedAtTheExchangesVerdict) {
    std::map<std::string, OptRow> rows = OptionRows();
    ASSERT_EQ(rows.size(), 2u);
    std::string shfe, dce;
    for (const auto& [id, row] : rows) {
        const BrokerInstrument* in = front->Book().Instruments().Find(id);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->productClass, THOST_FTDC_PC_Options);
        (in->exchange == "SHFE" ? shfe : dce) = id;
    }
    EXPECT_EQ(rows[shfe].lots, 5);
    EXPECT_EQ(rows[shfe].today, 2);
    EXPECT_EQ(rows[shfe].rows, 2);  // older and today's lots apart
    EXPECT_EQ(rows[dce].lots, 5);

    CThostFtdcInputExecOrderField e {};
    ctpwire::SetText(e.BrokerID, kBroker);
    ctpwire::SetText(e.InvestorID, kUser);
    ctpwire::SetText(e.InstrumentID, dce.c_str());
    ctpwire::SetText(e.ExecOrderRef, "9");
    e.Volume = 5;
    e.OffsetFlag = THOST_FTDC_OF_Close;
    e.HedgeFlag = THOST_FTDC_HF_Speculation;
    e.ActionType = THOST_FTDC_ACTP_Exec;
    ASSERT_EQ(m_pOptClient->api->ReqExecOrderInsert(&e, m_pOptClient->NextId()), 0);
    ASSERT_TRUE(WaitFor([&] { return m_pOptClient->spi.Count("OnRtnExecOrder") == 1; }));
    // All 5 lots are declared, so all 5 are frozen while the position itself still stands.
    EXPECT_EQ(OptionRows()[dce].strikeFrozen, 5);

    EXPECT_EQ(front->Control("exercise " + std::string(kBroker) + " " + kUser + " 0"), "ok exercise 1");
    // The count is cumulative: the first return came from the insert, the second carries the
    // verdict, hence index 1 below.
    ASSERT_TRUE(WaitFor([&] { return m_pOptClient->spi.Count("OnRtnExecOrder") == 2; }));
    EXPECT_EQ(m_pOptClient->spi.Events("OnRtnExecOrder")[1].As<CThostFtdcExecOrderField>().ExecResult, THOST_FTDC_OER_OK);
    rows = OptionRows();
    // count() is used because operator[] would add a zero row for a missing instrument.
    EXPECT_EQ(rows.count(dce), 0u);  // exercised: the position is gone
    EXPECT_EQ(rows[shfe].lots, 5);
}

}  // namespace
