// The controls' Win32 shapes: GBK text, byte positions, item data, selections, checks, ranges,
// and which changes come back as notifications.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "tests/platform/DialogTestUtil.h"

namespace {

using namespace gallery;

// ---- Text in every control ---------------------------------------------------------------------

struct TextCase {
    const char* cls;
    DWORD style;
};
// Runs its test once for each TextCase listed below, each time with a new fixture object.
class ControlTextTest : public WndTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ControlTextTest, GbkTextSurvivesSetAndGet) {
    const auto& c = GetParam();
    CWnd parent;
    MakeTop(parent, WS_OVERLAPPEDWINDOW);
    CWnd ctl;
    ASSERT_TRUE(ctl.Create(c.cls, "", c.style | WS_VISIBLE, CRect(5, 5, 205, 80), &parent, 100));
    const char* text = "行情主站 IF2406 涨跌幅（%）";
    ctl.SetWindowText(text);
    CString back;
    ctl.GetWindowText(back);
    EXPECT_EQ(back, text);
    // Lengths are in bytes, as strlen counts them: the first four characters make 8, not 4.
    EXPECT_EQ(ctl.GetWindowTextLength(), (int)strlen(text));
    // Room for eight bytes and the terminating zero. The first four characters take two bytes
    // each, so they fill it exactly.
    char small[9];
    EXPECT_EQ(ctl.GetWindowText(small, sizeof small), 8);
    EXPECT_STREQ(small, "行情主站");  // a cut never splits a double-byte character
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlTextTest, ::testing::Values(
    TextCase{"Edit", ES_AUTOHSCROLL},
    TextCase{"Edit", ES_MULTILINE},
    TextCase{"Edit", ES_PASSWORD},
    TextCase{"Static", SS_LEFT},
    TextCase{"Button", BS_PUSHBUTTON},
    TextCase{"Button", BS_AUTOCHECKBOX},
    TextCase{"Button", BS_AUTORADIOBUTTON},
    TextCase{"Button", BS_GROUPBOX},
    TextCase{"ComboBox", CBS_DROPDOWN},
    TextCase{"RICHEDIT", ES_MULTILINE},
    TextCase{"RichEdit20A", 0}));

TEST_F(WndTest, ItemTextsOfListsAreGbk) {
    CWnd parent;
    MakeTop(parent, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    CListBox box;
    ASSERT_TRUE(box.Create(WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 100, 100), &parent, 1));
    box.AddString("螺纹钢");
    CString s;
    box.GetText(0, s);
    EXPECT_EQ(s, "螺纹钢");
    // Three characters of two bytes each.
    EXPECT_EQ(box.GetTextLen(0), 6);
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &parent, 2));
    combo.AddString("大连商品交易所");
    combo.GetLBText(0, s);
    EXPECT_EQ(s, "大连商品交易所");
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &parent, 3));
    list.InsertColumn(0, "合约", LVCFMT_LEFT, 60);
    list.InsertColumn(1, "名称", LVCFMT_LEFT, 60);
    list.InsertItem(0, "IF2406");
    list.SetItemText(0, 1, "沪深三百");
    EXPECT_EQ(list.GetItemText(0, 1), "沪深三百");
    LVCOLUMN col {};
    char heading[16];
    // The mask names the members to fill in; without LVCF_TEXT the buffer would not be written.
    // cchTextMax tells the control how large the buffer is.
    col.mask = LVCF_TEXT;
    col.pszText = heading;
    col.cchTextMax = sizeof heading;
    list.GetColumn(1, &col);
    EXPECT_STREQ(heading, "名称");
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 4));
    EXPECT_EQ(tree.GetItemText(tree.InsertItem("郑商所")), "郑商所");
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(0, 0, 200, 100), &parent, 5));
    tabs.InsertItem(0, "资讯");
    TCITEM it {};
    // Reuses the buffer of the column heading, so the text compared below has to come from this
    // call.
    it.mask = TCIF_TEXT;
    it.pszText = heading;
    it.cchTextMax = sizeof heading;
    tabs.GetItem(0, &it);
    EXPECT_STREQ(heading, "资讯");
}

// ---- Edit --------------------------------------------------------------------------------------

class EditTest : public GalleryTest {};

TEST_F(EditTest, PositionsCountGbkBytesAndTwoForALineBreak) {
    auto* user = Ctl<CEdit>(kUser);
    user->SetWindowText("行情ab");
    user->SetSel(0, -1);
    int s, e;
    user->GetSel(s, e);
    EXPECT_EQ(s, 0);
    // The end given as -1 comes back as the real position: two characters of two bytes and two of
    // one make 6.
    EXPECT_EQ(e, 6);
    user->SetSel(2, 4);  // the second character
    user->ReplaceSel("价");
    CString text;
    user->GetWindowText(text);
    EXPECT_EQ(text, "行价ab");
    user->GetSel(s, e);
    // The caret goes behind the inserted text, at 2 + 2 = 4, and nothing stays selected.
    EXPECT_EQ(s, 4);
    EXPECT_EQ(e, 4);

    auto* notes = Ctl<CEdit>(kNotes);
    notes->SetWindowText("第一行\r\n二\r\nabc");
    EXPECT_EQ(notes->GetLineCount(), 3);
    EXPECT_EQ(notes->LineIndex(1), 8);   // 6 bytes and "\r\n"
    EXPECT_EQ(notes->LineIndex(2), 12);
    // LineLength takes a character position, not a line number: 12 lies in the last line, "abc".
    EXPECT_EQ(notes->LineLength(12), 3);
    EXPECT_EQ(notes->LineFromChar(9), 1);
    char line[16] = {};
    // GetLine returns the number of bytes copied and does not promise a terminating zero, so the
    // string below is built from a pointer and a length.
    EXPECT_EQ(notes->GetLine(0, line, sizeof line), 6);
    EXPECT_EQ(std::string(line, 6), "第一行");
    notes->GetWindowText(text);
    EXPECT_EQ(text, "第一行\r\n二\r\nabc");
}

