// The gallery dialog: every kind of control made from its template, placed where the template
// says, and each one's notification reaching the dialog with its id and code.
#include <QCoreApplication>
#include <QMouseEvent>

#include <functional>

#include "tests/platform/DialogTestUtil.h"

namespace {

using gallery::CGalleryDlg;

// Names a control by its template id and tells which of its sizes must match. The left and top
// edges are checked in every case.
struct PlaceCase {
    int id;
    bool width, height;  // what the control keeps of its template rectangle
};
class GalleryPlaceTest : public GalleryTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(GalleryPlaceTest, ControlSitsWhereTheTemplatePutsIt) {
    const auto& c = GetParam();
    // Stays null when the template has no such id, which the assertion after the loop reports
    // before item is used.
    const DialogItemTemplate* item = nullptr;
    for (const auto& it : gallery::kItems) {
        if (it.id == c.id) item = &it;
    }
    ASSERT_NE(item, nullptr);
    // The template stores a position and a size, while CRect takes edges. An item at x 10 with a
    // width of 50 becomes left 10, right 60. MapDialogRect then turns these dialog units into
    // pixels.
    CRect dlu(item->x, item->y, item->x + item->cx, item->y + item->cy);
    CRect want = dlu;
    dlg.MapDialogRect(&want);
    CRect got = PlaceOf(Item(c.id));
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    if (c.width) {
        EXPECT_EQ(got.Width(), want.Width());
    }
    if (c.height) {
        EXPECT_EQ(got.Height(), want.Height());
    }
}

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryPlaceTest, ::testing::Values(
    PlaceCase{gallery::kUser, true, true},
    PlaceCase{gallery::kNotes, true, true},
    PlaceCase{gallery::kAutoConnect, true, true},
    PlaceCase{gallery::kStations, true, true},
    PlaceCase{gallery::kExchange, true, false},  // a combo box is as high as its font needs
    PlaceCase{gallery::kQuotes, true, true},
    PlaceCase{gallery::kTree, true, true},
    PlaceCase{gallery::kTabs, true, true},
    PlaceCase{gallery::kProgress, true, true},
    PlaceCase{gallery::kScroll, true, true},
    PlaceCase{gallery::kNews, true, true},
    PlaceCase{gallery::kDate, true, true},
    PlaceCase{IDOK, true, true}));

TEST_F(GalleryTest, DialogUnitsComeFromTheDialogFont) {
    CFont* font = dlg.GetFont();
    ASSERT_NE(font, nullptr);
    // The font's measured size is compared with what the platform computes, so the test does not
    // depend on which font the machine has.
    CSize base = platform::DialogBaseUnits((HFONT)font->m_hObject);
    // Windows' rule: the average width of the 52 Latin letters, and the font's height.
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SelectObject(dc, font->m_hObject);
    SIZE letters;
    ::GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    TEXTMETRIC tm;
    ::GetTextMetrics(dc, &tm);
    ::DeleteDC(dc);
    // Integer arithmetic that rounds the average letter width to the nearest pixel. With
    // letters.cx 390, 390 / 26 is 15 and (15 + 1) / 2 is 8, for a true average of 7.5. With 364 it
    // is 14, then 15 / 2 gives 7, which is exact.
    EXPECT_EQ(base.cx, (letters.cx / 26 + 1) / 2);
    EXPECT_EQ(base.cy, tm.tmHeight);
    // One base width is 4 horizontal units and one base height is 8 vertical units, so a rectangle
    // of 4 by 8 units must map to exactly one base unit each way.
    CRect r(0, 0, 4, 8);
    dlg.MapDialogRect(&r);
    EXPECT_EQ(r, CRect(0, 0, base.cx, base.cy));
    CRect client;
    dlg.GetClientRect(&client);
    // The dialog's client area in dialog units. With a base of 8 by 16 pixels, for example, it
    // would be 360 * 8 / 4 = 720 wide and 248 * 16 / 8 = 496 high.
    CRect want(0, 0, 360, 248);
    dlg.MapDialogRect(&want);
    EXPECT_EQ(client.Size(), want.Size());
}

