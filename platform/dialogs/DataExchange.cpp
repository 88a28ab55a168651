// Dialog data exchange and validation with the class library's messages.
#include "platform/dialogs/DataExchange.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/detail/WindowText.h"

namespace platform {

// Carries out one pass of a dialog's data exchange, in the direction set by m_bSaveAndValidate.
// UpdateData builds a CDataExchange on the stack and hands it to DoDataExchange, whose DDX_ calls
// look up a control and read or write it, while DDV_ calls check the value just read. The two
// share the last control stored by PrepareCtrl or PrepareEditCtrl, so a DDV_ call belongs directly
// after the DDX_ call for its control. A failed parse or check shows its message, then Fail throws
// CUserException, which skips the rest of the pass and makes UpdateData answer FALSE.
const char* const kParseIntMessage = "请输入一个整数。";
const char* const kParseUIntMessage = "请输入一个正整数。";
const char* const kParseRealMessage = "请输入一个数字。";
const char* const kParseByteMessage = "请输入一个介于 0 和 255 之间的整数。";
const char* const kParseIntRangeFormat = "请输入一个介于 %1 和 %2 之间的整数。";
const char* const kParseRealRangeFormat = "请输入一个介于 %1 和 %2 之间的数字。";
const char* const kParseStringSizeFormat = "请输入不超过 %1 个字符。";
const char* const kParseRadioMessage = "请选择一个按钮。";

}  // namespace platform

namespace {

// The class library's %1, %2 placeholders.
CString FormatMessage(const char* format, const CString& a, const CString& b = CString()) {
    CString out(format);
    out.Replace("%1", a);
    out.Replace("%2", b);
    return out;
}

// The box comes first, so that Fail sets the focus after it has closed. Fail throws, so control
// never returns to the caller.
void FailWith(CDataExchange* pDX, const CString& message) {
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

CString TextOf(HWND h) { return platform::detail::WindowTextOf(h); }

// A number with optional blanks around it; false for anything else, or one out of range.
template <class T, class Convert>
bool ParseNumber(const CString& text, T* out, Convert convert) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // An empty or all-blank text is refused here, so an empty edit is not read as 0.
    if (!*p) return false;
    char* end = nullptr;
    // The conversion functions set errno on overflow but do not clear it on success, so a stale
    // ERANGE would refuse a good number.
    errno = 0;
    T v = convert(p, &end);
    // end == p means that no digits were read, as with "abc".
    if (end == p || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Whatever is left after the trailing blanks spoils the number: "12 " passes, "12a" does not.
    if (*end) return false;
    *out = v;
    return true;
}

bool ParseInteger(const CString& text, long long* out) {
    return ParseNumber(text, out, [](const char* p, char** end) { return strtoll(p, end, 10); });
}

// strtod also accepts words such as "inf" and "nan"; isfinite turns them away.
bool ParseReal(const CString& text, double* out) { return ParseNumber(text, out, strtod) && std::isfinite(*out); }

template <class T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi, const char* message,
                     const char* format) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        // The number is parsed as long long and compared before it is narrowed, so it cannot wrap:
        // 40000 for a short is above 32767 and fails, and -1 for a UINT is below 0 and fails.
        // FailWith throws, so the member keeps its old value.
        if (!ParseInteger(TextOf(h), &v) || v < lo || v > hi) FailWith(pDX, message);
        value = (T)v;
    } else {
        CString s;
        s.Format(format, value);
        ::SetWindowText(h, s);
    }
}

// The limit is tested while the value is still a double: 1e39 is above FLT_MAX and is refused
// before the cast to float. The digits keep conversion noise out of the edit: 0.1f widened to
// double is about 0.100000001, but with FLT_DIG (6) it is shown as 0.1.
template <class T>
void ExchangeReal(CDataExchange* pDX, int nIDC, T& value, int digits, double limit) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!ParseReal(TextOf(h), &v) || std::fabs(v) > limit) FailWith(pDX, platform::kParseRealMessage);
        value = (T)v;
    } else {
        CString s;
        s.Format("%.*g", digits, (double)value);
        ::SetWindowText(h, s);
    }
}

// Both bounds are allowed values. The callers name T explicitly to widen small types, so that
// value and bounds match the valueFormat given to Format.
template <class T>
void CheckRange(CDataExchange* pDX, T value, T minVal, T maxVal, const char* valueFormat, const char* message) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString a, b;
    a.Format(valueFormat, minVal);
    b.Format(valueFormat, maxVal);
    FailWith(pDX, FormatMessage(message, a, b));
}