TEST_F(EditTest, TypedTextKeepsTheByteLimitAndTheEditStyles) {
    auto* user = Ctl<CEdit>(kUser);
    user->SetWindowText("");
    // The limit counts bytes: the two characters kept take four of the five, x fills the fifth and
    // y finds no room. Input that does not fit is told to the parent with EN_MAXTEXT.
    user->LimitText(5);
    ::SetFocus(user->m_hWnd);
    platform::SimulateText(user->m_hWnd, "一二三");  // six bytes do not fit in five
    platform::SimulateText(user->m_hWnd, "一二");
    platform::SimulateText(user->m_hWnd, "x");
    platform::SimulateText(user->m_hWnd, "y");
    Pump();
    CString text;
    user->GetWindowText(text);
    EXPECT_EQ(text, "一二x");
    EXPECT_TRUE(Heard(WM_COMMAND, kUser, EN_MAXTEXT));

    // Digits only.
    auto* port = Ctl<CEdit>(kPort);
    port->SetWindowText("");
    ::SetFocus(port->m_hWnd);
    // The letter must leave no trace and the digit must arrive, so the filter works key by key.
    platform::SimulateKeyPress(port->m_hWnd, 'X');
    platform::SimulateKeyPress(port->m_hWnd, '7');
    port->GetWindowText(text);
    EXPECT_EQ(text, "7");

    // Capitals, as a block name is typed.
    CEdit upper;
    ASSERT_TRUE(upper.Create(WS_VISIBLE | ES_UPPERCASE | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), &dlg, 7777));
    ::SetFocus(upper.m_hWnd);
    platform::SimulateKeyPress(upper.m_hWnd, 'A');
    // Input that arrives as text gets capitals too, and the Chinese characters pass unchanged.
    platform::SimulateText(upper.m_hWnd, "b自选");
    upper.GetWindowText(text);
    EXPECT_EQ(text, "AB自选");
}

TEST_F(EditTest, PasswordEditHidesTheTextButKeepsIt) {
    dlg.SetDlgItemText(kPassword, "密码ab");
    // displayText is what the widget shows on screen, text what it holds. They must differ here,
    // while the dialog still reads the real content back.
    auto* w = static_cast<QLineEdit*>(platform::detail::WidgetFromHandle(Item(kPassword)));
    EXPECT_NE(w->displayText(), w->text());
    CString text;
    dlg.GetDlgItemText(kPassword, text);
    EXPECT_EQ(text, "密码ab");
}

TEST_F(EditTest, ReadOnlyEditTakesNoTyping) {
    auto* user = Ctl<CEdit>(kUser);
    user->SetReadOnly(TRUE);
    ::SetFocus(user->m_hWnd);
    platform::SimulateText(user->m_hWnd, "z");
    CString text;
    user->GetWindowText(text);
    // The field still has the text it held before the typing.
    EXPECT_EQ(text, "行情主站");
}

TEST_F(EditTest, ChangesAreToldOncePerChange) {
    dlg.SetDlgItemText(kUser, "一");
    // A change made by the program is told like a typed one, once as EN_UPDATE and once as
    // EN_CHANGE; a second notice would run a dialog's handler twice.
    EXPECT_EQ(Count(WM_COMMAND, kUser, EN_CHANGE), 1);
    EXPECT_EQ(Count(WM_COMMAND, kUser, EN_UPDATE), 1);
    // Without this the count below would still include the change above.
    dlg.m_notices.clear();
    Ctl<CEdit>(kUser)->SetSel(0, -1);  // selecting changes nothing
    EXPECT_EQ(Count(WM_COMMAND, kUser, EN_CHANGE), 0);
}

// ---- Buttons -----------------------------------------------------------------------------------

class ButtonTest : public GalleryTest {};

TEST_F(ButtonTest, AutomaticStylesChangeThemselvesManualOnesDoNot) {
    auto* check = Ctl<CButton>(kAutoConnect);
    // BM_CLICK goes through the button's own click handling, where an automatic style changes the
    // check; SetCheck would skip that.
    check->SendMessage(BM_CLICK);
    EXPECT_EQ(check->GetCheck(), BST_CHECKED);
    check->SendMessage(BM_CLICK);
    EXPECT_EQ(check->GetCheck(), BST_UNCHECKED);

    auto* three = Ctl<CButton>(kThreeState);
    std::vector<int> states;
    // Three clicks go once round the circle and end where they began, unchecked.
    for (int i = 0; i < 3; ++i) {
        three->SendMessage(BM_CLICK);
        states.push_back(three->GetCheck());
    }
    EXPECT_EQ(states, (std::vector<int> {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));

    CButton manual;
    ASSERT_TRUE(manual.Create("手动", WS_VISIBLE | BS_CHECKBOX, CRect(0, 0, 80, 16), &dlg, 7001));
    // BS_CHECKBOX leaves the check to its owner: the click is told with BN_CLICKED, and the state
    // waits for SetCheck.
    manual.SendMessage(BM_CLICK);
    EXPECT_EQ(manual.GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(Heard(WM_COMMAND, 7001, BN_CLICKED));
    manual.SetCheck(BST_CHECKED);
    EXPECT_EQ(manual.GetCheck(), BST_CHECKED);
}

TEST_F(ButtonTest, AutomaticRadioClearsTheOthersOfItsGroupOnly) {
    // One button of the group starts checked, so the click below has to clear it as well as check
    // the new one.
    dlg.CheckRadioButton(kShanghai, kZhengzhou, kShanghai);
    Ctl<CButton>(kZhengzhou)->SendMessage(BM_CLICK);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kShanghai), BST_UNCHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kZhengzhou), BST_CHECKED);
    EXPECT_EQ(dlg.GetCheckedRadioButton(kShanghai, kZhengzhou), kZhengzhou);
    // The check box before the group is not part of it.
    dlg.CheckDlgButton(kThreeState, BST_CHECKED);
    Ctl<CButton>(kDalian)->SendMessage(BM_CLICK);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kThreeState), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kZhengzhou), BST_UNCHECKED);
    EXPECT_FALSE(Heard(WM_COMMAND, kZhengzhou, BN_CLICKED) && Count(WM_COMMAND, kZhengzhou, BN_CLICKED) > 1);
}

// A CButton subclass that takes over a dialog's owner-drawn button and draws it itself.
class CGreenButton : public CButton {
public:
    int m_nDrawn { 0 };
    // Flags of the latest paint, kept so that a test can look at them after DrawItem has returned.
    UINT m_nLastState { 0 };
    // Fills the whole item, so the pixel in the middle of the button proves that this method drew
    // it.
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
        ++m_nDrawn;
        m_nLastState = lpDIS->itemState;
        CDC::FromHandle(lpDIS->hDC)->FillSolidRect(&lpDIS->rcItem, RGB(0, 200, 0));
    }
};

TEST_F(ButtonTest, SubclassedOwnerDrawnButtonDrawsThroughReflection) {
    // The dialog does not draw it; the button object gets WM_DRAWITEM back.
    class CPlainDlg : public CDialog {
    public:
        CPlainDlg() : CDialog((UINT)kDialogId) {}
    } plain;
    ASSERT_TRUE(plain.Create((UINT)kDialogId, nullptr));
    plain.ShowWindow(SW_SHOW);
    CGreenButton green;
    // Ties the C++ object to the window that the template has already made. From then on
    // GetDlgItem returns this object.
    ASSERT_TRUE(green.SubclassDlgItem(kBuy, &plain));
    EXPECT_EQ(plain.GetDlgItem(kBuy), &green);
    QImage img = ShotOf(green.m_hWnd);
    EXPECT_GT(green.m_nDrawn, 0);
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), QColor(0, 200, 0));
    green.EnableWindow(FALSE);
    // State is recorded only while drawing, so a new shot is needed after the button was disabled.
    ShotOf(green.m_hWnd);
    EXPECT_TRUE(green.m_nLastState & ODS_DISABLED);
}

