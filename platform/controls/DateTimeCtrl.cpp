// The date-time picker (class "SysDateTimePick32") over a QDateTimeEdit with a calendar popup.
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QEvent>

#include "platform/controls/DateTimeCtrl.h"
#include "platform/controls/detail/ControlImpl.h"
#include "platform/core/Clock.h"

using namespace platform::detail;

namespace {

// Windows' format pictures and Qt's agree but for the AM/PM marker.
QString QtFormat(const char* picture) {
    QString f = ToQString(picture);
    // The double marker has to go first. If single t's were replaced first, "hh:mm tt" would end
    // as "hh:mm AA"; in this order it becomes "hh:mm AP", and the next line handles a lone t.
    f.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    f.replace(QLatin1Char('t'), QStringLiteral("A"));
    return f;
}

// The control holds China times as plain calendar fields: in the machine's zone one could fall
// into its summer-time gap.
QDateTime FromSystemTime(const SYSTEMTIME& st) {
    // wDayOfWeek is ignored, as the date alone decides it. Fields that make no real date, such as
    // month 0 or 30 February, give an invalid QDateTime, which DTM_SETSYSTEMTIME tests for.
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds), Qt::UTC);
}

SYSTEMTIME ToSystemTime(const QDateTime& t) {
    SYSTEMTIME st {};
    st.wYear = (WORD)t.date().year();
    st.wMonth = (WORD)t.date().month();
    st.wDay = (WORD)t.date().day();
    // Qt counts Monday as 1 to Sunday as 7, SYSTEMTIME counts Sunday as 0 to Saturday as 6. The
    // remainder by 7 turns Sunday's 7 into 0 and leaves the other days as they are.
    st.wDayOfWeek = (WORD)(t.date().dayOfWeek() % 7);
    st.wHour = (WORD)t.time().hour();
    st.wMinute = (WORD)t.time().minute();
    st.wSecond = (WORD)t.time().second();
    st.wMilliseconds = (WORD)t.time().msec();
    return st;
}

// The picker's widget together with the state that QDateTimeEdit has no place for: the creation
// style, the "no date" flag and the count that mutes notifications. DateTimeProc and the change
// handler in CreateDateTime read and write these members directly.
class DateTimeW : public QDateTimeEdit {
public:
    explicit DateTimeW(DWORD style) : m_style(style) {
        // Set before the first value, so that the edit works in UTC like the values from
        // FromSystemTime and shows their fields unshifted.
        setTimeSpec(Qt::UTC);
        SYSTEMTIME now {};
        GetLocalTime(&now);  // China's today, not the machine zone's
        setDateTime(FromSystemTime(now));
        // DTS_TIMEFORMAT is more than one bit and shares one with DTS_UPDOWN, so the whole mask is
        // compared. A plain bit test would take a date picker with DTS_UPDOWN for a time picker.
        if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
            setDisplayFormat(QStringLiteral("H:mm:ss"));
        } else if (style & DTS_LONGDATEFORMAT) {
            setDisplayFormat(QString::fromUtf8("yyyy'年'M'月'd'日'"));
        } else {
            setDisplayFormat(QStringLiteral("yyyy-M-d"));
        }
        setCalendarPopup(!(style & DTS_UPDOWN) && (style & DTS_TIMEFORMAT) != DTS_TIMEFORMAT);
        setContextMenuPolicy(Qt::NoContextMenu);
        // Qt hands out a calendar widget only while the popup is enabled, hence the test after
        // setCalendarPopup.
        if (calendarPopup()) calendarWidget()->installEventFilter(&m_popupWatch);
        m_popupWatch.owner = this;
    }
    DWORD m_style;
    // While this is above zero the change handler stays silent. DTM_SETSYSTEMTIME holds a
    // QuietScope on it, so a date set by the program isn't reported as the user's.
    int m_quiet { 0 };
    bool m_none { false };  // DTS_SHOWNONE and no date

    // DTN_DROPDOWN and DTN_CLOSEUP when the calendar shows and hides.
    struct PopupWatch : QObject {
        DateTimeW* owner { nullptr };
        bool eventFilter(QObject*, QEvent* e) override {
            // The filter only watches: it returns false for every event, so the calendar still
            // handles its own showing and hiding.
            if (e->type() != QEvent::Show && e->type() != QEvent::Hide) return false;
            HWND h = owner ? HandleFromWidget(owner) : nullptr;
            NMHDR hdr {};
            if (h) NotifyParent(h, &hdr, e->type() == QEvent::Show ? DTN_DROPDOWN : DTN_CLOSEUP);
            return false;
        }
    } m_popupWatch;
};

