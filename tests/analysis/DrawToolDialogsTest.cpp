// The drawing tools' dialogs: the continuous-use boxes against the mask, and the text note's
// height range, spin steps that keep the typed text, and its colour and swatch.
#include <gtest/gtest.h>

#include "analysis/DrawToolDialogs.h"
#include "market/FrameSettings.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/gdi/DC.h"
#include "platform/wm/ControlDefs.h"
#include "tests/analysis/ModalDialogTest.h"

namespace {

class DrawToolDialogsTest : public ModalDialogTest {
protected:
    void SetUp() override {
        ModalDialogTest::SetUp();
        // The mask is a program global that the dialog's OK writes, so it is kept here and put
        // back in TearDown.
        m_savedMask = g_ToolDrawing;
    }
    void TearDown() override {
        g_ToolDrawing = m_savedMask;
        ModalDialogTest::TearDown();
    }
    // Sends the dialog the notification an up-down control gives its parent before a step, so the
    // handler runs without a real click. A delta of -1 raises the height and 1 lowers it.
    static void Spin(CWnd* w, int delta) {
        NMUPDOWN nm {};
        nm.hdr.hwndFrom = w->GetDlgItem(CDrawTextNoteDlg::IDC_SPIN)->GetSafeHwnd();
        nm.hdr.idFrom = CDrawTextNoteDlg::IDC_SPIN;
        nm.hdr.code = UDN_DELTAPOS;
        nm.iDelta = delta;
        w->SendMessage(WM_NOTIFY, CDrawTextNoteDlg::IDC_SPIN, (LPARAM)&nm);
    }
    int m_savedMask { 1 };
};

TEST_F(DrawToolDialogsTest, BoxesFollowAndSetTheContinuousMask) {
    g_ToolDrawing = 0x100 | 0x20 | 0x01;  // a bit beyond the boxes stays as it is
    CDrawToolSetDlg dlg;
    m_drive = [](CWnd* w) {
        // Box 1132 + k shows bit k: 0x01 ticks the first and 0x20 the sixth, while 0x100 is bit 8
        // and has no box.
        const UINT expected[] = { 1, 0, 0, 0, 0, 1, 0 };
        for (int k = 0; k < 7; ++k) EXPECT_EQ(w->IsDlgButtonChecked(1132 + k), expected[k]) << k;
        w->CheckDlgButton(1132, BST_UNCHECKED);
        w->CheckDlgButton(1136, BST_CHECKED);
        w->SendMessage(WM_COMMAND, IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Bit 0 was unticked and bit 4 ticked, 0x121 becoming 0x130.
    EXPECT_EQ(g_ToolDrawing, 0x100 | 0x20 | 0x10);

    CDrawToolSetDlg cancelled;
    // Box 1138 is bit 6; cancelling must not add 0x40.
    m_drive = [](CWnd* w) { w->CheckDlgButton(1138, BST_CHECKED); };
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(g_ToolDrawing, 0x100 | 0x20 | 0x10);
}

TEST_F(DrawToolDialogsTest, FontHeightOutsideItsRangeIsRefusedOnOk) {
    CDrawTextNoteDlg dlg("");
    m_drive = [](CWnd* w) {
        EXPECT_EQ(Text(w, CDrawTextNoteDlg::IDC_HEIGHT), "10");
        SetText(w, CDrawTextNoteDlg::IDC_TEXT, "注意");
        for (const char* refused : { "0", "101" }) {
            SetText(w, CDrawTextNoteDlg::IDC_HEIGHT, refused);
            w->SendMessage(WM_COMMAND, IDOK);
            EXPECT_TRUE(w->ContinueModal()) << refused;
        }
        // 100 is the top of the range and is still accepted, 101 is not.
        SetText(w, CDrawTextNoteDlg::IDC_HEIGHT, "100");
        w->SendMessage(WM_COMMAND, IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(dlg.m_nFontHeight, 100);
    EXPECT_EQ(dlg.m_strText, "注意");
}

// The spin steps the height member past the range; the text typed before stays.
TEST_F(DrawToolDialogsTest, SpinStepsTheHeightAndKeepsTheTypedText) {
    CDrawTextNoteDlg dlg("旧");
    dlg.m_nFontHeight = 100;
    m_drive = [](CWnd* w) {
        EXPECT_EQ(Text(w, CDrawTextNoteDlg::IDC_TEXT), "旧");
        SetText(w, CDrawTextNoteDlg::IDC_TEXT, "新的文字");
        // Starts from the 100 set before DoModal: -1 gives 101, then two steps of 1 give 99.
        Spin(w, -1);
        EXPECT_EQ(Text(w, CDrawTextNoteDlg::IDC_HEIGHT), "101");
        EXPECT_EQ(Text(w, CDrawTextNoteDlg::IDC_TEXT), "新的文字");
        Spin(w, 1);
        Spin(w, 1);
        EXPECT_EQ(Text(w, CDrawTextNoteDlg::IDC_HEIGHT), "99");
        EXPECT_EQ(Text(w, CDrawTextNoteDlg::IDC_TEXT), "新的文字");
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The step writes the member directly, so the height stays 99 although the dialog was
    // cancelled.
    EXPECT_EQ(dlg.m_nFontHeight, 99);
}

TEST_F(DrawToolDialogsTest, ColourDialogSetsOrKeepsTheColourAndTheSwatchShowsIt) {
    CDrawTextNoteDlg dlg("");
    dlg.m_crText = RGB(10, 20, 30);
    COLORREF offered = 0;
    bool choose = false;
    COLORREF painted = 0;
    // The drive is called for the note dialog and again for the colour dialog it opens, so the
    // window's type decides the branch.
    m_drive = [&](CWnd* w) {
        if (auto* chooser = dynamic_cast<CColorDialog*>(w)) {
            offered = chooser->GetColor();
            if (choose) {
                chooser->SetCurrentColor(RGB(200, 0, 0));
                chooser->EndDialog(IDOK);
            }
            // With choose still false the chooser is left open here and ends cancelled.
            return;
        }
        w->SendMessage(WM_COMMAND, CDrawTextNoteDlg::IDC_COLOUR);  // cancelled
        choose = true;
        w->SendMessage(WM_COMMAND, CDrawTextNoteDlg::IDC_COLOUR);
        // Painting the dialog again paints the swatch with it.
        w->Invalidate();
        // UpdateWindow paints at once, so the pixel read below already has the new colour.
        w->UpdateWindow();
        CRect swatch;
        w->GetDlgItem(CDrawTextNoteDlg::IDC_SWATCH)->GetWindowRect(swatch);
        // CClientDC counts from the client area, while GetWindowRect gives screen coordinates.
        w->ScreenToClient(swatch);
        CClientDC dc(w);
        painted = dc.GetPixel(swatch.CenterPoint().x, swatch.CenterPoint().y);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The value is written on both openings, so it also shows that the cancelled one left the
    // colour alone.
    EXPECT_EQ(offered, RGB(10, 20, 30));
    EXPECT_EQ(dlg.m_crText, RGB(200, 0, 0));
    EXPECT_EQ(painted, RGB(200, 0, 0));
}

}  // namespace