TEST_F(GalleryTest, ControlsAreTheirClasses) {
    struct {
        int id;
        const char* cls;
    } cases[] = {{gallery::kUser, "Edit"},           {gallery::kBuy, "Button"},
                 {gallery::kExchange, "ComboBox"},   {gallery::kStations, "ListBox"},
                 {gallery::kQuotes, "SysListView32"}, {gallery::kTree, "SysTreeView32"},
                 {gallery::kTabs, "SysTabControl32"}, {gallery::kPortSpin, "msctls_updown32"},
                 {gallery::kProgress, "msctls_progress32"}, {gallery::kDate, "SysDateTimePick32"},
                 {gallery::kHotKey, "msctls_hotkey32"}, {gallery::kNews, "RICHEDIT"},
                 {gallery::kScroll, "ScrollBar"},     {gallery::kLine, "Static"}};
    for (const auto& c : cases) {
        // Cleared for each control, so a failed GetClassName leaves an empty string and not the
        // name of the control before it.
        char name[64] = {};
        ASSERT_NE(Item(c.id), nullptr) << c.id;
        GetClassName(Item(c.id), name, sizeof name);
        EXPECT_STREQ(name, c.cls);
    }
}

// One user action on a control and the notification the dialog must hear.
struct NoticeCase {
    // Printed when the case fails, as the parameter itself would not tell which action was meant.
    const char* what;
    // Gets both the fixture and the dialog: some actions need only a window handle, others call
    // methods of the control object.
    std::function<void(GalleryTest&, CGalleryDlg&)> act;
    UINT message;
    int id;
    // The notification code, or the scroll code for WM_HSCROLL and WM_VSCROLL. The WM_NOTIFY codes
    // are negative numbers held as unsigned, hence the casts to int in the table.
    int code;
};
// The actions in the table are free lambdas and not members of the fixture, so this class gives
// them a public way to the dialog's items.
class GalleryNoticeTest : public GalleryTest, public ::testing::WithParamInterface<NoticeCase> {
public:
    void Act() { GetParam().act(*this, dlg); }
    HWND ItemOf(int id) const { return Item(id); }
};

// Each case runs on its own fixture, so what one action selects or types is not seen by the next.
// Pump comes before the check to let notifications that were posted, not sent, arrive.
TEST_P(GalleryNoticeTest, NotificationReachesTheDialogWithIdAndCode) {
    const auto& c = GetParam();
    Act();
    Pump();
    EXPECT_TRUE(Heard(c.message, c.id, c.code)) << c.what;
}

