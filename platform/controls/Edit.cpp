// The edit control (class "Edit"): a QLineEdit, or a QPlainTextEdit with ES_MULTILINE, behind
// the EM_ messages, with GBK text, byte limits and the EN_ notifications.
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QValidator>

#include "platform/controls/Edit.h"
#include "platform/controls/detail/TextOps.h"

using namespace platform::detail;

namespace {

constexpr int kDefaultLimit = 30000;  // what an edit takes before EM_LIMITTEXT

// Changes ASCII letters only, so Chinese text and accented letters pass through. The number of
// characters stays the same, which keeps cursor positions valid after the change. If both styles
// are set, upper case wins.
QString CaseFixed(QString s, DWORD style) {
    for (QChar& c : s) {
        if (c.unicode() >= 0x80) continue;
        if (style & ES_UPPERCASE) c = c.toUpper();
        else if (style & ES_LOWERCASE) c = c.toLower();
    }
    return s;
}

// Connected to textChanged of both kinds of edit, so it runs for changes by the program as well as
// by the user.
void NotifyChange(QWidget* w) {
    HWND h = HandleFromWidget(w);
    if (!h) return;
    NotifyCommand(h, EN_UPDATE);
    // The parent may destroy the edit while it handles EN_UPDATE, so the handle is tested again
    // before it is used.
    if (IsWindow(h)) NotifyCommand(h, EN_CHANGE);
}

// Sends EN_MAXTEXT from the event loop instead of at once, because the callers are still inside
// Qt's validation or key handling, where a parent that changes or destroys the edit would pull the
// text from under them. The guarded pointer covers an edit that is gone by then.
void NotifyMaxText(QWidget* w) {
    QPointer<QWidget> guard(w);
    QTimer::singleShot(0, w, [guard] {
        if (HWND h = guard ? HandleFromWidget(guard) : nullptr) NotifyCommand(h, EN_MAXTEXT);
    });
}

// ---- Single-line ---------------------------------------------------------------------------

class LineEditW;

// Byte limit, digits only (ES_NUMBER) and letter case, for what the user types or pastes.
class EditValidator : public QValidator {
public:
    explicit EditValidator(LineEditW* edit);
    State validate(QString& input, int& pos) const override;

private:
    // The edit is also the validator's QObject parent, so it deletes the validator and this
    // pointer stays valid for the validator's life.
    LineEditW* m_edit;
};

// The single-line edit. EditValidator reads m_style and m_limit from it on each validation, so a
// new limit from EM_LIMITTEXT applies to the next change without further steps.
class LineEditW : public QLineEdit {
public:
    explicit LineEditW(DWORD style) : m_style(style) {
        setValidator(new EditValidator(this));
        if (style & ES_PASSWORD) setEchoMode(QLineEdit::Password);
        if (style & ES_READONLY) setReadOnly(true);
        if (style & ES_CENTER) setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        else if (style & ES_RIGHT) setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setContextMenuPolicy(Qt::NoContextMenu);
    }
    DWORD m_style;
    int m_limit { kDefaultLimit };
    // Reported by EM_GETPASSWORDCHAR while the echo mode is Password. The default lets an edit
    // created with ES_PASSWORD report '*' before any EM_SETPASSWORDCHAR.
    char m_passwordChar { '*' };

protected:
    void paintEvent(QPaintEvent* e) override {
        if (HWND h = HandleFromWidget(this)) {
            // As in Windows, a read-only or disabled edit asks its parent for the colours of a
            // static. The question is put at every paint, so a new answer from the parent shows
            // after a repaint.
            UINT msg = (isReadOnly() || !isEnabled()) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
            ApplyCtlColors(this, QueryCtlColors(h, msg), QPalette::Base, QPalette::Text);
        }
        QLineEdit::paintEvent(e);
    }
    // A read-only edit takes no text from an input method either.
    void inputMethodEvent(QInputMethodEvent* e) override {
        if (isReadOnly()) {
            e->ignore();
            return;
        }
        QLineEdit::inputMethodEvent(e);
    }
};

EditValidator::EditValidator(LineEditW* edit) : QValidator(edit), m_edit(edit) {}

// The answer is Invalid or Acceptable, never Intermediate, so a refused change is dropped as a
// whole and not cut to fit. With a limit of 5 bytes, two Chinese characters (4 bytes in GBK) pass
// and a third is refused.
QValidator::State EditValidator::validate(QString& input, int&) const {
    if (m_edit->m_style & ES_NUMBER) {
        for (QChar c : input) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
        }
    }
    // Rewrites the text in place; QLineEdit takes over what the validator leaves in input.
    if (m_edit->m_style & (ES_UPPERCASE | ES_LOWERCASE)) input = CaseFixed(input, m_edit->m_style);
    if (WinLength(input, false) > m_edit->m_limit) {
        NotifyMaxText(m_edit);
        return Invalid;
    }
    return Acceptable;
}

