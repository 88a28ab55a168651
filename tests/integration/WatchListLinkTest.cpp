// The care-varieties panel's OK as the station sees it: request 0x340 for the changed panes only.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "market/InstrumentTables.h"
#include "market/SubscribedContracts.h"
#include "shell/CarePanes.h"
#include "shell/WatchListDlg.h"
#include "tests/integration/LinkClientFixture.h"

namespace {

// Proves that confirming a new contract in the care-varieties panel sends the station one
// additional 0x340 frame that describes the changed pane alone. The test first lets the start-up
// traffic settle and takes the number of such frames as its baseline. It then drives the real
// windows with command messages: menu command, lookup pick, OK. At the end it reads the new frame
// byte by byte and checks that the pane's record holds the picked contract.
class WatchListLinkTest : public LinkClientTest {
protected:
    std::vector<std::vector<BYTE>> CareRequests() {
        std::vector<std::vector<BYTE>> found;
        for (const auto& f : m_station[0]->Frames())
            if (TypeOf(f) == 0x340) found.push_back(f);
        return found;
    }
};

TEST_F(WatchListLinkTest, OkAsksForTheChangedPaneOnly) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());
    // A 0x340 request must already have been seen before the baseline is taken, otherwise the
    // start-up request could be mistaken for the one OK causes.
    ASSERT_TRUE(Pump([&] { return !m_pFrame->m_bFuturesInitPending && !CareRequests().empty(); }));
    ASSERT_GT(g_FuturesCount, 3);
    const size_t before = CareRequests().size();

    m_pFrame->m_nCarePaneMenuRow = 1;
    m_pFrame->SendMessage(WM_COMMAND, 35005);
    auto* pPanel = dynamic_cast<CWatchListDlg*>(m_pFrame->m_pPanels[1 + 1].get());
    ASSERT_NE(pPanel, nullptr);
    // Picking a contract that pane 1 already holds would change nothing, so there would be no new
    // request to wait for.
    int index = 0;  // a futures contract no pane watches
    while (index < g_FuturesCount &&
           std::any_of(std::begin(g_CarePanes), std::end(g_CarePanes), [&](const CarePaneRecord& pane) {
               return std::memcmp(&pane.item.key, &g_FuturesTable[index].key, sizeof pane.item.key) == 0;
           }))
        ++index;
    ASSERT_LT(index, g_FuturesCount);
    m_pFrame->m_CodeLookup.m_nPickedKey = 0x20000 + index;
    pPanel->SendMessage(WM_COMMAND, LOOKUP_PICK_CMD);
    pPanel->SendMessage(WM_COMMAND, IDOK);

    ASSERT_TRUE(Pump([&] { return CareRequests().size() == before + 1; }));
    const std::vector<BYTE> request = CareRequests().back();
    // The 19 bytes are 12 in front and one record of 7, matching the count of 1 in bytes 10 and
    // 11, low byte first. In the record, byte 12 is the market and bytes 13 to 16 are the
    // contract's index.
    ASSERT_EQ(request.size(), 12u + 7u);
    EXPECT_EQ(request[8], 0x02);                                         // pane 1 only
    EXPECT_EQ(request[9], g_SubscribedContracts.GetSize() + 3);
    EXPECT_EQ(request[10] | request[11] << 8, 1);
    EXPECT_EQ(request[12], g_FuturesTable[index].key.market);
    int32_t sent = 0;
    std::memcpy(&sent, &request[13], 4);
    EXPECT_EQ(sent, index);
    EXPECT_EQ(std::memcmp(&g_CarePanes[1].item.key, &g_FuturesTable[index].key, 7), 0);
}

}  // namespace
