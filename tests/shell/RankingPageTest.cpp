// The composite ranking page in the running frame: nine lists in a 3 x 3 grid under their title
// bands, each filled by its own reply, the current list moved with the arrow keys; and the
// frame's new empty block.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/DynamicMenus.h"
#include "market/IniFile.h"
#include "pages/BlockFiles.h"
#include "pages/ReportPageView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/shell/RunningFrame.h"

namespace {

class RankingPageTest : public RunningFrameTest {
protected:
    CSpecialReportPageView11* NinePage() {
        EXPECT_EQ(Open(272, 330, MakeKey(0x11, "")), 1);
        return DYNAMIC_DOWNCAST(CSpecialReportPageView11, Active());
    }
    // A reply of one list: the first n stocks of the table.
    void ReplyForList(CSpecialReportPageView11* pPage, int32_t bit, int n, int seqOffset = 0) {
        std::vector<BYTE> bytes(18 + 15 * (size_t)n, 0);
        const WORD type = 0x80A;
        const uint16_t seq = (uint16_t)(pPage->m_nReqSeq + seqOffset);
        const int16_t count = (int16_t)n;
        std::memcpy(&bytes[0], &type, 2);
        std::memcpy(&bytes[8], &seq, 2);
        std::memcpy(&bytes[10], &bit, 4);
        std::memcpy(&bytes[16], &count, 2);
        for (int i = 0; i < n; ++i) std::memcpy(&bytes[18 + 15 * (size_t)i], &g_StockTable[i].key, sizeof(InstrumentKey));
        VMNotifyData notify {};
        notify.size = sizeof notify;
        notify.kind = VMN_DATA;
        notify.event = VMN_DATA_COMPLETE;
        notify.total = (int)bytes.size();
        notify.done = notify.total;
        notify.data = bytes.data();
        pPage->SendMessage(g_WmLinkNotify, 0, (LPARAM)&notify);
    }
};

TEST_F(RankingPageTest, NineListsAreLaidOutThreeByThreeUnderTheirBands) {
    CSpecialReportPageView11* pPage = NinePage();
    ASSERT_NE(pPage, nullptr);
    std::set<int> lefts, tops;
    for (int i = 0; i < CSpecialReportPageView11::kLists; ++i) {
        CRankingTable* pTable = pPage->m_pTables[i];
        ASSERT_NE(pTable, nullptr);
        EXPECT_EQ(pTable->m_nListBit, CSpecialReportPageView11::ListBit(i));
        EXPECT_EQ(pTable->m_nValue, 6 * std::countr_zero((unsigned)pTable->m_nListBit));
        const CRect& table = pTable->m_rcPosition;
        const CRect& band = pPage->m_rcBands[i];
        ASSERT_FALSE(table.IsRectEmpty()) << i;
        // The band is the top 20 pixels of the pane; the table has the rest.
        EXPECT_EQ(band.Height(), 20);
        EXPECT_EQ(band.left, table.left);
        EXPECT_EQ(band.bottom, table.top);
        lefts.insert(table.left);
        tops.insert(table.top);
        if (i % 3) {
            EXPECT_GT(table.left, pPage->m_pTables[i - 1]->m_rcPosition.left) << i;
        }
        if (i >= 3) {
            EXPECT_GT(table.top, pPage->m_pTables[i - 3]->m_rcPosition.top) << i;
        }
    }
    EXPECT_EQ(lefts.size(), 3u);
    EXPECT_EQ(tops.size(), 3u);
    EXPECT_EQ(pPage->m_nCurList, 0);
    EXPECT_EQ(pPage->m_pTables[0]->m_nSelRow, 0);
    EXPECT_EQ(pPage->m_pTables[1]->m_nSelRow, -1);
}

TEST_F(RankingPageTest, AReplyFillsOnlyTheTableOfItsListBit) {
    CSpecialReportPageView11* pPage = NinePage();
    ASSERT_NE(pPage, nullptr);
    ReplyForList(pPage, 128, 4);
    for (int i = 0; i < CSpecialReportPageView11::kLists; ++i)
        EXPECT_EQ(pPage->m_pTables[i]->m_Received.size(), i == 7 ? 4u : 0u) << i;
    CString name;
    pPage->m_pTables[7]->GetCellText(0, 0, name);
    EXPECT_EQ(std::strncmp(name, g_StockTable[0].name, 4), 0);
    // Another request's reply is ignored.
    ReplyForList(pPage, 1, 3, 1);
    EXPECT_TRUE(pPage->m_pTables[0]->m_Received.empty());
}

TEST_F(RankingPageTest, ArrowsWalkTheListsAndEnterTakesTheSelectedStock) {
    CSpecialReportPageView11* pPage = NinePage();
    ASSERT_NE(pPage, nullptr);
    ReplyForList(pPage, 256, 3);
    pPage->m_pTables[8]->m_nSelRow = 2;
    pPage->m_nCurList = 8;
    pPage->SelectDrawObj(pPage->m_pTables[8], FALSE);
    // Right from the last list wraps to the first, which takes the selected row.
    EXPECT_EQ(pPage->HandleKey(VK_RIGHT, 1, 0), 1);
    EXPECT_EQ(pPage->m_nCurList, 0);
    EXPECT_EQ(pPage->m_nPrevList, 8);
    EXPECT_EQ(pPage->m_pTables[0]->m_nSelRow, 2);
    EXPECT_EQ(pPage->m_pTables[8]->m_nSelRow, -1);
    EXPECT_EQ(pPage->HandleKey(VK_LEFT, 1, 0), 1);
    EXPECT_EQ(pPage->m_nCurList, 8);
    pPage->m_pTables[8]->m_nSelRow = 1;
    g_SelectedCodeId = -1;
    EXPECT_EQ(pPage->HandleKey(VK_RETURN, 1, 0), 0);
    ASSERT_NE(g_pCurInstrument, nullptr);
    EXPECT_EQ(std::memcmp(&g_pCurInstrument->key, &g_StockTable[1].key, sizeof(InstrumentKey)), 0);
    EXPECT_EQ(g_CurInstrumentKind, 1);
    ASSERT_NE(pPage->GetCurrentCode(), nullptr);
}

TEST_F(RankingPageTest, NewEmptyBlockTakesTheNextIdThroughTheNameDialog) {
    std::vector<std::string> messages;
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        messages.push_back(text.str());
        return IDOK;
    });
    const int id = g_NextUserBlockId;
    for (const char* name : { "短线", "短线", "A=B" }) {
        platform::SetModalDialogHook([&](CWnd* w) {
            w->SetDlgItemText(1123, name);
            w->SendMessage(WM_COMMAND, IDOK);
        });
        m_pFrame->SendMessage(WM_COMMAND, 34932, 0);
    }
    platform::SetModalDialogHook(nullptr);
    platform::SetMessageBoxHook(nullptr);
    EXPECT_EQ(g_NextUserBlockId, id + 1);
    CString value;
    ReadIniString("UserBlock", "短线", value, g_BlkAttrCfgPath);
    EXPECT_EQ(atoi(value), id);
    std::string path = (const char*)BlockFilePath((DWORD)id);
    std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "已有同名自选板, 产生失败!");
    EXPECT_EQ(messages[1], kBadBlockNameText);
}

