// The indicator parameter dialogs: the built-in indicators' integers (stored values shown, ranges
// enforced, OK writing the list back to the configuration file) and a formula indicator's
// parameters and colours, applied while the dialog is open and put back by Cancel.
#include <gtest/gtest.h>

#include "analysis/IndicatorParamDialogs.h"
#include "framework/GridCtrl.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/wm/SimInput.h"
#include "tests/analysis/FormulaRun.h"
#include "tests/analysis/ModalDialogTest.h"

namespace {

class IntParamDialogTest : public ModalDialogTest {
protected:
    void SetUp() override {
        ModalDialogTest::SetUp();
        Write("vmClient.cfg", "[MIKE]\r\n12=30;\r\n");
    }
};

TEST_F(IntParamDialogTest, MikeRefusesZeroDaysAndWritesTheDaysGiven) {
    CIndicatorIntParamDlg dlg("MIKE", "12", 1);
    EXPECT_EQ(dlg.m_nValues[0], 30);
    m_drive = [](CWnd* w) {
        EXPECT_EQ(Text(w, 1002), "30");
        SetText(w, 1002, "0");
        w->SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(w->ContinueModal());  // refused: the dialog stays
        SetText(w, 1002, "40");
        w->SendMessage(WM_COMMAND, IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(m_messages.size(), 1u);
    int values[2] = {};
    EXPECT_EQ(ReadIniIntValues("MIKE", "12", values, 2), 1);
    EXPECT_EQ(values[0], 40);
}

TEST_F(IntParamDialogTest, VolumeAveragesStartAtTheirDefaultsAndTakeZero) {
    CIndicatorIntParamDlg dlg("VOLTICK", "0", 2);
    EXPECT_EQ(dlg.m_nValues[0], 5);
    EXPECT_EQ(dlg.m_nValues[1], 10);
    m_drive = [](CWnd* w) {
        SetText(w, 1002, "0");
        SetText(w, 1003, "20");
        w->SendMessage(WM_COMMAND, IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(m_messages.empty());
    int values[2] = {};
    ASSERT_EQ(ReadIniIntValues("VOLTICK", "0", values, 2), 2);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 20);
    EXPECT_NE(Read("vmClient.cfg").find("0=0;20;"), std::string::npos);
}

TEST_F(IntParamDialogTest, CancelWritesNothing) {
    CIndicatorIntParamDlg dlg("MIKE", "12", 1);
    m_drive = [](CWnd* w) { SetText(w, 1002, "99"); };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Read("vmClient.cfg"), "[MIKE]\r\n12=30;\r\n");
}

TEST_F(IntParamDialogTest, BuiltInIndicatorsOpenTheirDialogAndReadTheirKeyAgain) {
    Write("vmClient.cfg", "[MIKE2]\r\n12=30;\r\n[VOLTICK]\r\n12=5;10;\r\n");
    CTechAnalysisMIKE mike;
    std::snprintf(mike.m_szParamKey, sizeof mike.m_szParamKey, "12");
    m_drive = [](CWnd* w) { SetText(w, 1002, "40"); };
    EXPECT_EQ(mike.EditParams(nullptr), 0);  // cancelled
    EXPECT_EQ(mike.m_Params[0], 25);
    m_drive = [](CWnd* w) {
        EXPECT_EQ(Text(w, 1002), "30");
        SetText(w, 1002, "40");
        w->SendMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(mike.EditParams(nullptr), 1);
    EXPECT_EQ(mike.m_Params[0], 40);

    CTechAnalysisVolume volume;
    std::snprintf(volume.m_szParamKey, sizeof volume.m_szParamKey, "12");
    m_drive = [](CWnd* w) {
        SetText(w, 1003, "20");
        w->SendMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(volume.EditParams(nullptr), 1);
    ASSERT_GE(volume.m_Params.size(), 2u);
    EXPECT_EQ(volume.m_Params[1], 20);
}

// A formula indicator over fixed bars with one parameter N (1..10, now 5) and two lines.
class FormulaParamDialogTest : public IntParamDialogTest {
protected:
    void SetUp() override {
        IntParamDialogTest::SetUp();
        platform::SetModalDialogHook([this](CWnd* w) {
            if (auto* chooser = dynamic_cast<CColorDialog*>(w)) {
                chooser->SetCurrentColor(m_chosen);
                chooser->EndDialog(IDOK);
                return;
            }
            if (m_drive) m_drive(w);
            if (w->ContinueModal()) w->SendMessage(WM_COMMAND, IDCANCEL);
        });
        m_run.Param("N", 5);
        m_run.m_pFormula->m_Params[0].minimum = 1;
        m_run.m_pFormula->m_Params[0].maximum = 10;
        ASSERT_TRUE(m_run.Compile("MAN:MA(CLOSE,N);\nPX:CLOSE;"));
        m_run.m_pFormula->m_nVisibleLines = ' ';
        m_run.Run(FixedBars(30));
    }
    double Average(int bar, int n) const {
        double sum = 0;
        for (int k = bar - n + 1; k <= bar; ++k) sum += m_run.m_Bars[(size_t)k].close / 100.0;
        return sum / n;
    }
    double Line0(int bar) { return m_run.m_Obj.GetLineValues(0)[bar]; }
    static void Spin(CWnd* w, int row, int delta) {
        NMUPDOWN nm {};
        nm.hdr.hwndFrom = w->GetDlgItem(1369 + row)->m_hWnd;
        nm.hdr.idFrom = (UINT_PTR)(1369 + row);
        nm.hdr.code = UDN_DELTAPOS;
        nm.iDelta = delta;
        w->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
    void PickColour(CWnd* w, int row, COLORREF colour) {
        auto* grid = static_cast<CGridCtrl*>(w->GetDlgItem(1359));
        CRect cell;
        ASSERT_TRUE(grid->GetCellRect(row, 1, &cell));
        m_chosen = colour;
        platform::SimulateMouse(grid->m_hWnd, WM_LBUTTONDBLCLK, cell.CenterPoint());
    }

    FormulaRun m_run;
    COLORREF m_chosen { 0 };
};

TEST_F(FormulaParamDialogTest, EditsReachTheIndicatorAtOnceAndCancelPutsEverythingBack) {
    CTechObjFormer& obj = m_run.m_Obj;
    const COLORREF colourAtOpen = obj.GetLineColour(0);
    ASSERT_NEAR(Line0(20), Average(20, 5), 1e-3);
    m_drive = [&](CWnd* w) {
        EXPECT_EQ(Text(w, 1266), "5");
        EXPECT_TRUE(w->GetDlgItem(1278)->GetStyle() & WS_VISIBLE);
        Spin(w, 0, 1);
        Spin(w, 0, 1);
        EXPECT_EQ(Text(w, 1266), "7");
        EXPECT_EQ(obj.m_fCurParams[0], 7);
        EXPECT_NEAR(Line0(20), Average(20, 7), 1e-3);
        for (int i = 0; i < 5; ++i) Spin(w, 0, 1);  // stops at the maximum
        EXPECT_EQ(Text(w, 1266), "10");
        PickColour(w, 0, RGB(1, 2, 3));
        EXPECT_EQ(obj.GetLineColour(0), RGB(1, 2, 3));
        SetText(w, 1278, "1");
        EXPECT_EQ(obj.VisibleLineCount(), 1);
        w->SendMessage(WM_COMMAND, IDCANCEL);
    };
    EXPECT_EQ(obj.EditParams(nullptr), 0);
    EXPECT_EQ(obj.m_fCurParams[0], 5);
    EXPECT_NEAR(Line0(20), Average(20, 5), 1e-3);
    EXPECT_EQ(obj.GetLineColour(0), colourAtOpen);
    EXPECT_EQ(obj.m_LineInfo[0].colour, (COLORREF)-1);
    EXPECT_EQ(m_run.m_pFormula->m_nVisibleLines, ' ');
    EXPECT_EQ(obj.VisibleLineCount(), 2);
}

// A value above the maximum is saved as the maximum; the personal-only switch decides whether
// the formula's own current value follows the indicator.
TEST_F(FormulaParamDialogTest, OkClampsAndPersonalOnlyKeepsTheFormulasValue) {
    struct Case {
        bool personalOnly;
        float formulaAfter;
    };
    for (const Case c : {Case {true, 5}, Case {false, 10}}) {
        SCOPED_TRACE(c.personalOnly);
        CTechObjFormer& obj = m_run.m_Obj;
        m_run.m_pFormula->m_Params[0].current = 5;
        obj.m_fCurParams[0] = 5;
        m_drive = [&](CWnd* w) {
            SetText(w, 1266, "99");
            if (!c.personalOnly) w->GetDlgItem(1333)->SendMessage(BM_CLICK);
            w->SendMessage(WM_COMMAND, IDOK);
            EXPECT_EQ(Text(w, 1266), "10");
        };
        EXPECT_EQ(obj.EditParams(nullptr) & 1, 1);
        EXPECT_EQ(obj.m_fCurParams[0], 10);
        EXPECT_EQ(m_run.m_pFormula->m_Params[0].current, c.formulaAfter);
    }
}

TEST_F(FormulaParamDialogTest, WithoutAnIndicatorOnlyOkGivesValuesAndNoColoursAreShown) {
    float values[6] = {5};
    for (const int button : {IDCANCEL, IDOK}) {
        CIndicatorParamDlg dlg(nullptr, m_run.m_pFormula, values, nullptr, nullptr, nullptr);
        m_drive = [&](CWnd* w) {
            EXPECT_FALSE(w->GetDlgItem(1359)->GetStyle() & WS_VISIBLE);
            Spin(w, 0, -1);
            EXPECT_EQ(Text(w, 1266), "4");
            w->SendMessage(WM_COMMAND, button);
        };
        EXPECT_EQ(dlg.DoModal(), button);
        EXPECT_EQ(dlg.m_fCurrent[0], button == IDOK ? 4 : 5);
        EXPECT_EQ(dlg.m_bChanged, button == IDOK ? 1 : 0);
    }
    EXPECT_EQ(m_run.m_Obj.m_fCurParams[0], 5);
    EXPECT_EQ(m_run.m_pFormula->m_Params[0].current, 5);
}

}  // namespace
