#pragma once
// Date-time picker (class "SysDateTimePick32"): a date (short or long format, with a drop-down
// calendar unless DTS_UPDOWN) or a time (DTS_TIMEFORMAT). The parent gets DTN_DATETIMECHANGE
// (NMDATETIMECHANGE) when the user changes the value, DTN_DROPDOWN and DTN_CLOSEUP.
#include "platform/core/Clock.h"
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    DWORD GetTime(CTime& timeDest) const;     // GDT_VALID, or GDT_NONE when unchecked
    DWORD GetTime(LPSYSTEMTIME pTimeDest) const;
    BOOL SetTime(const CTime* pTimeNew);      // null: none (DTS_SHOWNONE)
    BOOL SetTime(const CTime& timeNew);
    BOOL SetTime(LPSYSTEMTIME pTimeNew = nullptr);
    DWORD GetRange(CTime* pMinTime, CTime* pMaxTime) const;
    BOOL SetRange(const CTime* pMinTime, const CTime* pMaxTime);
    BOOL SetFormat(LPCTSTR pstrFormat);       // Windows picture: yyyy, MM, dd, HH, mm, ss ...
};
