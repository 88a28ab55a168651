#pragma once
// A year/month/day date box with a spin bar (dialog 1090), a child of the dialog that shows it
// (the after-hours download settings).
#include "platform/core/Clock.h"
#include "platform/dialogs/Dialog.h"

enum : int {
    IDD_DATE_EDIT_BOX = 1090,
    IDC_DATE_SPIN = 1001,
    IDC_DATE_YEAR = 1004,
    IDC_DATE_MONTH = 1005,
    IDC_DATE_DAY = 1006,
    IDC_DATE_SEPARATOR2 = 1007,
    IDC_DATE_SEPARATOR1 = 1008,
    IDC_DATE_FRAME = 1108,
};

class CDateEditBox : public CDialog {
public:
    CDateEditBox();

    // The box at (x, y - 2) of the parent, in its template's size, shown.
    BOOL Create(int x, int y, CWnd* pParent);
    void Enable(BOOL bEnable);
    void SetDate(const CTime& date);
    // Values that form no date in 1970 to 2030 read as 1970, month 1, day 1.
    void GetDate(CTime* pDate);
    // Moves the date by calendar days; values that form no date start from today's.
    void StepDays(int nDays);

protected:
    BOOL OnInitDialog() override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    DECLARE_MESSAGE_MAP()

private:
    struct Fields {
        int year, month, day;
        bool yearOk, monthOk, dayOk;
    };
    Fields ReadFields() const;
};
