// Dialogs from templates: modal loops and their ends, data exchange and its messages, the
// keyboard interface of the dialog manager, colours from WM_CTLCOLOR, modeless life.
#include <algorithm>
#include <chrono>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "tests/platform/DialogTestUtil.h"

namespace {

using namespace gallery;

const DialogItemTemplate kLoginItems[] = {
    {1007, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 60, 20, 100, 14},
    {1008, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL, 0, 60, 40, 100, 14},
    {1009, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 60, 60, 40, 14},
    {IDOK, "BUTTON", "连接主站", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 20, 90, 50, 14},
    {IDCANCEL, "BUTTON", "取消", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 90, 90, 50, 14},
    {1001, "BUTTON", "通讯设置", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 150, 90, 50, 14},
    {IDC_STATIC, "STATIC", "用户ID：", WS_VISIBLE | SS_LEFT, 0, 10, 22, 45, 8},
};
const DialogItemTemplate kNumberItems[] = {
    {2001, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 7, 100, 14},
    {2002, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 27, 100, 14},
};
// One control of each kind that can hold a dialog's focus.
const DialogItemTemplate kKindsItems[] = {
    {2101, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 7, 80, 12},
    {2102, "SysDateTimePick32", nullptr, WS_VISIBLE | WS_TABSTOP, 0, 7, 23, 80, 13},
    {2103, "COMBOBOX", nullptr, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 7, 40, 80, 60},
    {2104, "LISTBOX", nullptr, WS_VISIBLE | WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 0, 100, 7, 80, 40},
    {2105, "SysListView32", nullptr, WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT, 0, 100, 50, 80, 40},
    {2106, "BUTTON", "选中", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 60, 60, 10},
    {IDOK, "BUTTON", "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 40, 100, 50, 14},
    {IDCANCEL, "BUTTON", "取消", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 100, 100, 50, 14},
};
const DialogTemplate kTemplates[] = {
    {9130, "各控件", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 190, 120, 9, "宋体",
     kKindsItems, std::size(kKindsItems)},
    {9110, "登录", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 210, 115, 9, "宋体",
     kLoginItems, std::size(kLoginItems)},
    {9120, "数字", WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 120, 50, 9, "宋体", kNumberItems, std::size(kNumberItems)},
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

// A dialog that makes a helper window of its own as it opens, as a soft keypad is.
class CWithPad : public CDialog {
public:
    CWithPad(CWnd* pParent, CWnd& pad) : CDialog(9110, pParent), m_pad(pad) {}
    BOOL OnInitDialog() override {
        m_pad.CreateEx(0, nullptr, "键盘", WS_POPUP | WS_VISIBLE, CRect(0, 0, 120, 80), this, 0);
        return CDialog::OnInitDialog();
    }
    void OnCancel() override {
        m_pad.DestroyWindow();
        CDialog::OnCancel();
    }
    CWnd& m_pad;
};

class DialogTest : public MessageHookTest {
protected:
    void SetUp() override {
        MessageHookTest::SetUp();
        platform::RegisterDialogTemplates(kTemplates, std::size(kTemplates));
    }
};

// ---- Modal loops -------------------------------------------------------------------------------

TEST_F(DialogTest, ModalDialogExchangesDataAndEndsWithPressedButton) {
    LoginDlg dlg;
    CString seenUser;
    platform::SetModalDialogHook([&](CWnd* w) {
        EXPECT_TRUE(w->IsWindowVisible());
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
    int focusAfterFailure = 0;
    DWORD selection = 0;
    platform::SetModalDialogHook([&](CWnd* w) {
        w->SetDlgItemText(1009, "70000");
        w->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        focusAfterFailure = ::GetDlgCtrlID(::GetFocus());
        selection = (DWORD)w->GetDlgItem(1009)->SendMessage(EM_GETSEL);
        EXPECT_TRUE(w->IsWindowVisible());
        w->SetDlgItemText(1009, "9000");
        w->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "请输入一个介于 1 和 65535 之间的整数。");
    EXPECT_EQ(dlg.m_nPort, 9000);
    EXPECT_EQ(focusAfterFailure, 1009);
    EXPECT_EQ(selection, (DWORD)MAKELONG(0, 5));  // the failed text is selected
}

TEST_F(DialogTest, TooLongTextIsRefusedWithTheMaxCharsMessage) {
    LoginDlg dlg;
    UINT limit = 0;
    platform::SetModalDialogHook([&](CWnd* w) {
        limit = (UINT)w->GetDlgItem(1007)->SendMessage(EM_GETLIMITTEXT);
        w->SetDlgItemText(1007, "五个汉字呀");  // ten bytes over a limit of eight
        w->SendMessage(WM_COMMAND, IDOK);
        w->SetDlgItemText(1007, "四个汉字");
        w->SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(limit, 8u);  // loading the dialog limits the edit
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "请输入不超过 8 个字符。");
    EXPECT_EQ(dlg.m_strUser, "四个汉字");
}

TEST_F(DialogTest, EnterPressesDefaultButtonAndEscCancels) {
    for (UINT key : {VK_RETURN, VK_ESCAPE}) {
        LoginDlg dlg;
        platform::SetModalDialogHook([&](CWnd* w) { platform::SimulateKeyPress(w->GetDlgItem(1007)->m_hWnd, key); });
        EXPECT_EQ(dlg.DoModal(), key == VK_RETURN ? IDOK : IDCANCEL);
    }
}

// Esc cancels a dialog whatever kind of control holds its focus, as the dialog manager does.
TEST_F(DialogTest, EscCancelsFromEveryKindOfControl) {
    for (int id : {2101, 2102, 2103, 2104, 2105, 2106, IDOK}) {
        SCOPED_TRACE(id);
        CDialog dlg(9130);
        HWND focused = nullptr;
        platform::SetModalDialogHook([&](CWnd* w) {
            static_cast<CDialog*>(w)->GotoDlgCtrl(w->GetDlgItem(id));
            focused = ::GetFocus();
            platform::SimulateKeyPress(focused, VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_NE(focused, nullptr);
    }
}

TEST_F(DialogTest, ModalEndsWithEndDialogsValueOrTheCloseBox) {
    LoginDlg dlg;
    platform::SetModalDialogHook([](CWnd* w) { static_cast<CDialog*>(w)->EndDialog(4321); });
    EXPECT_EQ(dlg.DoModal(), 4321);
    platform::SetModalDialogHook([](CWnd* w) { w->SendMessage(WM_CLOSE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // A dialog that ends while it initialises runs no loop.
    class CQuick : public CDialog {
    public:
        CQuick() : CDialog(9110) {}
        BOOL OnInitDialog() override {
            EndDialog(77);
            return TRUE;
        }
    } quick;
    int hooked = 0;
    platform::SetModalDialogHook([&](CWnd*) { ++hooked; });
    EXPECT_EQ(quick.DoModal(), 77);
    Pump();
    EXPECT_EQ(hooked, 0);
}

TEST_F(DialogTest, ModalDisablesItsOwnerAndCentresOnIt) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 80, 900, 680), nullptr, 0));
    class COwned : public CDialog {
    public:
        explicit COwned(CWnd* p) : CDialog(9110, p) {}
    } dlg(&owner);
    bool ownerEnabled = true;
    CRect mine, theirs;
    platform::SetModalDialogHook([&](CWnd* w) {
        ownerEnabled = owner.IsWindowEnabled();
        w->GetWindowRect(&mine);
        owner.GetWindowRect(&theirs);
        EXPECT_EQ(::GetWindow(w->m_hWnd, GW_OWNER), owner.m_hWnd);
        w->SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    // Within what the window frames add.
    EXPECT_LE(std::abs(mine.CenterPoint().x - theirs.CenterPoint().x), 4);
    EXPECT_LE(std::abs(mine.CenterPoint().y - theirs.CenterPoint().y), 4);
}

// What a user can do to a window behind a modal dialog: none of it may reach the window while
// the dialog runs, all of it once the dialog has ended.
TEST_F(DialogTest, ModalRefusesInputToTheWindowsBehindIt) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 80, 900, 680), nullptr, 0));
    RecordingWnd list;
    ASSERT_TRUE(list.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 400, 300), &owner, 1));
    struct Input {
        const char* what;
        std::function<void(HWND)> act;
        UINT message;
    };
    const Input inputs[] = {
        {"click", [](HWND h) { platform::SimulateClick(h, POINT {20, 30}); }, WM_LBUTTONDOWN},
        {"right click", [](HWND h) {
             platform::SimulateMouse(h, WM_RBUTTONDOWN, POINT {20, 30});
             platform::SimulateMouse(h, WM_RBUTTONUP, POINT {20, 30});
         }, WM_RBUTTONUP},
        {"double click", [](HWND h) { platform::SimulateMouse(h, WM_LBUTTONDBLCLK, POINT {20, 30}); }, WM_LBUTTONDBLCLK},
        {"pointer", [](HWND h) { platform::SimulateMouse(h, WM_MOUSEMOVE, POINT {25, 35}); }, WM_MOUSEMOVE},
        {"wheel", [](HWND h) { platform::SimulateWheel(h, -120, POINT {20, 30}); }, WM_MOUSEWHEEL},
        {"key", [](HWND h) { platform::SimulateKeyPress(h, VK_DOWN); }, WM_KEYDOWN},
        {"typing", [](HWND h) { platform::SimulateText(h, "6"); }, WM_CHAR},
    };
    class COwned : public CDialog {
    public:
        explicit COwned(CWnd* p) : CDialog(9110, p) {}
    } dlg(&owner);
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.what);
        list.Clear();
        platform::SetModalDialogHook([&](CWnd* w) {
            input.act(list.m_hWnd);
            w->SendMessage(WM_COMMAND, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(list.Only(input.message).empty());
        input.act(list.m_hWnd);
        EXPECT_FALSE(list.Only(input.message).empty());
    }
    list.DestroyWindow();
    owner.DestroyWindow();
}

// A modal dialog or a box holds the whole program, not just its owner: a floating window the
// owner owns (a top window of its own) and any other top window of ours take no click and no key
// while it is open, the modal's own helper window does, and a press behind it brings it to the
// front. After it, what it held takes input again and a window disabled before stays disabled.
TEST_F(DialogTest, AModalHoldsEveryOtherTopWindowOfOursWhileItIsOpen) {
    std::vector<Seen> log;
    RecordingWnd owner(&log), floating(&log), stray(&log), off(&log), pad(&log);
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 80, 900, 680), nullptr, 0));
    ASSERT_TRUE(floating.CreateEx(0, nullptr, "浮动", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(120, 100, 320, 250), &owner, 0));
    ASSERT_TRUE(stray.CreateEx(0, nullptr, "其他", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(500, 100, 700, 250), nullptr, 0));
    ASSERT_TRUE(off.CreateEx(0, nullptr, "停用", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_DISABLED, CRect(500, 300, 700, 450), nullptr, 0));
    CWithPad dlg(&owner, pad);
    auto poke = [](HWND h) {
        platform::SimulateClick(h, POINT {10, 10});
        platform::SimulateKeyPress(h, 'A');
    };
    auto heard = [&](HWND h) {
        int n = 0;
        for (const Seen& s : log) n += s.hwnd == h && (s.message == WM_LBUTTONDOWN || s.message == WM_KEYDOWN);
        return n;
    };
    const HWND behind[] = {owner.m_hWnd, floating.m_hWnd, stray.m_hWnd, off.m_hWnd};
    auto title = [](HWND h) {
        CString text;
        CWnd::FromHandle(h)->GetWindowText(text);
        return std::string(text.c_str());
    };
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box ? "a box" : "a modal dialog");
        log.clear();
        bool padHeard = false;
        auto whileOpen = [&] {
            for (HWND h : behind) poke(h);
            if (pad.m_hWnd) {
                poke(pad.m_hWnd);
                padHeard = heard(pad.m_hWnd) == 2;
            }
        };
        // A press on the floating window, which the window manager made active, brings the
        // modal back to the front: its keys go there again.
        bool modalInFront = false;
        auto pressBehind = [&](HWND hModal) {
            ::SetActiveWindow(floating.m_hWnd);
            Pump();
            platform::SimulateClick(floating.m_hWnd, POINT {10, 10});
            Pump();
            modalInFront = hModal ? ::GetActiveWindow() == hModal : QApplication::activeWindow() == QApplication::activeModalWidget();
        };
        if (box) {
            // The toolkit's own box, answered from its loop.
            platform::SetMessageBoxHook(nullptr);
            QTimer::singleShot(0, [&] {
                whileOpen();
                pressBehind(nullptr);
                if (QWidget* open = QApplication::activeModalWidget()) open->close();
            });
            EXPECT_EQ(::MessageBox(owner.m_hWnd, "下单?", "确认", MB_OK), IDOK);
        } else {
            platform::SetModalDialogHook([&](CWnd* w) {
                whileOpen();
                pressBehind(w->m_hWnd);
                w->SendMessage(WM_COMMAND, IDCANCEL);
            });
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
            EXPECT_TRUE(padHeard);
        }
        EXPECT_TRUE(modalInFront);
        for (HWND h : behind) EXPECT_EQ(heard(h), 0) << title(h);
        for (HWND h : behind) poke(h);
        EXPECT_EQ(heard(owner.m_hWnd), 2);
        EXPECT_EQ(heard(floating.m_hWnd), 2);
        EXPECT_EQ(heard(stray.m_hWnd), 2);
        EXPECT_EQ(heard(off.m_hWnd), 0);
    }
    for (CWnd* w : {(CWnd*)&floating, (CWnd*)&stray, (CWnd*)&off, (CWnd*)&owner}) w->DestroyWindow();
}

// A box's end holds the window system to the program's window for a moment, and at its end the
// program takes the window the window system has then. A modal dialog opened within that moment
// and brought forward by a press on a window it holds stays in front when the moment ends before
// the window system has followed the press.
TEST_F(DialogTest, TheEndOfABoxsHoldLeavesTheModalInFront) {
    CWnd owner, floating;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 80, 900, 680), nullptr, 0));
    ASSERT_TRUE(floating.CreateEx(0, nullptr, "浮动", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(120, 100, 320, 250), &owner, 0));
    EXPECT_EQ(::MessageBox(owner.m_hWnd, "下单?", "确认", MB_OK), IDOK);
    const auto holdOver = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    CDialog dlg(9110, &owner);
    bool modalInFront = false;
    platform::SetModalDialogHook([&](CWnd* w) {
        ::SetActiveWindow(floating.m_hWnd);  // as the window manager would, within the hold
        Pump();
        platform::SimulateClick(floating.m_hWnd, POINT {10, 10});
        std::this_thread::sleep_until(holdOver);  // the hold ends before the loop runs again
        Pump();
        modalInFront = ::GetActiveWindow() == w->m_hWnd;
        w->SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(modalInFront);
    floating.DestroyWindow();
    owner.DestroyWindow();
}

// A busy window manager passes the keyboard to a window of its own choosing late, after the
// program showed a window for the user to read or gave the keyboard back to the one that had it
// as another closed: when the moment the program holds it to its window ends before the window
// manager has followed, the window the program chose keeps the keyboard.
TEST_F(DialogTest, TheWindowTheProgramChoseKeepsTheKeyboardWhenTheWindowManagerFollowsLate) {
    using std::chrono::milliseconds;
    for (const bool backAfterClosing : {false, true}) {
        SCOPED_TRACE(backAfterClosing ? "back as another closes" : "shown");
        CWnd owner, reader, over;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 80, 900, 680), nullptr, 0));
        PumpUntil([] { return false; }, 400);  // past the moment an earlier window's show holds
        ASSERT_TRUE(reader.CreateEx(0, nullptr, "快到期持仓汇总", WS_POPUP | WS_CAPTION, CRect(120, 100, 420, 300), &owner, 0));
        auto chosen = std::chrono::steady_clock::now();
        reader.ShowWindow(SW_SHOW);
        if (backAfterClosing) {
            ASSERT_TRUE(over.CreateEx(0, nullptr, "通知", WS_POPUP | WS_CAPTION, CRect(140, 120, 440, 320), &owner, 0));
            over.ShowWindow(SW_SHOW);
            PumpUntil([] { return false; }, 400);
            chosen = std::chrono::steady_clock::now();
            over.DestroyWindow();
        }
        std::this_thread::sleep_until(chosen + milliseconds(100));
        Pump();
        ASSERT_EQ(::GetActiveWindow(), reader.m_hWnd);
        // The window manager's own choice, reported within the hold; the hold ends before the
        // window manager has followed the program's ask to give the keyboard back.
        platform::detail::WidgetFromHandle(owner.m_hWnd)->activateWindow();
        std::this_thread::sleep_until(chosen + milliseconds(250));
        Pump();
        std::this_thread::sleep_until(chosen + milliseconds(400));
        Pump();
        EXPECT_EQ(::GetActiveWindow(), reader.m_hWnd);
        reader.DestroyWindow();
        owner.DestroyWindow();
    }
}