// ---- Static ------------------------------------------------------------------------------------

TEST_F(GalleryTest, StaticWithoutNotifyLetsItsParentHaveTheClick) {
    class CClickDlg : public gallery::CGalleryDlg {
    public:
        std::vector<CPoint> clicks;
        // A static without SS_NOTIFY lets hits pass to the window below, so the press arrives here
        // with the point in the dialog's client coordinates.
        void OnLButtonDown(UINT nFlags, CPoint point) override {
            clicks.push_back(point);
            CDialog::OnLButtonDown(nFlags, point);
        }
    } d;
    ASSERT_TRUE(d.Create((UINT)kDialogId, nullptr));
    d.ShowWindow(SW_SHOW);
    HWND label = ::GetDlgItem(d.m_hWnd, kTabsLabel);
    CRect r;
    ::GetWindowRect(label, &r);
    d.ScreenToClient(&r);
    // Aimed at the dialog, 3 pixels inside the label's corner, so the dialog must get the click
    // although the label covers that point.
    platform::SimulateClick(d.m_hWnd, POINT {r.left + 3, r.top + 3});
    ASSERT_EQ(d.clicks.size(), 1u);
    EXPECT_EQ(d.clicks[0], CPoint(r.left + 3, r.top + 3));
    for (const auto& n : d.m_notices) EXPECT_NE(n.id, kTabsLabel);
}

// ---- List box ----------------------------------------------------------------------------------

class ListBoxTest : public WndTest {
protected:
    void SetUp() override {
        WndTest::SetUp();
        MakeTop(parent, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    }
    // Collects the messages it gets; tests read them with Only and drop them with Clear.
    RecordingWnd parent;
};

TEST_F(ListBoxTest, SortedListFindsAndKeepsItemData) {
    CListBox box;
    ASSERT_TRUE(box.Create(WS_VISIBLE | LBS_SORT | LBS_NOTIFY | WS_VSCROLL, CRect(0, 0, 120, 100), &parent, 10));
    // AddString returns the index at which sorting placed the item, and the data is attached
    // before the next insertion can move the row. The data is the text's first letter, so a test
    // can see whether it travelled with its row.
    for (const char* s : {"rb2410", "IF2406", "ag2412", "IC2406"}) box.SetItemData(box.AddString(s), (DWORD_PTR)s[0]);
    CString s;
    std::vector<std::string> order;
    for (int i = 0; i < box.GetCount(); ++i) {
        box.GetText(i, s);
        order.push_back(s.str());
    }
    // Sorting ignores case; by byte values the capitals of IC2406 and IF2406 would come before
    // ag2412.
    EXPECT_EQ(order, (std::vector<std::string> {"ag2412", "IC2406", "IF2406", "rb2410"}));
    EXPECT_EQ(box.FindString(-1, "i"), 1);       // a prefix, whatever the case
    EXPECT_EQ(box.FindString(1, "I"), 2);        // starts after the given item
    EXPECT_EQ(box.FindString(2, "ag"), 0);       // and wraps round
    // An exact search wants the whole text, so a mere beginning finds nothing, though case is
    // still ignored.
    EXPECT_EQ(box.FindStringExact(-1, "IF"), LB_ERR);
    EXPECT_EQ(box.FindStringExact(-1, "RB2410"), 3);
    EXPECT_EQ(box.GetItemData(3), (DWORD_PTR)'r');
    // Returns the number of items left. The rows move up with their data, so index 0 now belongs
    // to IC2406.
    EXPECT_EQ(box.DeleteString(0), 3);
    EXPECT_EQ(box.GetItemData(0), (DWORD_PTR)'I');
    // An index past the end gives LB_ERR in place of data.
    EXPECT_EQ(box.GetItemData(9), (DWORD_PTR)LB_ERR);
}

TEST_F(ListBoxTest, SelectionsSingleAndMultiple) {
    CListBox single;
    ASSERT_TRUE(single.Create(WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 120, 100), &parent, 11));
    for (const char* s : {"一", "二", "三"}) single.AddString(s);
    EXPECT_EQ(single.GetCurSel(), LB_ERR);
    EXPECT_EQ(single.SetCurSel(2), 2);
    EXPECT_EQ(single.GetCurSel(), 2);
    EXPECT_EQ(single.SelectString(-1, "二"), 1);
    EXPECT_EQ(single.GetCurSel(), 1);
    single.SetCurSel(-1);
    EXPECT_EQ(single.GetCurSel(), LB_ERR);
    // Counting selections is for multiple-selection lists; a single-selection one answers LB_ERR.
    // SetCurSel below fails the other way round.
    EXPECT_EQ(single.GetSelCount(), LB_ERR);

    CListBox multi;
    ASSERT_TRUE(multi.Create(WS_VISIBLE | LBS_NOTIFY | LBS_EXTENDEDSEL, CRect(0, 0, 120, 100), &parent, 12));
    for (int i = 0; i < 6; ++i) multi.AddString("项");
    // Items 1 to 3 go on, then 5, and 2 goes off again, which leaves 1, 3 and 5.
    multi.SelItemRange(TRUE, 1, 3);
    multi.SetSel(5, TRUE);
    multi.SetSel(2, FALSE);
    int items[8] = {};
    ASSERT_EQ(multi.GetSelCount(), 3);
    ASSERT_EQ(multi.GetSelItems(8, items), 3);
    EXPECT_EQ(std::vector<int>(items, items + 3), (std::vector<int> {1, 3, 5}));
    EXPECT_EQ(multi.SetCurSel(1), LB_ERR);
    EXPECT_TRUE(parent.Only(WM_COMMAND).empty());  // the program's changes are not told
}

