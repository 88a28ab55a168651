// The after-hours download: the settings dialog's date checks and request, and the frame's side
// of the file transfer (window, labels, package files) fed with link records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/DataPackages.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "shell/AfterHoursDownload.h"
#include "shell/DownloadSettingsDlg.h"
#include "tests/shell/RunningFrame.h"

namespace {

// ---- Dates --------------------------------------------------------------------------------------

struct DateCase {
    // Both dates are in the text form that DownloadDateNumber parses, so a case can also hold a
    // malformed date and show what the range check makes of the fallback.
    const char* start;
    const char* end;
    bool accepted;
};
class DownloadDateTest : public ::testing::TestWithParam<DateCase> {};

// Today is 2026/03/10.
TEST_P(DownloadDateTest, TheRangeMustEndByTodayAndNotBeforeItsStart) {
    const DateCase& c = GetParam();
    // Today is passed in as a yyyymmdd number, so this check needs no fake clock, unlike the
    // dialog tests further down.
    EXPECT_EQ(IsDownloadDateRangeValid(DownloadDateNumber(c.start), DownloadDateNumber(c.end), 20260310), c.accepted)
        << c.start << " - " << c.end;
}

// A date that cannot be read becomes 19800101, which is harmless as a start but fatal as an end:
// 19800101 to 20260301 is a valid range, while 20260301 to 19800101 ends before it starts.
INSTANTIATE_TEST_SUITE_P(Ranges, DownloadDateTest, ::testing::Values(
    DateCase{"2026/03/10", "2026/03/10", true},   // today alone
    DateCase{"2025/01/02", "2026/03/09", true},
    DateCase{"1989/12/31", "2026/03/01", true},   // counts as 19800101
    DateCase{"2026/03/05", "2026/03/04", false},  // start after end
    DateCase{"2026/03/10", "2026/03/11", false},  // end after today
    DateCase{"2026/03/11", "2026/03/11", false},  // both after today
    DateCase{"2027/01/01", "2026/03/01", false},
    DateCase{"2026/03/01", "1989/12/31", false},  // an end before 1990 is before any start
    DateCase{"2026/13/01", "2026/03/01", true}));  // no month 13: 19800101

TEST(DownloadDateNumberTest, ReadsYearMonthDayOrFallsBack) {
    // Months and days may have one digit. 1990/01/01 is the earliest date here that is kept, and
    // the day before it falls back, as do month 0, day 32, dashes and empty text.
    const std::pair<const char*, DWORD> cases[] = {
        {"2026/03/10", 20260310}, {"2026/3/1", 20260301}, {"1990/01/01", 19900101}, {"1989/12/31", 19800101},
        {"2026/00/10", 19800101}, {"2026/03/32", 19800101}, {"2026-03-10", 19800101}, {"", 19800101},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(DownloadDateNumber(text), number) << text;
}

TEST(AfterHoursRequestTest, HeadAndPartsInOrder) {
    // One part of each sort, with one 7-byte entry each: a category is a character followed by six
    // zeros, a stock is a lead byte followed by its six-digit code.
    DownloadPart day {DOWNLOAD_DAY_BARS, 20260301, 20260310, {0x30, 0, 0, 0, 0, 0, 0}};
    DownloadPart info {DOWNLOAD_STOCK_INFO, 20260310, 20260310, {}};
    const BYTE key[7] = {0x11, '6', '0', '0', '0', '0', '0'};
    info.entries.assign(key, key + 7);
    const std::vector<BYTE> r = BuildAfterHoursRequest({day, info});
    // The head takes 10 bytes, and each part takes 12 bytes plus its entries. The parts therefore
    // start at 10 and 29, and the whole is 10 + 2 * 19 = 48 bytes.
    ASSERT_EQ(r.size(), 10u + 2 * (12 + 7));
    // Numbers are put together byte by byte, low byte first, because the second part starts at the
    // odd offset 29 and its fields are not aligned.
    auto u16 = [&](size_t at) { return r[at] | r[at + 1] << 8; };
    auto u32 = [&](size_t at) { return (DWORD)(u16(at) | u16(at + 2) << 16); };
    EXPECT_EQ(u16(0), 0xDFFF);
    EXPECT_EQ(u16(2), 0x4000);
    EXPECT_EQ(u32(4), 0u);
    // The last word of the head counts the parts. Each part then has its kind, start date, end
    // date and entry count, at +0, +2, +6 and +10, with the entries from +12.
    EXPECT_EQ(u16(8), 2);
    EXPECT_EQ(u16(10), 0x110);
    EXPECT_EQ(u32(12), 20260301u);
    EXPECT_EQ(u32(16), 20260310u);
    EXPECT_EQ(u16(20), 1);
    EXPECT_EQ(r[22], 0x30);
    EXPECT_EQ(u16(29), 0x305);
    // The second part's entries start at 29 + 12 = 41.
    EXPECT_EQ(std::memcmp(&r[41], key, 7), 0);
    // No parts give no bytes at all, not a head with a count of 0. An empty request is how the
    // dialog tests recognise that nothing was chosen.
    EXPECT_TRUE(BuildAfterHoursRequest({}).empty());
}

// ---- The settings dialog in the running client --------------------------------------------------

class DownloadSettingsTest : public RunningFrameTest {
protected:
    void SetUp() override {
        // The clock is set before the frame starts, so everything that reads the date while
        // starting sees 2026/03/10 too. TearDown goes the other way round and gives the real clock
        // back after the frame is gone.
        platform::SetFakeClock(CTime(2026, 3, 10, 16, 0, 0).GetTime(), 1000);
        RunningFrameTest::SetUp();
    }
    void TearDown() override {
        RunningFrameTest::TearDown();
        platform::UseRealClock();
    }
    // Runs the dialog; `steps` works in it and presses OK; answers whether OK closed it.
    bool RunDialog(CDownloadSettingsDlg& dlg, std::function<void(CDownloadSettingsDlg&)> steps) {
        // DoModal does not return until the dialog ends, so the test's steps have to run from this
        // hook, while the dialog and its controls exist.
        platform::SetModalDialogHook([&](CWnd* pDialog) {
            auto& d = static_cast<CDownloadSettingsDlg&>(*pDialog);
            steps(d);
            // The steps may cause messages of their own, such as the one for a stock added twice.
            // Counting them first means that a message added by OK itself is what marks a refusal.
            const size_t told = m_messages.size();
            d.SendMessage(WM_COMMAND, IDOK, 0);
            // A refusal is told and the dialog stays: the test closes it.
            if (m_messages.size() > told) d.EndDialog(IDCANCEL);
        });
        return dlg.DoModal() == IDOK;
    }
    // Matches the start of a line, searching from the top of the list; the answer is -1 when no
    // line fits.
    static int LineOf(CListBox& list, const char* prefix) { return list.FindString(-1, prefix); }
};

struct RangeCase {
    CTime start, end;
    bool closes;
};

TEST_F(DownloadSettingsTest, ARefusedRangeKeepsTheDialogOpen) {
    // The fake clock makes 10 March today: the first range ends on it, the second ends before its
    // start, and the third ends one day after today.
    const RangeCase cases[] = {
        {CTime(2026, 3, 1, 0, 0, 0), CTime(2026, 3, 10, 0, 0, 0), true},
        {CTime(2026, 3, 9, 0, 0, 0), CTime(2026, 3, 2, 0, 0, 0), false},
        {CTime(2026, 3, 1, 0, 0, 0), CTime(2026, 3, 11, 0, 0, 0), false},
    };
    for (const RangeCase& c : cases) {
        // The messages pile up over the whole test, so each case starts with none; otherwise a
        // refusal would still be seen by the case after it.
        m_messages.clear();
        CDownloadSettingsDlg dlg(m_pFrame);
        const bool closed = RunDialog(dlg, [&](CDownloadSettingsDlg& d) {
            d.m_BarPage.m_StartDate.SetDate(c.start);
            d.m_BarPage.m_EndDate.SetDate(c.end);
        });
        // Closing and silence go together: an accepted range closes with no message, while a
        // refused one leaves a message and RunDialog then cancels the dialog, which makes `closed`
        // false.
        EXPECT_EQ(closed, c.closes) << c.start.GetDay() << " " << c.end.GetDay();
        EXPECT_EQ(m_messages.empty(), c.closes);
        if (!c.closes && !m_messages.empty()) {
            EXPECT_EQ(m_messages[0], "输入的日期不对！");
        }
    }
}

TEST_F(DownloadSettingsTest, NothingChosenClosesWithoutARequest) {
    CDownloadSettingsDlg dlg(m_pFrame);
    // OK still closes the dialog here, so a caller must look at m_Request, not just at the answer
    // of DoModal, to know whether there is anything to send.
    EXPECT_TRUE(RunDialog(dlg, [](CDownloadSettingsDlg& d) {
        d.m_BarPage.m_Categories.SetSel(0);  // a category, but neither period checked
    }));
    EXPECT_TRUE(dlg.m_Request.empty());
}

// Both periods of the bar page and the information page, whose hidden dates are today's; the
// chosen stocks are written back to vmClient.cfg.
TEST_F(DownloadSettingsTest, OkBuildsThePartsInOrderAndKeepsTheChosenStocks) {
    CDownloadSettingsDlg dlg(m_pFrame);
    ASSERT_TRUE(RunDialog(dlg, [&](CDownloadSettingsDlg& d) {
        CDownloadPageDlg& bars = d.m_BarPage;
        // One category with two periods checked makes two parts, each repeating the category as
        // its single entry.
        bars.m_Categories.SetSel(LineOf(bars.m_Categories, "上海期货"));
        bars.CheckDlgButton(CDownloadPageDlg::IDC_DAY, BST_CHECKED);
        bars.CheckDlgButton(CDownloadPageDlg::IDC_FIVE_MINUTE, BST_CHECKED);
        // Just the start is set; the end stays at the dialog's own value, today, which the request
        // is checked for below.
        bars.m_StartDate.SetDate(CTime(2026, 2, 2, 0, 0, 0));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDownloadSettingsDlg::IDC_INFO_PAGE, BN_CLICKED), 0);
        // By code: 600000 is added once; the second time the user is told.
        d.CheckRadioButton(1006, 1007, 1007);
        // Setting a radio button from code sends no click, so the dialog is told here. The lines
        // must begin with the code before LineOf can find "600000".
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDownloadSettingsDlg::IDC_BY_CODE, BN_CLICKED), 0);
        for (int i = 0; i < 2; ++i) {
            d.m_AllStocks.SetCurSel(LineOf(d.m_AllStocks, "600000"));
            // Selecting a line from code does not add the stock; the double-click notification
            // does, and it acts on the current selection, so SetCurSel has to come first.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDownloadSettingsDlg::IDC_ALL_STOCKS, LBN_DBLCLK), (LPARAM)d.m_AllStocks.GetSafeHwnd());
        }
        d.m_InfoPage.CheckDlgButton(CDownloadPageDlg::IDC_USE_CHOSEN, BST_CHECKED);
    }));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "浦发银行已在用户自选股列表中");
    const std::vector<BYTE>& r = dlg.m_Request;
    auto u16 = [&](size_t at) { return r[at] | r[at + 1] << 8; };
    auto u32 = [&](size_t at) { return (DWORD)(u16(at) | u16(at + 2) << 16); };
    // The three parts start at 10, 29 and 48, in the order day bars, five-minute bars, stock
    // information, and the total is 10 + 3 * 19 = 67 bytes.
    ASSERT_EQ(r.size(), 10u + 2 * (12 + 7) + (12 + 7));
    EXPECT_EQ(u16(8), 3);
    EXPECT_EQ(u16(10), 0x110);
    EXPECT_EQ(u32(12), 20260202u);
    EXPECT_EQ(u32(16), 20260310u);
    EXPECT_EQ(r[22], '0');
    EXPECT_EQ(u16(29), 0x130);
    EXPECT_EQ(u16(48), 0x305);
    // The information part has today as both start and end, although the bar page's start was
    // moved to 2 February: the two pages do not share their dates.
    EXPECT_EQ(u32(50), 20260310u);
    EXPECT_EQ(u32(54), 20260310u);
    // The literal is split because a hex escape takes in every hex digit after it; written in one
    // piece, the 6 and the zeros would become part of the \x11.
    EXPECT_EQ(std::string((const char*)&r[60], 7), std::string("\x11" "600000"));
    CString saved;
    // A chosen stock is kept with its name as the key and its code as the value.
    GetPrivateProfileString("个股资料设置", "浦发银行", "", saved.GetBuffer(64), 64, g_ClientCfgPath);
    saved.ReleaseBuffer();
    EXPECT_EQ(saved, "600000");

    // The next opening lists it again.
    CDownloadSettingsDlg again(m_pFrame);
    // Starts at -1 so that a dialog that never ran its steps cannot pass for an empty list. The
    // count is taken inside the dialog, while the list's window exists.
    int lines = -1;
    RunDialog(again, [&](CDownloadSettingsDlg& d) { lines = d.m_InfoPage.m_Chosen.GetCount(); });
    EXPECT_EQ(lines, 1);
}

