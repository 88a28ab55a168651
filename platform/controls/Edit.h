#pragma once
// Edit box (class "Edit") over a Qt line or text edit. Text goes in and out as GBK; positions
// (GetSel, SetSel, LineIndex ...) count GBK bytes and, in a multi-line edit, two for each line
// break ("\r\n"), as an ANSI edit control does. The parent gets EN_SETFOCUS, EN_KILLFOCUS,
// EN_UPDATE and EN_CHANGE (also for SetWindowText and ReplaceSel) and EN_MAXTEXT.
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void LimitText(int nChars = 0);  // bytes; 0: no limit beyond the default
    void SetLimitText(UINT nMax) { LimitText((int)nMax); }
    UINT GetLimitText() const;
    DWORD GetSel() const;  // MAKELONG(start, end)
    void GetSel(int& nStartChar, int& nEndChar) const;
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);  // (0, -1): all; (-1, 0): none
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    BOOL Undo();
    BOOL CanUndo() const;
    void EmptyUndoBuffer();
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    void SetPasswordChar(TCHAR ch);
    TCHAR GetPasswordChar() const;
    int GetLineCount() const;
    int LineIndex(int nLine = -1) const;          // first position of the line (-1: the caret's)
    int LineFromChar(int nIndex = -1) const;
    int LineLength(int nLine = -1) const;          // of the line holding position nLine
    int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
    int GetFirstVisibleLine() const;
    void LineScroll(int nLines, int nChars = 0);
    void SetMargins(UINT nLeft, UINT nRight);
    CPoint PosFromChar(UINT nChar) const;
    int CharFromPos(CPoint pt) const;
    void SetRect(LPCRECT lpRect);
    void GetRect(LPRECT lpRect) const;
};
