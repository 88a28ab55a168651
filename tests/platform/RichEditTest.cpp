// The rich edit control and its RTF reader: runs and formats, GBK positions, streams, colours.
#include "tests/platform/DialogTestUtil.h"

namespace {

using namespace gallery;

// One RTF source and what it must parse to. Fields left out of a row keep their defaults: for
// colored, halfPoints and face that skips the check, while bold at -1 still demands that no run is
// bold.
struct RtfCase {
    const char* rtf;
    std::vector<std::string> texts;
    int bold { -1 };         // index of the one bold run, -1 for none
    int colored { -1 };      // index of a run with the colour below
    COLORREF color { 0 };
    int halfPoints { 0 };    // of the first run
    const char* face { ""};  // of the last run
};
class RtfTest : public ::testing::TestWithParam<RtfCase> {};

TEST_P(RtfTest, RunsCarryTheirTextAndFormat) {
    const auto& c = GetParam();
    auto runs = platform::ParseRtf(c.rtf, strlen(c.rtf));
    std::vector<std::string> texts;
    for (const auto& r : runs) texts.push_back(r.text.str());
    // Compares the whole list, so a run split or merged in the wrong place fails even if the
    // joined text is right.
    EXPECT_EQ(texts, c.texts);
    for (int i = 0; i < (int)runs.size(); ++i) {
        // Checked for each run, so bold that leaks past its group or past \b0 is caught too.
        EXPECT_EQ(runs[(size_t)i].bold, i == c.bold) << i;
        if (i == c.colored) {
            EXPECT_FALSE(runs[(size_t)i].autoColor);
            EXPECT_EQ(runs[(size_t)i].color, c.color);
        }
    }
    if (c.halfPoints && !runs.empty()) {
        EXPECT_EQ(runs.front().halfPoints, c.halfPoints);
    }
    if (*c.face && !runs.empty()) {
        EXPECT_EQ(runs.back().face, c.face);
    }
}

INSTANTIATE_TEST_SUITE_P(Rtf, RtfTest, ::testing::Values(
    RtfCase{"{\\rtf1 plain text}", {"plain text"}},
    RtfCase{"{\\rtf1 a\\b b\\b0 c}", {"a", "b", "c"}, 1},
    RtfCase{"{\\rtf1 x{\\b y}z}", {"x", "y", "z"}, 1},
    RtfCase{"{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}a\\cf2 b\\cf0 c}", {"a", "b", "c"}, -1, 1,
            RGB(0, 0, 255)},
    RtfCase{"{\\rtf1 \\'d0\\'d0\\'c7\\'e9}", {"行情"}},
    RtfCase{"{\\rtf1 one\\par two\\par}", {"one\r\ntwo"}},
    RtfCase{"{\\rtf1 one\\par\n\\par two}", {"one\r\n\r\ntwo"}},
    RtfCase{"{\\rtf1\\fs36 big}", {"big"}, -1, -1, 0, 36},
    RtfCase{"{\\rtf1\\uc1\\u34892?x}", {"行x"}},
    RtfCase{"{\\rtf1{\\*\\generator Riched20 5.50;}{\\info{\\title t}}text}", {"text"}},
    RtfCase{"{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1 Arial;}}\\f1 ab\\f0 cd}", {"ab", "cd"}, -1, -1, 0,
            0, "宋体"},
    RtfCase{"{\\rtf1 a\\{b\\}c\\\\d\\tab e}", {"a{b}c\\d\te"}},
    RtfCase{"{\\rtf1\\i it\\i0\\ul u\\ulnone}", {"it", "u"}}));

class RichEditTest : public GalleryTest {
protected:
    CRichEditCtrl* Rich() { return Ctl<CRichEditCtrl>(kNews); }
    // Reads a format by selecting the range, so it moves the selection: a test that depends on one
    // must set it afterwards. Positions count GBK bytes, two for each Chinese character.
    CHARFORMAT FormatAt(long from, long to) {
        Rich()->SetSel(from, to);
        CHARFORMAT cf {};
        cf.cbSize = sizeof cf;
        Rich()->GetSelectionCharFormat(cf);
        return cf;
    }
};

TEST_F(RichEditTest, RtfTextShowsPlainTextWithItsFormats) {
    CString text;
    Rich()->GetWindowText(text);
    EXPECT_EQ(text, "行情摘要\r\n上涨 IF2406 +1.25%\r\n下跌 RB2410 -0.80%\r\n资讯更新");
    EXPECT_EQ(Rich()->GetLineCount(), 4);
    long second = Rich()->LineIndex(1);
    EXPECT_EQ(second, 10);  // eight bytes and "\r\n"
    CHARFORMAT title = FormatAt(0, 8);
    EXPECT_TRUE(title.dwEffects & CFE_BOLD);
    // Four bytes are the two Chinese characters that open the line.
    CHARFORMAT rise = FormatAt(second, second + 4);
    EXPECT_FALSE(rise.dwEffects & CFE_BOLD);
    EXPECT_FALSE(rise.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(rise.crTextColor, RGB(255, 0, 0));
    EXPECT_EQ(rise.yHeight, 180);  // \fs18: nine points in twips
    // Skips those four bytes and a space, then takes the six of IF2406, which is outside the
    // coloured run.
    CHARFORMAT code = FormatAt(second + 5, second + 11);
    EXPECT_TRUE(code.dwEffects & CFE_AUTOCOLOR);
    EXPECT_STREQ(code.szFaceName, "宋体");
}

TEST_F(RichEditTest, DefaultAndSelectionFormats) {
    CRichEditCtrl* rich = Rich();
    CHARFORMAT cf {};
    cf.cbSize = sizeof cf;
    // Only the fields named in dwMask are applied. The height is in twips, so 240 is twelve
    // points.
    cf.dwMask = CFM_COLOR | CFM_SIZE | CFM_FACE;
    cf.crTextColor = RGB(0, 0, 255);
    cf.yHeight = 240;
    CopyGbk(cf.szFaceName, sizeof cf.szFaceName, "黑体");
    rich->SetDefaultCharFormat(cf);
    rich->SetWindowText("默认格式的文字");
    CHARFORMAT got = FormatAt(0, 4);
    EXPECT_EQ(got.crTextColor, RGB(0, 0, 255));
    EXPECT_EQ(got.yHeight, 240);
    EXPECT_STREQ(got.szFaceName, "黑体");

    CHARFORMAT bold {};
    bold.cbSize = sizeof bold;
    // CFE_AUTOCOLOR is named by neither the mask nor the effects, so the colour given is the one
    // used.
    bold.dwMask = CFM_BOLD | CFM_COLOR;
    bold.dwEffects = CFE_BOLD;
    bold.crTextColor = RGB(0, 128, 0);
    rich->SetSel(4, 8);
    rich->SetSelectionCharFormat(bold);
    EXPECT_TRUE(FormatAt(4, 8).dwEffects & CFE_BOLD);
    EXPECT_EQ(FormatAt(4, 8).crTextColor, RGB(0, 128, 0));
    EXPECT_FALSE(FormatAt(0, 4).dwEffects & CFE_BOLD);
    CHARFORMAT dflt {};
    dflt.cbSize = sizeof dflt;
    rich->GetDefaultCharFormat(dflt);
    // Formatting a selection leaves the default format as it was.
    EXPECT_EQ(dflt.crTextColor, RGB(0, 0, 255));
}

TEST_F(RichEditTest, ReplaceSelPositionsAndScrolling) {
    CRichEditCtrl* rich = Rich();
    rich->SetWindowText("Te\r\nT");
    // Line ends take two positions: T is 0, e is 1, \r\n are 2 and 3, so 4 is the first character
    // of the second line and shares its x with position 0.
    CPoint p0 = rich->PosFromChar(0), p1 = rich->PosFromChar(1), p4 = rich->PosFromChar(4);
    EXPECT_GT(p1.x, p0.x);  // a character's width
    EXPECT_GT(p4.y, p0.y);  // a line's height
    EXPECT_EQ(p4.x, p0.x);

    rich->SetSel(-1, -1);
    // An empty selection at the end makes ReplaceSel append instead of overwriting.
    rich->SetSel(rich->GetTextLength(), rich->GetTextLength());
    rich->ReplaceSel("\r\n第三行");
    CString text;
    rich->GetWindowText(text);
    EXPECT_EQ(text, "Te\r\nT\r\n第三行");
    // 2 + 2 + 1 + 2 + 6 bytes: two short lines, two line ends and three Chinese characters.
    EXPECT_EQ(rich->GetTextLength(), 13);
    EXPECT_EQ(rich->LineLength(rich->LineIndex(2)), 6);
    CString range;
    // Bytes 4 to 8: the T, the line end and both bytes of the next character.
    EXPECT_EQ(rich->GetTextRange(4, 9, range), 5);
    EXPECT_EQ(range, "T\r\n第");

    CString many;
    // Enough lines to overflow the control, since otherwise there would be nothing to scroll.
    for (int i = 0; i < 40; ++i) many.AppendFormat("第%d行\r\n", i);
    rich->SetWindowText(many);
    EXPECT_EQ(rich->GetFirstVisibleLine(), 0);
    rich->LineScroll(10);
    EXPECT_EQ(rich->GetFirstVisibleLine(), 10);
    // LineScroll moves relative to the present place: 10 - 4 = 6.
    rich->LineScroll(-4);
    EXPECT_EQ(rich->GetFirstVisibleLine(), 6);
}

TEST_F(RichEditTest, ChangesAreToldOnlyWithTheEventMask) {
    CRichEditCtrl* rich = Rich();
    rich->ReplaceSel("甲");
    EXPECT_FALSE(Heard(WM_COMMAND, kNews, EN_CHANGE));
    // Returns the mask that was set before, and 0 explains why the first change went untold.
    EXPECT_EQ(rich->SetEventMask(ENM_CHANGE), 0u);
    EXPECT_EQ(rich->GetEventMask(), (DWORD)ENM_CHANGE);
    rich->ReplaceSel("乙");
    EXPECT_TRUE(Heard(WM_COMMAND, kNews, EN_CHANGE));
}

// A stream over a string, handed out a few bytes at a time.
struct StringStream {
    // The default argument leaves data empty for a stream that is only written to.
    explicit StringStream(std::string d = std::string()) : data(std::move(d)) {}
    std::string data;
    size_t at { 0 };
    std::string out;
};

// Hands out at most 7 bytes a call, so the reader has to join what is cut in two: the first piece
// is {\rtf1{ and the second, \colort, ends inside a control word. Once the data is used up it
// reports 0 bytes, which ends the stream; the return value 0 means no error.
DWORD ReadSome(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
    auto* s = reinterpret_cast<StringStream*>(cookie);
    size_t n = std::min<size_t>({(size_t)cb, (size_t)7, s->data.size() - s->at});
    memcpy(buf, s->data.data() + s->at, n);
    s->at += n;
    *pcb = (LONG)n;
    return 0;
}

// Reports all bytes as taken, so the control has nothing to offer again.
DWORD WriteAll(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
    reinterpret_cast<StringStream*>(cookie)->out.append(reinterpret_cast<const char*>(buf), (size_t)cb);
    *pcb = cb;
    return 0;
}

TEST_F(RichEditTest, StreamsInRtfAndTextAndOutText) {
    CRichEditCtrl* rich = Rich();
    StringStream rtf("{\\rtf1{\\colortbl ;\\red0\\green128\\blue0;}\\cf1\\'c2\\'f2\\'c8\\'eb\\cf0 \\par ok}");
    EDITSTREAM es {reinterpret_cast<DWORD_PTR>(&rtf), 0, ReadSome};
    // The return value counts the bytes of RTF source read, not the characters shown.
    EXPECT_EQ(rich->StreamIn(SF_RTF, es), (long)rtf.data.size());
    CString text;
    rich->GetWindowText(text);
    EXPECT_EQ(text, "买入\r\nok");
    EXPECT_EQ(FormatAt(0, 4).crTextColor, RGB(0, 128, 0));

    StringStream plain("插入的");
    EDITSTREAM es2 {reinterpret_cast<DWORD_PTR>(&plain), 0, ReadSome};
    rich->SetSel(4, 4);
    // SFF_SELECTION puts the text in place of the selection, here an empty one after the second
    // character. Without it the whole content would be replaced.
    rich->StreamIn(SF_TEXT | SFF_SELECTION, es2);
    rich->GetWindowText(text);
    EXPECT_EQ(text, "买入插入的\r\nok");

    StringStream out;
    EDITSTREAM es3 {reinterpret_cast<DWORD_PTR>(&out), 0, WriteAll};
    // 4 + 6 + 2 + 2 bytes; the line end counts as two.
    EXPECT_EQ(rich->StreamOut(SF_TEXT, es3), 14);
    EXPECT_EQ(out.out, "买入插入的\r\nok");
}

TEST_F(RichEditTest, BackgroundWrapAndReadOnly) {
    CRichEditCtrl* rich = Rich();
    // FALSE means that the colour given is used, not the system's. The call answers with the
    // previous colour.
    EXPECT_EQ(rich->SetBackgroundColor(FALSE, RGB(0, 0, 64)), GetSysColor(COLOR_WINDOW));
    QImage img = ShotOf(rich->m_hWnd);
    // Sampled near the bottom edge, below the few lines of text, so that no glyph is hit.
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() - 8), QColor(0, 0, 64));

    CString line;
    // 120 characters without a break, so more than one line can only come from wrapping.
    for (int i = 0; i < 30; ++i) line += "长行文字";
    rich->SetWindowText(line);
    // A line width of 0 wraps at the window's edge, and 1 turns wrapping off. The pump after each
    // call lets the layout settle before the lines are counted.
    rich->SetTargetDevice(nullptr, 0);
    Pump();
    EXPECT_GT(rich->GetLineCount(), 1);
    rich->SetTargetDevice(nullptr, 1);
    Pump();
    EXPECT_EQ(rich->GetLineCount(), 1);

    rich->SetWindowText("只读");
    ::SetFocus(rich->m_hWnd);
    // The control is read-only from the start, as nothing here sets it. That holds back typing but
    // not SetWindowText just above.
    platform::SimulateText(rich->m_hWnd, "改");
    CString text;
    rich->GetWindowText(text);
    EXPECT_EQ(text.str(), "只读");
    rich->SetReadOnly(FALSE);
    // Puts the caret in front, so the typed character must come first in the text.
    rich->SetSel(0, 0);
    platform::SimulateText(rich->m_hWnd, "改");
    rich->GetWindowText(text);
    EXPECT_EQ(text.str(), "改只读");
}

}  // namespace
