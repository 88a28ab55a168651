// The web browser control: local pages only, the body written by the program, frames of local
// pages shown in place, nothing from outside sites, and http links handed to the desktop.
#include <QApplication>
#include <QMouseEvent>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls/WebBrowser.h"
#include "tests/platform/TempDir.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/WndTestUtil.h"

namespace {

// GBK bytes as a page file holds them.
void WritePage(const std::string& path, const char* gbk) { TempDir::Write(path, gbk); }

// Counts the finished loads the control reports to its parent window, and passes each notification
// on to the base.
class BrowserParent : public CWnd {
public:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->code == WBN_DOCUMENTCOMPLETE) ++completes;
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
    int completes { 0 };
};

// Global because RecordOpen is a plain function with no object to write to; SetUp empties it for
// each test.
std::vector<std::string> g_opened;
// Reports success without starting anything, so a clicked link only leaves its address in the
// list.
bool RecordOpen(const char* url) {
    g_opened.push_back(url);
    return true;
}

class WebBrowserTest : public WndTest {
protected:
    // The parent needs its window before the browser can be made as its child, and the page is
    // written last, ready for a test to load.
    void SetUp() override {
        WndTest::SetUp();
        MakeTop(m_parent);
        ASSERT_TRUE(m_browser.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &m_parent, 1367));
        m_oldOpener = platform::SetExternalUrlOpener(RecordOpen);
        g_opened.clear();
        WritePage(m_dir / "tarvik3.htm",
                  "<html><head><style>p { color: #123456; }</style></head><body>old</body></html>");
    }
    // Undoes SetUp backwards: the opener is put back, then the child window goes before its
    // parent, and the base comes last.
    void TearDown() override {
        platform::SetExternalUrlOpener(m_oldOpener);
        m_browser.DestroyWindow();
        m_parent.DestroyWindow();
        WndTest::TearDown();
    }
    std::string Text() { return m_browser.GetDocumentText().str(); }

    // Declared first, so the folder is destroyed after the browser and parent objects.
    TempDir m_dir;
    BrowserParent m_parent;
    CWebBrowser m_browser;
    platform::ExternalUrlOpener m_oldOpener { nullptr };
};

TEST_F(WebBrowserTest, ALocalPageLoadsAndReportsWhenDone) {
    EXPECT_FALSE(m_browser.HasDocument());
    // Without a loaded page there is no body to write to, so the call is refused.
    EXPECT_FALSE(m_browser.SetBodyInnerHtml("<p>x</p>"));
    ASSERT_TRUE(m_browser.Navigate((m_dir / "tarvik3.htm").c_str()));
    EXPECT_EQ(m_parent.completes, 0);  // reported after the call, as a browser does
    // The notification arrives through the message loop, so the loop has to run before the count
    // can change.
    EXPECT_TRUE(PumpUntil([&] { return m_parent.completes == 1; }));
    EXPECT_TRUE(m_browser.HasDocument());
    EXPECT_EQ(Text(), "old");
    EXPECT_EQ(m_browser.GetHeadOuterHtml().str(), "<head><style>p { color: #123456; }</style></head>");
}

TEST_F(WebBrowserTest, OnlyLocalAddressesAreLoaded) {
    EXPECT_FALSE(m_browser.Navigate("http://example.com/page.htm"));
    EXPECT_FALSE(m_browser.Navigate("javascript:alert(1)"));
    EXPECT_FALSE(m_browser.Navigate((m_dir / "missing.htm").c_str()));
    // Refused addresses leave no document behind, not even an empty one.
    EXPECT_FALSE(m_browser.HasDocument());
    // The path is absolute and starts with a slash, so the address gets its usual three.
    const std::string url = "file://" + (m_dir / "tarvik3.htm");
    EXPECT_TRUE(m_browser.Navigate(url.c_str()));
}

TEST_F(WebBrowserTest, TheBodyIsWrittenAndTheHeadKept) {
    ASSERT_TRUE(m_browser.Navigate((m_dir / "tarvik3.htm").c_str()));
    // No pumping in between: the document can be written as soon as Navigate returns, before its
    // completion is reported.
    ASSERT_TRUE(m_browser.SetBodyInnerHtml("<h3>铜价走高</h3><p>沪铜&nbsp;上涨</p>"));
    // Each block becomes a line, parted by \r\n, and the non-breaking space comes out as an
    // ordinary one.
    EXPECT_EQ(Text(), "铜价走高\r\n沪铜 上涨");
    const std::string html = m_browser.GetDocumentHtml().str();
    EXPECT_NE(html.find("<style>p { color: #123456; }</style>"), std::string::npos);
    EXPECT_NE(html.find("<body><h3>铜价走高</h3>"), std::string::npos);
    EXPECT_TRUE(m_browser.SetLocationHash("#"));
}

