// The feedback command: the dialog's two modes and the request that carries the text.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "pages/FeedbackDialog.h"
#include "pages/InfoViewDlg.h"
#include "platform/controls/WebBrowser.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/core/EventLoop.h"
#include "tests/shell/RunningFrame.h"
#include "tools/station/UpdateFiles.h"

namespace {

struct RequestCase {
    const char* text;
    const char* user;
    // Counted in bytes as 12 for the header, the text, one zero byte, then the user. "notice" for
    // "zhang3" makes 13 + 6 + 6 = 25; the four Chinese characters count two bytes each, so that
    // text adds 8.
    size_t size;  // 0: no request
};
class FeedbackRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(FeedbackRequestTest, CarriesBothTextsWithTheirLengths) {
    const auto& c = GetParam();
    // The mode follows from the user: a named user makes a notice, an empty one makes feedback.
    const std::vector<BYTE> r = BuildFeedbackMessage(c.text, c.user, *c.user ? NOTICE_MODE : FEEDBACK_MODE);
    ASSERT_EQ(r.size(), c.size);
    // A refused request is an empty vector, so the byte checks below must not run on it.
    if (c.size == 0) return;
    const size_t t = std::strlen(c.text), u = std::strlen(c.user);
    EXPECT_EQ(r[0] | r[1] << 8, 0x0C00);
    // The lengths are little-endian 16-bit words in the opposite order to the strings: the user's
    // length comes first, yet the text is stored first. With "notice" and "zhang3" the text fills
    // bytes 12 to 17, byte 18 is the zero and the user starts at byte 19.
    EXPECT_EQ((size_t)(r[8] | r[9] << 8), u);
    EXPECT_EQ((size_t)(r[10] | r[11] << 8), t);
    EXPECT_EQ(std::string((const char*)&r[12], t), c.text);
    EXPECT_EQ(r[12 + t], 0);
    EXPECT_EQ(std::string((const char*)&r[13 + t], u), c.user);
}

INSTANTIATE_TEST_SUITE_P(Texts, FeedbackRequestTest, ::testing::Values(
    RequestCase{"行情很好", "", 13 + 8},
    RequestCase{"notice", "zhang3", 13 + 6 + 6},
    RequestCase{"", "zhang3", 0}));  // nothing to send

TEST(FeedbackRequestLimits, TextsBeyondTheirLengthFieldAreRefused) {
    // A 16-bit length field ends at 65535. A text of 70000 must give no request at all rather than
    // one with a wrapped or shortened length, while 65535 itself still goes through whole.
    EXPECT_TRUE(BuildFeedbackMessage(CString(std::string(70000, 'a').c_str()), "", FEEDBACK_MODE).empty());
    EXPECT_EQ(BuildFeedbackMessage(CString(std::string(65535, 'a').c_str()), "", FEEDBACK_MODE).size(), 13u + 65535u);
}

// The privileged user's login writes a notice with a target user; anyone else gives feedback.
class FeedbackDialogTest : public RunningFrameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FeedbackDialogTest, ThePrivilegedLoginGetsTheNoticeEditor) {
    const bool privileged = GetParam();
    m_pFrame->m_strUser = privileged ? ProfileGetString("System", "PrivilegedUser", "") : CString("guest");
    CString caption;
    bool userIdShown = false;
    // The hook runs while the dialog is open, inside the SendMessage below. It has to read the
    // caption and the control before EndDialog, and it has to end the dialog or SendMessage would
    // not return.
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        pDialog->GetWindowText(caption);
        userIdShown = pDialog->GetDlgItem(1257)->IsWindowVisible();
        static_cast<CDialog*>(pDialog)->EndDialog(IDCANCEL);
    });
    m_pFrame->SendMessage(WM_COMMAND, 32910, 0);
    EXPECT_EQ(caption, privileged ? "通知消息输入" : "用户意见输入");
    EXPECT_EQ(userIdShown, privileged);
}

INSTANTIATE_TEST_SUITE_P(Logins, FeedbackDialogTest, ::testing::Bool());

}  // namespace