// The index of the item whose text starts with (or equals) the value, case-blind for ASCII.
int FindText(HWND h, UINT findMsg, const CString& value) {
    // A start index of -1 makes the control search from its first item. The result is negative
    // when nothing matches.
    return (int)::SendMessage(h, findMsg, (WPARAM)-1, reinterpret_cast<LPARAM>((LPCTSTR)value));
}

}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    m_hWndLastControl = h;
    // Cleared for each control, so that a failure on a button or list after an edit does not send
    // it EM_SETSEL; PrepareEditCtrl sets it again afterwards.
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND h = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail() {
    // While loading there is no user input to correct, so the focus stays where it is and only the
    // pass is abandoned.
    if (!m_bSaveAndValidate) throw CUserException {};
    if (m_hWndLastControl && IsWindow(m_hWndLastControl)) {
        ::SetFocus(m_hWndLastControl);
        // The range 0 to -1 selects the whole text, so that typing replaces the refused entry.
        if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw CUserException {};
}

// ---- Texts -----------------------------------------------------------------------------------

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) value = TextOf(h);
    else ::SetWindowText(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h || nMaxLen <= 0) return;
    // nMaxLen counts the terminating zero, so at most nMaxLen - 1 characters are copied; the
    // caller's buffer must hold nMaxLen.
    if (pDX->m_bSaveAndValidate) ::GetWindowText(h, value, nMaxLen);
    else ::SetWindowText(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) {
    ExchangeInteger(pDX, nIDC, value, 0, 255, platform::kParseByteMessage, "%u");
}

void DDX_Text(CDataExchange* pDX, int nIDC, short& value) {
    ExchangeInteger(pDX, nIDC, value, SHRT_MIN, SHRT_MAX, platform::kParseIntMessage, "%d");
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    ExchangeInteger(pDX, nIDC, value, INT_MIN, INT_MAX, platform::kParseIntMessage, "%d");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    ExchangeInteger(pDX, nIDC, value, 0, UINT_MAX, platform::kParseUIntMessage, "%u");
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { ExchangeReal(pDX, nIDC, value, FLT_DIG, FLT_MAX); }

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { ExchangeReal(pDX, nIDC, value, DBL_DIG, DBL_MAX); }

// ---- Buttons ---------------------------------------------------------------------------------

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) value = (int)::SendMessage(h, BM_GETCHECK, 0, 0);
    else ::SendMessage(h, BM_SETCHECK, (WPARAM)value, 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    // Stays -1 if no button of the group is checked. When loading, a value of -1 matches no index
    // and so unchecks them all.
    if (pDX->m_bSaveAndValidate) value = -1;
    // The radio buttons from nIDC up to the next WS_GROUP, counted in order.
    int index = 0;
    for (HWND c = h; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        // The first button usually carries WS_GROUP itself, so only a later control with that
        // style ends the group.
        if (c != h && (::GetWindowLong(c, GWL_STYLE) & WS_GROUP)) break;
        // Other controls inside the group are passed over without using up an index: for radio,
        // label, radio the second radio button is 1, not 2.
        if (!(::SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessage(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

// ---- Lists and combo boxes -------------------------------------------------------------------

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) index = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
    else ::SendMessage(h, LB_SETCURSEL, (WPARAM)index, 0);
}

static void LBString(CDataExchange* pDX, int nIDC, CString& value, UINT findMsg) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) {
        int sel = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
        value.Empty();
        // Without a selection the member ends up empty instead of keeping its former text.
        if (sel < 0) return;
        int n = (int)::SendMessage(h, LB_GETTEXTLEN, (WPARAM)sel, 0);
        ::SendMessage(h, LB_GETTEXT, (WPARAM)sel, reinterpret_cast<LPARAM>(value.GetBuffer(n + 1)));
        // Sets the string's length from the terminator that LB_GETTEXT wrote; the buffer had one
        // extra character of room for it.
        value.ReleaseBuffer();
    } else {
        ::SendMessage(h, LB_SETCURSEL, (WPARAM)FindText(h, findMsg, value), 0);
    }
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) { LBString(pDX, nIDC, value, LB_FINDSTRING); }
void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
    LBString(pDX, nIDC, value, LB_FINDSTRINGEXACT);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) index = (int)::SendMessage(h, CB_GETCURSEL, 0, 0);
    else ::SendMessage(h, CB_SETCURSEL, (WPARAM)index, 0);
}

