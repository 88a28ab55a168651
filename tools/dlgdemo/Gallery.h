/*
 * Describes a dialog and two property pages as constant tables of controls, with the classes that
 * run them. Register hands the tables over, and a dialog or page then names its template by id.
 * CGalleryDlg fills its controls in OnInitDialog, moves values to and from its members in
 * DoDataExchange, and passes what its controls send through Note before the base class handles it.
 * The pages keep their values and counters in public members for the caller to read.
 */
#pragma once
// A gallery dialog with one control of each kind, for the review program and the tests: its
// template, and a dialog that fills the controls and writes down the notifications it gets.
#include <string>
#include <vector>

#include "platform/dialogs/Controls.h"
#include "platform/gdi/DC.h"

namespace gallery {

// The ids tie the tables to the classes: OnInitDialog casts the control found under an id to a
// fixed class, unchecked at run time, so a row's window class and its cast must change together.
enum : int {
    kDialogId = 9001,
    kPageOneId = 9002,
    kPageTwoId = 9003,
    kUser = 1001,
    kPassword = 1002,
    kPort = 1003,
    kPortSpin = 1004,
    kNotes = 1005,
    kAutoConnect = 1010,
    kThreeState = 1011,
    kShanghai = 1012,
    kDalian = 1013,
    kZhengzhou = 1014,
    kExchange = 1020,
    kCode = 1021,
    kStations = 1022,
    kDate = 1023,
    kHotKey = 1024,
    kQuotes = 1030,
    kTree = 1031,
    kTabs = 1032,
    kTabText = 1033,
    kProgress = 1034,
    kScroll = 1035,
    kLine = 1036,
    kBuy = 1037,
    kNews = 1040,
    kCentered = 1041,
    kFrame = 1042,
    kGray = 1043,
    kSettings = 1044,
    kLog = 1045,
    kTabsLabel = 1046,
    kPageName = 1101,
    kPageLots = 1102,
    kPageCheck = 1201,
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

// The order of the rows matters. UDS_AUTOBUDDY pairs the spin with the control just before it, so
// kPortSpin has to follow kPort. A radio group runs from one WS_GROUP to the next: kShanghai opens
// it and kExchange ends it, leaving the three cities in one group. The Tab key follows the rows
// too.
inline const DialogItemTemplate kItems[] = {
    {IDC_STATIC, "STATIC", "用户ID：", kChild | SS_LEFT, 0, 7, 9, 40, 8},
    {kUser, "EDIT", "行情主站", kEdit | WS_GROUP, WS_EX_CLIENTEDGE, 50, 7, 70, 12},
    {IDC_STATIC, "STATIC", "口  令：", kChild | SS_LEFT, 0, 7, 25, 40, 8},
    {kPassword, "EDIT", "", kEdit | ES_PASSWORD, WS_EX_CLIENTEDGE, 50, 23, 70, 12},
    {IDC_STATIC, "STATIC", "端口号(&P)：", kChild | SS_LEFT, 0, 7, 41, 42, 8},
    {kPort, "EDIT", "8001", kEdit | ES_NUMBER, WS_EX_CLIENTEDGE, 50, 39, 70, 12},
    {kPortSpin, "msctls_updown32", "", kChild | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
     110, 39, 10, 12},
    {kNotes, "EDIT", "多行文本：\r\n第二行 GBK 文字", kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN,
     WS_EX_CLIENTEDGE, 7, 55, 113, 36},
    {IDC_STATIC, "BUTTON", "选项", kChild | BS_GROUPBOX, 0, 7, 95, 113, 50},
    {kAutoConnect, "BUTTON", "自动连接(&A)", kChild | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, 13, 106, 58, 10},
    {kThreeState, "BUTTON", "三态", kChild | WS_TABSTOP | BS_AUTO3STATE, 0, 75, 106, 40, 10},
    {kShanghai, "BUTTON", "上海", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 13, 119, 36, 10},
    {kDalian, "BUTTON", "大连", kChild | BS_AUTORADIOBUTTON, 0, 52, 119, 36, 10},
    {kZhengzhou, "BUTTON", "郑州", kChild | BS_AUTORADIOBUTTON, 0, 13, 131, 36, 10},
    {kExchange, "COMBOBOX", "", kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 7, 150, 113, 80},
    {kCode, "COMBOBOX", "IF2406", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 7, 166, 113, 80},
    {kStations, "LISTBOX", "", kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
     WS_EX_CLIENTEDGE, 7, 182, 113, 42},
    {kDate, "SysDateTimePick32", "", kChild | WS_TABSTOP | DTS_SHORTDATEFORMAT, 0, 7, 228, 60, 13},
    {kHotKey, "msctls_hotkey32", "", kChild | WS_TABSTOP | WS_BORDER, WS_EX_CLIENTEDGE, 70, 228, 50, 13},

    {kQuotes, "SysListView32", "", kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, WS_EX_CLIENTEDGE,
     127, 7, 120, 70},
    {kTree, "SysTreeView32", "", kChild | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
     WS_EX_CLIENTEDGE, 127, 81, 120, 58},
    {kTabText, "STATIC", "第一页：行情", kChild | SS_LEFT, 0, 133, 162, 100, 9},
    {kTabs, "SysTabControl32", "", kChild | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 127, 143, 120, 40},
    {kProgress, "msctls_progress32", "", kChild | WS_BORDER, 0, 127, 188, 120, 10},
    {kScroll, "SCROLLBAR", "", kChild | SBS_HORZ, 0, 127, 202, 120, 10},
    {kLine, "STATIC", "", kChild | SS_ETCHEDHORZ, 0, 127, 217, 120, 2},
    {kBuy, "BUTTON", "买入", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 127, 224, 57, 16},
    {kTabsLabel, "STATIC", "SS_RIGHT 右对齐", kChild | SS_RIGHT, 0, 188, 228, 59, 9},

    {kNews, "RICHEDIT", "", kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE, 254, 7, 99,
     90},
    {kCentered, "STATIC", "居中文字 SS_CENTER", kChild | SS_CENTER | SS_SUNKEN, 0, 254, 101, 99, 10},
    {kFrame, "STATIC", "", kChild | SS_BLACKFRAME, 0, 254, 115, 30, 14},
    {kGray, "STATIC", "", kChild | SS_GRAYRECT, 0, 290, 115, 30, 14},
    {kSettings, "BUTTON", "通讯设置(&T)", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 254, 134, 99, 14},
    {kLog, "STATIC", "通知：", kChild | SS_LEFT | SS_SUNKEN, 0, 254, 152, 99, 56},
    {IDOK, "BUTTON", "确定", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 254, 226, 46, 15},
    {IDCANCEL, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 307, 226, 46, 15},
};

inline const DialogItemTemplate kPageOneItems[] = {
    {IDC_STATIC, "STATIC", "合约名称：", kChild | SS_LEFT, 0, 7, 9, 44, 8},
    {kPageName, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 55, 7, 80, 12},
    {IDC_STATIC, "STATIC", "默认手数：", kChild | SS_LEFT, 0, 7, 25, 44, 8},
    {kPageLots, "EDIT", "", kEdit | ES_NUMBER, WS_EX_CLIENTEDGE, 55, 23, 40, 12},
};

inline const DialogItemTemplate kPageTwoItems[] = {
    {kPageCheck, "BUTTON", "下单前确认", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 9, 80, 10},
};

// The lower right button ends at 307 + 46 = 353 and 226 + 15 = 241, which leaves a margin of 7
// units inside 360 by 248. A property sheet shows a page's caption as its tab label.
inline const DialogTemplate kTemplates[] = {
    {kDialogId, "控件展示 Controls", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 360, 248, 9, "宋体",
     kItems, std::size(kItems)},
    {kPageOneId, "基本", WS_CHILD | WS_CAPTION | WS_DISABLED | DS_SETFONT, 0, 0, 0, 160, 60, 9, "宋体", kPageOneItems,
     std::size(kPageOneItems)},
    {kPageTwoId, "期货合约", WS_CHILD | WS_CAPTION | WS_DISABLED | DS_SETFONT, 0, 0, 0, 160, 60, 9, "宋体", kPageTwoItems,
     std::size(kPageTwoItems)},
};

// Call this before creating a dialog or page from here, since their constructors pass on just an
// id. The tables have static storage, so pointers to them stay valid.
inline void Register() { platform::RegisterDialogTemplates(kTemplates, std::size(kTemplates)); }

// The cf numbers index the color table, whose empty first entry is the default color 0: 1 is red
// for the rise, 2 green for the fall, 3 blue. Size fs18 is in half points, so 9 points, as in the
// dialog's font.
inline const char kNewsRtf[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}"
    "\\f0\\fs18 \\b \\'d0\\'d0\\'c7\\'e9\\'d5\\'aa\\'d2\\'aa\\b0\\par "
    "\\cf1 \\'c9\\'cf\\'d5\\'c7\\cf0  IF2406 +1.25%\\par "
    "\\cf2 \\'cf\\'c2\\'b5\\'f8\\cf0  RB2410 -0.80%\\par "
    "\\i \\cf3 \\'d7\\'ca\\'d1\\'b6\\'b8\\'fc\\'d0\\'c2\\i0\\cf0\\par }";

// What a dialog hears from its controls, in order.
struct Notice {
    UINT message;  // WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL
    // 0 for a scroll message that came without a control.
    int id;
    int code;
};

// The gallery: fills its controls and writes down every notification.
class CGalleryDlg : public CDialog {
public:
    CGalleryDlg() : CDialog((UINT)kDialogId) {}