// The window manager activates the window a modal dialog holds (a click on its title bar): the
// dialog comes forward and keeps the keyboard, the window behind it is never made active.
TEST_F(DialogTest, AWindowTheModalHoldsActivatedByTheWindowManagerBringsTheModalForward) {
    std::vector<Seen> log;
    RecordingWnd owner(&log);
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 80, 900, 680), nullptr, 0));
    CDialog dlg(9110, &owner);
    bool ownerActivated = true, modalInFront = false;
    platform::SetModalDialogHook([&](CWnd* w) {
        PumpUntil([] { return false; }, 400);  // past the moment an earlier box's end holds
        log.clear();
        platform::detail::WidgetFromHandle(owner.m_hWnd)->activateWindow();
        Pump();
        QWidget* modal = platform::detail::WidgetFromHandle(w->m_hWnd);
        modalInFront = PumpUntil([&] { return ::GetActiveWindow() == w->m_hWnd && QApplication::activeWindow() == modal; });
        ownerActivated = std::any_of(log.begin(), log.end(), [](const Seen& s) { return s.message == WM_ACTIVATE && LOWORD(s.wParam) != WA_INACTIVE; });
        w->SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(modalInFront);
    EXPECT_FALSE(ownerActivated);
    owner.DestroyWindow();
}

TEST_F(DialogTest, ModalInsideModalEndsInOrder) {
    LoginDlg outer;
    std::vector<int> order;
    platform::SetModalDialogHook([&](CWnd* w) {
        if (w == &outer) {
            order.push_back(1);
            LoginDlg inner;
            EXPECT_EQ(inner.DoModal(), IDCANCEL);
            order.push_back(3);
            EXPECT_TRUE(outer.IsWindowEnabled());
            w->SendMessage(WM_COMMAND, IDOK);
        } else {
            order.push_back(2);
            EXPECT_FALSE(outer.IsWindowEnabled());  // the inner dialog's owner is the outer one
            w->SendMessage(WM_COMMAND, IDCANCEL);
        }
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(order, (std::vector<int> {1, 2, 3}));
}

// A top window made while a box is open is held like the ones before it, until the box that would
// have held it closes: by the outer box when the inner one owns none of it. A window the modal
// owns takes input, and so does a modal dialog opened over it with an owner of its own, with
// the helper window it makes as it opens.
TEST_F(DialogTest, AWindowMadeWhileABoxIsOpenIsHeldUntilThatBoxCloses) {
    CWnd main, made, ofModal, ofInner, pad;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 80, 900, 680), nullptr, 0));
    auto makePopup = [](CWnd& w, CWnd* pOwner) {
        return w.CreateEx(0, nullptr, "弹出", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(120, 100, 320, 250), pOwner, 0);
    };
    LoginDlg outer;
    std::vector<std::string> seen;
    auto state = [&](const char* name, CWnd& w) { seen.push_back(std::string(name) + (w.IsWindowEnabled() ? " takes input" : " held")); };
    platform::SetModalDialogHook([&](CWnd* w) {
        if (w == &outer) {
            ASSERT_TRUE(makePopup(made, &main));
            ASSERT_TRUE(makePopup(ofModal, w));
            state("made", made);
            state("of the modal", ofModal);
            CWithPad inner(&main, pad);
            inner.DoModal();
            state("made", made);
            w->SendMessage(WM_COMMAND, IDCANCEL);
            return;
        }
        state("inner", *w);
        state("inner's pad", pad);
        ASSERT_TRUE(makePopup(ofInner, w));
        state("of the inner", ofInner);
        state("made", made);
        w->SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    state("made", made);
    EXPECT_EQ(seen, (std::vector<std::string> {"made held", "of the modal takes input", "inner takes input", "inner's pad takes input",
                                               "of the inner takes input", "made held", "made held", "made takes input"}));
    for (CWnd* w : {&made, &pad, &main}) {
        if (::IsWindow(w->m_hWnd)) w->DestroyWindow();
    }
}

// What comes meanwhile and waits for the boxes runs once the last has closed, after the code
// that asked has had its answer, in the order asked; one that opens a box holds the ones after
// it until that box closes; one whose window went meanwhile is dropped.
TEST_F(DialogTest, WhatWaitsForTheBoxesRunsInTurnAfterTheLastOne) {
    CWnd main, gone;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 80, 900, 680), nullptr, 0));
    ASSERT_TRUE(gone.CreateEx(0, nullptr, "已关", WS_OVERLAPPEDWINDOW, CRect(100, 80, 300, 280), nullptr, 0));
    std::vector<std::string> ran;
    platform::WhenNoBoxOpen(main.m_hWnd, [&] { ran.push_back("at once"); });
    EXPECT_EQ(ran, std::vector<std::string> {"at once"});
    ran.clear();
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        ran.push_back(text.str() + " box");
        if (text == "下单") {
            platform::WhenNoBoxOpen(main.m_hWnd, [&] { ::MessageBox(main.m_hWnd, "通知", "", MB_OK); });
            platform::WhenNoBoxOpen(gone.m_hWnd, [&] { ran.push_back("of a window gone"); });
            platform::WhenNoBoxOpen(main.m_hWnd, [&] { ran.push_back("second"); });
            gone.DestroyWindow();
        } else {
            platform::WhenNoBoxOpen(main.m_hWnd, [&] { ran.push_back("during the first one's box"); });
        }
        platform::ProcessPendingEvents();
        return IDOK;
    });
    EXPECT_EQ(::MessageBox(main.m_hWnd, "下单", "", MB_OK), IDOK);
    ran.push_back("answered");
    EXPECT_TRUE(platform::PumpUntil([&] { return ran.size() >= 5; }, 3000));
    platform::ProcessPendingEvents();
    EXPECT_EQ(ran, (std::vector<std::string> {"下单 box", "answered", "通知 box", "second", "during the first one's box"}));
    main.DestroyWindow();
}