static void CBString(CDataExchange* pDX, int nIDC, CString& value, UINT findMsg) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) {
        // Reads the combo box's own text and not a list item, so text typed by the user comes back
        // even if the list lacks it.
        value = TextOf(h);
        return;
    }
    // Unlike LBString, which passes a failed search on as -1 and so clears the selection, a text
    // that is not in the list goes into the edit part. A CBS_DROPDOWNLIST box has none, so its
    // selection is left alone. The mask 0x3 picks the box type out of the style bits.
    int i = FindText(h, findMsg, value);
    if (i >= 0) ::SendMessage(h, CB_SETCURSEL, (WPARAM)i, 0);
    else if ((::GetWindowLong(h, GWL_STYLE) & 0x3) != CBS_DROPDOWNLIST) ::SetWindowText(h, value);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) { CBString(pDX, nIDC, value, CB_FINDSTRING); }
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
    CBString(pDX, nIDC, value, CB_FINDSTRINGEXACT);
}

// ---- Scroll bars, date-time pickers, control objects ---------------------------------------

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) value = ::GetScrollPos(h, SB_CTL);
    else ::SetScrollPos(h, SB_CTL, value, TRUE);
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    SYSTEMTIME st {};
    if (pDX->m_bSaveAndValidate) {
        // A picker that reports no date (GDT_NONE) leaves the member unchanged.
        if (::SendMessage(h, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID)
            value = CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    } else {
        struct tm t {};
        value.GetLocalTm(&t);
        // struct tm counts years from 1900 and months from 0: March 2024 is held as 124 and 2, and
        // becomes 2024 and 3.
        st.wYear = WORD(t.tm_year + 1900);
        st.wMonth = WORD(t.tm_mon + 1);
        st.wDay = WORD(t.tm_mday);
        st.wDayOfWeek = WORD(t.tm_wday);
        st.wHour = WORD(t.tm_hour);
        st.wMinute = WORD(t.tm_min);
        st.wSecond = WORD(t.tm_sec);
        ::SendMessage(h, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // DoDataExchange runs on every UpdateData, so an object that is already attached must not
    // subclass again. This return also leaves the last control as it was. The first attachment
    // happens in either direction.
    if (rControl.m_hWnd) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h) rControl.SubclassWindow(h);
}

// ---- Validation ------------------------------------------------------------------------------

void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
    CheckRange<unsigned>(pDX, value, minVal, maxVal, "%u", platform::kParseIntRangeFormat);
}
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal) {
    CheckRange<int>(pDX, value, minVal, maxVal, "%d", platform::kParseIntRangeFormat);
}
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    CheckRange<int>(pDX, value, minVal, maxVal, "%d", platform::kParseIntRangeFormat);
}
void DDV_MinMaxLong(CDataExchange* pDX, LONG value, LONG minVal, LONG maxVal) {
    CheckRange<int>(pDX, value, minVal, maxVal, "%d", platform::kParseIntRangeFormat);
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    CheckRange<unsigned>(pDX, value, minVal, maxVal, "%u", platform::kParseIntRangeFormat);
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
    CheckRange<unsigned>(pDX, value, minVal, maxVal, "%u", platform::kParseIntRangeFormat);
}
void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal) {
    CheckRange<double>(pDX, value, minVal, maxVal, "%g", platform::kParseRealRangeFormat);
}
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal) {
    CheckRange<double>(pDX, value, minVal, maxVal, "%g", platform::kParseRealRangeFormat);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (!pDX->m_bSaveAndValidate) {
        // Works on the control of the preceding DDX_ call, so the order in DoDataExchange decides
        // which edit is limited.
        if (pDX->m_hWndLastControl) ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)nChars, 0);
        return;
    }
    // Exactly nChars still passes: with a limit of 10, a length of 10 is accepted and 11 fails.
    if (value.GetLength() <= nChars) return;
    CString n;
    n.Format("%d", nChars);
    FailWith(pDX, FormatMessage(platform::kParseStringSizeFormat, n));
}

// ---- CWnd: data exchange -----------------------------------------------------------------

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        // Nothing is rolled back: members exchanged before the failing call keep their new values,
        // later ones their old values. Other exception types pass through to the caller.
        return FALSE;
    }
    return TRUE;
}

// A window that does not override this exchanges nothing, and its UpdateData answers TRUE.
void CWnd::DoDataExchange(CDataExchange*) {}
