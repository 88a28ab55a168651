// The stop-loss and take-profit dialog run modally: the defaults it proposes from the variety,
// the last choice carried to the next dialog, an existing position stop and its removal, and
// the stepping of its fields.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "market/InstrumentTables.h"
#include "platform/core/EventLoop.h"
#include "platform/dialogs/Dialog.h"
#include "resources/Resources.h"
#include "tests/market/InstrumentFixture.h"
#include "trading/book/OrderBookRecords.h"
#include "trading/panels/StopProfitDlg.h"

namespace {

class StopProfitDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        FuturesTableBuilder b;
        b.AddFutures('0', "rb0410", "螺纹2410", "rb2410", 1);
        b.Install();
        FutVarityRecord v {};
        v.key[0] = '0';
        v.priceTick = 1;
        v.multiplier = 10;
        v.stopLossTicks = 15;
        v.takeProfitTicks = 0;
        v.trailingTicks = 8;
        g_FutVarietyList.SetSize(0);
        g_FutVarietyList.Add(v);
        g_FuturesContracts[0].futVarityIndex = 0;
        // The last choice is a global that outlives the dialog, so it is reset here; otherwise the
        // boxes ticked at opening would depend on the test that ran before.
        g_LastStopChoice = 0;
    }
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        g_FutVarietyList.RemoveAll();
        FreeInstrumentTables();
    }

    // A fully traded order of two lots in the table's single contract; flags 0 makes it a buy,
    // ORDER_SELL a sell.
    static OrderRecord Filled(BYTE flags, double fill) {
        OrderRecord o {};
        o.code.key = g_FuturesTable[0].key;
        o.code.index = 0;
        o.market = '0';
        o.flags = flags;
        o.fillPrice = fill;
        o.lots = o.lotsFilled = 2;
        return o;
    }
    static std::string Text(CWnd* p, int id) {
        CString text;
        p->GetDlgItemText(id, text);
        return text.c_str();
    }
    static bool Visible(CWnd* p, int id) { return p->GetDlgItem(id) && p->GetDlgItem(id)->IsWindowVisible(); }
    static void Click(CWnd* p, int id) {
        p->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)p->GetDlgItem(id)->GetSafeHwnd());
    }
    // CheckDlgButton changes the state without telling the dialog, so the click notice has to
    // follow; its handler is what shows the edit and fills in the proposed price.
    static void Check(CWnd* p, int id) {
        p->CheckDlgButton(id, BST_CHECKED);
        Click(p, id);
    }
    // Runs the dialog with the hook acting inside it; the dialog's result.
    INT_PTR Run(CStopProfitDlg& dlg, std::function<void(CStopProfitDlg*)> act) {
        // The hook holds act by reference, which works because DoModal returns before Run does.
        // act has to end the dialog itself, with OK, Cancel or the remove button.
        platform::SetModalDialogHook([&](CWnd* p) { act(static_cast<CStopProfitDlg*>(p)); });
        return dlg.DoModal();
    }
};