// A box that a modal loop's first pass opens (a notice posted before the dialog came) stands
// over the dialog shown and painted, not over one still waiting for the loop's first idle
// moment, which would stay hidden, or blank, until the box ends.
TEST_F(DialogTest, AModalIsShownBeforeABoxItsFirstPassOpens) {
    class CNoticeWnd : public CWnd {
    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_USER + 7) ::MessageBox(m_hWnd, "通知", "Lirano", MB_OK);
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } notice;
    ASSERT_TRUE(notice.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 80, 900, 680), nullptr, 0));
    LoginDlg dlg;
    int boxes = 0;
    bool dialogShown = false;
    platform::SetMessageBoxHook([&](const CString&, const CString&, UINT) {
        ++boxes;
        dialogShown = dlg.m_hWnd && dlg.IsWindowVisible();
        return IDOK;
    });
    notice.PostMessage(WM_USER + 7);
    platform::SetModalDialogHook([&](CWnd* w) {
        // Comes after the notice: the box has been answered by now.
        w->SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(dialogShown);
    notice.DestroyWindow();
}

// ---- Data exchange -----------------------------------------------------------------------------

enum class Kind { Int, UInt, Byte, Short, Double, Float };

class NumberDlg : public CDialog {
public:
    NumberDlg() : CDialog(9120) {}
    Kind kind { Kind::Int };
    int i { 0 };
    UINT u { 0 };
    BYTE b { 0 };
    short s { 0 };
    double d { 0 };
    float f { 0 };
    void DoDataExchange(CDataExchange* pDX) override {
        switch (kind) {
        case Kind::Int: DDX_Text(pDX, 2001, i); break;
        case Kind::UInt: DDX_Text(pDX, 2001, u); break;
        case Kind::Byte: DDX_Text(pDX, 2001, b); break;
        case Kind::Short: DDX_Text(pDX, 2001, s); break;
        case Kind::Double: DDX_Text(pDX, 2001, d); break;
        case Kind::Float: DDX_Text(pDX, 2001, f); break;
        }
    }
    double Value() const {
        switch (kind) {
        case Kind::Int: return i;
        case Kind::UInt: return u;
        case Kind::Byte: return b;
        case Kind::Short: return s;
        case Kind::Double: return d;
        default: return f;
        }
    }
};

struct ParseCase {
    Kind kind;
    const char* text;
    bool ok;
    double value;         // when ok
    const char* message;  // when not
};
class DdxParseTest : public DialogTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(DdxParseTest, NumbersParseOrFailWithTheStandardMessage) {
    const auto& c = GetParam();
    NumberDlg dlg;
    dlg.kind = c.kind;
    ASSERT_TRUE(dlg.Create(9120u, nullptr));
    dlg.SetDlgItemText(2001, c.text);
    EXPECT_EQ(dlg.UpdateData(TRUE), c.ok ? TRUE : FALSE);
    if (c.ok) {
        EXPECT_DOUBLE_EQ(dlg.Value(), c.value);
        EXPECT_TRUE(messages.empty());
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 2001);
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, DdxParseTest, ::testing::Values(
    ParseCase{Kind::Int, "12", true, 12, nullptr},
    ParseCase{Kind::Int, "  -7 ", true, -7, nullptr},
    ParseCase{Kind::Int, "abc", false, 0, "请输入一个整数。"},
    ParseCase{Kind::Int, "", false, 0, "请输入一个整数。"},
    ParseCase{Kind::Int, "1.5", false, 0, "请输入一个整数。"},
    ParseCase{Kind::Int, "12x", false, 0, "请输入一个整数。"},
    ParseCase{Kind::Int, "99999999999", false, 0, "请输入一个整数。"},
    ParseCase{Kind::UInt, "4000000000", true, 4000000000.0, nullptr},
    ParseCase{Kind::UInt, "-3", false, 0, "请输入一个正整数。"},
    ParseCase{Kind::Byte, "255", true, 255, nullptr},
    ParseCase{Kind::Byte, "300", false, 0, "请输入一个介于 0 和 255 之间的整数。"},
    ParseCase{Kind::Short, "-32768", true, -32768, nullptr},
    ParseCase{Kind::Short, "40000", false, 0, "请输入一个整数。"},
    ParseCase{Kind::Double, "3.25", true, 3.25, nullptr},
    ParseCase{Kind::Double, " -1e3", true, -1000, nullptr},
    ParseCase{Kind::Double, "1e999", false, 0, "请输入一个数字。"},
    ParseCase{Kind::Double, "三", false, 0, "请输入一个数字。"},
    ParseCase{Kind::Float, "2.5", true, 2.5, nullptr}));

TEST_F(DialogTest, NumbersAreWrittenBackAsTheClassLibraryWritesThem) {
    NumberDlg dlg;
    ASSERT_TRUE(dlg.Create(9120u, nullptr));
    struct {
        Kind kind;
        double value;
        const char* text;
    } cases[] = {{Kind::Int, -5, "-5"}, {Kind::UInt, 4000000000.0, "4000000000"}, {Kind::Double, 0.1, "0.1"},
                 {Kind::Double, 1.0 / 3, "0.333333333333333"}, {Kind::Float, 1.5f, "1.5"}};
    for (const auto& c : cases) {
        dlg.kind = c.kind;
        dlg.i = (int)c.value;
        dlg.u = (UINT)c.value;
        dlg.d = c.value;
        dlg.f = (float)c.value;
        ASSERT_TRUE(dlg.UpdateData(FALSE));
        CString text;
        dlg.GetDlgItemText(2001, text);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(DialogTest, ButtonsListsAndControlObjectsExchange) {
    class CExchangeDlg : public gallery::CGalleryDlg {
    public:
        CListBox m_stations;
        CString m_strStation;
        CString m_strCode;
        void DoDataExchange(CDataExchange* pDX) override {
            gallery::CGalleryDlg::DoDataExchange(pDX);
            DDX_Control(pDX, kStations, m_stations);
            DDX_LBString(pDX, kStations, m_strStation);
            DDX_CBString(pDX, kCode, m_strCode);
        }
    } dlg;
    ASSERT_TRUE(dlg.Create((UINT)kDialogId, nullptr));
    EXPECT_EQ(dlg.GetDlgItem(kStations), &dlg.m_stations);  // the object took the control over
    dlg.m_nRadio = 2;
    dlg.m_nAutoConnect = 1;
    dlg.m_nExchange = 3;
    dlg.m_strStation = " 3";
    dlg.m_strCode = "RB";
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(dlg.IsDlgButtonChecked(kZhengzhou), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kAutoConnect), BST_CHECKED);
    EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(kExchange))->GetCurSel(), 3);
    EXPECT_EQ(dlg.m_stations.GetCurSel(), 2);
    CString code;
    dlg.GetDlgItemText(kCode, code);
    EXPECT_EQ(code, "RB2410");

    dlg.GetDlgItem(kDalian)->SendMessage(BM_CLICK);
    dlg.GetDlgItem(kAutoConnect)->SendMessage(BM_CLICK);
    static_cast<CComboBox*>(dlg.GetDlgItem(kExchange))->SetCurSel(1);
    dlg.m_stations.SetCurSel(3);
    dlg.SetDlgItemText(kCode, "自编码");
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_nRadio, 1);
    EXPECT_EQ(dlg.m_nAutoConnect, 0);
    EXPECT_EQ(dlg.m_nExchange, 1);
    EXPECT_EQ(dlg.m_strStation, " 4\t教育网主站");
    EXPECT_EQ(dlg.m_strCode, "自编码");
}