TEST_F(ListBoxTest, UserSelectionIsToldOnlyWithNotifyStyle) {
    for (DWORD notify : {(DWORD)LBS_NOTIFY, 0u}) {
        // Both rounds share the parent, so what it heard in the first has to go.
        parent.Clear();
        CListBox box;
        ASSERT_TRUE(box.Create(WS_VISIBLE | notify, CRect(0, 0, 120, 100), &parent, 13));
        box.AddString("一");
        box.AddString("二");
        RECT r;
        box.GetItemRect(1, &r);
        platform::SimulateClick(box.m_hWnd, POINT {5, (r.top + r.bottom) / 2});
        EXPECT_EQ(box.GetCurSel(), 1);
        auto commands = parent.Only(WM_COMMAND);
        bool told = false;
        // The notice packs the control's id 13 in the low word and the code in the high word, with
        // the list's handle in lParam. Without LBS_NOTIFY the click still moves the selection, but
        // no such message comes.
        for (const Seen& s : commands) told |= s.wParam == MAKEWPARAM(13, LBN_SELCHANGE) && s.lParam == (LPARAM)box.m_hWnd;
        EXPECT_EQ(told, notify != 0);
        // Takes the window away before the next round creates another child with id 13.
        box.DestroyWindow();
    }
}

TEST_F(ListBoxTest, ItemHeightTabStopsAndTopIndex) {
    CListBox box;
    ASSERT_TRUE(box.Create(WS_VISIBLE | LBS_USETABSTOPS | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 150, 60), &parent, 14));
    for (int i = 0; i < 20; ++i) {
        CString s;
        s.Format("%2d\t主站%d", i + 1, i);
        box.AddString(s);
    }
    int h = box.GetItemHeight(0);
    // Whole-number division: a height of 18 would become 18 + 6 = 24.
    box.SetItemHeight(0, h + h / 3);  // the login dialog's taller rows
    EXPECT_EQ(box.GetItemHeight(0), h + h / 3);
    RECT r0, r1;
    box.GetItemRect(0, &r0);
    box.GetItemRect(1, &r1);
    EXPECT_EQ(r1.top - r0.top, h + h / 3);
    // Returns 0 for success, not the old index. Twenty rows are far more than a height of 60
    // shows, so row 10 can stand at the top.
    EXPECT_EQ(box.SetTopIndex(10), 0);
    EXPECT_EQ(box.GetTopIndex(), 10);
    CString s;
    box.GetText(3, s);
    // Format pads the number to two places, and the tab comes back as a tab even though the list
    // draws it as a column.
    EXPECT_EQ(s, " 4\t主站3");
}

// A list box owner-drawn by its parent: measured once, each item drawn with its data.
class COwnerParent : public CWnd {
public:
    int measured { 0 };
    std::vector<ULONG_PTR> drawnData;
    // The list asks while Create is still running and before it has any item, so the parent must
    // be ready to answer by then.
    void OnMeasureItem(int, LPMEASUREITEMSTRUCT mis) override {
        ++measured;
        mis->itemHeight = 22;
    }
    // The item's data serves as its colour, so a pixel in a row shows which item's data reached
    // the parent.
    void OnDrawItem(int, LPDRAWITEMSTRUCT dis) override {
        drawnData.push_back(dis->itemData);
        CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, (COLORREF)dis->itemData);
    }
};

TEST_F(WndTest, OwnerDrawnListBoxAsksItsParent) {
    COwnerParent parent;
    MakeTop(parent, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    CListBox box;
    ASSERT_TRUE(box.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(0, 0, 100, 100), &parent, 15));
    EXPECT_EQ(parent.measured, 1);
    EXPECT_EQ(box.GetItemHeight(0), 22);
    // Without LBS_HASSTRINGS an owner-drawn list keeps the pointer's value as the item's data and
    // does not read it as text, so a colour can be passed in its place.
    box.AddString(reinterpret_cast<LPCTSTR>(uintptr_t(RGB(0, 0, 255))));  // item data, no strings
    box.AddString(reinterpret_cast<LPCTSTR>(uintptr_t(RGB(255, 255, 0))));
    EXPECT_EQ(box.GetItemData(1), (DWORD_PTR)RGB(255, 255, 0));
    Pump();
    QImage img = platform::detail::WidgetFromHandle(box.m_hWnd)->grab().toImage();
    RECT r;
    box.GetItemRect(1, &r);
    // Row 1 was given yellow as its data, so yellow in the middle of that row means it was drawn
    // with its own record.
    EXPECT_EQ(img.pixelColor(20, (r.top + r.bottom) / 2), QColor(255, 255, 0));
    EXPECT_FALSE(parent.drawnData.empty());
}

// ---- Combo box ---------------------------------------------------------------------------------

TEST_F(ListBoxTest, ComboBoxItemsSelectionAndEdit) {
    CComboBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(0, 0, 150, 200), &parent, 20));
    for (const char* s : {"郑州", "大连", "上海"}) list.SetItemData(list.AddString(s), (DWORD_PTR)strlen(s));
    EXPECT_EQ(list.GetCurSel(), CB_ERR);  // adding chooses nothing
    // Positions are looked up instead of written as numbers, so the test does not depend on how
    // the Chinese names sort.
    EXPECT_EQ(list.FindStringExact(-1, "大连"), list.FindString(-1, "大"));
    EXPECT_EQ(list.SelectString(-1, "上"), list.FindStringExact(-1, "上海"));
    CString text;
    list.GetWindowText(text);
    EXPECT_EQ(text, "上海");
    list.SetWindowText("郑州");  // a drop-down list chooses the item with the text
    EXPECT_EQ(list.GetCurSel(), list.FindStringExact(-1, "郑州"));
    CRect r;
    list.GetWindowRect(&r);
    EXPECT_LT(r.Height(), 60);  // the closed box, not the template's dropped height

    CComboBox edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 30, 150, 200), &parent, 21));
    edit.AddString("IF2406");
    // A CBS_DROPDOWN box has an edit field and may hold a text that matches none of its items.
    edit.SetWindowText("自定义");
    edit.GetWindowText(text);
    EXPECT_EQ(text, "自定义");
    edit.SetEditSel(0, 2);
    // Start and end are packed in one value, start in the low word; two bytes here are one Chinese
    // character.
    EXPECT_EQ(edit.GetEditSel(), (DWORD)MAKELONG(0, 2));
    edit.LimitText(4);
    edit.SetWindowText("");
    ::SetFocus(edit.m_hWnd);
    // Six bytes are over the limit of four and leave nothing behind, since only the "ab" typed
    // next is in the box.
    platform::SimulateText(edit.m_hWnd, "一二三");
    platform::SimulateText(edit.m_hWnd, "ab");
    edit.GetWindowText(text);
    EXPECT_EQ(text, "ab");
    EXPECT_TRUE(parent.Only(WM_COMMAND).size() >= 1);
}

// A drop-down combo keeps what is typed: no item completes it, whatever the items begin with.
struct ComboTypingCase {
    const char* name;
    const char* keys;  // typed one by one
    const char* text;  // the box's text after them and after the focus left
};
// Builds on ListBoxTest for its visible parent window.
class ComboTypingTest : public ListBoxTest, public ::testing::WithParamInterface<ComboTypingCase> {};