TEST_F(DownloadSettingsTest, TheSearchSelectsTheTypedLineOrTheNextOne) {
    CDownloadSettingsDlg dlg(m_pFrame);
    std::vector<std::string> found;
    RunDialog(dlg, [&](CDownloadSettingsDlg& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDownloadSettingsDlg::IDC_BY_CODE, BN_CLICKED), 0);
        // An exact code, a prefix that matches no whole code, and a code after every line. The
        // search compares by order, so each of them ends on some line.
        for (const char* typed : {"600036", "6000", "999999"}) {
            d.Search(typed);
            CString line;
            d.m_AllStocks.GetText(d.m_AllStocks.GetCurSel(), line);
            found.push_back(line.Left(6).str());
        }
    });
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], "600036");
    EXPECT_EQ(found[1], "600000");  // the first line after "6000  "
    EXPECT_FALSE(found[2].empty());  // past the end: the last line
}

// ---- The transfer window and the package files --------------------------------------------------

class FileTransferTest : public RunningFrameTest {
protected:
    void SetUp() override {
        RunningFrameTest::SetUp();
        // The frame must exist before its package directory can be set. The directory is created
        // here because Packages() throws when it is missing, even if no package is expected.
        m_pFrame->m_strPhTempDir = g_AppDir + "phtemp\\";
        std::filesystem::create_directories(Native("phtemp"));
    }
    // One record of the link: complete, or `done` of the frame's bytes so far.
    void Feed(std::vector<BYTE> frame, int done = -1) {
        // A negative `done` means the frame is complete, with done equal to total. The data points
        // into this function's own copy, so the record is good just for the duration of the call.
        VMNotifyData record {};
        record.kind = VMN_DATA;
        record.total = (int)frame.size();
        record.done = done < 0 ? record.total : done;
        record.event = done < 0 ? VMN_DATA_COMPLETE : VMN_DATA;
        record.data = frame.data();
        m_pFrame->OnFileTransferData(&record);
    }
    // Builds a frame with 0xDFFF at 0, the kind word at 2 and a 32-bit value at 8. The size must
    // be at least 4; one below 12 leaves the value out, so 10 gives a bare head.
    static std::vector<BYTE> Frame(WORD word, uint32_t value = 0, size_t size = 12) {
        std::vector<BYTE> f(size, 0);
        const WORD type = 0xDFFF;
        std::memcpy(&f[0], &type, 2);
        std::memcpy(&f[2], &word, 2);
        if (size >= 12) std::memcpy(&f[8], &value, 4);
        return f;
    }
    // Needs the transfer window to be open; the tests assert that before they read a label.
    CString Text(int id) {
        CString text;
        m_pFrame->m_pFileTransfer->GetDlgItemText(id, text);
        return text;
    }
    std::vector<std::filesystem::path> Packages() {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(Native("phtemp"))) files.push_back(e.path());
        return files;
    }
};