    std::vector<Notice> m_notices;
    // Also decides how the dialog closes: with it set, OnOK and OnCancel destroy the window
    // instead of ending a modal loop.
    bool m_bShowLog { false };  // the review program shows the last notices in the dialog
    CString m_strUser;
    int m_nPort { 0 };
    int m_nExchange { 0 };
    int m_nAutoConnect { 0 };
    // Position in the radio group, from 0: 1 is kDalian.
    int m_nRadio { 0 };

    // Runs in both directions: UpdateData(FALSE) writes the members to the controls,
    // UpdateData(TRUE) reads them back and checks them. A DDV check belongs right after the DDX of
    // its control, whose value it judges.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, kUser, m_strUser);
        DDV_MaxChars(pDX, m_strUser, 16);
        DDX_Text(pDX, kPort, m_nPort);
        DDV_MinMaxInt(pDX, m_nPort, 1, 65535);
        DDX_CBIndex(pDX, kExchange, m_nExchange);
        DDX_Check(pDX, kAutoConnect, m_nAutoConnect);
        DDX_Radio(pDX, kShanghai, m_nRadio);
    }

    // The lists are filled before the base call, which runs the first data exchange: DDX_CBIndex
    // can select row m_nExchange only if it exists by then. Values a caller gave m_strUser and
    // m_nPort are replaced here, while the exchange, check and radio members keep theirs.
    BOOL OnInitDialog() override {
        auto* exchange = static_cast<CComboBox*>(GetDlgItem(kExchange));
        for (const char* s : {"上海期货交易所", "大连商品交易所", "郑州商品交易所", "中国金融期货交易所"}) exchange->AddString(s);
        auto* code = static_cast<CComboBox*>(GetDlgItem(kCode));
        for (const char* s : {"IF2406", "IC2406", "RB2410", "CU2407"}) code->AddString(s);
        auto* stations = static_cast<CListBox*>(GetDlgItem(kStations));
        for (const char* s : {" 1\t电信主站", " 2\t联通主站", " 3\t移动主站", " 4\t教育网主站"}) stations->AddString(s);
        stations->SetCurSel(0);
        auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kPortSpin));
        // Range first: the position is held to the range in force, and 8001 lies outside the
        // control's default. The limits match the check in DoDataExchange.
        spin->SetRange32(1, 65535);
        spin->SetPos32(8001);
        InitQuotes();
        InitTree();
        auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(kTabs));
        tabs->InsertItem(TCIF_TEXT | TCIF_PARAM, 0, "行情", 0, 100);
        tabs->InsertItem(TCIF_TEXT | TCIF_PARAM, 1, "交易", 0, 200);
        tabs->InsertItem(TCIF_TEXT | TCIF_PARAM, 2, "资讯", 0, 300);
        static_cast<CProgressCtrl*>(GetDlgItem(kProgress))->SetPos(60);
        auto* bar = static_cast<CScrollBar*>(GetDlgItem(kScroll));
        bar->SetScrollRange(0, 100, FALSE);
        bar->SetScrollPos(30);
        static_cast<CHotKeyCtrl*>(GetDlgItem(kHotKey))->SetHotKey('Q', HOTKEYF_CONTROL);
        static_cast<CDateTimeCtrl*>(GetDlgItem(kDate))->SetTime(CTime(2024, 6, 14, 9, 30, 0));
        auto* news = static_cast<CRichEditCtrl*>(GetDlgItem(kNews));
        news->SetWindowText(kNewsRtf);
        m_strUser = "行情主站";
        m_nPort = 8001;
        return CDialog::OnInitDialog();
    }

    void InitQuotes() {
        auto* list = static_cast<CListCtrl*>(GetDlgItem(kQuotes));
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
        list->InsertColumn(0, "合约", LVCFMT_LEFT, 66);
        list->InsertColumn(1, "最新价", LVCFMT_RIGHT, 52);
        list->InsertColumn(2, "涨跌", LVCFMT_RIGHT, 44);
        const char* rows[][3] = {{"沪深300", "3521.4", "+12.6"}, {"螺纹钢", "3688", "-21"}, {"铜", "79420", "+310"}};
        for (int i = 0; i < 3; ++i) {
            // A row has to exist before SetItemText can fill its other columns. Item data is 1000
            // plus the row, so the third row carries 1002.
            list->InsertItem(i, rows[i][0]);
            list->SetItemText(i, 1, rows[i][1]);
            list->SetItemText(i, 2, rows[i][2]);
            list->SetItemData(i, (DWORD_PTR)(1000 + i));
        }
        list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }

    void InitTree() {
        auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(kTree));
        HTREEITEM futures = tree->InsertItem("期货");
        tree->SetItemData(futures, 1);
        for (const char* s : {"上期所", "大商所", "郑商所"}) tree->InsertItem(s, futures);
        HTREEITEM stocks = tree->InsertItem("股票");
        tree->SetItemData(stocks, 2);
        tree->InsertItem("上证指数", stocks);
        // Expanded after its children are in, as an item without children has nothing to open. The
        // stocks item stays closed.
        tree->Expand(futures, TVE_EXPAND);
    }

    // The notice is stored whether or not it is shown. A click on the settings button is kept as
    // WM_COMMAND, 1044, 0 and shown as COMMAND 1044/0. A notice from kLog is not shown, as that
    // would write to the control that sent it.
    void Note(UINT message, int id, int code) {
        m_notices.push_back(Notice {message, id, code});
        if (!m_bShowLog || !m_hWnd || id == kLog) return;
        CString line;
        line.Format("通知：%s %d/%d", message == WM_COMMAND ? "COMMAND" : message == WM_NOTIFY ? "NOTIFY" : "SCROLL", id, code);
        SetDlgItemText(kLog, line);
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // lParam is the sending control's window; menu and accelerator commands have 0 and are not
        // noted. Noting comes before the base call, which may go on to OnOK and close the dialog.
        if (lParam) Note(WM_COMMAND, LOWORD(wParam), (short)HIWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Codes are unsigned in NMHDR, and the common ones count down from 0: the cast turns
        // NM_CLICK, 0xFFFFFFFE, into -2.
        Note(WM_NOTIFY, (int)hdr->idFrom, (int)hdr->code);
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override {
        // The sender need not be a scroll bar, so just its id is read, through CWnd.
        CWnd* w = reinterpret_cast<CWnd*>(pScrollBar);
        Note(WM_HSCROLL, w ? w->GetDlgCtrlID() : 0, (int)nSBCode);
        CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    }
    // The port spin's arrows arrive here, as it lacks UDS_HORZ, and are noted under id 1004.
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override {
        CWnd* w = reinterpret_cast<CWnd*>(pScrollBar);
        Note(WM_VSCROLL, w ? w->GetDlgCtrlID() : 0, (int)nSBCode);
        CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
    }
    // The buy button is drawn by the dialog: red with white text, darker while pressed.
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS) override {
        if (nIDCtl != kBuy) {
            CDialog::OnDrawItem(nIDCtl, lpDIS);
            return;
        }
        CDC* dc = CDC::FromHandle(lpDIS->hDC);
        CRect r(lpDIS->rcItem);
        bool down = lpDIS->itemState & ODS_SELECTED;
        dc->FillSolidRect(&r, down ? RGB(160, 0, 0) : RGB(220, 0, 0));
        // Swapping the light and dark edges while pressed makes the button look sunken.
        dc->Draw3dRect(&r, down ? RGB(64, 0, 0) : RGB(255, 160, 160), down ? RGB(255, 160, 160) : RGB(64, 0, 0));
        dc->SetTextColor(RGB(255, 255, 255));
        dc->SetBkMode(TRANSPARENT);
        CString text;
        // The caption comes from the window, so a new text in the table shows without touching
        // this code.
        CWnd::FromHandle(lpDIS->hwndItem)->GetWindowText(text);
        dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    void OnCancel() override {
        // A window made without a modal loop has no loop for EndDialog to end, so it is destroyed.
        if (m_bShowLog) DestroyWindow();
        else CDialog::OnCancel();
    }
    void OnOK() override {
        // A failed check leaves the dialog open. Past it, EndDialog is called directly, because
        // CDialog::OnOK would run the exchange again.
        if (!UpdateData(TRUE)) return;
        if (m_bShowLog) DestroyWindow();
        else EndDialog(IDOK);
    }
};

class CPageOne : public CPropertyPage {
public:
    CPageOne() : CPropertyPage((UINT)kPageOneId) {}
    CString m_strName { "螺纹钢" };
    int m_nLots { 1 };
    // Counted before the base call, whatever that returns.
    int m_nApplied { 0 };
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, kPageName, m_strName);
        DDX_Text(pDX, kPageLots, m_nLots);
        DDV_MinMaxInt(pDX, m_nLots, 1, 500);
    }
    BOOL OnApply() override {
        ++m_nApplied;
        return CPropertyPage::OnApply();
    }
};

class CPageTwo : public CPropertyPage {
public:
    CPageTwo() : CPropertyPage((UINT)kPageTwoId) {}
    int m_nConfirm { 1 };
    // Goes up whenever the page is activated, so returning to it counts again.
    int m_nActivations { 0 };
    void DoDataExchange(CDataExchange* pDX) override { DDX_Check(pDX, kPageCheck, m_nConfirm); }
    BOOL OnSetActive() override {
        ++m_nActivations;
        return CPropertyPage::OnSetActive();
    }
};

}  // namespace gallery
