#pragma once
// The client started in a fresh program folder with the sample instrument tables: its frame,
// the active page view and page openers, for tests of pages and the layout.
#include <gtest/gtest.h>

#include "framework/BasePageView.h"
#include "market/ChartData.h"
#include "market/InstrumentTables.h"
#include "market/SysControl.h"
#include "platform/afx/Document.h"
#include "platform/core/EventLoop.h"
#include "platform/wm/CmdUI.h"
#include "shell/ClientApp.h"
#include "shell/MainFrame.h"
#include "shell/VmSplitWnd.h"
#include "tests/market/SampleTables.h"
#include "tests/shell/ClientFolder.h"

class RunningFrameTest : public ClientFolder {
protected:
    void SetUp() override {
        ClientFolder::SetUp();
        AllowMultiRun();
        g_ScreenFileName.Empty();  // a screen saved or loaded by an earlier test of the suite
        char name[] = "vmClient";
        char* argv[] = {name, nullptr};
        m_app.SetCommandLine(1, argv);
        ASSERT_TRUE(m_app.InitInstance());
        m_pFrame = GetMainFrame();
        ASSERT_NE(m_pFrame, nullptr);
        ASSERT_TRUE(platform::PumpUntil([&] { return m_pFrame->m_pPageDoc != nullptr; }, 3000));
        InstallSampleStocks();
        InstallSampleFutures();
    }
    void TearDown() override {
        if (CWnd* pMain = AfxGetMainWnd()) pMain->DestroyWindow();
        platform::ProcessPendingEvents();
        // What the sample tables and the frame's start left in the process.
        FreeInstrumentTables();
        for (CStringArray& list : g_DefaultIndicatorLists) list.RemoveAll();
        g_SysControl.Clear();  // the frame's colours and fonts
        ClientFolder::TearDown();
    }

    CBasePageView* Active() { return DYNAMIC_DOWNCAST(CBasePageView, m_pFrame->GetActiveView()); }
    PaneState* State() { return Active()->m_pSplitWnd->GetPaneState(); }
    // The page opened in the active pane through the pending descriptor.
    int Open(uint16_t pageId, uint32_t subId = 0, InstrumentKey key = {}) {
        PageDescriptor& pd = m_pFrame->m_PendingPage;
        InitPageDescriptor(&pd);
        pd.pageId = pageId;
        pd.subId = subId;
        pd.code.key = key;
        return m_pFrame->SwitchPage();
    }
    // The check mark the frame's update handler gives the command, -1 none.
    int Checked(UINT nID) {
        struct CRecordCmdUI : CCmdUI {
            int nCheck { -1 };
            void SetCheck(int n) override { nCheck = n; }
        } ui;
        ui.m_nID = nID;
        ui.DoUpdate(m_pFrame, FALSE);
        return ui.nCheck;
    }
    int ViewCount() {
        int n = 0;
        for (POSITION pos = m_pFrame->m_pPageDoc->GetFirstViewPosition(); pos; ++n) m_pFrame->m_pPageDoc->GetNextView(pos);
        return n;
    }

    CClientApp m_app;
    CMainFrame* m_pFrame { nullptr };
};
