#pragma once
// Progress bar (class "msctls_progress32"): a range (0 to 100 at first), a position and a step;
// PBS_SMOOTH, PBS_VERTICAL; the bar and background colours can be set.
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    int GetPos() const;
    int SetPos(int nPos);       // the previous position
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();
    COLORREF SetBarColor(COLORREF clrBar);
    COLORREF SetBkColor(COLORREF clrNew);
};
