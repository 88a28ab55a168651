// The information viewer: the news page it builds (escaping, blanks, the heading, the
// advertisement frames), its template pages by font size, the steps it hands to its owner,
// company files and information-mine lists, and printing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link/VmTcp.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/RequestHeader.h"
#include "pages/InfoViewDlg.h"
#include "platform/afx/Print.h"
#include "platform/core/EventLoop.h"
#include "resources/Resources.h"
#include "shell/MainFrame.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/market/ReplyBuilder.h"
#include "tests/pages/MessageLog.h"
#include "tests/platform/TempDir.h"

namespace {

// ---- The page ------------------------------------------------------------------------------

NewsPageParts Parts(const char* text, BYTE format = 0, const char* heading = "铜价走高") {
    // Heading level 3 and body size 4 go with these advertisement addresses, and kFrameHead and
    // kFrameTail spell out the same values, so a change here needs one there.
    return NewsPageParts { heading, text, format, 3, 4, "ad/head30.htm", "ad/tail30.htm" };
}

// Compared byte for byte with the start of the page. It contains the default heading of Parts, so
// it fits only pages built with that heading and level 3.
const std::string kFrameHead =
    "<center><iframe width=580 height=65 src=\"ad/head30.htm\" frameborder=0 scrolling=no></iframe></center><hr size=1>"
    "<p><h3><center>铜价走高</center></h3></p>";
const std::string kFrameTail =
    "<hr size=1><center><iframe width=580 height=120 src=\"ad/tail30.htm\" frameborder=0 scrolling=no></iframe></center>";

// Empty lines at the start vanish. Two blanks become one full-width blank and a single one becomes
// a non-breaking space; the blank before a line end is dropped. An empty line between texts stays
// as a second break, and the last line gets a break though the text ends without one.
TEST(NewsHtmlTest, PlainTextBecomesLinesWithFullWidthBlanks) {
    // Two empty lines, then two blanks, a word, two blanks and a second word.
    const CString html = BuildNewsHtml(Parts("\r\n\r\n  沪铜  上涨 1% \r\n\r\nend"));
    EXPECT_EQ(html.str(), kFrameHead + "<p><font size=4>　沪铜　上涨&nbsp;1%<br><br>end<br></font></p>" + kFrameTail);
}

// Heading and body both come from outside, so markup characters in either must be escaped;
// otherwise a text could alter the page around it.
TEST(NewsHtmlTest, StationTextStaysText) {
    const CString html = BuildNewsHtml(Parts("a<b>&\"c\"</b>", 0, "<i>x</i>"));
    EXPECT_NE(html.Find("a&lt;b&gt;&amp;&quot;c&quot;&lt;/b&gt;<br>"), -1);
    EXPECT_NE(html.Find("<center>&lt;i&gt;x&lt;/i&gt;</center>"), -1);
    EXPECT_EQ(html.Find("<b>"), -1);
}

// With format 0x08 blanks and line breaks stay as they are but markup is still escaped. With 0x10
// the body goes in untouched, without the paragraph and font tags, so its own tags take effect.
TEST(NewsHtmlTest, PreformattedAndHtmlBodies) {
    EXPECT_EQ(BuildNewsHtml(Parts("a  b\r\n<c>", 0x08)).str(),
              kFrameHead + "<pre><font size=4>a  b\r\n&lt;c&gt;</font></pre>" + kFrameTail);
    EXPECT_EQ(BuildNewsHtml(Parts("<table><tr><td>1</td></tr></table>", 0x10)).str(),
              kFrameHead + "<table><tr><td>1</td></tr></table>" + kFrameTail);
}

// Level 6 with size 1 shows that the two values are independent and both reach the tags.
TEST(NewsHtmlTest, HeadingLevelAndBodySizeFollowTheFontSize) {
    NewsPageParts parts = Parts("x");
    parts.headingLevel = 6;
    parts.bodySize = 1;
    const CString html = BuildNewsHtml(parts);
    EXPECT_NE(html.Find("<p><h6><center>铜价走高</center></h6></p><p><font size=1>x<br>"), -1);
}

struct HeadingCase { const char* caption; const char* heading; };
// Runs NewsHeading over captions of a time, a tag in brackets and a heading. A caption that ends
// with the tag or sooner yields an empty heading.
class NewsHeadingTest : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(NewsHeadingTest, LeavesOutTimeAndTag) {
    EXPECT_EQ(NewsHeading(GetParam().caption).str(), GetParam().heading);
}

INSTANTIATE_TEST_SUITE_P(Captions, NewsHeadingTest, ::testing::Values(
    HeadingCase{"06-01 08:00【期货要闻】铜价走高", "铜价走高"},
    HeadingCase{"06-01 08:00【期货要闻】", ""},
    HeadingCase{"06-01 08:00短", ""},
    // A tag of 11 bytes: byte 23 is the second half of a character, which is skipped whole.
    HeadingCase{"06-01 08:00[期货要闻]铜价走高", "价走高"},
    HeadingCase{"", ""}));

struct AdCase { const char* base; int counter; const char* address; };
class NewsAdAddressTest : public ::testing::TestWithParam<AdCase> {};

// The character just before the first "0.htm" is replaced. 7 turns head00 into head70; 11 gives
// the letter a and 25 the letter o, while 0 and 10 leave the 0. An address without "0.htm", or
// with nothing in front of it, comes back unchanged.
TEST_P(NewsAdAddressTest, CounterGoesBeforeTheFirstZeroHtm) {
    EXPECT_EQ(NewsAdAddress(GetParam().base, GetParam().counter).str(), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(Addresses, NewsAdAddressTest, ::testing::Values(
    AdCase{"/opt/app/ad\\head00.htm", 0, "/opt/app/ad\\head00.htm"},
    AdCase{"/opt/app/ad\\head00.htm", 7, "/opt/app/ad\\head70.htm"},
    AdCase{"http://ads.example.com/tail00.htm", 11, "http://ads.example.com/taila0.htm"},
    AdCase{"http://ads.example.com/tail00.htm", 25, "http://ads.example.com/tailo0.htm"},
    AdCase{"http://ads.example.com/tail00.htm", 10, "http://ads.example.com/tail00.htm"},
    AdCase{"ad/banner.htm", 3, "ad/banner.htm"},
    AdCase{"0.htm", 3, "0.htm"}));

// ---- The viewer ----------------------------------------------------------------------------

class OwnerWnd : public CWnd {
public:
    // Notes the command number carried in lParam and then lets the base class handle the message
    // as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NEWS_STEP) steps.push_back((int)lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> steps;
};

// A viewer over a temporary program folder, with an owner window that records the steps it is
// handed. The pages and the globals naming them exist before the viewer is created, because
// creating it starts loading the template.
class InfoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        // Each template page has its own number as title, so a test can tell from the HTML which
        // one was loaded.
        for (int n = 1; n <= 3; ++n)
            TempDir::Write(m_dir / ("tarvik" + std::to_string(n) + ".htm"),
                           "<html><head><title>" + std::to_string(n) + "</title></head><body></body></html>");
        std::filesystem::create_directories(m_dir.path() / "ad");
        // The tens digit counts and the last digit stays 0, matching the addresses the viewer
        // forms. Each page names its digit, which then appears in the shown text.
        for (int d = 0; d <= 9; ++d) {
            TempDir::Write(m_dir / ("ad/head" + std::to_string(d) + "0.htm"), "<body>head " + std::to_string(d) + "</body>");
            TempDir::Write(m_dir / ("ad/tail" + std::to_string(d) + "0.htm"), "<body>tail " + std::to_string(d) + "</body>");
        }
        // The trailing slash is needed, since file names are appended directly to this folder.
        g_AppDir = (m_dir.path().string() + "/").c_str();
        g_AdHeadPath = g_AppDir + "ad\\head00.htm";
        g_AdTailPath = g_AppDir + "ad\\tail00.htm";
        // Zero operator advertisements, so pages use the local ones unless a test sets a count.
        g_AdCount = 0;
        g_NewsFontSize = 3;
        g_CurTimeT = 1717200004;  // the local pages start at 4
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(m_view.Create(&m_owner));
        // Loading finishes through the event loop. News is written into the loaded template, so
        // the tests may start only after m_bDocument is set; the wait fails after three seconds.
        ASSERT_TRUE(platform::PumpUntil([&] { return m_view.m_bDocument == TRUE; }, 3000));
    }
    void TearDown() override {
        // The viewer goes before the owner it was created with, and the events still waiting are
        // then run while both objects exist.
        m_view.DestroyWindow();
        m_owner.DestroyWindow();
        platform::ProcessPendingEvents();
    }
    std::string Shown() { return m_view.m_Browser.GetDocumentText().str(); }
    std::string Html() { return m_view.m_Browser.GetDocumentHtml().str(); }
    std::string Caption() {
        CString s;
        m_view.GetWindowText(s);
        return s.str();
    }

    TempDir m_dir;
    OwnerWnd m_owner;
    CInfoViewDlg m_view;
    // Answers message boxes with OK during the test, so none can block it, and keeps their texts
    // for checks.
    MessageLog m_log;
};

TEST_F(InfoViewTest, ANewsTextShowsUnderItsHeadingOnce) {
    // The first line of the text repeats the heading of the caption apart from a blank. The
    // expected page shows it a single time, followed by the second line.
    m_view.ShowText("06-01 08:00【期货要闻】铜价走高", "\r\n 铜价走高\r\n  沪铜主力合约收涨。\r\n", 0, &m_owner);
    EXPECT_TRUE(m_view.IsWindowVisible());
    EXPECT_EQ(Caption(), "06-01 08:00【期货要闻】铜价走高");
    EXPECT_EQ(Shown(), "head 4\r\n\r\n铜价走高\r\n　沪铜主力合约收涨。\r\n\r\n\r\ntail 4");
    EXPECT_TRUE(m_view.m_Browser.IsWindowVisible());
    EXPECT_FALSE(m_view.m_Edit.IsWindowVisible());
    EXPECT_NE(Html().find("<title>3</title>"), std::string::npos);  // written into the template page
}

TEST_F(InfoViewTest, WithoutAnOwnerNothingIsShown) {
    // With a null owner the call must leave the viewer hidden.
    m_view.ShowText("06-01 08:00【期货要闻】铜价走高", "text", 0, nullptr);
    EXPECT_FALSE(m_view.IsWindowVisible());
}

TEST_F(InfoViewTest, LocalAdvertisementsRotate) {
    std::vector<std::string> heads;
    // Eleven pages run through all ten local advertisements and one more: the digit goes from 4 to
    // 9, on to 0, and is back at 4 on the last page.
    for (int i = 0; i < 11; ++i) {
        m_view.ShowText("06-01 08:00【期货要闻】铜价走高", "x", 0, &m_owner);
        heads.push_back(Shown().substr(0, 6));
    }
    EXPECT_EQ(heads, (std::vector<std::string>{"head 4", "head 5", "head 6", "head 7", "head 8", "head 9", "head 0",
                                               "head 1", "head 2", "head 3", "head 4"}));
}

TEST_F(InfoViewTest, OperatorAdvertisementsEverySecondPage) {
    // Three operator advertisements take turns with the local ones, starting with an operator's.
    // Their counter returns to 0 after 2, and the local digit advances only on its own pages,
    // hence 40, 50, 60, 70 on every second page.
    g_AdCount = 3;
    std::strcpy(g_AdHead, "http://ads.example.com/head00.htm");
    std::strcpy(g_AdTail, "http://ads.example.com/tail00.htm");
    std::vector<std::string> frames;
    for (int i = 0; i < 8; ++i) {
        m_view.ShowText("06-01 08:00【期货要闻】铜价走高", "x", 0, &m_owner);
        const std::string html = Html();
        // Finds the first frame of the page, the one at the head, and skips the five characters of
        // src=" to reach the address.
        const size_t at = html.find("src=\"") + 5;
        frames.push_back(html.substr(at, html.find('"', at) - at));
    }
    const std::string local = (g_AppDir + "ad\\head").str();
    EXPECT_EQ(frames, (std::vector<std::string>{
                          "http://ads.example.com/head00.htm", local + "40.htm", "http://ads.example.com/head10.htm",
                          local + "50.htm", "http://ads.example.com/head20.htm", local + "60.htm",
                          "http://ads.example.com/head00.htm", local + "70.htm"}));
    // A frame of an outside site loads nothing.
    EXPECT_EQ(Shown().substr(0, 6), "head 7");
}

TEST_F(InfoViewTest, StepsOfANewsTextGoToItsOwner) {
    m_view.ShowText("06-01 08:00【期货要闻】铜价走高", "x", 0x10, &m_owner);
    // For a news text the viewer does not step by itself; it hands the command to its owner. The
    // pending events are run before the check so that steps still queued arrive.
    m_view.SendMessage(WM_COMMAND, 33000, 0);
    m_view.SendMessage(WM_COMMAND, 32999, 0);
    platform::ProcessPendingEvents();
    EXPECT_EQ(m_owner.steps, (std::vector<int>{33000, 32999}));
    EXPECT_FALSE(m_view.m_List.IsWindowVisible());  // an HTML text is no list
}

TEST_F(InfoViewTest, FontSizePicksTheTemplatePage) {
    // Size 6 keeps the template digit at 3, so the document must still count as loaded right after
    // the call, without any wait.
    g_NewsFontSize = 6;
    m_view.ApplyNewsFontSize();  // the digit stays 3: nothing to load
    EXPECT_TRUE(m_view.m_bDocument);
    // Size 1 needs another template, so the page has to load again before text can be written into
    // it. The heading level becomes 1 and the body size 6, against 3 and 4 at size 3.
    g_NewsFontSize = 1;
    m_view.ApplyNewsFontSize();
    ASSERT_TRUE(platform::PumpUntil([&] { return m_view.m_bDocument == TRUE; }, 3000));
    EXPECT_NE(m_view.m_Browser.GetLocationURL().Find("tarvik1.htm"), -1);
    m_view.ShowText("06-01 08:00【期货要闻】铜价走高", "x", 0, &m_owner);
    EXPECT_NE(Html().find("<h1><center>"), std::string::npos);
    EXPECT_NE(Html().find("<font size=6>"), std::string::npos);
}

TEST_F(InfoViewTest, CancelGivesTheFocusBackAndHides) {
    m_view.ShowText("06-01 08:00【期货要闻】铜价走高", "x", 0, &m_owner);
    // Cancel hides the window and does not destroy it, so the same viewer can show the next text.
    m_view.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(m_view.IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), &m_owner);
}