struct DefaultCase {
    const char* name;
    BYTE side;
    const char* stopLoss;
    const char* takeProfit;
};
class StopProfitDefaultTest : public StopProfitDlgTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(StopProfitDefaultTest, ProposesTheVarietyDefaults) {
    const DefaultCase& c = GetParam();
    const OrderRecord o = Filled(c.side, 3500);
    CStopProfitDlg dlg(&o, 0, nullptr);
    std::string sl, tp, trail;
    bool bEditHidden = false;
    // The controls are gone once DoModal returns, so their texts are copied out inside the hook
    // and compared afterwards.
    Run(dlg, [&](CStopProfitDlg* p) {
        // A field stays hidden until its box is ticked.
        bEditHidden = !Visible(p, 1040) && !Visible(p, 1041);
        Check(p, 1133);
        Check(p, 1134);
        Check(p, 1135);
        sl = Text(p, 1040);
        tp = Text(p, 1041);
        trail = Text(p, 1042);
        p->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(bEditHidden);
    EXPECT_EQ(sl, c.stopLoss);
    EXPECT_EQ(tp, c.takeProfit);  // no default of its own: 20 ticks
    EXPECT_EQ(trail, "8");
    EXPECT_EQ(dlg.m_nStopFlags, STOP_TRAILING | STOP_LOSS | STOP_TAKE_PROFIT);
    EXPECT_DOUBLE_EQ(dlg.m_dStopLoss, std::atof(c.stopLoss));
    EXPECT_DOUBLE_EQ(dlg.m_dTakeProfit, std::atof(c.takeProfit));
    EXPECT_DOUBLE_EQ(dlg.m_dTrailDistance, 8);
}

// A tick is one point and counts from the fill at 3500: a buy stops at 3500 - 15 = 3485 and takes
// profit at 3500 + 20 = 3520; a sell mirrors this to 3515 and 3480.
INSTANTIATE_TEST_SUITE_P(Cases, StopProfitDefaultTest, ::testing::Values(
    DefaultCase{"Buy", 0, "3485", "3520"},
    DefaultCase{"Sell", ORDER_SELL, "3515", "3480"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StopProfitDlgTest, LastChoiceOpensTheNextDialog) {
    const OrderRecord first = Filled(0, 3500);
    CStopProfitDlg dlg(&first, 0, nullptr);
    Run(dlg, [&](CStopProfitDlg* p) {
        Check(p, 1133);
        Check(p, 1134);
        p->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(g_LastStopChoice, STOP_LOSS | STOP_TAKE_PROFIT);
    // Another side and another fill show that only the choice of boxes is carried over. The prices
    // are worked out afresh: 3600 + 15 = 3615 and 3600 - 20 = 3580.
    const OrderRecord other = Filled(ORDER_SELL, 3600);
    CStopProfitDlg next(&other, 0, nullptr);
    // The flags start opposite to what is expected, so the checks fail if the hook does not run.
    bool bSl = false, bTp = false, bTrail = true;
    std::string sl, tp;
    Run(next, [&](CStopProfitDlg* p) {
        bSl = p->IsDlgButtonChecked(1133) && Visible(p, 1040);
        bTp = p->IsDlgButtonChecked(1134) && Visible(p, 1041);
        bTrail = p->IsDlgButtonChecked(1135) != 0;
        sl = Text(p, 1040);
        tp = Text(p, 1041);
        p->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(bSl);
    EXPECT_TRUE(bTp);
    EXPECT_FALSE(bTrail);
    EXPECT_EQ(sl, "3615");
    EXPECT_EQ(tp, "3580");
}

TEST_F(StopProfitDlgTest, ExistingPositionStopShowsItsValuesAndCanBeRemoved) {
    OrderRecord stop = Filled(0, 3500);
    stop.followUp = 3;  // the conditional order that watches the position
    stop.stopFlags = STOP_LOSS;
    // 3470 differs from the 3485 the variety would propose, so the test can tell the stored stop
    // from a fresh proposal.
    stop.stopLossPrice = 3470;
    CStopProfitDlg dlg(&stop, 1, nullptr);
    dlg.m_strDescription = "客户: 10001";
    std::string heading, sl, description;
    bool bRemove = false, bTp = true;
    const INT_PTR result = Run(dlg, [&](CStopProfitDlg* p) {
        heading = Text(p, 1110);
        description = Text(p, 1397);
        sl = Text(p, 1040);
        bRemove = Visible(p, 1120);
        bTp = p->IsDlgButtonChecked(1134) != 0;
        // The remove button ends the dialog by itself: DoModal returns IDOK, and m_nResult 16 is
        // what tells a removal from a plain OK.
        Click(p, 1120);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_nResult, 16);
    EXPECT_EQ(heading, "持仓信息");
    EXPECT_EQ(description, "客户: 10001");
    EXPECT_EQ(sl, "3470");
    EXPECT_TRUE(bRemove);
    EXPECT_FALSE(bTp);
}

TEST_F(StopProfitDlgTest, FieldsStepByTickAndStopAtZero) {
    const OrderRecord o = Filled(0, 3500);
    CStopProfitDlg dlg(&o, 0, nullptr);
    std::string down, up, zero, flags;
    Run(dlg, [&](CStopProfitDlg* p) {
        Check(p, 1133);
        p->StepField(1040, 1);  // Left: one tick less
        down = Text(p, 1040);
        // A negative step raises the price: two of them from 3484 give 3486.
        p->StepField(1040, -1);
        p->StepField(1040, -1);
        up = Text(p, 1040);
        p->SetDlgItemText(1040, "0");
        // A step down from 0 stays at 0, so the field does not turn negative.
        p->StepField(1040, 1);
        zero = Text(p, 1040);
        p->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(down, "3484");
    EXPECT_EQ(up, "3486");
    EXPECT_EQ(zero, "0");
    // A stop left at 0 is no stop.
    EXPECT_EQ(dlg.m_nStopFlags, 0);
    // OK stores the choice as well, so the box would not be ticked in the next dialog either.
    EXPECT_EQ(g_LastStopChoice, 0);
}

}  // namespace