TEST_P(ComboTypingTest, TypedTextIsNotCompleted) {
    const ComboTypingCase& c = GetParam();
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 150, 200), &parent, 22));
    for (const char* s : {"全部帐户", "88001-模拟客户@网关", "10001-甲@CTP", "IF2406"}) combo.AddString(s);
    combo.SetCurSel(0);
    CEdit other;
    ASSERT_TRUE(other.Create(WS_VISIBLE | WS_BORDER, CRect(0, 40, 100, 60), &parent, 23));
    ::SetFocus(combo.m_hWnd);
    Pump();  // the window becomes active: its focus is real, as the user's is
    // Marks the whole text, so the first key replaces the chosen item's text instead of adding to
    // it.
    combo.SetEditSel(0, -1);
    for (const char* k = c.keys; *k; ++k) {
        const char key[2] = { *k, 0 };
        // Asks for the focus window at each key, because the focus may sit in the box's inner
        // edit. The key code is the capital letter or digit and the last argument the character
        // itself; the cast to unsigned char keeps toupper defined for bytes above 127.
        platform::SimulateKeyPress(::GetFocus(), (UINT)std::toupper((unsigned char)*k), 0, key);
    }
    CString text;
    combo.GetWindowText(text);
    EXPECT_EQ(text, c.text);
    ::SetFocus(other.m_hWnd);
    // Losing the focus is a second moment at which a completion could change the text, so it is
    // read again.
    combo.GetWindowText(text);
    EXPECT_EQ(text, c.text);
}
// "8", "100" and "IF" each begin an item of the list, while "28" begins none. The function at the
// end turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Keys, ComboTypingTest, ::testing::Values(
    ComboTypingCase{"OneDigitOfAnAccount", "8", "8"},
    ComboTypingCase{"TwoDigits", "28", "28"},
    ComboTypingCase{"AnAccountsHead", "100", "100"},
    ComboTypingCase{"LettersOfAnItem", "IF", "IF"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- List view ---------------------------------------------------------------------------------

class ListViewTest : public GalleryTest {
protected:
    CListCtrl* List() { return Ctl<CListCtrl>(kQuotes); }
    std::vector<NMLISTVIEW> Changes() {
        std::vector<NMLISTVIEW> out;
        for (const auto& c : m_changes) out.push_back(c);
        return out;
    }
    std::vector<NMLISTVIEW> m_changes;
};

// Records the NMLISTVIEW records of LVN_ITEMCHANGED while a test runs.
class CListDlg : public gallery::CGalleryDlg {
public:
    std::vector<NMLISTVIEW> changes;
    std::vector<NMITEMACTIVATE> activations;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Copies the record, because lParam points to data that is good only during the call.
        if (hdr->idFrom == kQuotes && hdr->code == LVN_ITEMCHANGED) changes.push_back(*reinterpret_cast<NMLISTVIEW*>(lParam));
        // The three codes share one record layout, so a single list can hold them.
        if (hdr->idFrom == kQuotes && (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK || hdr->code == NM_RCLICK))
            activations.push_back(*reinterpret_cast<NMITEMACTIVATE*>(lParam));
        // The base class still sees what was recorded, so its own handling goes on as usual.
        return gallery::CGalleryDlg::OnNotify(wParam, lParam, pResult);
    }
};

TEST_F(WndTest, ListViewTellsStateChangesWithOldAndNewStates) {
    gallery::Register();
    CListDlg d;
    ASSERT_TRUE(d.Create((UINT)kDialogId, nullptr));
    d.ShowWindow(SW_SHOW);
    auto* list = static_cast<CListCtrl*>(d.GetDlgItem(kQuotes));
    // Drops the changes made while the dialog was set up.
    d.changes.clear();
    // State and mask are equal: both flags are switched on and other state bits are left alone.
    list->SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Row 0 loses selection and focus, row 1 gets them (single selection).
    bool lost = false, got = false;
    // Each record is judged by itself, so neither the order nor the number of the notifications
    // matters.
    for (const auto& c : d.changes) {
        if (c.iItem == 0 && (c.uOldState & LVIS_SELECTED) && !(c.uNewState & LVIS_SELECTED)) lost = true;
        if (c.iItem == 1 && (c.uNewState & LVIS_SELECTED) && (c.uNewState & LVIS_FOCUSED) && c.lParam == 1001) got = true;
        EXPECT_EQ(c.uChanged, (UINT)LVIF_STATE);
    }
    EXPECT_TRUE(lost);
    EXPECT_TRUE(got);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), 1);
    // The search starts after the given row, so the selected row does not find itself.
    EXPECT_EQ(list->GetNextItem(1, LVNI_SELECTED), -1);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_ALL), 0);
    EXPECT_EQ(list->GetSelectedCount(), 1u);
    POSITION pos = list->GetFirstSelectedItemPosition();
    // Returns the row at pos and moves pos on; it becomes null after the last selected row.
    EXPECT_EQ(list->GetNextSelectedItem(pos), 1);
    EXPECT_EQ(pos, nullptr);

    // Check boxes are state images 1 (off) and 2 (on).
    d.changes.clear();
    list->SetCheck(2, TRUE);
    EXPECT_TRUE(list->GetCheck(2));
    ASSERT_FALSE(d.changes.empty());
    // The image index sits in bits 12 to 15 of the state: 2 gives 0x2000 for on, and 1 gives
    // 0x1000 for off.
    EXPECT_EQ(d.changes.back().uNewState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(d.changes.back().uOldState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));

    // A click tells the row and column under the pointer; outside the rows the row is -1.
    d.activations.clear();
    RECT sub;
    CRect cell;
    // The cell comes back in the list's client coordinates, the same ones the click and ptAction
    // use.
    list->GetSubItemRect(2, 1, LVIR_BOUNDS, cell);
    platform::SimulateClick(list->m_hWnd, POINT {cell.left + 5, cell.CenterPoint().y});
    ASSERT_FALSE(d.activations.empty());
    EXPECT_EQ(d.activations.back().iItem, 2);
    EXPECT_EQ(d.activations.back().iSubItem, 1);
    EXPECT_EQ(d.activations.back().ptAction.x, cell.left + 5);
    ::GetClientRect(list->m_hWnd, &sub);
    // Three pixels above the lower edge lies below the last row.
    platform::SimulateClick(list->m_hWnd, POINT {10, sub.bottom - 3});
    EXPECT_EQ(d.activations.back().iItem, -1);
}