// ---- Multi-line ----------------------------------------------------------------------------

class TextEditW : public QPlainTextEdit {
public:
    explicit TextEditW(DWORD style) : m_style(style) {
        if (style & ES_READONLY) setReadOnly(true);
        // Lines wrap at the widget's width unless a style asks for horizontal scrolling, either by
        // caret or by scroll bar.
        bool wrap = !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
        setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setContextMenuPolicy(Qt::NoContextMenu);
        document()->setDocumentMargin(1);
    }
    DWORD m_style;
    int m_limit { kDefaultLimit };

    // A public way in for MultiProc, since Qt keeps the viewport margins protected. The left
    // margin is in the low word and the right one in the high word; a side without its flag keeps
    // its margin.
    void SetMargins(UINT which, LPARAM values) {
        QMargins m = viewportMargins();
        if (which & EC_LEFTMARGIN) m.setLeft(LOWORD(values));
        if (which & EC_RIGHTMARGIN) m.setRight(HIWORD(values));
        setViewportMargins(m);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (HWND h = HandleFromWidget(this)) {
            UINT msg = (isReadOnly() || !isEnabled()) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
            // The text is drawn on the viewport, so the colours go there first and are then copied
            // to the edit itself.
            if (ApplyCtlColors(viewport(), QueryCtlColors(h, msg), QPalette::Base, QPalette::Text))
                setPalette(viewport()->palette());
        }
        QPlainTextEdit::paintEvent(e);
    }
    // Typed text keeps the limit, the digits-only rule and the case.
    void keyPressEvent(QKeyEvent* e) override {
        QString t = e->text();
        // Only printable text is checked here. Ctrl+V, Backspace and the arrows carry a control
        // character or no text, so they reach the base class, and a paste then comes back through
        // insertFromMimeData.
        if (!t.isEmpty() && t[0].isPrint()) {
            if ((m_style & ES_NUMBER) && (t[0] < QLatin1Char('0') || t[0] > QLatin1Char('9'))) return;
            if (!Fits(t)) return;
            if (m_style & (ES_UPPERCASE | ES_LOWERCASE)) {
                // The base class would insert the letter as typed, so the converted text is
                // inserted here and the event ends.
                insertPlainText(CaseFixed(t, m_style));
                return;
            }
        } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !Fits(QStringLiteral("\n"))) {
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    void inputMethodEvent(QInputMethodEvent* e) override {
        if (isReadOnly()) {
            e->ignore();
            return;
        }
        if (!e->commitString().isEmpty() && !Fits(e->commitString())) {
            // The event still goes on to the base class with an empty commit, so that the
            // composition being shown is ended although its text is refused.
            e->setCommitString(QString());
        } else if (m_style & (ES_UPPERCASE | ES_LOWERCASE)) {
            // The replacement range is passed along because setCommitString would otherwise reset
            // it to zero, and the input method could no longer replace text already in the edit.
            e->setCommitString(CaseFixed(e->commitString(), m_style), e->replacementStart(), e->replacementLength());
        }
        QPlainTextEdit::inputMethodEvent(e);
    }
    void insertFromMimeData(const QMimeData* source) override {
        // A paste that is too long is refused whole; no part of it is inserted.
        if (source->hasText() && !Fits(source->text())) return;
        QPlainTextEdit::insertFromMimeData(source);
    }

private:
    bool Fits(const QString& added) {
        QString sel = textCursor().selectedText();
        // The selection is subtracted because the new text will replace it. With a limit of 10, a
        // full text of 10 bytes, 4 of them selected, and 3 typed, the result is 10 - 4 + 3 = 9,
        // which fits.
        int after = WinLength(toPlainText(), true) - WinLength(sel, true) + WinLength(added, true);
        if (after <= m_limit) return true;
        NotifyMaxText(this);
        return false;
    }
};

// ---- The class procedure -----------------------------------------------------------------

UINT DlgCode(DWORD style, LPARAM lParam) {
    UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    auto* msg = reinterpret_cast<const MSG*>(lParam);
    // Claims the Enter key from the dialog, so that it starts a new line instead of pressing the
    // default button. lParam is null when the dialog asks in general and not about one message,
    // hence the test of msg.
    if ((style & ES_MULTILINE) && (style & ES_WANTRETURN) && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
    return code;
}

// Handles the EM_ and clipboard messages of a single-line edit. The text is read once at the top,
// and win and qt convert positions against that copy, so a case that changes the text must not use
// them afterwards.
bool LineProc(LineEditW* e, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    QString text = e->text();
    auto win = [&](int qtPos) { return WinPosFromQt(text, qtPos, false); };
    // A negative position means the end of the text, which is how EM_SETSEL with 0 and -1 selects
    // everything.
    auto qt = [&](int winPos) { return winPos < 0 ? (int)text.size() : QtPosFromWin(text, winPos, false); };
    switch (message) {
    case WM_SETTEXT:
        e->setText(QtText(reinterpret_cast<LPCTSTR>(lParam), false));
        *result = TRUE;
        return true;
    case WM_GETTEXT: *result = CopyTextOut(WinText(text, false), wParam, lParam); return true;
    case WM_GETTEXTLENGTH: *result = WinLength(text, false); return true;
    case EM_GETSEL: {
        int s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        int t = e->hasSelectedText() ? e->selectionEnd() : s;
        // The pointers receive the full positions, while the packed result has only 16 bits for
        // each. Position 70000 is stored whole through wParam but returned as 65535.
        DWORD ws = (DWORD)win(s), wt = (DWORD)win(t);
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = ws;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = wt;
        *result = (LRESULT)(DWORD)MAKELONG(std::min<DWORD>(ws, 0xFFFF), std::min<DWORD>(wt, 0xFFFF));
        return true;
    }
    case EM_SETSEL: {
        int s = (int)(intptr_t)wParam, t = (int)lParam;
        // A start of -1 removes the selection, whatever the end is.
        if (s == -1) {
            e->deselect();
        } else {
            int qs = qt(s), qe = qt(t);
            // Qt wants a start and a length. An end before the start gives a negative length,
            // which Qt takes as a selection made backwards.
            e->setSelection(qs, qe - qs);
        }
        return true;
    }
    // insert() replaces the selection and runs the validator, so the limit, ES_NUMBER and the
    // letter case hold for this text too.
    case EM_REPLACESEL: e->insert(QtText(reinterpret_cast<LPCTSTR>(lParam), false)); return true;
    // Zero asks for the largest limit, and larger values are capped to the same number so that
    // they fit an int. Text already in the edit isn't shortened.
    case EM_LIMITTEXT: e->m_limit = wParam ? (int)std::min<WPARAM>(wParam, 0x7FFFFFFE) : 0x7FFFFFFE; return true;
    case EM_GETLIMITTEXT: *result = e->m_limit; return true;
    case EM_GETLINECOUNT: *result = 1; return true;
    // The only line is 0, and -1 means the line with the caret, so both start at 0. Any higher
    // line number gets -1.
    case EM_LINEINDEX: *result = (intptr_t)wParam > 0 ? -1 : 0; return true;
    case EM_LINEFROMCHAR: *result = 0; return true;
    case EM_LINELENGTH: *result = WinLength(text, false); return true;
    case EM_GETLINE: {
        auto* buf = reinterpret_cast<char*>(lParam);
        *result = 0;
        if (!buf) return true;
        // The caller puts the buffer's size in its first WORD. It must be read before the copy,
        // which writes over it. No terminating zero is added: size 4 with the text "hello" gives
        // "hell" and the result 4.
        WORD max = *reinterpret_cast<WORD*>(buf);
        CString s = WinText(text, false);
        int n = std::min<int>(max, s.GetLength());
        memcpy(buf, (const char*)s, (size_t)n);
        *result = n;
        return true;
    }
    case EM_GETFIRSTVISIBLELINE: *result = 0; return true;
    case EM_LINESCROLL:
    case EM_SCROLLCARET: *result = TRUE; return true;
    // The repaint is needed because paintEvent chooses its colour message by the read-only state.
    case EM_SETREADONLY: e->setReadOnly(wParam != 0); e->update(); *result = TRUE; return true;
    case EM_GETMODIFY: *result = e->isModified() ? TRUE : FALSE; return true;
    case EM_SETMODIFY: e->setModified(wParam != 0); return true;
    case EM_CANUNDO: *result = e->isUndoAvailable(); return true;
    case EM_UNDO:
    case WM_UNDO:
        *result = e->isUndoAvailable();
        e->undo();
        return true;
    case EM_EMPTYUNDOBUFFER: return true;
    case EM_SETPASSWORDCHAR:
        e->m_passwordChar = (char)wParam;
        e->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
        return true;
    case EM_GETPASSWORDCHAR: *result = e->echoMode() == QLineEdit::Password ? (unsigned char)e->m_passwordChar : 0; return true;
    case EM_SETMARGINS: {
        QMargins m = e->textMargins();
        if (wParam & EC_LEFTMARGIN) m.setLeft(LOWORD(lParam));
        if (wParam & EC_RIGHTMARGIN) m.setRight(HIWORD(lParam));
        e->setTextMargins(m);
        return true;
    }
    case EM_GETMARGINS: *result = MAKELONG(e->textMargins().left(), e->textMargins().right()); return true;
    case EM_POSFROMCHAR: {
        // A position past the end counts as the end, and a negative one does as well, through qt.
        int pos = std::clamp(qt((int)(intptr_t)wParam), 0, (int)text.size());
        // The displayed text is measured, not the real one, because a password edit shows mask
        // characters of another width.
        QString shown = e->displayText();
        int x = e->contentsRect().left() + e->textMargins().left() + 2 +
                e->fontMetrics().horizontalAdvance(shown.left(pos));
        int y = (e->height() - e->fontMetrics().height()) / 2;
        *result = (LRESULT)(DWORD)MAKELONG(x, y);
        return true;
    }
    case EM_CHARFROMPOS: {
        int pos = e->cursorPositionAt(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        *result = (LRESULT)(DWORD)MAKELONG(std::min(win(pos), 0xFFFF), 0);
        return true;
    }
    case EM_GETRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam)) {
            QRect c = e->contentsRect();
            *r = RECT {c.left(), c.top(), c.right() + 1, c.bottom() + 1};
        }
        return true;
    case WM_CUT: e->cut(); return true;
    case WM_COPY: e->copy(); return true;
    case WM_PASTE: e->paste(); return true;
    case WM_CLEAR: e->del(); return true;
    default: return false;
    }
}

// Takes the messages that need TextEditW itself or its limit and passes the rest to
// HandleTextMessage.
bool MultiProc(TextEditW* e, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_SETTEXT:
        e->setPlainText(QtText(reinterpret_cast<LPCTSTR>(lParam), true));
        // Text set by the program doesn't count as a modification by the user.
        e->document()->setModified(false);
        *result = TRUE;
        return true;
    case WM_GETTEXT: *result = CopyTextOut(WinText(e->toPlainText(), true), wParam, lParam); return true;
    case WM_GETTEXTLENGTH: *result = WinLength(e->toPlainText(), true); return true;
    // Goes straight into the document without Fits, so unlike typing and pasting it isn't held to
    // m_limit.
    case EM_REPLACESEL: e->insertPlainText(QtText(reinterpret_cast<LPCTSTR>(lParam), true)); return true;
    case EM_LIMITTEXT: e->m_limit = wParam ? (int)std::min<WPARAM>(wParam, 0x7FFFFFFE) : 0x7FFFFFFE; return true;
    case EM_GETLIMITTEXT: *result = e->m_limit; return true;
    case EM_SETPASSWORDCHAR:
    case EM_GETPASSWORDCHAR: *result = 0; return true;
    case EM_SETMARGINS: e->SetMargins((UINT)wParam, lParam); return true;
    default: return HandleTextMessage(e, message, wParam, lParam, result);
    }
}