TEST(TransferTextTest, ItemCodesAndGroupedNumbers) {
    // An empty text and 未知 are different answers: 0x1A0 and 0x307 show nothing, while 0x400 is
    // reported as unknown.
    const std::pair<WORD, const char*> texts[] = {
        {0x110, "日线数据..."}, {0x120, "日线数据..."}, {0x130, "5分钟数据..."}, {0x190, "月线数据..."},
        {0x1A0, ""}, {0x2FF, "历史分时数据..."}, {0x305, "个股资料..."}, {0x307, ""}, {0x801, "新程序..."},
        {0x400, "未知"},
    };
    for (const auto& [code, text] : texts) EXPECT_STREQ(TransferItemText(code), text) << std::hex << code;
    const std::pair<long long, const char*> numbers[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}};
    for (const auto& [n, text] : numbers) EXPECT_EQ(FormatGroupedNumber(n), text);
}

TEST_F(FileTransferTest, TheStationsFramesDriveTheWindow) {
    Feed(Frame(0x0900));  // no bit 15: not a file transfer
    EXPECT_EQ(m_pFrame->m_pFileTransfer, nullptr);

    Feed(Frame(0x8900));
    ASSERT_NE(m_pFrame->m_pFileTransfer, nullptr);
    CString caption;
    m_pFrame->m_pFileTransfer->GetWindowText(caption);
    EXPECT_EQ(caption, "盘后数据下载");
    EXPECT_EQ(Text(1098), "等候接收盘后数据");

    // The value at offset 8 of this frame is shown as a grouped number, so the label also shows
    // that the frame is read at the right place.
    Feed(Frame(0x8B00, 1234567));
    EXPECT_EQ(Text(1099), "1,234,567");

    // A bar item arrives in two steps: shown while coming, stored once complete.
    std::vector<BYTE> item = Frame(0x8110, 0, 10);
    // With 4 of 10 bytes in, the item's name is already shown, but the byte count stays at 0 and
    // no file is written. Both follow when the complete record comes.
    Feed(item, 4);
    EXPECT_EQ(Text(1098), "日线数据...");
    EXPECT_EQ(Text(1100), "0");
    EXPECT_TRUE(Packages().empty());
    Feed(item);
    EXPECT_EQ(Text(1100), "10");
    ASSERT_EQ(Packages().size(), 1u);
    const std::string name = Packages()[0].filename().string();
    EXPECT_EQ(name.substr(0, 2), "ph");
    // The ending is compared in lower case, so the test accepts either case in the file's name.
    EXPECT_EQ(CString(name.substr(name.size() - 4).c_str()).MakeLower(), ".tmp");

    // A second start replaces the window.
    const CWnd* pFirst = m_pFrame->m_pFileTransfer;
    Feed(Frame(0x8900));
    platform::ProcessPendingEvents();
    ASSERT_NE(m_pFrame->m_pFileTransfer, nullptr);
    EXPECT_NE(m_pFrame->m_pFileTransfer, pFirst);
    // The new window starts from 0 and does not take over the 1,234,567 of the one before.
    EXPECT_EQ(Text(1099), "0");
}