// ---- The keyboard interface --------------------------------------------------------------------

class DialogKeysTest : public GalleryTest {
protected:
    void Press(UINT vk, UINT mk = 0) { platform::SimulateKeyPress(::GetFocus(), vk, mk); }
    int FocusId() { return ::GetDlgCtrlID(::GetFocus()); }
};

TEST_F(DialogKeysTest, InitialFocusIsTheFirstTabStopWithItsTextSelected) {
    EXPECT_EQ(FocusId(), kUser);
    EXPECT_EQ((DWORD)dlg.GetDlgItem(kUser)->SendMessage(EM_GETSEL), (DWORD)MAKELONG(0, 8));
}

TEST_F(DialogKeysTest, TabWalksTheTabStopsAndWraps) {
    Press(VK_TAB);
    EXPECT_EQ(FocusId(), kPassword);
    Press(VK_TAB);
    EXPECT_EQ(FocusId(), kPort);  // the label in between is no tab stop
    Press(VK_TAB, MK_SHIFT);
    EXPECT_EQ(FocusId(), kPassword);
    dlg.GetDlgItem(kPort)->EnableWindow(FALSE);
    Press(VK_TAB);
    EXPECT_EQ(FocusId(), kNotes);  // disabled controls are passed by
    ::SetFocus(Item(IDCANCEL));
    Press(VK_TAB);
    EXPECT_EQ(FocusId(), kUser);  // round again from the last
    Press(VK_TAB, MK_SHIFT);
    EXPECT_EQ(FocusId(), IDCANCEL);
}