void ClickAt(HWND h, POINT p) { platform::SimulateClick(h, p); }
// Follows the order Windows uses: a full click, then WM_LBUTTONDBLCLK in place of the second
// button press, then the release. A control that reports on release would miss the double click
// without the last message.
void DoubleClickAt(HWND h, POINT p) {
    platform::SimulateClick(h, p);
    platform::SimulateMouse(h, WM_LBUTTONDBLCLK, p);
    platform::SimulateMouse(h, WM_LBUTTONUP, p);
}
// A client rectangle starts at 0, 0, so half of right and bottom is its centre.
POINT Mid(HWND h) {
    RECT r;
    ::GetClientRect(h, &r);
    return POINT {r.right / 2, r.bottom / 2};
}
POINT ListRow(HWND h, int row) {
    // LVM_GETITEMRECT reads the wanted part of the row from left and then overwrites the whole
    // structure with the result. LVIR_BOUNDS asks for the entire row. A row from y 20 to 40 that
    // starts at x 0 gives the point 10, 30.
    RECT r {LVIR_BOUNDS, 0, 0, 0};
    ::SendMessage(h, LVM_GETITEMRECT, (WPARAM)row, reinterpret_cast<LPARAM>(&r));
    return POINT {r.left + 10, (r.top + r.bottom) / 2};
}
POINT BoxRow(HWND h, int row) {
    // Unlike the list view's message, LB_GETITEMRECT takes no input in the rectangle, so it starts
    // out as zeros.
    RECT r {};
    ::SendMessage(h, LB_GETITEMRECT, (WPARAM)row, reinterpret_cast<LPARAM>(&r));
    return POINT {r.left + 10, (r.top + r.bottom) / 2};
}
POINT TreeItem(CTreeCtrl* tree, HTREEITEM item) {
    RECT r;
    // TRUE asks for the rectangle of the label alone. The point 5 pixels into it thus hits the
    // text and not the indent or the expand button, which would not select the item.
    tree->GetItemRect(item, &r, TRUE);
    return POINT {r.left + 5, (r.top + r.bottom) / 2};
}
POINT TabAt(HWND h, int tab) {
    RECT r {};
    ::SendMessage(h, TCM_GETITEMRECT, (WPARAM)tab, reinterpret_cast<LPARAM>(&r));
    return POINT {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
// The cast holds only for a fixture that really is a GalleryNoticeTest. Act passes *this, so this
// is true for every action in the table below.
HWND Of(GalleryTest& t, int id) { return static_cast<GalleryNoticeTest&>(t).ItemOf(id); }

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryNoticeTest, ::testing::Values(
    NoticeCase{"typing into an edit", [](GalleryTest& t, CGalleryDlg&) { platform::SimulateText(Of(t, gallery::kUser), "张"); },
               WM_COMMAND, gallery::kUser, EN_CHANGE},
    NoticeCase{"an edit updates before it changes", [](GalleryTest& t, CGalleryDlg&) { platform::SimulateText(Of(t, gallery::kUser), "a"); },
               WM_COMMAND, gallery::kUser, EN_UPDATE},
    NoticeCase{"an edit gets the focus", [](GalleryTest& t, CGalleryDlg&) { ::SetFocus(Of(t, gallery::kPassword)); },
               WM_COMMAND, gallery::kPassword, EN_SETFOCUS},
    NoticeCase{"an edit loses the focus", [](GalleryTest& t, CGalleryDlg&) {
                   ::SetFocus(Of(t, gallery::kPassword));
                   ::SetFocus(Of(t, gallery::kUser));
               },
               WM_COMMAND, gallery::kPassword, EN_KILLFOCUS},
    NoticeCase{"a check box clicked", [](GalleryTest& t, CGalleryDlg&) { ClickAt(Of(t, gallery::kAutoConnect), POINT {5, 5}); },
               WM_COMMAND, gallery::kAutoConnect, BN_CLICKED},
    NoticeCase{"a radio button clicked", [](GalleryTest& t, CGalleryDlg&) { ClickAt(Of(t, gallery::kDalian), POINT {5, 5}); },
               WM_COMMAND, gallery::kDalian, BN_CLICKED},
    NoticeCase{"a radio button double-clicked", [](GalleryTest& t, CGalleryDlg&) { DoubleClickAt(Of(t, gallery::kDalian), POINT {5, 5}); },
               WM_COMMAND, gallery::kDalian, BN_DOUBLECLICKED},
    NoticeCase{"a push button clicked", [](GalleryTest& t, CGalleryDlg&) { ClickAt(Of(t, gallery::kSettings), Mid(Of(t, gallery::kSettings))); },
               WM_COMMAND, gallery::kSettings, BN_CLICKED},
    NoticeCase{"an owner-drawn button clicked", [](GalleryTest& t, CGalleryDlg&) { ClickAt(Of(t, gallery::kBuy), Mid(Of(t, gallery::kBuy))); },
               WM_COMMAND, gallery::kBuy, BN_CLICKED},
    NoticeCase{"a list box item clicked", [](GalleryTest& t, CGalleryDlg&) { ClickAt(Of(t, gallery::kStations), BoxRow(Of(t, gallery::kStations), 2)); },
               WM_COMMAND, gallery::kStations, LBN_SELCHANGE},
    NoticeCase{"a list box item double-clicked", [](GalleryTest& t, CGalleryDlg&) { DoubleClickAt(Of(t, gallery::kStations), BoxRow(Of(t, gallery::kStations), 1)); },
               WM_COMMAND, gallery::kStations, LBN_DBLCLK},
    NoticeCase{"a drop-down list stepped by key", [](GalleryTest& t, CGalleryDlg&) {
                   ::SetFocus(Of(t, gallery::kExchange));
                   // The list stays closed: the arrow key moves the selection in the combo box
                   // itself, which must be reported like a choice from the list.
                   platform::SimulateKeyPress(Of(t, gallery::kExchange), VK_DOWN);
               },
               WM_COMMAND, gallery::kExchange, CBN_SELCHANGE},
    NoticeCase{"a combo box's edit typed into", [](GalleryTest& t, CGalleryDlg&) {
                   ::SetFocus(Of(t, gallery::kCode));
                   platform::SimulateText(Of(t, gallery::kCode), "9");
               },
               WM_COMMAND, gallery::kCode, CBN_EDITCHANGE},
    NoticeCase{"a combo box dropped down", [](GalleryTest&, CGalleryDlg& d) {
                   // Opens and closes the list in one go, so that no popup is left on the screen
                   // when the dialog goes away. The next case does the same and looks for the
                   // closing code instead.
                   auto* c = static_cast<CComboBox*>(d.GetDlgItem(gallery::kExchange));
                   c->ShowDropDown(TRUE);
                   c->ShowDropDown(FALSE);
               },
               WM_COMMAND, gallery::kExchange, CBN_DROPDOWN},
    NoticeCase{"a combo box's list closed", [](GalleryTest&, CGalleryDlg& d) {
                   auto* c = static_cast<CComboBox*>(d.GetDlgItem(gallery::kExchange));
                   c->ShowDropDown(TRUE);
                   c->ShowDropDown(FALSE);
               },
               WM_COMMAND, gallery::kExchange, CBN_CLOSEUP},
    NoticeCase{"a list view row clicked", [](GalleryTest& t, CGalleryDlg&) { ClickAt(Of(t, gallery::kQuotes), ListRow(Of(t, gallery::kQuotes), 1)); },
               WM_NOTIFY, gallery::kQuotes, (int)NM_CLICK},
    NoticeCase{"a list view selection changed by a click", [](GalleryTest& t, CGalleryDlg&) { ClickAt(Of(t, gallery::kQuotes), ListRow(Of(t, gallery::kQuotes), 2)); },
               WM_NOTIFY, gallery::kQuotes, (int)LVN_ITEMCHANGED},
    NoticeCase{"a list view row double-clicked", [](GalleryTest& t, CGalleryDlg&) { DoubleClickAt(Of(t, gallery::kQuotes), ListRow(Of(t, gallery::kQuotes), 1)); },
               WM_NOTIFY, gallery::kQuotes, (int)NM_DBLCLK},
    NoticeCase{"a list view row right-clicked", [](GalleryTest& t, CGalleryDlg&) {
                   // The press and the release are sent separately, because SimulateClick serves
                   // the left button.
                   POINT p = ListRow(Of(t, gallery::kQuotes), 0);
                   platform::SimulateMouse(Of(t, gallery::kQuotes), WM_RBUTTONDOWN, p);
                   platform::SimulateMouse(Of(t, gallery::kQuotes), WM_RBUTTONUP, p);
               },
               WM_NOTIFY, gallery::kQuotes, (int)NM_RCLICK},
    NoticeCase{"a list view column heading clicked", [](GalleryTest&, CGalleryDlg& d) {
                   // The heading is the list's own child; its click comes as a header section click.
                   auto* list = static_cast<CListCtrl*>(d.GetDlgItem(gallery::kQuotes));
                   RECT r {LVIR_BOUNDS, 0, 0, 0};
                   // Row 0 supplies the left edge of the columns, which moves when the list is
                   // scrolled sideways. The point 90 pixels to the right of it and 3 pixels from
                   // the top then falls on the heading and not on a row.
                   list->GetItemRect(0, &r, LVIR_BOUNDS);
                   QWidget* w = platform::detail::WidgetFromHandle(list->m_hWnd);
                   QWidget* header = w->childAt(QPoint(r.left + 90, 3));
                   // A failure here leaves only this lambda. The test goes on to its own check,
                   // which then fails as well because no click was sent.
                   ASSERT_NE(header, nullptr);
                   // Mouse events carry positions relative to the widget that receives them, so
                   // the point is converted from the list to the heading.
                   QPoint local = header->mapFrom(w, QPoint(r.left + 90, 3));
                   // The sixth argument is the set of buttons held after the event: the left one
                   // for the press, none for the release. sendEvent delivers before it returns, so
                   // both events can live on the stack.
                   QMouseEvent press(QEvent::MouseButtonPress, local, header->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                   QMouseEvent release(QEvent::MouseButtonRelease, local, header->mapToGlobal(local), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                   QCoreApplication::sendEvent(header, &press);
                   QCoreApplication::sendEvent(header, &release);
               },
               WM_NOTIFY, gallery::kQuotes, (int)LVN_COLUMNCLICK},
    NoticeCase{"a tree item clicked", [](GalleryTest&, CGalleryDlg& d) {
                   auto* tree = static_cast<CTreeCtrl*>(d.GetDlgItem(gallery::kTree));
                   // The item after the first at the top level.
                   HTREEITEM stocks = tree->GetNextSiblingItem(tree->GetRootItem());
                   ClickAt(tree->m_hWnd, TreeItem(tree, stocks));
               },
               WM_NOTIFY, gallery::kTree, (int)TVN_SELCHANGED},
    NoticeCase{"a tree item double-clicked", [](GalleryTest&, CGalleryDlg& d) {
                   auto* tree = static_cast<CTreeCtrl*>(d.GetDlgItem(gallery::kTree));
                   DoubleClickAt(tree->m_hWnd, TreeItem(tree, tree->GetRootItem()));
               },
               WM_NOTIFY, gallery::kTree, (int)NM_DBLCLK},
    NoticeCase{"a tab asked before it changes", [](GalleryTest& t, CGalleryDlg&) { ClickAt(Of(t, gallery::kTabs), TabAt(Of(t, gallery::kTabs), 1)); },
               WM_NOTIFY, gallery::kTabs, (int)TCN_SELCHANGING},
    NoticeCase{"a tab changed", [](GalleryTest& t, CGalleryDlg&) { ClickAt(Of(t, gallery::kTabs), TabAt(Of(t, gallery::kTabs), 2)); },
               WM_NOTIFY, gallery::kTabs, (int)TCN_SELCHANGE},
    NoticeCase{"a tab clicked", [](GalleryTest& t, CGalleryDlg&) { ClickAt(Of(t, gallery::kTabs), TabAt(Of(t, gallery::kTabs), 0)); },
               WM_NOTIFY, gallery::kTabs, (int)NM_CLICK},
    NoticeCase{"a spin arrow pressed", [](GalleryTest& t, CGalleryDlg&) { ClickAt(Of(t, gallery::kPortSpin), POINT {3, 2}); },
               WM_NOTIFY, gallery::kPortSpin, (int)UDN_DELTAPOS},
    NoticeCase{"a spin tells its new position", [](GalleryTest& t, CGalleryDlg&) { ClickAt(Of(t, gallery::kPortSpin), POINT {3, 2}); },
               WM_VSCROLL, gallery::kPortSpin, SB_THUMBPOSITION},
    NoticeCase{"a scroll bar arrow pressed", [](GalleryTest& t, CGalleryDlg&) {
                   // The point is 4 pixels in from the right end, which is on the arrow and not on
                   // the track. SB_LINEDOWN has the same value as SB_LINERIGHT, so it fits a
                   // horizontal bar too.
                   RECT r;
                   ::GetClientRect(Of(t, gallery::kScroll), &r);
                   ClickAt(Of(t, gallery::kScroll), POINT {r.right - 4, r.bottom / 2});
               },
               WM_HSCROLL, gallery::kScroll, SB_LINEDOWN},
    NoticeCase{"a date stepped by key", [](GalleryTest& t, CGalleryDlg&) { platform::SimulateKeyPress(Of(t, gallery::kDate), VK_UP); },
               WM_NOTIFY, gallery::kDate, (int)DTN_DATETIMECHANGE},
    NoticeCase{"a hot key pressed", [](GalleryTest& t, CGalleryDlg&) {
                   ::SetFocus(Of(t, gallery::kHotKey));
                   // The control reads the letter together with its modifier, so Control is passed
                   // as held during the key press.
                   platform::SimulateKeyPress(Of(t, gallery::kHotKey), 'K', MK_CONTROL);
               },
               WM_COMMAND, gallery::kHotKey, EN_CHANGE},
    NoticeCase{"a rich edit changed", [](GalleryTest&, CGalleryDlg& d) {
                   auto* news = static_cast<CRichEditCtrl*>(d.GetDlgItem(gallery::kNews));
                   // A rich edit sends EN_CHANGE only when its event mask asks for it, and the
                   // mask starts out empty. It must be set before the text is replaced, or the
                   // change goes unreported.
                   news->SetEventMask(ENM_CHANGE);
                   news->ReplaceSel("新");
               },
               WM_COMMAND, gallery::kNews, EN_CHANGE},
    NoticeCase{"a notifying static clicked", [](GalleryTest& t, CGalleryDlg&) {
                   // A static control reports clicks only with SS_NOTIFY, which is added here at
                   // run time. Its widget must also stop letting the mouse through, or the click
                   // would go to the dialog beneath it. Both have to be done before the click.
                   HWND s = Of(t, gallery::kCentered);
                   ::SetWindowLong(s, GWL_STYLE, ::GetWindowLong(s, GWL_STYLE) | SS_NOTIFY);
                   platform::detail::WidgetFromHandle(s)->setAttribute(Qt::WA_TransparentForMouseEvents, false);
                   ClickAt(s, POINT {5, 5});
               },
               WM_COMMAND, gallery::kCentered, STN_CLICKED}));

// The two halves run in this order on purpose: the silent calls are checked first, and the calls
// that do notify come afterwards on controls that were not touched before or are checked for
// another code.
TEST_F(GalleryTest, SettingValuesByProgramTellsOnlyWhatWindowsTells) {
    // Selections set by the program are silent for lists, combo boxes and tabs ...
    Ctl<CListBox>(gallery::kStations)->SetCurSel(3);
    Ctl<CComboBox>(gallery::kExchange)->SetCurSel(2);
    Ctl<CTabCtrl>(gallery::kTabs)->SetCurSel(2);
    Ctl<CButton>(gallery::kAutoConnect)->SetCheck(BST_CHECKED);
    static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(gallery::kDate))->SetTime(CTime(2024, 1, 2, 3, 4, 5));
    // Pumped before the checks, so a notification that was wrongly posted has the chance to arrive
    // and be seen.
    Pump();
    EXPECT_FALSE(Heard(WM_COMMAND, gallery::kStations, LBN_SELCHANGE));
    EXPECT_FALSE(Heard(WM_COMMAND, gallery::kExchange, CBN_SELCHANGE));
    EXPECT_FALSE(Heard(WM_NOTIFY, gallery::kTabs, (int)TCN_SELCHANGE));
    EXPECT_FALSE(Heard(WM_COMMAND, gallery::kAutoConnect, BN_CLICKED));
    EXPECT_FALSE(Heard(WM_NOTIFY, gallery::kDate, (int)DTN_DATETIMECHANGE));
    // ... while an edit's text, a list view's states and a tree's selection are always told.
    dlg.SetDlgItemText(gallery::kUser, "新文字");
    // These three are checked without pumping, so each notification has to reach the dialog during
    // the call that causes it.
    Ctl<CListCtrl>(gallery::kQuotes)->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    auto* tree = Ctl<CTreeCtrl>(gallery::kTree);
    // Chooses a child of the root item, so that the selection moves below the top level.
    tree->SelectItem(tree->GetChildItem(tree->GetRootItem()));
    EXPECT_TRUE(Heard(WM_COMMAND, gallery::kUser, EN_CHANGE));
    EXPECT_TRUE(Heard(WM_NOTIFY, gallery::kQuotes, (int)LVN_ITEMCHANGED));
    EXPECT_TRUE(Heard(WM_NOTIFY, gallery::kTree, (int)TVN_SELCHANGED));
}

TEST_F(GalleryTest, OwnerDrawnButtonShowsWhatItsParentDrew) {
    // The picture is taken from the button's window, so it shows what the parent painted in answer
    // to the draw request and not the control's own look.
    QImage img = ShotOf(Item(gallery::kBuy));
    ASSERT_FALSE(img.isNull());
    // A quarter of the way in from the top left, clear of the border and of a centred caption. In
    // an image of 80 by 24 pixels this is 20, 6.
    EXPECT_EQ(img.pixelColor(img.width() / 4, img.height() / 4), QColor(220, 0, 0));
    // The caption is drawn in white somewhere on it.
    bool white = false;
    // Both loops stop at the first match. Only pure white counts: the blended pixels at the edges
    // of the letters do not, so at least one pixel must be fully covered by the text.
    for (int y = 0; y < img.height() && !white; ++y) {
        for (int x = 0; x < img.width() && !white; ++x) white = img.pixelColor(x, y) == QColor(255, 255, 255);
    }
    EXPECT_TRUE(white);
}

}  // namespace