TEST_F(InfoViewTest, PrintsCaptionAndText) {
    const std::string pdf = m_dir / "news.pdf";
    // Sends the printed pages to a file. The setting is global, so it is cleared right after the
    // command.
    platform::SetPrintOutputFile(pdf.c_str());
    std::string text;
    for (int i = 0; i < 120; ++i) text += "第" + std::to_string(i) + "行 沪铜主力合约收涨\r\n";
    m_view.ShowText("06-01 08:00【期货要闻】铜价走高", text.c_str(), 0, &m_owner);
    m_view.SendMessage(WM_COMMAND, 57608, 0);
    platform::SetPrintOutputFile("");
    // No message box means that printing reported nothing; the size check only makes sure that
    // something was written to the file.
    EXPECT_TRUE(m_log.texts.empty());
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
}

// ---- Company information and information-mine lists ----------------------------------------

class InfoItemsTest : public InfoViewTest {
protected:
    // Adds one known stock to the viewer's setup. Its key leads to the code and name in the
    // captions; a key that is not in the tables leads to nothing.
    void SetUp() override {
        InfoViewTest::SetUp();
        StockTableSet tables = StockTableBuilder().Add(0x11, "600000", "浦发银行", "PFYH", 0).Build(1, 1);
        InstallStockTables(std::move(tables));
        m_key = MakeKey(0x11, "600000");
    }
    // textPos and textLength cut a slice out of the common text and are counted in bytes. The
    // title must be shorter than its field, since the end mark comes from the zeroed item.
    static InfoItem Item(int32_t date, int32_t time, const char* title, int32_t pos, int32_t length) {
        InfoItem item {};
        item.date = date;
        item.time = time;
        std::strncpy(item.title, title, sizeof item.title);
        item.textPos = pos;
        item.textLength = length;
        return item;
    }
    void ShowCompany(const std::vector<InfoItem>& items, const char* text) {
        // Both buffers pass into the viewer's ownership, so they are copies on the heap. The text
        // copy is exactly n bytes without an end mark, and the viewer has to go by the length.
        auto copy = std::make_unique<InfoItem[]>(items.size());
        std::copy(items.begin(), items.end(), copy.get());
        const int n = (int)std::strlen(text);
        auto buffer = std::make_unique<char[]>((size_t)n);
        std::memcpy(buffer.get(), text, (size_t)n);
        m_view.ShowCompanyInfo(m_key, std::move(copy), (int)items.size(), std::move(buffer), n, &m_owner);
    }
    std::string EditText() {
        CString s;
        m_view.m_Edit.GetWindowText(s);
        return s.str();
    }
    InstrumentKey m_key {};
    // The text used with these items is 16 bytes long. The first two take its halves, the third
    // has date 0, and the fourth asks for 90 bytes from offset 12, beyond the end.
    const std::vector<InfoItem> m_company { Item(20240305, 93000, "公司概况", 0, 8), Item(20240306, 150500, "财务数据", 8, 8),
                                            Item(0, 0, "无日期", 0, 4), Item(20240307, 0, "越界", 12, 90) };
};