TEST_F(ListViewTest, ItemsColumnsSortingAndFinding) {
    CListCtrl* list = List();
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemData(2), (DWORD_PTR)1002);
    EXPECT_EQ(list->GetColumnWidth(1), 52);
    list->SetColumnWidth(1, 70);
    EXPECT_EQ(list->GetColumnWidth(1), 70);
    // A column put in front moves the texts of the later ones.
    list->InsertColumn(0, "序号", LVCFMT_LEFT, 30);
    EXPECT_EQ(list->GetItemText(0, 1), "沪深300");
    EXPECT_EQ(list->GetItemText(0, 2), "3521.4");
    list->DeleteColumn(0);
    // Taking the new column away moves the texts back to their old indexes.
    EXPECT_EQ(list->GetItemText(0, 0), "沪深300");

    LVFINDINFO fi {};
    // Compares the item data with lParam; the text is not looked at.
    fi.flags = LVFI_PARAM;
    fi.lParam = 1001;
    EXPECT_EQ(list->FindItem(&fi), 1);
    // LVFI_PARTIAL accepts the beginning of a text, so one character is enough.
    fi.flags = LVFI_STRING | LVFI_PARTIAL;
    fi.psz = "螺";
    EXPECT_EQ(list->FindItem(&fi), 1);

    // Sorting by item data, largest first; selection follows the rows.
    list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    // The callback gets the item data of two rows, not their indexes. Returning -1 for the larger
    // puts it first, so the row with 1002 moves from index 2 to 0 and takes its selection along.
    list->SortItems([](LPARAM a, LPARAM b, LPARAM) { return a > b ? -1 : a < b ? 1 : 0; }, 0);
    EXPECT_EQ(list->GetItemData(0), (DWORD_PTR)1002);
    EXPECT_EQ(list->GetItemText(0, 0), "铜");
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 0);

    // Only notices caused by the deletion may count.
    dlg.m_notices.clear();
    EXPECT_TRUE(list->DeleteItem(1));
    EXPECT_TRUE(Heard(WM_NOTIFY, kQuotes, (int)LVN_DELETEITEM));
    EXPECT_EQ(list->GetItemCount(), 2);
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(ListViewTest, SmallImageListSetsTheRowHeightAndHeaderCanHide) {
    CListCtrl* list = List();
    CImageList images;
    images.Create(1, 15, ILC_COLOR, 1, 1);
    list->SetImageList(&images, LVSIL_SMALL);
    RECT a {LVIR_BOUNDS, 0, 0, 0}, b {LVIR_BOUNDS, 0, 0, 0};
    list->GetItemRect(0, &a, LVIR_BOUNDS);
    list->GetItemRect(1, &b, LVIR_BOUNDS);
    EXPECT_EQ(b.top - a.top, std::max(15, list->GetItemRect(0, &a, LVIR_BOUNDS) ? (int)(b.top - a.top) : 0));
    CImageList tall;
    // One pixel wide and 40 high: the image list serves here to stretch the rows, and the distance
    // between two rows must become exactly 40.
    tall.Create(1, 40, ILC_COLOR, 1, 1);
    list->SetImageList(&tall, LVSIL_SMALL);
    list->GetItemRect(0, &a, LVIR_BOUNDS);
    list->GetItemRect(1, &b, LVIR_BOUNDS);
    EXPECT_EQ(b.top - a.top, 40);
    EXPECT_GT(a.top, 0);  // under the column headings

    CListCtrl bare;
    ASSERT_TRUE(bare.Create(WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(0, 0, 200, 100), &dlg, 7100));
    bare.InsertColumn(0, "隐藏", LVCFMT_LEFT, 100);
    bare.InsertItem(0, "一");
    RECT c {LVIR_BOUNDS, 0, 0, 0};
    bare.GetItemRect(0, &c, LVIR_BOUNDS);
    // Without headings the first row starts at the top; 2 pixels are allowed for a border.
    EXPECT_LE(c.top, 2);
}

// ---- Tree view ---------------------------------------------------------------------------------

class CTreeDlg : public gallery::CGalleryDlg {
public:
    // Switched on and off by the test while the dialog is open, to choose whether the next change
    // is refused.
    bool refuse { false };
    std::vector<NMTREEVIEW> changes;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // TRUE in *pResult is the answer that refuses the change, and returning TRUE says the
        // message was handled, so that answer goes back to the control. The base class is not
        // called on this path.
        if (hdr->idFrom == kTree && hdr->code == TVN_SELCHANGING && refuse) {
            *pResult = TRUE;
            return TRUE;
        }
        if (hdr->idFrom == kTree && hdr->code == TVN_SELCHANGED) changes.push_back(*reinterpret_cast<NMTREEVIEW*>(lParam));
        return gallery::CGalleryDlg::OnNotify(wParam, lParam, pResult);
    }
};

TEST_F(WndTest, TreeWalksSelectsAndRefusesStaleHandles) {
    gallery::Register();
    CTreeDlg d;
    ASSERT_TRUE(d.Create((UINT)kDialogId, nullptr));
    d.ShowWindow(SW_SHOW);
    auto* tree = static_cast<CTreeCtrl*>(d.GetDlgItem(kTree));
    HTREEITEM futures = tree->GetRootItem();
    EXPECT_EQ(tree->GetItemText(futures), "期货");
    EXPECT_EQ(tree->GetItemData(futures), (DWORD_PTR)1);
    HTREEITEM first = tree->GetChildItem(futures);
    HTREEITEM second = tree->GetNextSiblingItem(first);
    EXPECT_EQ(tree->GetItemText(second), "大商所");
    EXPECT_EQ(tree->GetParentItem(second), futures);
    EXPECT_EQ(tree->GetPrevSiblingItem(second), first);
    EXPECT_TRUE(tree->ItemHasChildren(futures));
    EXPECT_TRUE(tree->GetItemState(futures, TVIS_EXPANDED) & TVIS_EXPANDED);
    // Counts the items at every depth, not just the top ones.
    EXPECT_EQ(tree->GetCount(), 6u);

    tree->SetItemData(second, 77);
    d.changes.clear();
    EXPECT_TRUE(tree->SelectItem(second));
    EXPECT_EQ(tree->GetSelectedItem(), second);
    ASSERT_EQ(d.changes.size(), 1u);
    EXPECT_EQ(d.changes[0].itemNew.hItem, second);
    // The data was set just before the selection, so the record has to carry the item's present
    // data.
    EXPECT_EQ(d.changes[0].itemNew.lParam, 77);
    // The change came from the program, neither from the mouse nor from the keyboard.
    EXPECT_EQ(d.changes[0].action, (UINT)TVC_UNKNOWN);

    d.refuse = true;
    // The dialog's refusal makes the call itself fail, and the old selection stays.
    EXPECT_FALSE(tree->SelectItem(first));
    EXPECT_EQ(tree->GetSelectedItem(), second);
    d.refuse = false;

    // TVI_SORT places the item among its siblings by text. Having a previous sibling shows that it
    // was not simply put first.
    HTREEITEM sorted = tree->InsertItem("中金所", futures, TVI_SORT);
    EXPECT_NE(tree->GetPrevSiblingItem(sorted), nullptr);
    EXPECT_TRUE(tree->DeleteItem(second));
    // The handle's item is gone. The tree has to notice this and answer with an empty text, FALSE
    // and null in turn.
    EXPECT_EQ(tree->GetItemText(second), "");
    EXPECT_FALSE(tree->SetItemText(second, "x"));
    EXPECT_EQ(tree->GetNextSiblingItem(second), nullptr);
    EXPECT_TRUE(tree->Expand(futures, TVE_COLLAPSE));
    EXPECT_FALSE(tree->GetItemState(futures, TVIS_EXPANDED) & TVIS_EXPANDED);
}