// Answers the messages that CDateTimeCtrl and other callers send. True means that *result holds
// the answer; false leaves the message to further handling, as with the focus messages, which are
// only reported to the parent here.
bool DateTimeProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* w = ControlWidget<DateTimeW>(h);
    if (!w) return false;
    switch (message) {
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
    case WM_SETFONT: ApplyFont(w, reinterpret_cast<HFONT>(wParam)); return false;
    case WM_SETFOCUS: {
        NMHDR hdr {};
        NotifyParent(h, &hdr, NM_SETFOCUS);
        return false;
    }
    case WM_KILLFOCUS: {
        NMHDR hdr {};
        NotifyParent(h, &hdr, NM_KILLFOCUS);
        return false;
    }
    case WM_GETTEXT: *result = CopyTextOut(FromQString(w->text()), wParam, lParam); return true;
    case WM_GETTEXTLENGTH: *result = FromQString(w->text()).GetLength(); return true;
    case DTM_GETSYSTEMTIME: {
        // With no date set, the caller's structure is left untouched and only GDT_NONE is
        // returned.
        if (w->m_none) {
            *result = GDT_NONE;
            return true;
        }
        if (auto* st = reinterpret_cast<SYSTEMTIME*>(lParam)) *st = ToSystemTime(w->dateTime());
        *result = GDT_VALID;
        return true;
    }
    case DTM_SETSYSTEMTIME: {
        // Covers the whole case, since setDateTime emits dateTimeChanged before it returns.
        QuietScope q(w->m_quiet);
        if (wParam == GDT_NONE) {
            // Only a control with DTS_SHOWNONE can be emptied. Without that style the flag stays
            // false, the message returns FALSE and the date remains. The widget's own date isn't
            // erased in either case.
            w->m_none = (w->m_style & DTS_SHOWNONE) != 0;
            *result = w->m_none;
            return true;
        }
        auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
        QDateTime t = st ? FromSystemTime(*st) : QDateTime();
        // A null pointer and impossible fields both end here, before m_none or the date has been
        // changed.
        if (!t.isValid()) {
            *result = FALSE;
            return true;
        }
        w->m_none = false;
        w->setDateTime(t);
        *result = TRUE;
        return true;
    }
    case DTM_SETRANGE: {
        auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
        // The array holds the minimum in st[0] and the maximum in st[1]. A bound whose flag is
        // missing keeps its old value, whatever its slot contains.
        if (st && (wParam & GDTR_MIN)) w->setMinimumDateTime(FromSystemTime(st[0]));
        if (st && (wParam & GDTR_MAX)) w->setMaximumDateTime(FromSystemTime(st[1]));
        *result = TRUE;
        return true;
    }
    case DTM_GETRANGE: {
        auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (st) {
            st[0] = ToSystemTime(w->minimumDateTime());
            st[1] = ToSystemTime(w->maximumDateTime());
        }
        *result = GDTR_MIN | GDTR_MAX;
        return true;
    }
    case DTM_SETFORMAT:
        // A null format leaves the current display format in place, and the message still returns
        // TRUE.
        if (lParam) w->setDisplayFormat(QtFormat(reinterpret_cast<LPCTSTR>(lParam)));
        *result = TRUE;
        return true;
    default: return false;
    }
}

