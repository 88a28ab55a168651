// Dialogs from templates: creation, placing, data exchange, the keyboard interface, modal loops.
#include <QWidget>

#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/SimInput.h"
#include "platform/detail/WndImpl.h"
#include "tests/platform/WndTestUtil.h"

namespace {

const DialogItemTemplate kLoginItems[] = {
    {1007, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 60, 20, 100, 14},
    {1008, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL, 0, 60, 40, 100, 14},
    {1009, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 60, 60, 40, 14},
    {IDOK, "BUTTON", "连接主站", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 20, 90, 50, 14},
    {IDCANCEL, "BUTTON", "取消", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 90, 90, 50, 14},
    {1001, "BUTTON", "通讯设置", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 150, 90, 50, 14},
    {-1, "STATIC", "用户ID：", WS_VISIBLE | SS_LEFT, 0, 10, 22, 45, 8},
};
const DialogTemplate kTemplates[] = {
    {9110, "登录", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 210, 115, 9, "宋体",
     kLoginItems, std::size(kLoginItems)},
};

class LoginDlg : public CDialog {
public:
    LoginDlg() : CDialog(9110) {}
    CString m_strUser { "张三" };
    CString m_strPassword;
    int m_nPort { 8001 };
    std::vector<int> m_commands;
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 1007, m_strUser);
        DDV_MaxChars(pDX, m_strUser, 8);
        DDX_Text(pDX, 1008, m_strPassword);
        DDX_Text(pDX, 1009, m_nPort);
        DDV_MinMaxInt(pDX, m_nPort, 1, 65535);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        m_commands.push_back(LOWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
};

class DialogTest : public WndTest {
protected:
    void SetUp() override {
        WndTest::SetUp();
        platform::RegisterDialogTemplates(kTemplates, std::size(kTemplates));
    }
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
        WndTest::TearDown();
    }
};

TEST_F(DialogTest, ModalDialogExchangesDataAndEndsWithPressedButton) {
    LoginDlg dlg;
    CString seenUser;
    platform::SetModalDialogHook([&](CWnd* w) {
        w->GetDlgItemText(1007, seenUser);
        w->SetDlgItemText(1008, "密码123");
        w->SetDlgItemText(1009, "7709");
        w->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seenUser, "张三");
    EXPECT_EQ(dlg.m_strPassword, "密码123");
    EXPECT_EQ(dlg.m_nPort, 7709);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, OutOfRangeNumberKeepsDialogOpenWithStandardMessage) {
    LoginDlg dlg;
    std::vector<CString> messages;
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    int tries = 0;
    HWND focusAfterFailure = nullptr;
    platform::SetModalDialogHook([&](CWnd* w) {
        w->SetDlgItemText(1009, "70000");
        w->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        ++tries;
        focusAfterFailure = ::GetFocus();
        EXPECT_TRUE(IsWindowVisible(w->m_hWnd));
        w->SetDlgItemText(1009, "9000");
        w->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "请输入一个介于 1 和 65535 之间的整数。");
    EXPECT_EQ(dlg.m_nPort, 9000);
    EXPECT_NE(focusAfterFailure, nullptr);
}

TEST_F(DialogTest, EnterPressesDefaultButtonAndEscCancels) {
    for (UINT key : {VK_RETURN, VK_ESCAPE}) {
        LoginDlg dlg;
        platform::SetModalDialogHook([&](CWnd* w) { platform::SimulateKeyPress(w->GetDlgItem(1007)->m_hWnd, key); });
        EXPECT_EQ(dlg.DoModal(), key == VK_RETURN ? IDOK : IDCANCEL);
    }
}

}  // namespace
