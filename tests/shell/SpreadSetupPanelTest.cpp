// The multi-contract set-up panel in the running client: opened once by its command, contracts
// from the code lookup, relative contracts stored so that "主力" and "指数" mean the main
// contract and the index, the refusals of OK, the saved set-ups, and OK opening the spread page.
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/ChartLayouts.h"
#include "analysis/SpreadChart.h"
#include "analysis/TechAnalisysPageView.h"
#include "framework/CodeLookupPopup.h"
#include "market/ChartData.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/SimInput.h"
#include "shell/SpreadSetupPanel.h"
#include "tests/shell/RunningFrame.h"

namespace {

// Sample futures: 0 rb2405 (rank 1), 1 rb2410 (rank 2), 6 an option.
enum { RB05 = 0, RB10 = 1, OPTION = 6 };
// The menu command that opens the set-up panel; sent again while the panel is open, it must not
// make a second one.
constexpr UINT kSpreadCommand = 32997;

class SpreadSetupPanelTest : public RunningFrameTest {
protected:
    void SetUp() override {
        RunningFrameTest::SetUp();
        // Both sample contracts are entered under one variety, because a relative contract is
        // counted among the listed contracts of its variety.
        InstallFuturesVarieties({ MakeVariety('0', "rb0") });
        const int v = VarietyIndexOf('0', "rb0");
        AddToVarietyRow(v, RB05);
        AddToVarietyRow(v, RB10);
        std::memset(g_SpreadAnalysisSetup, 0, sizeof g_SpreadAnalysisSetup);
        // Message boxes are answered with OK at once and their texts kept, so a test can check
        // which refusal came and how many there were.
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_Asked.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxHook(nullptr);
        RunningFrameTest::TearDown();
        // The saved set-ups and the shared one are globals. They are cleared after the frame is
        // gone, so anything stored while it closes is cleared too.
        g_SpreadLayouts.records.RemoveAll();
        g_SpreadLayouts.changed = 0;
        std::memset(g_SpreadAnalysisSetup, 0, sizeof g_SpreadAnalysisSetup);
    }
    // Looked up afresh on each call, since OK closes the panel; null means it is not open.
    CSpreadSetupPanel* Panel() {
        return dynamic_cast<CSpreadSetupPanel*>(m_pFrame->m_pPanels[SPREAD_SETUP_PANEL_ID - 0x800].get());
    }
    CSpreadSetupPanel* OpenPanel() {
        m_pFrame->SendMessage(WM_COMMAND, kSpreadCommand, 0);
        platform::ProcessPendingEvents();
        return Panel();
    }
    CString Text(int id) {
        CString s;
        Panel()->GetDlgItemText(id, s);
        return s;
    }
    // The combo box of contract n, counted from 0. Like the other helpers that go through Panel(),
    // it needs an open panel.
    CComboBox& Relative(int n) { return *static_cast<CComboBox*>(Panel()->GetDlgItem(1031 + n)); }
    CListCtrl& Records() { return *static_cast<CListCtrl*>(Panel()->GetDlgItem(1331)); }
    void Click(int id) {
        CWnd* pButton = Panel()->GetDlgItem(id);
        CRect r;
        pButton->GetClientRect(&r);
        platform::SimulateClick(pButton->m_hWnd, r.CenterPoint());
        platform::ProcessPendingEvents();
    }
    // Stands in for a choice in the code lookup: the key, 0x20000 plus the index in the futures
    // table, is left in the lookup, and then the command tells the panel to fetch it. The key must
    // come first.
    void Pick(int futuresIndex) {
        m_pFrame->m_CodeLookup.m_nPickedKey = 0x20000 + futuresIndex;
        Panel()->SendMessage(WM_COMMAND, LOOKUP_PICK_CMD, 0);
    }
    // Finds the group a button belongs to, so that only its own group is cleared: 1149 falls in
    // 1148 to 1156, 1147 in 1146 to 1147, lower numbers in 1295 to 1298.
    void Radio(int id) {
        const int first = id >= 1148 ? 1148 : id >= 1146 ? 1146 : 1295;
        const int last = id >= 1148 ? 1156 : id >= 1146 ? 1147 : 1298;
        Panel()->CheckRadioButton(first, last, id);
    }
    // Contracts lie one after another, 10 bytes each, so contract 1 starts at byte 10 and four of
    // them fill the first 40 bytes.
    const CodeItem& Contract(int n) const { return *reinterpret_cast<const CodeItem*>(g_SpreadAnalysisSetup + 10 * n); }