TEST_F(WebBrowserTest, IdeographicSpacesAreKept) {
    ASSERT_TRUE(m_browser.Navigate((m_dir / "tarvik3.htm").c_str()));
    // The space in the title attribute is part of a tag and must not reach the text. Those in the
    // text stay one for one, at the start, doubled in the middle and after the line break, where
    // ordinary spaces would be collapsed.
    m_browser.SetBodyInnerHtml("<p title=\"　\">　沪铜　　上涨<br>　end</p>");
    EXPECT_EQ(Text(), "　沪铜　　上涨\r\n　end");
}

TEST_F(WebBrowserTest, ScriptsAreNeverShownOrRun) {
    ASSERT_TRUE(m_browser.Navigate((m_dir / "tarvik3.htm").c_str()));
    m_browser.SetBodyInnerHtml("<p>a</p><script>document.write('b')</script><p>c</p>");
    // Neither the script's source nor the "b" it would write appears.
    EXPECT_EQ(Text(), "a\r\nc");
}

TEST_F(WebBrowserTest, FramesShowLocalPagesOnly) {
    WritePage(m_dir / "head00.htm", "<html><body><b>期货有风险</b><script>x()</script></body></html>");
    ASSERT_TRUE(m_browser.Navigate((m_dir / "tarvik3.htm").c_str()));
    // Three frames: a local page by its full path, an outside address, and a local page by bare
    // name, which is looked up in the folder of the loaded page. The first and last give the same
    // text around the paragraph, and the outside one leaves not even an empty line.
    const std::string body = "<iframe src=\"" + (m_dir / "head00.htm") +
                             "\" frameborder=0></iframe><p>正文</p><iframe src=\"http://ads.example.com/tail00.htm\"></iframe>"
                             "<iframe src='head00.htm'></iframe>";
    m_browser.SetBodyInnerHtml(body.c_str());
    EXPECT_EQ(Text(), "期货有风险\r\n正文\r\n期货有风险");
}

TEST_F(WebBrowserTest, WebLinksGoToTheDesktopBrowser) {
    ASSERT_TRUE(m_browser.Navigate((m_dir / "tarvik3.htm").c_str()));
    m_browser.SetBodyInnerHtml("<a href=\"https://www.example.com/a?b=1\">link</a>");
    // The page must be shown and laid out before a point in it can hit the link.
    m_parent.ShowWindow(SW_SHOW);
    Pump();
    // The user's click on the link's text.
    auto* w = dynamic_cast<QTextBrowser*>(platform::detail::WidgetFromHandle(m_browser.m_hWnd));
    ASSERT_NE(w, nullptr);
    // A point inside the link's text, which starts near the top left corner; other margins or a
    // much smaller font would need another point.
    const QPointF at(12, 10);
    // A link is followed on the release after a press at the same place, so both events are
    // needed. They go to the viewport, the widget that receives the mouse in a scrolling view.
    QMouseEvent press(QEvent::MouseButtonPress, at, w->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w->viewport(), &press);
    QApplication::sendEvent(w->viewport(), &release);
    Pump();
    EXPECT_EQ(g_opened, std::vector<std::string>{"https://www.example.com/a?b=1"});
}

// Where no program opens a file, the desktop's attempt fails without a word on stderr: the caller
// then shows the page itself, and Qt's warning would read as an error to the user.
TEST_F(WebBrowserTest, WithoutADesktopProgramOpeningAFileFailsQuietly) {
    // SetUp put in RecordOpen, which would report success here.
    platform::SetExternalUrlOpener(m_oldOpener);  // the desktop's, as the program has it
    // The folder holds only the page, so a search of PATH finds no program to start.
    setenv("PATH", m_dir.path().c_str(), 1);      // no launcher or browser to be found
    unsetenv("BROWSER");
    unsetenv("DEFAULT_BROWSER");
    const std::string page = m_dir / "tarvik3.htm";
    // The capture spans just the one call, so any message from the checks below still reaches the
    // real stderr.
    testing::internal::CaptureStderr();
    const bool opened = platform::ShellOpen(page.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    EXPECT_EQ(said, "");
}

}  // namespace