// Finds out which of the two widgets is behind the handle and leaves every message alone if it is
// neither. What both kinds share is answered here, the rest by LineProc or MultiProc.
bool EditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    QWidget* w = WidgetFromHandle(h);
    auto* line = dynamic_cast<LineEditW*>(w);
    auto* multi = dynamic_cast<TextEditW*>(w);
    if (!line && !multi) return false;
    DWORD style = (DWORD)::GetWindowLong(h, GWL_STYLE);
    switch (message) {
    case WM_NCCREATE:
        // In a scroll area the viewport is a child widget of its own and receives the mouse input,
        // so that input has to be led to the edit's window.
        if (multi) RouteInput(multi->viewport(), h);
        return false;
    case WM_GETDLGCODE: *result = DlgCode(style, lParam); return true;
    case WM_SETFOCUS: NotifyCommand(h, EN_SETFOCUS); return false;
    case WM_KILLFOCUS: NotifyCommand(h, EN_KILLFOCUS); return false;
    case WM_SETFONT: ApplyFont(w, reinterpret_cast<HFONT>(wParam)); return false;
    default: break;
    }
    return line ? LineProc(line, message, wParam, lParam, result) : MultiProc(multi, message, wParam, lParam, result);
}

QWidget* CreateEdit(const CREATESTRUCT& cs) {
    DWORD style = (DWORD)cs.style;
    // A border style or either of the two sunken edges counts as a frame; Qt then draws it in its
    // own way.
    bool framed = (style & WS_BORDER) || (cs.dwExStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    QWidget* w;
    if (style & ES_MULTILINE) {
        auto* e = new TextEditW(style);
        e->setPlainText(QtText(cs.lpszName, true));
        if (!framed) e->setFrameShape(QFrame::NoFrame);
        // Connected after the window's text has been set, so the initial text causes no EN_UPDATE
        // or EN_CHANGE. The single-line branch keeps the same order.
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [e] { NotifyChange(e); });
        w = e;
    } else {
        auto* e = new LineEditW(style);
        e->setText(QtText(cs.lpszName, false));
        e->setFrame(framed);
        QObject::connect(e, &QLineEdit::textChanged, e, [e] { NotifyChange(e); });
        w = e;
    }
    ApplyClassicLook(w);
    ApplyFont(w, nullptr);
    return w;
}