// The next block id is on disk as soon as a block takes one: a run that ends without its
// write-back hands out no id twice. A counter that fell behind the blocks (such a run before)
// passes over the ids they hold, and their files stay as they are.
TEST_F(RankingPageTest, ANewBlockWritesTheNextIdAtOnceAndPassesOverIdsInUse) {
    const int id = g_NextUserBlockId;
    CString text;
    text.Format("%d", id);
    WriteIniString("UserBlock", "老板块", text, g_BlkAttrCfgPath);
    std::string held = (const char*)BlockFilePath((DWORD)id);
    std::replace(held.begin(), held.end(), '\\', '/');
    std::filesystem::create_directories(std::filesystem::path(held).parent_path());
    { std::ofstream(held, std::ios::binary) << "held block"; }
    platform::SetModalDialogHook([&](CWnd* w) {
        w->SetDlgItemText(1123, "短线");
        w->SendMessage(WM_COMMAND, IDOK);
    });
    m_pFrame->SendMessage(WM_COMMAND, 34932, 0);
    platform::SetModalDialogHook(nullptr);
    CString value;
    ReadIniString("UserBlock", "短线", value, g_BlkAttrCfgPath);
    EXPECT_EQ(atoi(value), id + 1);
    ReadIniString("System", "NewBlkId", value, g_BlkAttrCfgPath);
    EXPECT_EQ(atoi(value), id + 2);
    std::ifstream file(held, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "held block");
}

}  // namespace