    std::vector<CString> m_Asked;
};

TEST_F(SpreadSetupPanelTest, TheMainContractChoiceOpensTheSpreadPage) {
    CSpreadSetupPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    m_pFrame->SendMessage(WM_COMMAND, kSpreadCommand, 0);  // one panel at a time
    EXPECT_EQ(Panel(), panel);
    EXPECT_EQ(Relative(0).GetCount(), 9);
    // Each pick fills the contract whose radio button is marked and moves the mark on; after two
    // picks it has gone from 1295 to 1297.
    Pick(RB05);
    Pick(RB10);
    EXPECT_EQ(Text(1305), "rb2405");
    EXPECT_EQ(Text(1306), "rb2410");
    EXPECT_EQ(panel->GetCheckedRadioButton(1295, 1298), 1297);  // on to contract D
    EXPECT_TRUE(Relative(0).IsWindowEnabled());
    Relative(0).SetCurSel(7);  // "主力"
    Relative(1).SetCurSel(0);
    Radio(1147);               // spread first
    Panel()->SetDlgItemText(1159, "2");
    Panel()->SetDlgItemText(1160, "-15.5");
    Radio(1149);               // week
    Click(IDOK);
    platform::ProcessPendingEvents();
    EXPECT_TRUE(m_Asked.empty());
    EXPECT_EQ(Panel(), nullptr);
    auto* page = DYNAMIC_DOWNCAST(CQhTechCompView, Active());
    ASSERT_NE(page, nullptr);
    // The page took the set-up and left the contracts of the shared one cleared.
    for (int i = 0; i < 40; ++i) ASSERT_EQ(g_SpreadAnalysisSetup[i], 0) << i;
    // Byte 9 of a contract is its selector. Row 7 of the combo box is stored as the main contract,
    // row 0 as the exact code.
    EXPECT_EQ(page->m_Setup[SPREAD_CONTRACT_A + 9], SPREAD_SELECTOR_MAIN);
    EXPECT_EQ(page->m_Setup[SPREAD_CONTRACT_B + 9], CODE_EXACT);
    EXPECT_EQ(page->m_Setup[SPREAD_SETUP_RATIO], 0);
    EXPECT_EQ(page->m_Setup[SPREAD_SETUP_PERIOD], KPERIOD_WEEK);
    float k = 0, m = 0;
    // The set-up is a byte array, so the floats are copied out and not read through a cast
    // pointer, which would need the right alignment.
    std::memcpy(&k, page->m_Setup + SPREAD_SETUP_MULTIPLIER, 4);
    std::memcpy(&m, page->m_Setup + SPREAD_SETUP_ADDEND, 4);
    EXPECT_FLOAT_EQ(k, 2.0f);
    EXPECT_FLOAT_EQ(m, -15.5f);
    ASSERT_NE(page->Chart(), nullptr);
    // The choice also reached the chart: its first leg uses the main contract, not only the stored
    // set-up.
    EXPECT_EQ(page->Chart()->m_Legs[0].variant, VARIANT_MAIN);
    EXPECT_NE(page->Chart()->BuildTitle().Find("主力"), -1);
}

TEST_F(SpreadSetupPanelTest, OkRefusesMissingContractsAndMinuteRelativeCharts) {
    ASSERT_NE(OpenPanel(), nullptr);
    Pick(RB05);
    // Only the first contract is filled, so OK refuses and the panel stays open; the steps below
    // go on with the same panel.
    Click(IDOK);
    ASSERT_EQ(m_Asked.size(), 1u);
    EXPECT_EQ(m_Asked[0], "合约代码输入有误");
    ASSERT_NE(Panel(), nullptr);

    Pick(OPTION);  // no listed contracts to count: no relative contract
    EXPECT_FALSE(Relative(1).IsWindowEnabled());
    Relative(0).SetCurSel(2);  // "C2"
    Radio(1151);               // 5 minutes
    Click(IDOK);
    ASSERT_EQ(m_Asked.size(), 2u);
    EXPECT_EQ(m_Asked[1], "相对合约连续图 周期只能选日、月、周!");
    ASSERT_NE(Panel(), nullptr);
    // The refused OK had already written the choices to the shared set-up: "C2" as selector 2, the
    // option as an exact code.
    EXPECT_EQ(Contract(0).selector, 2);
    EXPECT_EQ(Contract(1).selector, CODE_EXACT);

    Radio(1148);  // day
    Click(IDOK);
    // Still two messages: with the day period the same relative contract is accepted.
    EXPECT_EQ(m_Asked.size(), 2u);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_NE(DYNAMIC_DOWNCAST(CQhTechCompView, Active()), nullptr);
}

TEST_F(SpreadSetupPanelTest, ASavedSetupIsTakenAndTheLastOneDeleted) {
    SpreadLayoutRecord saved {};
    saved.contracts[0] = CodeItem { g_FuturesTable[RB05].key, (int16_t)RB05, CODE_EXACT };
    saved.contracts[1] = CodeItem { g_FuturesTable[RB10].key, (int16_t)RB10, SPREAD_SELECTOR_INDEX };
    saved.ratioFirst = 1;
    saved.multiplier = 1;
    saved.period = KPERIOD_MONTH;
    // Lies outside the 40 bytes copied below, as does the period. Finding both in the shared
    // set-up later shows they came from the saved record.
    saved.block.paneCount = 2;
    g_SpreadLayouts.records.Add(saved);
    // The set-up equals the saved one: its row is selected and its layout taken.
    std::memcpy(g_SpreadAnalysisSetup, &saved, 40);
    ASSERT_NE(OpenPanel(), nullptr);
    ASSERT_EQ(Records().GetItemCount(), 1);
    EXPECT_FALSE(Records().GetItemText(0, 1).IsEmpty());  // A's name
    EXPECT_EQ(Records().GetItemText(0, 0), "1");
    EXPECT_EQ(Records().GetItemText(0, 4), "指数");
    EXPECT_EQ(Panel()->m_nOpenedRow, 0);
    // Row 8 is the index, the counterpart of the selector saved for the second contract.
    EXPECT_EQ(Relative(1).GetCurSel(), 8);
    EXPECT_EQ(g_SpreadAnalysisSetup[SPREAD_SETUP_PERIOD], KPERIOD_MONTH);
    EXPECT_EQ(reinterpret_cast<SpreadLayoutRecord*>(g_SpreadAnalysisSetup)->block.paneCount, 2);
    // The period buttons run day, week, month from 1148, so month is 1150.
    EXPECT_EQ(Panel()->GetCheckedRadioButton(1148, 1156), 1150);

    Records().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // Deletes the selected row. With it go the saved record, the contracts of the shared set-up
    // and the shown code, and the mark returns to the first contract.
    Click(3);
    EXPECT_EQ(Records().GetItemCount(), 0);
    EXPECT_EQ(g_SpreadLayouts.records.GetSize(), 0);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(g_SpreadAnalysisSetup[i], 0) << i;
    EXPECT_EQ(Text(1305), "");
    EXPECT_EQ(Panel()->GetCheckedRadioButton(1295, 1298), 1295);
}

}  // namespace