const bool kEditClass = [] {
    WndClassInfo info;
    info.style = CS_DBLCLKS;
    info.createWidget = CreateEdit;
    info.proc = EditProc;
    info.makeObject = []() -> CWnd* { return new CEdit; };
    return RegisterWndClass("Edit", info);
}();

}  // namespace

// ---- CEdit ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::LimitText(int nChars) { SendMessage(EM_LIMITTEXT, (WPARAM)nChars, 0); }
UINT CEdit::GetLimitText() const { return (UINT)::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0); }
// Each position is cut to 16 bits in this form. The overload with two references returns them in
// full.
DWORD CEdit::GetSel() const { return (DWORD)::SendMessage(m_hWnd, EM_GETSEL, 0, 0); }
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD s = 0, e = 0;
    ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    nStartChar = (int)s;
    nEndChar = (int)e;
}
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
    // The casts to short turn 0xFFFF back into -1, so MAKELONG(0, 0xFFFF) selects all. Positions
    // above 32767 would turn negative as well and need the overload with two ints.
    SetSel((int)(short)LOWORD(dwSelection), (int)(short)HIWORD(dwSelection), bNoScroll);
}
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
    SendMessage(EM_SETSEL, (WPARAM)(intptr_t)nStartChar, nEndChar);
    if (!bNoScroll) SendMessage(EM_SCROLLCARET, 0, 0);
}
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
    // A null text becomes an empty one, which deletes the selection.
    SendMessage(EM_REPLACESEL, (WPARAM)bCanUndo, reinterpret_cast<LPARAM>(lpszNewText ? lpszNewText : ""));
}
void CEdit::Clear() { SendMessage(WM_CLEAR, 0, 0); }
void CEdit::Copy() { SendMessage(WM_COPY, 0, 0); }
void CEdit::Cut() { SendMessage(WM_CUT, 0, 0); }
void CEdit::Paste() { SendMessage(WM_PASTE, 0, 0); }
BOOL CEdit::Undo() { return (BOOL)SendMessage(EM_UNDO, 0, 0); }
BOOL CEdit::CanUndo() const { return (BOOL)::SendMessage(m_hWnd, EM_CANUNDO, 0, 0); }
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER, 0, 0); }
BOOL CEdit::GetModify() const { return (BOOL)::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0); }
void CEdit::SetModify(BOOL bModified) { SendMessage(EM_SETMODIFY, (WPARAM)bModified, 0); }
BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return (BOOL)SendMessage(EM_SETREADONLY, (WPARAM)bReadOnly, 0); }
// Through unsigned char, so that a character from 0x80 up doesn't become a huge WPARAM by sign
// extension.
void CEdit::SetPasswordChar(TCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, (WPARAM)(unsigned char)ch, 0); }
TCHAR CEdit::GetPasswordChar() const { return (TCHAR)::SendMessage(m_hWnd, EM_GETPASSWORDCHAR, 0, 0); }
int CEdit::GetLineCount() const { return (int)::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0); }
int CEdit::LineIndex(int nLine) const { return (int)::SendMessage(m_hWnd, EM_LINEINDEX, (WPARAM)(intptr_t)nLine, 0); }
int CEdit::LineFromChar(int nIndex) const {
    return (int)::SendMessage(m_hWnd, EM_LINEFROMCHAR, (WPARAM)(intptr_t)nIndex, 0);
}
int CEdit::LineLength(int nLine) const { return (int)::SendMessage(m_hWnd, EM_LINELENGTH, (WPARAM)(intptr_t)nLine, 0); }
int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
    // The buffer must have room for the WORD that carries its size to EM_GETLINE. Callers must go
    // by the returned length, since a single-line edit adds no terminating zero.
    if (!lpszBuffer || nMaxLength < 2) return 0;
    *reinterpret_cast<WORD*>(lpszBuffer) = (WORD)std::min(nMaxLength, 0xFFFF);
    return (int)::SendMessage(m_hWnd, EM_GETLINE, (WPARAM)nIndex, reinterpret_cast<LPARAM>(lpszBuffer));
}
int CEdit::GetFirstVisibleLine() const { return (int)::SendMessage(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0); }
void CEdit::LineScroll(int nLines, int nChars) { SendMessage(EM_LINESCROLL, (WPARAM)(intptr_t)nChars, nLines); }
void CEdit::SetMargins(UINT nLeft, UINT nRight) {
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight));
}
CPoint CEdit::PosFromChar(UINT nChar) const {
    LRESULT r = ::SendMessage(m_hWnd, EM_POSFROMCHAR, nChar, 0);
    // The words are read as signed, so that a point left of or above the client area stays
    // negative: 0xFFFB is -5, not 65531.
    return CPoint((short)LOWORD(r), (short)HIWORD(r));
}
int CEdit::CharFromPos(CPoint pt) const {
    return (int)::SendMessage(m_hWnd, EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y));
}
void CEdit::SetRect(LPCRECT) {}
void CEdit::GetRect(LPRECT lpRect) const { ::SendMessage(m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