QWidget* CreateDateTime(const CREATESTRUCT& cs) {
    auto* w = new DateTimeW((DWORD)cs.style);
    // Connected only after the constructor has set today's date, so creation sends no
    // DTN_DATETIMECHANGE.
    QObject::connect(w, &QDateTimeEdit::dateTimeChanged, w, [w](const QDateTime& t) {
        if (w->m_quiet) return;
        // A change made outside a QuietScope means that there is a date again, so the flag must
        // drop before the parent is told and perhaps asks for the time.
        w->m_none = false;
        HWND h = HandleFromWidget(w);
        if (!h) return;
        NMDATETIMECHANGE nm {};
        nm.dwFlags = GDT_VALID;
        nm.st = ToSystemTime(t);
        NotifyParent(h, &nm.nmhdr, DTN_DATETIMECHANGE);
    });
    ApplyClassicLook(w);
    ApplyFont(w, nullptr);
    return w;
}

// Initialised at program start, which registers the class name before a window of it is created.
const bool kDateTimeClass = [] {
    WndClassInfo info;
    info.createWidget = CreateDateTime;
    info.proc = DateTimeProc;
    info.makeObject = []() -> CWnd* { return new CDateTimeCtrl; };
    return RegisterWndClass("SysDateTimePick32", info);
}();

SYSTEMTIME FromCTime(const CTime& t) {
    struct tm tm {};
    t.GetLocalTm(&tm);
    SYSTEMTIME st {};
    // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    // Milliseconds stay 0.
    st.wYear = (WORD)(tm.tm_year + 1900);
    st.wMonth = (WORD)(tm.tm_mon + 1);
    st.wDayOfWeek = (WORD)tm.tm_wday;
    st.wDay = (WORD)tm.tm_mday;
    st.wHour = (WORD)tm.tm_hour;
    st.wMinute = (WORD)tm.tm_min;
    st.wSecond = (WORD)tm.tm_sec;
    return st;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("SysDateTimePick32", nullptr, dwStyle, rect, pParentWnd, nID);
}
DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const {
    SYSTEMTIME st {};
    DWORD r = GetTime(&st);
    // timeDest is written only for GDT_VALID, so after GDT_NONE the caller still has its old
    // value. CTime takes whole seconds, and the milliseconds are dropped.
    if (r == GDT_VALID) timeDest = CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return r;
}
DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME pTimeDest) const {
    return (DWORD)::SendMessage(m_hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTimeDest));
}
BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew) {
    if (!pTimeNew) return (BOOL)SendMessage(DTM_SETSYSTEMTIME, GDT_NONE, 0);
    SYSTEMTIME st = FromCTime(*pTimeNew);
    return (BOOL)SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}
BOOL CDateTimeCtrl::SetTime(const CTime& timeNew) { return SetTime(&timeNew); }
BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME pTimeNew) {
    return (BOOL)SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(pTimeNew));
}
DWORD CDateTimeCtrl::GetRange(CTime* pMinTime, CTime* pMaxTime) const {
    SYSTEMTIME st[2] {};
    DWORD r = (DWORD)::SendMessage(m_hWnd, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(st));
    if (pMinTime) *pMinTime = CTime(st[0].wYear, st[0].wMonth, st[0].wDay, st[0].wHour, st[0].wMinute, st[0].wSecond);
    if (pMaxTime) *pMaxTime = CTime(st[1].wYear, st[1].wMonth, st[1].wDay, st[1].wHour, st[1].wMinute, st[1].wSecond);
    return r;
}
BOOL CDateTimeCtrl::SetRange(const CTime* pMinTime, const CTime* pMaxTime) {
    // Both slots are always sent, but only the flags say which one counts: with pMaxTime null,
    // st[1] stays zero and the control doesn't read it.
    SYSTEMTIME st[2] {};
    WPARAM flags = 0;
    if (pMinTime) {
        st[0] = FromCTime(*pMinTime);
        flags |= GDTR_MIN;
    }
    if (pMaxTime) {
        st[1] = FromCTime(*pMaxTime);
        flags |= GDTR_MAX;
    }
    return (BOOL)SendMessage(DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(st));
}
BOOL CDateTimeCtrl::SetFormat(LPCTSTR pstrFormat) {
    return (BOOL)SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(pstrFormat));
}
