/*
 * Checks message boxes in two ways. A hook can answer in place of the box and record the text,
 * caption and type that were asked for. The other tests open the real QMessageBox: a zero-delay
 * timer is queued before the blocking call, fires in the box's own loop, reads the box and clicks
 * a button, and the click lets the call return. The hook is global state, so it is cleared after
 * each test to let the next one reach the real box.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/afx/App.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/core/Resources.h"
#include "tests/platform/WndTestUtil.h"

namespace {

class MessageBoxTest : public WndTest {
protected:
    // A hook may hold references to a test's locals, which are gone by now, so it is dropped
    // before the base class tears down.
    void TearDown() override {
        platform::SetMessageBoxHook(nullptr);
        WndTest::TearDown();
    }
};

TEST_F(MessageBoxTest, HookAnswersAndSeesWhatWasAsked) {
    CString text, caption;
    UINT type = 0;
    // Returning IDNO shows that the caller gets the hook's answer.
    platform::SetMessageBoxHook([&](const CString& t, const CString& c, UINT ty) {
        text = t;
        caption = c;
        type = ty;
        return IDNO;
    });
    CWinApp app("行情");
    EXPECT_EQ(AfxMessageBox("确定退出吗?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(text, "确定退出吗?");
    EXPECT_EQ(caption, "行情");  // the application's name
    EXPECT_EQ(type, (UINT)(MB_YESNO | MB_ICONQUESTION));

    CWnd w;
    MakeTop(w);
    // With neither caption nor type given, the application's name and MB_OK are filled in.
    w.MessageBox("文件太长!");
    EXPECT_EQ(caption, "行情");
    EXPECT_EQ(type, (UINT)MB_OK);
    ::MessageBox(nullptr, "x", nullptr, MB_OKCANCEL);
    EXPECT_EQ(caption, "Error");  // Windows' caption when none is given

    // Static, so the table outlives this test, however the registration keeps it.
    static const StringResource strings[] = {{61234, "打开文件失败!"}};
    platform::RegisterStringTable(strings, 1);
    // A number in place of a text is looked up in the registered string table.
    AfxMessageBox(61234, MB_ICONERROR);
    EXPECT_EQ(text, "打开文件失败!");
}

struct BoxCase {
    UINT type;
    const char16_t* click;   // the button the user presses
    int expected;
    // The button that Enter would press, which the MB_DEFBUTTON flags move.
    const char16_t* defaultButton;
};
class RealBoxTest : public MessageBoxTest, public ::testing::WithParamInterface<BoxCase> {};

// The real box: modal, Chinese buttons, Windows' answers.
TEST_P(RealBoxTest, ButtonsAnswerAsOnWindows) {
    const auto& c = GetParam();
    QString defaultText;
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Texts and default button are read before any click, since a click closes the box.
        for (QAbstractButton* b : box->buttons()) texts << b->text();
        if (box->defaultButton()) defaultText = box->defaultButton()->text();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == QString::fromUtf16(c.click)) b->click();
        }
    });
    EXPECT_EQ(::MessageBox(nullptr, "问题", "标题", c.type), c.expected);
    EXPECT_TRUE(texts.contains(QString::fromUtf16(c.click)));
    EXPECT_EQ(defaultText, QString::fromUtf16(c.defaultButton));
}

// A box is as wide as its caption needs, beside the icon and buttons a desktop gives a caption,
// not only as its text: "网页不能打开!" under the program's name.
TEST_F(MessageBoxTest, TheBoxIsWideEnoughForItsCaption) {
    struct Case { const char* text; const char* caption; };
    for (const Case& c : {Case {"网页不能打开!", "VelmorLirano-新一代财经资讯系统"}, Case {"x", "VelmorLirano"}}) {
        int width = 0, needed = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // The caption is measured in bold, at least as wide as a title bar is likely to draw
            // it; the 100 pixels added below stand for the icon and buttons.
            QFont title = box->font();
            title.setBold(true);
            width = box->width();
            needed = QFontMetrics(title).horizontalAdvance(box->windowTitle()) + 100;
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(::MessageBox(nullptr, c.text, c.caption, MB_OK), IDOK);
        EXPECT_GE(width, needed) << c.caption;
    }
}

// In three of the five cases the clicked button is not the default one, so an answer taken from
// the default would fail. MB_YESNO | MB_DEFBUTTON2, for example, has 否 as default while 是 is
// clicked and IDYES expected.
INSTANTIATE_TEST_SUITE_P(Types, RealBoxTest, ::testing::Values(
    BoxCase{MB_OK, u"确定", IDOK, u"确定"},
    BoxCase{MB_OKCANCEL | MB_ICONWARNING, u"取消", IDCANCEL, u"确定"},
    BoxCase{MB_YESNO | MB_DEFBUTTON2, u"是(&Y)", IDYES, u"否(&N)"},
    BoxCase{MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, u"否(&N)", IDNO, u"取消"},
    BoxCase{MB_RETRYCANCEL | MB_ICONERROR, u"重试(&R)", IDRETRY, u"重试(&R)"}));

}  // namespace