TEST_F(DialogKeysTest, TabLeavesEveryKindOfControl) {
    // Each control that takes the focus hands it on to the next tab stop.
    int order[] = {kNotes, kAutoConnect, kThreeState, kShanghai, kExchange, kCode, kStations, kDate, kHotKey,
                   kQuotes, kTree, kTabs, kBuy, kNews, kSettings, IDOK, IDCANCEL};
    dlg.CheckRadioButton(kShanghai, kZhengzhou, kShanghai);
    ::SetFocus(Item(kNotes));
    for (size_t i = 1; i < std::size(order); ++i) {
        Press(VK_TAB);
        EXPECT_EQ(FocusId(), order[i]) << "after " << order[i - 1];
    }
    // Into a radio group the focus goes to its checked button.
    dlg.CheckRadioButton(kShanghai, kZhengzhou, kDalian);
    ::SetFocus(Item(kThreeState));
    Press(VK_TAB);
    EXPECT_EQ(FocusId(), kDalian);
}

TEST_F(DialogKeysTest, ArrowsWalkARadioGroupAndCheckAsTheyGo) {
    dlg.CheckRadioButton(kShanghai, kZhengzhou, kShanghai);
    ::SetFocus(Item(kShanghai));
    Press(VK_DOWN);
    EXPECT_EQ(FocusId(), kDalian);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kDalian), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kShanghai), BST_UNCHECKED);
    Press(VK_DOWN);
    Press(VK_DOWN);  // the group ends before the combo box: back to its first
    EXPECT_EQ(FocusId(), kShanghai);
    Press(VK_UP);
    EXPECT_EQ(FocusId(), kZhengzhou);
}

