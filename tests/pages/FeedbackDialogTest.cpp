// The feedback dialog: the bytes of message 0x0C00 in both modes, the text's length limit and
// reading a text file into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/FeedbackDialog.h"
#include "platform/core/EventLoop.h"
#include "platform/dialogs/CommonDialogs.h"
#include "resources/Resources.h"
#include "tests/market/ReplyBuilder.h"
#include "tests/pages/MessageLog.h"
#include "tests/platform/TempDir.h"

namespace {

std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

// One row of the table below; name becomes the suffix of the generated test name, so it must be
// unique and hold only letters, digits and underscores.
struct MessageCase {
    const char* name;
    BYTE mode;
    const char* target;
    std::string expected;
};

class FeedbackMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(FeedbackMessageTest, TextWithItsZeroThenTheTarget) {
    const MessageCase& c = GetParam();
    EXPECT_EQ(BuildFeedbackMessage("行情很好", c.target, c.mode), Bytes(c.expected));
}

// The length 2 is given because the literal starts with a zero byte; read as a C string it would
// come out empty. The two bytes are 0x0C00 with the low byte first, and six zeros fill the head up
// to 8 bytes.
const std::string kHead = std::string("\x00\x0C", 2) + std::string(6, '\0');

// After the head come two 16-bit lengths, low byte first: target, then text. The text's 8 bytes
// give 08 00 without its zero, and "zhang" gives 05 00 and follows that zero with none of its own.
// In feedback mode the target "ignored" leaves both its length and its bytes out.
INSTANTIATE_TEST_SUITE_P(Modes, FeedbackMessageTest, ::testing::Values(
    MessageCase{"FeedbackEndsAfterTheZero", FEEDBACK_MODE, "ignored",
                kHead + std::string("\x00\x00\x08\x00", 4) + "行情很好" + std::string(1, '\0')},
    MessageCase{"NoticeToAllUsers", NOTICE_MODE, "",
                kHead + std::string("\x00\x00\x08\x00", 4) + "行情很好" + std::string(1, '\0')},
    MessageCase{"NoticeToOneUser", NOTICE_MODE, "zhang",
                kHead + std::string("\x05\x00\x08\x00", 4) + "行情很好" + std::string(1, '\0') + "zhang"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FeedbackMessageLimitTest, EmptyAndOverlongTextsGiveNoMessage) {
    EXPECT_TRUE(BuildFeedbackMessage("", "", FEEDBACK_MODE).empty());
    EXPECT_TRUE(BuildFeedbackMessage(CString('x', FEEDBACK_MAX_TEXT + 1), "", FEEDBACK_MODE).empty());
    // The longest accepted text: 8 bytes of head, 4 of lengths and 1 closing zero make the 13.
    EXPECT_EQ(BuildFeedbackMessage(CString('x', FEEDBACK_MAX_TEXT), "", FEEDBACK_MODE).size(), 13u + FEEDBACK_MAX_TEXT);
}

class FeedbackDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
    }
    // The hook captures the fixture and the test's locals, so it must not outlive them.
    void TearDown() override { platform::SetModalDialogHook(nullptr); }
    // Runs the dialog: the hook fills it and presses buttons; answers the end code.
    INT_PTR Run(CFeedbackDialog& dlg, std::function<void(CWnd*)> steps) {
        // A file dialog opened by a step arrives at this same hook. It is answered here with the
        // path m_strPicked holds at that moment, and returns early so that the steps don't run
        // again on it.
        platform::SetModalDialogHook([steps, this](CWnd* w) {
            if (auto* files = dynamic_cast<CFileDialog*>(w)) {
                // copy() writes no terminator, so the next line sets it, at the last place of the
                // buffer if the path was cut.
                m_strPicked.copy(files->m_ofn.lpstrFile, files->m_ofn.nMaxFile - 1);
                files->m_ofn.lpstrFile[std::min<size_t>(m_strPicked.size(), files->m_ofn.nMaxFile - 1)] = 0;
                files->EndDialog(IDOK);
                return;
            }
            steps(w);
        });
        return dlg.DoModal();
    }
    std::string m_strPicked;
    TempDir m_dir;
};

TEST_F(FeedbackDialogTest, ATextOverTheLimitIsRefusedAndTheDialogStaysOpen) {
    MessageLog messages;
    CFeedbackDialog dlg(FEEDBACK_MODE, nullptr);
    const INT_PTR result = Run(dlg, [&](CWnd* w) {
        EXPECT_FALSE(w->GetDlgItem(1257)->IsWindowVisible());
        w->SetDlgItemText(1002, CString('x', FEEDBACK_MAX_TEXT + 1));
        w->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(w->IsWindowVisible());
        w->SetDlgItemText(1002, "短一点");
        w->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(result, IDOK);
    // A single message shows that the second, short text was accepted silently.
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"内容太长, 不能超过65535字节!"}));
    EXPECT_EQ(dlg.m_strText, "短一点");
}

TEST_F(FeedbackDialogTest, ReadsAFileOfUpTo5000Bytes) {
    MessageLog messages;
    TempDir::Write(m_dir / "ok.txt", std::string(FEEDBACK_MAX_FILE, 'a'));
    TempDir::Write(m_dir / "long.txt", std::string(FEEDBACK_MAX_FILE + 1, 'b'));
    CFeedbackDialog dlg(NOTICE_MODE, nullptr);
    CString caption;
    Run(dlg, [&](CWnd* w) {
        w->GetWindowText(caption);
        // The file one byte too long goes first, so the final length can only come from ok.txt.
        m_strPicked = m_dir / "long.txt";
        w->SendMessage(WM_COMMAND, 1001, 0);
        m_strPicked = m_dir / "ok.txt";
        w->SendMessage(WM_COMMAND, 1001, 0);
        w->SetDlgItemText(1257, "zhang");
        w->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(caption, "通知消息输入");
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"文件太长!"}));
    EXPECT_EQ(dlg.m_strText.GetLength(), FEEDBACK_MAX_FILE);
    EXPECT_EQ(dlg.m_strTargetUser, "zhang");
}

}  // namespace