// ---- Tab control -------------------------------------------------------------------------------

class CTabDlg : public gallery::CGalleryDlg {
public:
    bool refuse { false };
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // A refused change does not reach the base class, so it is noted here by hand to keep
        // m_notices complete.
        if (hdr->idFrom == kTabs && hdr->code == TCN_SELCHANGING && refuse) {
            Note(WM_NOTIFY, kTabs, (int)hdr->code);
            *pResult = TRUE;
            return TRUE;
        }
        return gallery::CGalleryDlg::OnNotify(wParam, lParam, pResult);
    }
};

TEST_F(WndTest, TabChangeCanBeRefusedAndRectanglesAdjust) {
    gallery::Register();
    CTabDlg d;
    ASSERT_TRUE(d.Create((UINT)kDialogId, nullptr));
    d.ShowWindow(SW_SHOW);
    auto* tabs = static_cast<CTabCtrl*>(d.GetDlgItem(kTabs));
    TCITEM it {};
    it.mask = TCIF_PARAM;
    tabs->GetItem(1, &it);
    EXPECT_EQ(it.lParam, 200);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    // Returns the tab that was selected before the call, 0, and then tab 2 is current.
    EXPECT_EQ(tabs->SetCurSel(2), 0);
    EXPECT_EQ(tabs->GetCurSel(), 2);

    RECT r;
    tabs->GetItemRect(0, &r);
    d.refuse = true;
    d.m_notices.clear();
    platform::SimulateClick(tabs->m_hWnd, POINT {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_EQ(tabs->GetCurSel(), 2);
    bool changed = false;
    // TCN_SELCHANGE follows only a change that was let through, so it must be absent after the
    // refusal.
    for (const auto& n : d.m_notices) changed |= n.code == (int)TCN_SELCHANGE;
    EXPECT_FALSE(changed);
    d.refuse = false;
    platform::SimulateClick(tabs->m_hWnd, POINT {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_EQ(tabs->GetCurSel(), 0);

    CRect win;
    tabs->GetClientRect(&win);
    CRect display = win;
    // FALSE turns the control's rectangle into the area for the page, and TRUE goes the other way.
    // The two are exact opposites, so the round trip below must end at win again.
    tabs->AdjustRect(FALSE, &display);
    EXPECT_GT(display.top, r.bottom - 2);  // below the tabs
    EXPECT_TRUE(win.PtInRect(display.TopLeft()));
    tabs->AdjustRect(TRUE, &display);
    EXPECT_EQ(display, win);

    TCHITTESTINFO hit {};
    // The same point as in the clicks: the middle of tab 0, in the control's client coordinates.
    hit.pt = POINT {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(tabs->HitTest(&hit), 0);
    EXPECT_TRUE(tabs->DeleteItem(0));
    EXPECT_EQ(tabs->GetItemCount(), 2);
}

// ---- Spin, progress, scroll bar ----------------------------------------------------------------

class CSpinDlg : public gallery::CGalleryDlg {
public:
    std::vector<NMUPDOWN> deltas;
    bool refuse { false };
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // The sender's id is not checked, so the second spin that the test creates is recorded
        // here too.
        if (hdr->code == UDN_DELTAPOS) {
            deltas.push_back(*reinterpret_cast<NMUPDOWN*>(lParam));
            if (refuse) {
                *pResult = TRUE;
                return TRUE;
            }
        }
        return gallery::CGalleryDlg::OnNotify(wParam, lParam, pResult);
    }
};

TEST_F(WndTest, SpinAsksWithTheDeltaAndWritesItsBuddy) {
    gallery::Register();
    CSpinDlg d;
    ASSERT_TRUE(d.Create((UINT)kDialogId, nullptr));
    d.ShowWindow(SW_SHOW);
    auto* spin = static_cast<CSpinButtonCtrl*>(d.GetDlgItem(kPortSpin));
    EXPECT_EQ(spin->GetBuddy(), d.GetDlgItem(kPort));
    // Aligned to the buddy's right edge, the buddy narrowed by the arrows' width.
    CRect edit, arrows;
    d.GetDlgItem(kPort)->GetWindowRect(&edit);
    spin->GetWindowRect(&arrows);
    EXPECT_EQ(arrows.left, edit.right);
    EXPECT_EQ(arrows.top, edit.top);

    RECT rc;
    spin->GetClientRect(&rc);
    // Two pixels from the upper and lower edges, well inside the two arrow buttons.
    POINT up {rc.right / 2, 2}, down {rc.right / 2, rc.bottom - 2};
    platform::SimulateClick(spin->m_hWnd, up);
    ASSERT_EQ(d.deltas.size(), 1u);
    // iPos is the position before the step and iDelta the step asked for: 8001 and 1 make the 8002
    // read below, since the dialog does not refuse.
    EXPECT_EQ(d.deltas[0].iPos, 8001);
    EXPECT_EQ(d.deltas[0].iDelta, 1);
    EXPECT_EQ(spin->GetPos32(), 8002);
    EXPECT_EQ(d.GetDlgItemInt(kPort), 8002u);

    // The buddy's text is the position the control reads back.
    d.SetDlgItemText(kPort, "65535");
    // The click starts from the text just written, not from the 8002 the control had reached
    // itself.
    platform::SimulateClick(spin->m_hWnd, up);
    EXPECT_EQ(d.deltas.back().iPos, 65535);
    EXPECT_EQ(spin->GetPos32(), 65535);  // at the end of the range it stays, but still asks

    d.refuse = true;
    platform::SimulateClick(spin->m_hWnd, down);
    EXPECT_EQ(d.deltas.back().iDelta, -1);
    // The step down to 65534 was asked for and refused, so the position stays.
    EXPECT_EQ(spin->GetPos32(), 65535);

    // The range Windows starts with runs from 100 down to 0: the up arrow counts down.
    CSpinButtonCtrl fresh;
    ASSERT_TRUE(fresh.Create(WS_VISIBLE, CRect(0, 0, 16, 24), &d, 7200));
    int lo, hi;
    fresh.GetRange(lo, hi);
    EXPECT_EQ(lo, 100);
    EXPECT_EQ(hi, 0);
    d.refuse = false;
    fresh.GetClientRect(&rc);
    platform::SimulateClick(fresh.m_hWnd, POINT {rc.right / 2, 2});
    EXPECT_EQ(d.deltas.back().iDelta, -1);
}

TEST_F(WndTest, ProgressAndScrollBarKeepTheirRanges) {
    CWnd parent;
    MakeTop(parent, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(0, 0, 200, 16), &parent, 1));
    int lo, hi;
    bar.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    bar.SetRange32(0, 50);
    // Returns the position before the call, 0; the 70 itself is cut to the range's end, 50.
    EXPECT_EQ(bar.SetPos(70), 0);
    EXPECT_EQ(bar.GetPos(), 50);
    bar.SetPos(45);
    bar.SetStep(10);
    // Returns the old position as well. The step leads to 45 + 10 = 55, which is 5 past the end,
    // so the bar stands at 5.
    EXPECT_EQ(bar.StepIt(), 45);
    EXPECT_EQ(bar.GetPos(), 5);  // past the end it starts over
    EXPECT_EQ(bar.OffsetPos(3), 5);
    EXPECT_EQ(bar.GetPos(), 8);

    CScrollBar sb;
    ASSERT_TRUE(sb.Create(WS_VISIBLE | SBS_VERT, CRect(0, 20, 16, 200), &parent, 2));
    SCROLLINFO si {};
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 95;
    sb.SetScrollInfo(&si);
    // The range 0 to 99 with a page of 10 lets the position go up to 99 - 10 + 1 = 90, so the 95
    // asked for is cut to that.
    EXPECT_EQ(sb.GetScrollPos(), 90);  // the last page starts at 90
    EXPECT_EQ(sb.GetScrollLimit(), 90);
    sb.SetScrollPos(-5);
    // A position below the range is raised to its lower end.
    EXPECT_EQ(sb.GetScrollPos(), 0);
    int mn, mx;
    sb.GetScrollRange(&mn, &mx);
    // The page limits the position but leaves the range itself as it was set.
    EXPECT_EQ(mx, 99);
}

// A spin's arrow buttons, however small, show which way they step: a dark glyph in each half
// (a date box's spin bar and the trade bar's up-down controls are 8 pixels a button).
TEST_F(WndTest, SmallArrowButtonsShowTheirArrows) {
    CWnd parent;
    MakeTop(parent, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    CScrollBar sb;
    ASSERT_TRUE(sb.Create(WS_VISIBLE | SBS_VERT, CRect(0, 0, 13, 17), &parent, 1));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_ARROWKEYS, CRect(20, 0, 32, 18), &parent, 2));
    for (HWND h : {sb.m_hWnd, spin.m_hWnd}) {
        const QImage img = platform::detail::WidgetFromHandle(h)->grab().toImage();
        ASSERT_FALSE(img.isNull());
        // Rounded down, so for an odd height the middle row belongs to neither half: a height of
        // 17 gives halves of 8 that start at 0 and 9.
        const int half = img.height() / 2;
        for (int top : {0, img.height() - half}) {
            int dark = 0;
            // Inside the button's bevel: the glyph, not the frame's shadow.
            for (int y = top + 2; y < top + half - 2; ++y)
                for (int x = 2; x < img.width() - 3; ++x) dark += qGray(img.pixel(x, y)) < 64;
            // Three dark pixels, with a grey value below 64, are enough to tell a glyph from an
            // empty button without fixing its shape.
            EXPECT_GE(dark, 3) << (h == sb.m_hWnd ? "scroll bar" : "spin") << " button at " << top;
        }
    }
}

TEST_F(GalleryTest, ScrollBarClickAsksTheParentAndDoesNotMoveByItself) {
    auto* sb = Ctl<CScrollBar>(kScroll);
    RECT r;
    sb->GetClientRect(&r);
    // Four pixels from the right end lies on the right arrow. Right and down share one code, so
    // SB_LINEDOWN is what a horizontal bar sends.
    platform::SimulateClick(sb->m_hWnd, POINT {r.right - 4, r.bottom / 2});
    EXPECT_TRUE(Heard(WM_HSCROLL, kScroll, SB_LINEDOWN));
    EXPECT_TRUE(Heard(WM_HSCROLL, kScroll, SB_ENDSCROLL));
    // The bar only tells its parent; the position stays at 30 until someone calls SetScrollPos.
    EXPECT_EQ(sb->GetScrollPos(), 30);
}

// ---- Date-time picker and hot key ----------------------------------------------------------------

TEST_F(GalleryTest, DateTimePickerTakesAndGivesCTime) {
    auto* date = static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(kDate));
    CTime t;
    // GDT_VALID says the picker holds a date, so the year, month and day below mean something.
    EXPECT_EQ(date->GetTime(t), (DWORD)GDT_VALID);
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 6);
    EXPECT_EQ(t.GetDay(), 14);
    date->SetTime(CTime(2023, 12, 31, 0, 0, 0));
    date->GetTime(t);
    EXPECT_EQ(t.GetDay(), 31);
    CString shown;
    date->GetWindowText(shown);
    EXPECT_EQ(shown, "2023-12-31");
    // Cleared after SetTime, so the change heard below comes from the key press.
    dlg.m_notices.clear();
    platform::SimulateKeyPress(date->m_hWnd, VK_UP);
    EXPECT_TRUE(Heard(WM_NOTIFY, kDate, (int)DTN_DATETIMECHANGE));
}

TEST_F(GalleryTest, HotKeyRecordsTheKeyWithItsModifiers) {
    auto* key = static_cast<CHotKeyCtrl*>(dlg.GetDlgItem(kHotKey));
    WORD vk, mods;
    key->GetHotKey(vk, mods);
    EXPECT_EQ(vk, 'Q');
    EXPECT_EQ(mods, HOTKEYF_CONTROL);
    ::SetFocus(key->m_hWnd);
    platform::SimulateKeyPress(key->m_hWnd, VK_F5, MK_SHIFT | MK_CONTROL);
    key->GetHotKey(vk, mods);
    EXPECT_EQ(vk, VK_F5);
    // The control answers with HOTKEYF_ flags, which have other values than the MK_ flags given to
    // the simulated key.
    EXPECT_EQ(mods, HOTKEYF_CONTROL | HOTKEYF_SHIFT);
    EXPECT_EQ(key->GetHotKeyName(), "Ctrl + Shift + F5");
    platform::SimulateKeyPress(key->m_hWnd, VK_BACK);
    // Backspace clears the control; 0 means neither a key nor a modifier.
    EXPECT_EQ(key->GetHotKey(), 0u);
}

}  // namespace