TEST_F(DialogKeysTest, EnterPressesTheFocusedPushButtonOrTheDefault) {
    ::SetFocus(Item(kSettings));
    Press(VK_RETURN);
    EXPECT_TRUE(Heard(WM_COMMAND, kSettings, BN_CLICKED));
    EXPECT_TRUE(dlg.IsWindowVisible());  // not the default button

    dlg.m_notices.clear();
    dlg.SetDefID(kSettings);
    EXPECT_EQ(dlg.GetDefID(), (DWORD)MAKELONG(kSettings, DC_HASDEFID));
    ::SetFocus(Item(kUser));
    Press(VK_RETURN);
    EXPECT_TRUE(Heard(WM_COMMAND, kSettings, BN_CLICKED));
    EXPECT_TRUE(dlg.IsWindowVisible());

    // A disabled default button makes Enter do nothing.
    dlg.m_notices.clear();
    dlg.GetDlgItem(kSettings)->EnableWindow(FALSE);
    Press(VK_RETURN);
    EXPECT_FALSE(Heard(WM_COMMAND, kSettings, BN_CLICKED));
    EXPECT_TRUE(dlg.IsWindowVisible());

    dlg.SetDefID(IDOK);
    Press(VK_RETURN);
    EXPECT_FALSE(dlg.IsWindowVisible());  // OnOK ended the modeless dialog (it hides)
}