namespace {

std::vector<std::string> g_Opened;
bool RecordOpen(const char* url) {
    g_Opened.push_back(url);
    return true;
}
// A desktop where no browser can be started.
bool RefuseOpen(const char*) { return false; }

class HelpCommandTest : public RunningFrameTest {
protected:
    void SetUp() override {
        RunningFrameTest::SetUp();
        // The list is a global that outlives a test, so links recorded by an earlier one would
        // upset the counts below.
        g_Opened.clear();
        m_oldOpener = platform::SetExternalUrlOpener(RecordOpen);
    }
    void TearDown() override {
        // The opener is process-wide. Putting back the one saved in SetUp also undoes a RefuseOpen
        // that a test installed in between.
        platform::SetExternalUrlOpener(m_oldOpener);
        RunningFrameTest::TearDown();
    }
    platform::ExternalUrlOpener m_oldOpener { nullptr };
};

// Help pages of the program folder and the configured web pages open in the desktop's programs.
TEST_F(HelpCommandTest, HelpPagesAndWebLinksOpen) {
    // The order matters: the three local pages fill entries 0 to 2 in the order of ends, and
    // 32915, the configured web link, comes last as entry 3.
    for (UINT id : {32912u, 32913u, 32917u, 32915u}) m_pFrame->SendMessage(WM_COMMAND, id, 0);
    ASSERT_EQ(g_Opened.size(), 4u);
    const char* ends[] = {"/HelpHtm/LrOpt.htm", "/HelpHtm/FAK.htm", "/HelpHtm/TAS.htm"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_Opened[i].rfind("file://", 0), 0u) << g_Opened[i];
        EXPECT_NE(g_Opened[i].find(ends[i]), std::string::npos) << g_Opened[i];
    }
    EXPECT_EQ(g_Opened[3], ProfileGetString("System", "WebHelpLink", "").str());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(HelpCommandTest, AMissingPageOrLinkIsToldNotOpened) {
    // Both targets are spoiled before the commands are sent: the page's file is gone and the link
    // is empty. The two messages then arrive in the order of the commands.
    std::filesystem::remove(Native("HelpHtm/FAK.htm"));
    Profile("System", "WebSiteLink", "");
    m_pFrame->SendMessage(WM_COMMAND, 32913, 0);
    m_pFrame->SendMessage(WM_COMMAND, 32914, 0);
    EXPECT_TRUE(g_Opened.empty());
    ASSERT_EQ(m_messages.size(), 2u);
    // The path as this system writes it, '/' between its folders.
    EXPECT_EQ(m_messages[0], "帮助文件不能打开: " + Native("HelpHtm/FAK.htm"));
    EXPECT_EQ(m_messages[1], "网页不能打开!");
}

// Without a browser the help pages show in the program's own viewer, titled as the page is.
TEST_F(HelpCommandTest, WithoutABrowserHelpPagesShowInTheProgramsViewer) {
    platform::SetExternalUrlOpener(RefuseOpen);
    struct HelpCase { UINT command; const char* title; const char* text; };
    const HelpCase cases[] = {
        {32912, "期权操作简要说明", "行权价"},
        {32913, "FAK", "FAK"},
        {32917, "TAS", "TAS"},
    };
    ASSERT_NE(g_pInfoView, nullptr);
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.command);
        // Hidden first, or the window left visible by the previous case would pass the check
        // without this command having shown it.
        g_pInfoView->ShowWindow(SW_HIDE);
        m_pFrame->SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_TRUE(g_pInfoView->IsWindowVisible());
        CString caption;
        g_pInfoView->GetWindowText(caption);
        EXPECT_NE(caption.Find(c.title), -1) << caption.str();
        const CString text = g_pInfoView->m_Browser.GetDocumentText();
        EXPECT_NE(text.Find(c.text), -1) << text.str();
        // The viewer has to hold the page as readable text; a "<body" in it would mean the raw
        // markup was shown.
        EXPECT_EQ(text.Find("<body"), -1);
    }
    EXPECT_TRUE(m_messages.empty());
    g_pInfoView->ShowWindow(SW_HIDE);
}

// Without a browser the web pages the station serves show in the program's own viewer too,
// titled as the page is; a page that cannot be fetched is told, not shown.
TEST_F(HelpCommandTest, WithoutABrowserTheStationsWebPagesShowInTheProgramsViewer) {
    platform::SetExternalUrlOpener(RefuseOpen);
    CHttpFileServer web;
    // Port 0 lets the system choose a free port, so the links can be built only once the server
    // has started and Port() is known.
    ASSERT_TRUE(web.Start(0));
    web.ServeDemoPages();
    struct WebCase { UINT command; const char* key; const char* path; const char* title; };
    const WebCase cases[] = {
        {32914, "WebSiteLink", "/index.htm", "Lirano"},
        {32915, "WebHelpLink", "/help/index.htm", "在线帮助"},
        {32916, "TradeWebHelpLink", "/help/trade.htm", "交易程序在线帮助"},
    };
    ASSERT_NE(g_pInfoView, nullptr);
    for (const WebCase& c : cases) {
        SCOPED_TRACE(c.command);
        CString link;
        link.Format("http://127.0.0.1:%u%s", web.Port(), c.path);
        Profile("System", c.key, link);
        g_pInfoView->ShowWindow(SW_HIDE);
        m_pFrame->SendMessage(WM_COMMAND, c.command, 0);
        // Unlike the local help pages, which are checked right after the command, a web page has
        // to be fetched from a server in this same process. Events must be pumped until the viewer
        // appears, or the wait gives up.
        EXPECT_TRUE(platform::PumpUntil([] { return g_pInfoView->IsWindowVisible() != FALSE; }, 10000));
        CString caption;
        g_pInfoView->GetWindowText(caption);
        EXPECT_NE(caption.Find(c.title), -1) << caption.str();
        const CString text = g_pInfoView->m_Browser.GetDocumentText();
        EXPECT_GT(text.GetLength(), 20) << text.str();
        EXPECT_EQ(text.Find("<body"), -1);
    }
    EXPECT_TRUE(m_messages.empty());

    // Nothing answers at the address.
    Profile("System", "WebHelpLink", "http://127.0.0.1:1/help/index.htm");
    // The viewer still shows the last page fetched, so it is hidden here for the final check to
    // prove that the failed fetch did not bring it up.
    g_pInfoView->ShowWindow(SW_HIDE);
    m_pFrame->SendMessage(WM_COMMAND, 32915, 0);
    EXPECT_TRUE(platform::PumpUntil([this] { return !m_messages.empty(); }, 10000));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "网页不能打开!");
    EXPECT_FALSE(g_pInfoView->IsWindowVisible());
}

}  // namespace
