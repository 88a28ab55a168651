#pragma once
// Up-down control (class "msctls_updown32"): two arrows beside a buddy window (UDS_AUTOBUDDY: the
// control made just before it; UDS_ALIGNRIGHT / UDS_ALIGNLEFT put the arrows over the buddy's
// edge). A press sends UDN_DELTAPOS (NMUPDOWN: position and proposed change; a non-zero answer
// cancels) even at the end of the range, then WM_VSCROLL / WM_HSCROLL (SB_THUMBPOSITION) and,
// with UDS_SETBUDDYINT, the new position into the buddy's text. The range starts as 100 to 0,
// so the up arrow counts down until the program sets a range, as on Windows.
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    BOOL SetAccel(int nAccel, UDACCEL* pAccel);
    UINT GetAccel(int nAccel, UDACCEL* pAccel) const;
    int SetBase(int nBase);
    UINT GetBase() const;
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;
    int SetPos(int nPos);
    int GetPos() const;  // position in the low word; the high word non-zero on an error
    int SetPos32(int nPos);
    int GetPos32(LPBOOL lpbError = nullptr) const;
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    DWORD GetRange() const;
    void GetRange(int& lower, int& upper) const;
    void GetRange32(int& lower, int& upper) const;
};