TEST_F(DialogKeysTest, EnterInAMultiLineEditWithWantReturnStartsALine) {
    ::SetFocus(Item(kNotes));
    dlg.SetDlgItemText(kNotes, "ab");
    dlg.GetDlgItem(kNotes)->SendMessage(EM_SETSEL, 2, 2);
    Press(VK_RETURN);
    CString text;
    dlg.GetDlgItemText(kNotes, text);
    EXPECT_EQ(text, "ab\r\n");
    EXPECT_TRUE(dlg.IsWindowVisible());
}

TEST_F(DialogKeysTest, AltWithAMnemonicPressesOrFocusesItsControl) {
    EXPECT_EQ(dlg.IsDlgButtonChecked(kAutoConnect), BST_UNCHECKED);
    Press('A', MK_ALT);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kAutoConnect), BST_CHECKED);
    EXPECT_TRUE(Heard(WM_COMMAND, kAutoConnect, BN_CLICKED));
    Press('P', MK_ALT);  // "端口号(&P)：" labels the port edit
    EXPECT_EQ(FocusId(), kPort);
    Press('T', MK_ALT);
    EXPECT_TRUE(Heard(WM_COMMAND, kSettings, BN_CLICKED));
}

TEST_F(DialogKeysTest, FocusOnTheDialogGoesToItsFirstControl) {
    ::SetFocus(Item(kNotes));
    dlg.SetFocus();
    EXPECT_EQ(FocusId(), kUser);
}

TEST_F(DialogKeysTest, GotoAndNextDlgCtrlMoveTheFocus) {
    dlg.GotoDlgCtrl(dlg.GetDlgItem(kNotes));
    EXPECT_EQ(FocusId(), kNotes);
    dlg.NextDlgCtrl();
    EXPECT_EQ(FocusId(), kAutoConnect);
    dlg.PrevDlgCtrl();
    EXPECT_EQ(FocusId(), kNotes);
}

// ---- Colours -----------------------------------------------------------------------------------

// Every part of the dialog on one colour, with red text (as the link library paints its
// dialogs grey with black text).
class CColouredDlg : public gallery::CGalleryDlg {
public:
    CBrush m_brush { RGB(200, 220, 240) };
    std::vector<UINT> asked;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override {
        asked.push_back(nCtlColor);
        if (nCtlColor == CTLCOLOR_EDIT && pWnd->GetDlgCtrlID() == kPassword) return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
        pDC->SetTextColor(RGB(255, 0, 0));
        pDC->SetBkMode(TRANSPARENT);
        return (HBRUSH)m_brush.m_hObject;
    }
};