TEST_F(InfoItemsTest, CompanyItemsAreMenuCommands) {
    ShowCompany(m_company, "概况正文财务正文");
    CMenu* pMenu = m_view.GetMenu();
    ASSERT_NE(pMenu, nullptr);
    // Three fixed menu entries come first, then one for each item. Item commands count up from
    // 34950, so 34953 is the fourth item.
    ASSERT_EQ(pMenu->GetMenuItemCount(), 3 + 4);
    EXPECT_EQ(pMenu->GetMenuItemID(3), 34950u);
    EXPECT_EQ(pMenu->GetMenuState(32999, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
    // The caption is built from the item: 20240305 and 93000 become 03-05 09:30, followed by code,
    // name and title.
    EXPECT_EQ(Caption(), "03-05 09:30【公司资讯】600000 浦发银行 - 公司概况");
    EXPECT_EQ(EditText(), "概况正文");
    EXPECT_TRUE(m_view.m_Edit.IsWindowVisible());

    m_view.SendMessage(WM_COMMAND, 34951, 0);
    EXPECT_EQ(Caption(), "03-06 15:05【公司资讯】600000 浦发银行 - 财务数据");
    EXPECT_EQ(EditText(), "财务正文");
    m_view.SendMessage(WM_COMMAND, 34952, 0);  // no date: not shown
    EXPECT_EQ(EditText(), "财务正文");
    m_view.SendMessage(WM_COMMAND, 34953, 0);  // a slice beyond the text shows nothing of it
    EXPECT_EQ(EditText(), "");

    // The same instrument again keeps the item that was shown.
    ShowCompany(m_company, "概况正文财务正文");
    EXPECT_EQ(m_view.m_nShownItem, 3);
    // Still seven entries and not eleven: the items of the first call were taken out of the menu
    // before the new ones went in.
    EXPECT_EQ(m_view.GetMenu()->GetMenuItemCount(), 3 + 4);

    m_view.ResetItems();
    EXPECT_EQ(m_view.GetMenu()->GetMenuItemCount(), 3);
    EXPECT_EQ(m_view.GetMenu()->GetMenuState(32999, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(InfoItemsTest, AnUnknownInstrumentShowsNothing) {
    // A key the stock tables do not contain; the viewer has no name to show and stays hidden.
    m_key = MakeKey(0x11, "600999");
    ShowCompany(m_company, "text");
    EXPECT_FALSE(m_view.IsWindowVisible());
}

TEST_F(InfoItemsTest, TheHistoryListStepsThroughItsLines) {
    const std::vector<InfoItem> items { Item(20240301, 90500, "一", 0, 10), Item(20240302, 101000, "二", 10, 10),
                                        Item(20240303, 140000, "三", 20, 10) };
    m_view.ShowStockInfo(m_key, items.data(), 3, 1, &m_owner, 16);
    EXPECT_EQ(Caption(), "【个股历史资讯】600000 浦发银行");
    ASSERT_EQ(m_view.m_List.GetCount(), 3);
    CString line;
    m_view.m_List.GetText(0, line);
    EXPECT_EQ(line.str(), "24-03-03 14:00  三");
    EXPECT_EQ(m_view.m_List.GetCurSel(), 1);  // the line of item 1
    EXPECT_TRUE(m_view.m_List.IsWindowVisible());
    // With a list shown the step moves its selection and is not passed on, so the owner has
    // received none in the end.
    m_view.SendMessage(WM_COMMAND, 33000, 0);
    EXPECT_EQ(m_view.m_List.GetCurSel(), 2);
    m_view.SendMessage(WM_COMMAND, 33000, 0);  // the last line: nothing further
    EXPECT_EQ(m_view.m_List.GetCurSel(), 2);
    platform::ProcessPendingEvents();
    EXPECT_TRUE(m_owner.steps.empty());
}

TEST_F(InfoItemsTest, ItemTextsAreTakenForTheInstrumentShown) {
    const std::vector<InfoItem> items { Item(20240301, 90500, "一", 0, 10) };
    m_view.ShowStockInfo(m_key, items.data(), 1, 0, &m_owner, 32);
    auto reply = [&](const InstrumentKey& key, WORD marker, uint32_t length, const char* text) {
        // Type, a zero word, the requester id, the marker, the key, the text length and then the
        // text without an end mark. The id is taken from the viewer, so a reply is judged by its
        // key, marker and length.
        return ReplyBuilder().u16(0x0B50).u16(0).u32(m_view.m_nRequesterId).u16(marker).raw(&key, sizeof key).u32(length).raw(text, std::strlen(text)).Take();
    };
    auto deliver = [&](const std::vector<BYTE>& bytes) {
        // The record only points at the bytes. SendMessage returns after the viewer has handled
        // it, so both may live on the stack.
        VMNotifyData record {};
        record.size = (int32_t)sizeof record;
        record.kind = VMN_DATA;
        record.event = VMN_DATA_COMPLETE;
        record.total = (int32_t)bytes.size();
        record.done = record.total;
        record.data = bytes.data();
        m_view.SendMessage(g_WmLinkNotify, 0, reinterpret_cast<LPARAM>(&record));
    };
    // Three replies that must be ignored: another instrument, another marker, and a length of 40
    // with far fewer bytes behind it. The field stays empty until the fourth, which has everything
    // right.
    deliver(reply(MakeKey(0x11, "600001"), 30454, 4, "别的"));
    deliver(reply(m_key, 30455, 4, "标记"));
    deliver(reply(m_key, 30454, 40, "太短"));
    EXPECT_EQ(EditText(), "");
    deliver(reply(m_key, 30454, 8, "利润增长"));
    EXPECT_EQ(EditText(), "利润增长");
}

}  // namespace
