// The after-hours download from the menu command to the bar files: the settings dialog's
// request goes to the station, its file transfer lands in phtemp and is merged at the end.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Ini.h"
#include "shell/DownloadSettingsDlg.h"
#include "tests/integration/LinkClientFixture.h"
#include "tools/station/InitialData.h"

namespace {

class AfterHoursLinkTest : public LinkClientTest, public ::testing::WithParamInterface<bool> {
protected:
    // Daily and five-minute bars of the Shanghai futures exchange from 2026/02/02, and the
    // company text of 600000.
    void ChooseInDialog() {
        platform::SetModalDialogHook([](CWnd* pDialog) {
            auto* d = dynamic_cast<CDownloadSettingsDlg*>(pDialog);
            if (!d) {
                static_cast<CDialog*>(pDialog)->EndDialog(IDCANCEL);
                return;
            }
            CDownloadPageDlg& bars = d->m_BarPage;
            bars.m_Categories.SetSel(bars.m_Categories.FindString(-1, "上海期货"));
            bars.CheckDlgButton(CDownloadPageDlg::IDC_DAY, BST_CHECKED);
            bars.CheckDlgButton(CDownloadPageDlg::IDC_FIVE_MINUTE, BST_CHECKED);
            bars.m_StartDate.SetDate(CTime(2026, 2, 2, 0, 0, 0));
            d->SendMessage(WM_COMMAND, MAKEWPARAM(CDownloadSettingsDlg::IDC_INFO_PAGE, BN_CLICKED), 0);
            d->SendMessage(WM_COMMAND, MAKEWPARAM(CDownloadSettingsDlg::IDC_BY_CODE, BN_CLICKED), 0);
            d->m_AllStocks.SetCurSel(d->m_AllStocks.FindString(-1, "600000"));
            d->SendMessage(WM_COMMAND, MAKEWPARAM(CDownloadSettingsDlg::IDC_ALL_STOCKS, LBN_DBLCLK),
                           (LPARAM)d->m_AllStocks.GetSafeHwnd());
            d->m_InfoPage.CheckDlgButton(CDownloadPageDlg::IDC_USE_CHOSEN, BST_CHECKED);
            d->SendMessage(WM_COMMAND, IDOK, 0);
        });
    }
    std::string FirstShfeFuture() {
        for (const StationContract& c : m_station[0]->InitialData().Contracts())
            if (c.market == '0' && c.kind == 1) return c.keyCode.substr(0, c.keyCode.find_first_of(std::string(" \0", 2)));
        return {};
    }
    long long Size(const std::string& name) {
        std::error_code e;
        const auto n = std::filesystem::file_size(Native(name), e);
        return e ? -1 : (long long)n;
    }
};

TEST_P(AfterHoursLinkTest, BarsAndCompanyTextsReachTheLocalFiles) {
    const bool autoCut = GetParam();
    Profile("System", "AutoCut", autoCut ? "1" : "0");
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());
    const std::string code = FirstShfeFuture();
    ASSERT_FALSE(code.empty());
    std::filesystem::create_directories(Native("phtemp"));
    std::ofstream(Native("phtemp/stale.tmp")) << "left from before";

    ChooseInDialog();
    bool windowSeen = false;
    m_pFrame->SendMessage(WM_COMMAND, 32897, 0);
    ASSERT_TRUE(Pump([&] {
        windowSeen = windowSeen || m_pFrame->m_pFileTransfer != nullptr;
        return windowSeen && m_pFrame->m_pFileTransfer == nullptr;
    }, 20000));

    // The request as built, with its three parts.
    std::vector<BYTE> request;
    for (const auto& f : m_station[0]->Frames())
        if (TypeOf(f) == 0xDFFF) request = f;
    ASSERT_GE(request.size(), 10u);
    EXPECT_EQ(request[8], 3);

    // 2026/02/02 to 2026/03/10: 27 weekdays of daily bars; five days of 45 five-minute bars.
    const std::string day = "data/data/QhChn/day/" + code + ".day";
    EXPECT_EQ(Size(day), 27 * 28) << day;
    EXPECT_EQ(Size("data/data/QhChn/min/" + code + ".nmn"), 5 * 45 * 28);
    EXPECT_GT(Size("data/data/QhChn/week/" + code + ".wek"), 0);
    EXPECT_GT(Size("data/data/QhChn/month/" + code + ".mnt"), 0);
    std::ifstream text(Native("data/data/shase/base/600000.txt"), std::ios::binary);
    const std::string company((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_NE(company.find("600000"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(Native("phtemp")));  // merged, and the stale file gone

    // "AutoCut" drops the link at the end of the transfer.
    if (autoCut) {
        EXPECT_TRUE(Pump([&] { return m_pFrame->m_hLink == nullptr || m_station[0]->Count(StationLogEntry::kClose) > 0; }));
    } else {
        PumpFor(200);
        EXPECT_NE(m_pFrame->m_hLink, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(AutoCut, AfterHoursLinkTest, ::testing::Bool());

}  // namespace