TEST_F(DialogTest, CtlColorAnswersPaintTheDialogAndItsControls) {
    CColouredDlg dlg;
    ASSERT_TRUE(dlg.Create((UINT)kDialogId, nullptr));
    dlg.ShowWindow(SW_SHOW);
    Pump();
    QImage shot = platform::detail::WidgetFromHandle(dlg.m_hWnd)->grab().toImage();
    shot = platform::detail::WidgetFromHandle(dlg.m_hWnd)->grab().toImage();  // palettes settle on the first paint
    const QColor face(200, 220, 240);
    auto at = [&](int id, int dx, int dy) {
        CRect r;
        ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, id), &r);
        dlg.ScreenToClient(&r);
        return shot.pixelColor(r.left + dx, r.top + dy);
    };
    EXPECT_EQ(shot.pixelColor(2, 2), face);                      // CTLCOLOR_DLG
    CRect user;
    ::GetClientRect(::GetDlgItem(dlg.m_hWnd, kUser), &user);
    EXPECT_EQ(at(kUser, user.right - 8, user.bottom / 2), face);  // CTLCOLOR_EDIT (beside the text)
    EXPECT_EQ(at(kPassword, 20, 6), QColor(255, 255, 255));      // the default for the one left alone
    EXPECT_EQ(at(kStations, 5, 40), face);                       // CTLCOLOR_LISTBOX (below the items)
    EXPECT_EQ(at(kTabsLabel, 1, 1), face);                       // CTLCOLOR_STATIC
    EXPECT_EQ(at(kAutoConnect, 90, 2), face);                    // check boxes ask as statics
    bool red = false;
    CRect label;
    ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, kTabsLabel), &label);
    dlg.ScreenToClient(&label);
    for (int y = label.top; y < label.bottom && !red; ++y) {
        for (int x = label.left; x < label.right && !red; ++x) red = shot.pixelColor(x, y) == QColor(255, 0, 0);
    }
    EXPECT_TRUE(red);
    for (UINT kind : {CTLCOLOR_DLG, CTLCOLOR_EDIT, CTLCOLOR_LISTBOX, CTLCOLOR_STATIC, CTLCOLOR_BTN})
        EXPECT_NE(std::find(dlg.asked.begin(), dlg.asked.end(), kind), dlg.asked.end()) << kind;
}

// ---- Modeless life and taking controls over ----------------------------------------------------

TEST_F(DialogTest, ModelessDialogLivesUntilDestroyedAndCanDeleteItself) {
    static bool deleted = false;
    class CSelfDeleting : public CDialog {
    public:
        CSelfDeleting() : CDialog(9110) {}
        ~CSelfDeleting() override { deleted = true; }
        void PostNcDestroy() override { delete this; }
    };
    auto* dlg = new CSelfDeleting;
    ASSERT_TRUE(dlg->Create(9110u, nullptr));
    HWND h = dlg->m_hWnd;
    dlg->ShowWindow(SW_SHOW);
    dlg->SendMessage(WM_COMMAND, IDCANCEL);  // EndDialog hides a modeless dialog
    EXPECT_TRUE(IsWindow(h));
    EXPECT_FALSE(IsWindowVisible(h));
    dlg->DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(deleted);
}

TEST_F(DialogTest, SubclassedControlGetsItsMessagesFirst) {
    class CCountingEdit : public CEdit {
    public:
        int chars { 0 };
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_CHAR) ++chars;
            if (message == WM_CHAR && wParam == 'x') return 0;  // swallowed
            return CEdit::WindowProc(message, wParam, lParam);
        }
    } edit;
    LoginDlg dlg;
    ASSERT_TRUE(dlg.Create(9110u, nullptr));
    dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(edit.SubclassDlgItem(1007, &dlg));
    EXPECT_EQ(dlg.GetDlgItem(1007), &edit);
    edit.SetWindowText("");
    ::SetFocus(edit.m_hWnd);
    platform::SimulateKeyPress(edit.m_hWnd, 'X');
    platform::SimulateKeyPress(edit.m_hWnd, 'Y');
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "y");
    EXPECT_EQ(edit.chars, 2);
}

TEST_F(DialogTest, ControlsTheDialogMakesAreObjectsOfTheirClass) {
    LoginDlg dlg;
    ASSERT_TRUE(dlg.Create(9110u, nullptr));
    EXPECT_NE(dynamic_cast<CEdit*>(dlg.GetDlgItem(1007)), nullptr);
    EXPECT_NE(dynamic_cast<CButton*>(dlg.GetDlgItem(IDOK)), nullptr);
    EXPECT_NE(dynamic_cast<CStatic*>(dlg.GetDlgItem(IDC_STATIC)), nullptr);
    // A program object that lets go of its control leaves one of the control's class behind.
    CEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(1008, &dlg));
    HWND h = edit.Detach();
    EXPECT_NE(dynamic_cast<CEdit*>(CWnd::FromHandle(h)), nullptr);
}

TEST_F(DialogTest, OkCommandWithoutAButtonStillReachesOnOK) {
    LoginDlg dlg;
    platform::SetModalDialogHook([](CWnd* w) { w->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

}  // namespace