// The bar items name their period by the station's item codes; the stored package carries the
// bar files' period codes.
TEST(PackageKindTest, BarItemsGetTheBarFilesPeriods) {
    // The conversion must be applied exactly once, since some codes are both input and output: day
    // bars go from 0x8110 to 0x8190, and a second pass would turn that into 0x81B0, the code for
    // month bars.
    const std::pair<WORD, WORD> cases[] = {
        {0x8110, 0x8190}, {0x8120, 0x8190}, {0x8130, 0x8140}, {0x8170, 0x8180}, {0x8180, 0x81A0},
        {0x8190, 0x81B0}, {0x81A0, 0x81A0}, {0x8305, 0x8305}, {0x8201, 0x8201},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PackageKindWordForItem(in), out) << std::hex << in;
}

TEST_F(FileTransferTest, CancelDropsTheLinkFirstAndClosesSecond) {
    Feed(Frame(0x8900));
    ASSERT_NE(m_pFrame->m_pFileTransfer, nullptr);
    // The first cancel keeps the window and turns its button into 关闭; the second one destroys it,
    // and the frame's pointer must be null as soon as SendMessage returns.
    m_pFrame->m_pFileTransfer->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_NE(m_pFrame->m_pFileTransfer, nullptr);
    EXPECT_EQ(Text(IDCANCEL), "关闭");
    m_pFrame->m_pFileTransfer->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(m_pFrame->m_pFileTransfer, nullptr);
}

// The end of the transfer merges the package files in the processing mode and closes the window.
TEST_F(FileTransferTest, TheEndMergesThePackagesAndClosesTheWindow) {
    Feed(Frame(0x8900));
    Feed(Frame(0x8A00));
    // The end frame does not close the window at once. The work is left to the event loop, which
    // is why a package written after this point is still picked up.
    ASSERT_NE(m_pFrame->m_pFileTransfer, nullptr);
    // A bare 10-byte head, 0xDFFF and 0x8110 with the low byte first, and no bars after it. The
    // length is given because the zeros would end a C string early.
    WriteWholeFile("\xFF\xDF\x10\x81\0\0\0\0\0\0", 10, (g_AppDir + "phtemp\\ph0001.tmp").c_str());
    // The merge needs events to run, so the test pumps them until the frame has let go of the
    // window, for 3 seconds at most. The package must be gone from the directory by then.
    ASSERT_TRUE(platform::PumpUntil([&] { return m_pFrame->m_pFileTransfer == nullptr; }, 3000));
    EXPECT_TRUE(Packages().empty());
}

}  // namespace
