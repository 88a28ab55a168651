/*
 * A small child dialog that edits a date in three number fields. The fields' text is the only
 * place the date is kept: SetDate writes it, ReadFields parses it and marks each part as usable or
 * not, and GetDate and StepDays put their own defaults in place of unusable parts. The spin bar
 * reaches StepDays through OnVScroll.
 */
#include "framework/DateEditBox.h"

#include "platform/controls/Edit.h"

namespace {

constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2030;
constexpr int kFieldTrim = 4;  // the fields stop short of the frame's lower edge

}  // namespace

BEGIN_MESSAGE_MAP(CDateEditBox, CDialog)
END_MESSAGE_MAP()

CDateEditBox::CDateEditBox() : CDialog(IDD_DATE_EDIT_BOX) {}

// The base Create runs OnInitDialog before it returns, so the fields already hold today's date
// when the box is moved and shown.
BOOL CDateEditBox::Create(int x, int y, CWnd* pParent) {
    if (!CDialog::Create(IDD_DATE_EDIT_BOX, pParent)) return FALSE;
    // The template's size: its fields and spin bar are placed in dialog units, which a fixed
    // pixel size would cut off wherever the dialog font is wider.
    SetWindowPos(nullptr, x, y - 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

BOOL CDateEditBox::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* pYear = static_cast<CEdit*>(GetDlgItem(IDC_DATE_YEAR))) pYear->SetLimitText(4);
    if (auto* pMonth = static_cast<CEdit*>(GetDlgItem(IDC_DATE_MONTH))) pMonth->SetLimitText(2);
    if (auto* pDay = static_cast<CEdit*>(GetDlgItem(IDC_DATE_DAY))) pDay->SetLimitText(2);
    SetDlgItemText(IDC_DATE_SEPARATOR1, "/");
    SetDlgItemText(IDC_DATE_SEPARATOR2, "/");
    for (int id : {IDC_DATE_YEAR, IDC_DATE_MONTH, IDC_DATE_DAY, IDC_DATE_SEPARATOR1, IDC_DATE_SEPARATOR2}) {
        CWnd* pField = GetDlgItem(id);
        if (!pField) continue;
        CRect r;
        pField->GetWindowRect(&r);
        // GetWindowRect answers in screen coordinates while MoveWindow expects those of the
        // parent, so the conversion has to come before the move.
        ScreenToClient(&r);
        r.bottom -= kFieldTrim;
        pField->MoveWindow(&r);
    }
    SetDate(CTime::GetCurrentTime());
    Enable(TRUE);
    return TRUE;
}

// Covers the three fields, the spin bar and the dialog itself; the separators keep their state.
void CDateEditBox::Enable(BOOL bEnable) {
    for (int id : {IDC_DATE_YEAR, IDC_DATE_MONTH, IDC_DATE_DAY, IDC_DATE_SPIN}) {
        if (CWnd* pField = GetDlgItem(id)) pField->EnableWindow(bEnable);
    }
    EnableWindow(bEnable);
}

void CDateEditBox::SetDate(const CTime& date) {
    CString text;
    text.Format("%04d", date.GetYear());
    SetDlgItemText(IDC_DATE_YEAR, text);
    text.Format("%02d", date.GetMonth());
    SetDlgItemText(IDC_DATE_MONTH, text);
    text.Format("%02d", date.GetDay());
    SetDlgItemText(IDC_DATE_DAY, text);
}

// Each part is judged on its own. An empty or non-numeric field reads as 0, which fails all three
// ranges.
CDateEditBox::Fields CDateEditBox::ReadFields() const {
    Fields f {};
    f.year = (int)GetDlgItemInt(IDC_DATE_YEAR, nullptr, TRUE);
    f.month = (int)GetDlgItemInt(IDC_DATE_MONTH, nullptr, TRUE);
    f.day = (int)GetDlgItemInt(IDC_DATE_DAY, nullptr, TRUE);
    f.yearOk = f.year >= kFirstYear && f.year <= kLastYear;
    f.monthOk = f.month >= 1 && f.month <= 12;
    f.dayOk = f.day >= 1 && f.day <= 31;
    return f;
}

// Only the unusable parts are replaced: 2024 / 13 / 5 gives 5 January 2024, at midnight.
void CDateEditBox::GetDate(CTime* pDate) {
    if (!pDate) return;
    const Fields f = ReadFields();
    *pDate = CTime(f.yearOk ? f.year : kFirstYear, f.monthOk ? f.month : 1, f.dayOk ? f.day : 1, 0, 0, 0);
}

void CDateEditBox::StepDays(int nDays) {
    const Fields f = ReadFields();
    const CTime today = CTime::GetCurrentTime();
    const int year = f.yearOk ? f.year : today.GetYear();
    const int month = f.monthOk ? f.month : today.GetMonth();
    // Day 31 plus 1 goes on as day 32; the carry into the next month is left to CTime.
    const int day = f.dayOk ? f.day : today.GetDay();
    // By the calendar: a day is not always 86400 seconds where the clocks change.
    SetDate(CTime(year, month, day + nDays, 0, 0, 0));
}

void CDateEditBox::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    // Up is one day later, down one day earlier; other scroll codes leave the date alone.
    if (nSBCode == SB_LINEUP) StepDays(1);
    else if (nSBCode == SB_LINEDOWN) StepDays(-1);
    CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}
