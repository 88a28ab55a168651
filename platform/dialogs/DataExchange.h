#pragma once
// Dialog data exchange: DoDataExchange lists DDX_ calls that move members into controls
// (UpdateData(FALSE)) and back (UpdateData(TRUE)), and DDV_ checks of the values taken back. A
// text that is no number, or a value out of range, shows the class library's message, focuses
// the control (an edit's text selected) and fails the exchange; UpdateData answers FALSE and
// the dialog stays open.
#include "platform/core/Clock.h"
#include "platform/core/String.h"
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;  // TRUE: controls to members, with validation
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl { nullptr };
    BOOL m_bEditLastControl { FALSE };

    HWND PrepareCtrl(int nIDC);      // the control, remembered for Fail
    HWND PrepareEditCtrl(int nIDC);  // the same, and its text is selected on failure
    // Focuses the last control and abandons the exchange (UpdateData answers FALSE).
    [[noreturn]] void Fail();
};

// What Fail throws; UpdateData catches it. It never leaves UpdateData.
struct CUserException {};

// Texts of edits. Numbers: leading and trailing blanks allowed, nothing else besides the number.
LIRANO_EXPORT void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
LIRANO_EXPORT void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
LIRANO_EXPORT void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
LIRANO_EXPORT void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
LIRANO_EXPORT void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
LIRANO_EXPORT void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
LIRANO_EXPORT void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
LIRANO_EXPORT void DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen);

// Buttons: the check state (0, 1, 2); the index of the checked radio button of the group that
// starts at nIDC (-1 for none).
LIRANO_EXPORT void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
LIRANO_EXPORT void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

// Lists and combo boxes: the selected index, or the selected text (loading selects the first
// item that starts with it; the Exact forms need the whole text).
LIRANO_EXPORT void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
LIRANO_EXPORT void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
LIRANO_EXPORT void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);
LIRANO_EXPORT void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
LIRANO_EXPORT void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
LIRANO_EXPORT void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);

// Scroll bars and date-time pickers.
LIRANO_EXPORT void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
LIRANO_EXPORT void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value);

// A control object takes over the dialog's control (once).
LIRANO_EXPORT void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Checks of the values just taken back (nothing while loading, except that DDV_MaxChars then
// limits the edit's text).
LIRANO_EXPORT void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
LIRANO_EXPORT void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
LIRANO_EXPORT void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
LIRANO_EXPORT void DDV_MinMaxLong(CDataExchange* pDX, LONG value, LONG minVal, LONG maxVal);
LIRANO_EXPORT void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
LIRANO_EXPORT void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
LIRANO_EXPORT void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal);
LIRANO_EXPORT void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);
LIRANO_EXPORT void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);  // bytes

namespace platform {

// The messages of a failed exchange, as the class library's Chinese build words them.
LIRANO_EXPORT extern const char* const kParseIntMessage;          // "请输入一个整数。"
LIRANO_EXPORT extern const char* const kParseUIntMessage;         // "请输入一个正整数。"
LIRANO_EXPORT extern const char* const kParseRealMessage;         // "请输入一个数字。"
LIRANO_EXPORT extern const char* const kParseByteMessage;
LIRANO_EXPORT extern const char* const kParseIntRangeFormat;      // with %1 and %2
LIRANO_EXPORT extern const char* const kParseRealRangeFormat;
LIRANO_EXPORT extern const char* const kParseStringSizeFormat;    // with %1
LIRANO_EXPORT extern const char* const kParseRadioMessage;

}  // namespace platform
