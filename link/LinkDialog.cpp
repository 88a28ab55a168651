// The library's dialog templates and the grey of its dialogs.
#include "link/LinkDialog.h"

#include <iterator>

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"

namespace {

// Used for both the brush and the text background, which must match or labels would show as
// patches.
constexpr COLORREF kDialogGrey = RGB(192, 192, 192);

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// ES_AUTOHSCROLL lets an edit take more text than its width shows; the length limits are checked
// by the dialog's data exchange.
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// DS_SETFONT announces the font size and face that the entries of kLinkDialogs name.
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// 128: the communication settings (the station list).
const DialogItemTemplate kCommSettings[] = {
    {IDC_STATIC, "BUTTON", "主站地址", kChild | BS_GROUPBOX, 0, 7, 7, 206, 56},
    {IDC_STATIC, "STATIC", "主站地址(&S)：", kChild | SS_LEFT, 0, 15, 23, 52, 8},
    {1072, "COMBOBOX", "", kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 68, 21, 138, 100},
    {1071, "BUTTON", "增加(&A)", kButton | WS_GROUP, 0, 30, 42, 50, 14},
    {1074, "BUTTON", "设置(&T)", kButton, 0, 85, 42, 50, 14},
    {1073, "BUTTON", "删除(&D)", kButton, 0, 140, 42, 50, 14},
    {IDOK, "BUTTON", "确定(&O)", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 56, 70, 50, 14},
    {IDCANCEL, "BUTTON", "取消(&C)", kButton, 0, 114, 70, 50, 14},
};

// 137: one station of the list.
const DialogItemTemplate kAddServer[] = {
    {IDC_STATIC, "STATIC", "主站名称(&N):", kChild | SS_LEFT, 0, 10, 12, 62, 8},
    {1036, "EDIT", "", kEdit | WS_GROUP, WS_EX_CLIENTEDGE, 74, 10, 116, 12},
    {IDC_STATIC, "STATIC", "&Internet 地址：", kChild | SS_LEFT, 0, 10, 30, 62, 8},
    {1068, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 74, 28, 116, 12},
    {IDC_STATIC, "STATIC", "端 口 号(&P)：", kChild | SS_LEFT, 0, 10, 48, 62, 8},
    {1069, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 74, 46, 50, 12},
    {IDOK, "BUTTON", "确定(&O)", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 44, 68, 50, 14},
    {IDCANCEL, "BUTTON", "取消(&C)", kButton, 0, 106, 68, 50, 14},
};

// An id must occur once here, since the search stops at the first match. std::size keeps the item
// counts right when a control is added to an array above.
const DialogTemplate kLinkDialogs[] = {
    {IDD_COMM_SETTINGS, "通讯设置", kDialog, 0, 0, 0, 220, 90, 9, "宋体", kCommSettings, std::size(kCommSettings)},
    {IDD_ADD_SERVER, "行情主站信息", kDialog, 0, 0, 0, 200, 90, 9, "宋体", kAddServer, std::size(kAddServer)},
};

// One brush for the library's lifetime, as the class library keeps its dialog brush.
HBRUSH GreyBrush() {
    // Created at the first call and shared by the dialogs of this class; whoever receives it from
    // OnCtlColor must not delete it.
    static HBRUSH brush = ::CreateSolidBrush(kDialogGrey);
    return brush;
}

}  // namespace

const DialogTemplate* FindLinkDialogTemplate(UINT id) {
    for (const DialogTemplate& t : kLinkDialogs) {
        // Points into the constant table, so the caller may keep it and does not free it.
        if (t.id == id) return &t;
    }
    return nullptr;
}

// The id is kept here as well because GetTemplate looks the template up by it later.
CLinkDialog::CLinkDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd), m_nTemplateId(nIDTemplate) {}

const DialogTemplate* CLinkDialog::GetTemplate() const { return FindLinkDialogTemplate(m_nTemplateId); }

HBRUSH CLinkDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // Edit and list box colours (CTLCOLOR_EDIT, CTLCOLOR_LISTBOX) are among those left to the base
    // class.
    if (nCtlColor != CTLCOLOR_DLG && nCtlColor != CTLCOLOR_STATIC && nCtlColor != CTLCOLOR_BTN) {
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    // The returned brush fills only the area around the text; the cells behind the letters take
    // the background colour set here.
    pDC->SetBkColor(kDialogGrey);
    pDC->SetTextColor(RGB(0, 0, 0));
    return GreyBrush();
}
