#pragma once
// Rich edit control (classes "RICHEDIT", "RichEdit20A") over a Qt text edit: plain text and the
// basic formatting of the program's texts (colours, bold, italic, underline, size, face), a
// background colour, read-only, word wrap (SetTargetDevice(nullptr, 1) turns it off), and a
// small RTF reader for StreamIn(SF_RTF). Text and positions are GBK as in an edit box: a line
// break counts two ("\r\n"). EN_CHANGE reaches the parent when the event mask has ENM_CHANGE.
#include <vector>

#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetLineCount() const;
    int GetFirstVisibleLine() const;
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    void GetRect(LPRECT lpRect) const;
    CPoint GetCharPos(long lChar) const;
    CPoint PosFromChar(UINT nChar) const;
    int CharFromPos(CPoint pt) const;
    void SetOptions(WORD wOp, DWORD dwFlags);
    UINT GetOptions() const;
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
    long GetTextLength() const;
    void LimitText(long nChars = 0);
    long LineIndex(int nLine = -1) const;
    int LineLength(int nLine = -1) const;
    long LineFromChar(long nIndex) const;
    void LineScroll(int nLines, int nChars = 0);
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    void GetSel(CHARRANGE& cr) const;
    void GetSel(long& nStartChar, long& nEndChar) const;
    void SetSel(CHARRANGE& cr);
    void SetSel(long nStartChar, long nEndChar);  // (0, -1): all
    CString GetSelText() const;
    long GetTextRange(int nFirst, int nLast, CString& refString) const;
    void HideSelection(BOOL bHide, BOOL bPerm);
    long FindText(DWORD dwFlags, FINDTEXT* pFindText) const;

    DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
    DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
    BOOL SetDefaultCharFormat(CHARFORMAT& cf);
    BOOL SetSelectionCharFormat(CHARFORMAT& cf);
    BOOL SetWordCharFormat(CHARFORMAT& cf);
    BOOL SetParaFormat(PARAFORMAT& pf);
    COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr);  // the previous colour
    DWORD GetEventMask() const;
    DWORD SetEventMask(DWORD dwEventMask);
    BOOL SetTargetDevice(HDC hDC, long lLineWidth);

    long StreamIn(int nFormat, EDITSTREAM& es);   // SF_TEXT or SF_RTF, SFF_SELECTION
    long StreamOut(int nFormat, EDITSTREAM& es);  // SF_TEXT (GBK, "\r\n")

    BOOL CanUndo() const;
    BOOL Undo();
    void EmptyUndoBuffer();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
};

namespace platform {

// The text and formatting of an RTF document, as the rich edit shows it (for tests and viewers):
// runs of GBK text with their character formats. \par ends a paragraph with "\r\n"; the
// document's last one adds nothing.
struct RtfRun {
    CString text;
    COLORREF color { 0 };
    bool autoColor { true };
    bool bold { false };
    bool italic { false };
    bool underline { false };
    int halfPoints { 0 };  // \fs; 0 when not given
    CString face;
};
LIRANO_EXPORT std::vector<RtfRun> ParseRtf(const char* data, size_t size);

}  // namespace platform
