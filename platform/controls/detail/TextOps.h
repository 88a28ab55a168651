/*
 * Answers edit-control messages by translating between byte positions in the message and character
 * positions in a Qt document. Each message takes a fresh copy of the plain text, converts its
 * arguments, works through QTextCursor or the scroll bars, and converts the result back. Line
 * messages first build a table of screen lines from the document's layout, so their numbers hold
 * only until the text or the wrapping width changes. Nothing is cached between calls, which keeps
 * the answers current but makes each one cost time in proportion to the text.
 */
#pragma once
// Inside the platform only: the EM_ messages of multi-line text controls (the multi-line edit
// over QPlainTextEdit, the rich edit over QTextEdit), in Win32 positions: GBK bytes, two for a
// line break. Lines are the lines on screen when the text wraps, as an edit control counts them.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <vector>

#include "platform/controls/detail/ControlImpl.h"

namespace platform::detail {

// Both values count UTF-16 units of the document, not bytes; they must go through WinPosFromQt or
// WinLength before they reach a message's answer.
struct TextLine {
    int start;   // Qt position of the line's first character
    int length;  // characters, without the line break
};

// A block that wraps gives one entry per layout line: a block at position 10 with 12 characters,
// wrapped after 8, gives {10, 8} and {18, 4}. A block with one line, or not laid out yet, gives a
// single entry. The result is never empty, and callers index and clamp relying on that.
template <class E>
std::vector<TextLine> TextLines(E* e) {
    std::vector<TextLine> out;
    QTextDocument* doc = e->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextLayout* l = b.layout();
        if (l && l->lineCount() > 1) {
            for (int i = 0; i < l->lineCount(); ++i) {
                QTextLine line = l->lineAt(i);
                out.push_back(TextLine {b.position() + line.textStart(), line.textLength()});
            }
        } else {
            // A block's length counts its separator, which is not part of the line.
            out.push_back(TextLine {b.position(), std::max(0, b.length() - 1)});
        }
    }
    if (out.empty()) out.push_back(TextLine {0, 0});
    return out;
}

inline int LineOfQtPos(const std::vector<TextLine>& lines, int pos) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (pos < lines[i].start + lines[i].length + 1 || i + 1 == lines.size()) return (int)i;
    }
    return 0;
}

template <class E>
int LineOfQtPos(E* e, int pos) {
    return LineOfQtPos(TextLines(e), pos);
}

// Both ends are clamped because QTextCursor refuses positions outside the document. The anchor may
// lie behind the position, which gives a selection with the caret at its front.
template <class E>
void SelectQt(E* e, int anchor, int position) {
    QTextCursor c(e->document());
    int n = (int)e->toPlainText().size();
    c.setPosition(std::clamp(anchor, 0, n));
    c.setPosition(std::clamp(position, 0, n), QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}

// The first line shown.
template <class E>
int FirstVisibleLine(E* e, const std::vector<TextLine>& lines) {
    return LineOfQtPos(lines, e->cursorForPosition(QPoint(2, 2)).position());
}

// Builds the line table itself; a caller that already has one should pass it to the overload above
// and save the walk over the document.
template <class E>
int FirstVisibleLine(E* e) {
    return FirstVisibleLine(e, TextLines(e));
}

// The EM_ messages both multi-line controls answer the same way; false for others.
template <class E>
bool HandleTextMessage(E* e, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Several cases return true without writing *result, such as WM_COPY or EM_SETMODIFY, so the
    // caller must set it beforehand.
    QString text = e->toPlainText();
    auto win = [&](int qtPos) { return WinPosFromQt(text, qtPos, true); };
    // A negative position means the end of the text, so EM_SETSEL with 0 and -1 selects
    // everything.
    auto qt = [&](int winPos) { return winPos < 0 ? (int)text.size() : QtPosFromWin(text, winPos, true); };
    switch (message) {
    case EM_GETSEL: {
        QTextCursor c = e->textCursor();
        DWORD s = (DWORD)win(c.selectionStart()), t = (DWORD)win(c.selectionEnd());
        // The optional pointers get the full 32-bit positions. The packed answer has only 16 bits
        // for each, so a position of 70000 is reported there as 65535.
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = s;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = t;
        *result = (LRESULT)(DWORD)MAKELONG(std::min<DWORD>(s, 0xFFFF), std::min<DWORD>(t, 0xFFFF));
        return true;
    }
    case EM_EXGETSEL: {
        QTextCursor c = e->textCursor();
        auto* cr = reinterpret_cast<CHARRANGE*>(lParam);
        if (cr) *cr = CHARRANGE {win(c.selectionStart()), win(c.selectionEnd())};
        *result = 0;
        return true;
    }
    case EM_SETSEL:
    case EM_EXSETSEL: {
        int s, t;
        if (message == EM_SETSEL) {
            s = (int)(intptr_t)wParam;
            t = (int)lParam;
        } else {
            auto* cr = reinterpret_cast<CHARRANGE*>(lParam);
            if (!cr) return true;
            s = cr->cpMin;
            t = cr->cpMax;
        }
        // A start of -1 drops the selection and leaves the caret where it is; it must be tested
        // before qt() would turn it into the end of the text.
        if (s == -1) {
            QTextCursor c = e->textCursor();
            c.clearSelection();
            e->setTextCursor(c);
        } else {
            SelectQt(e, qt(s), qt(t));
        }
        *result = message == EM_EXSETSEL ? win(e->textCursor().selectionEnd()) : 0;
        return true;
    }
    case EM_GETLINECOUNT: *result = (LRESULT)TextLines(e).size(); return true;
    case EM_LINEINDEX: {
        auto lines = TextLines(e);
        int line = (int)(intptr_t)wParam;
        // A negative line number asks for the line with the caret; a number past the last line
        // answers -1.
        if (line < 0) line = LineOfQtPos(lines, e->textCursor().position());
        *result = line < (int)lines.size() ? win(lines[(size_t)line].start) : -1;
        return true;
    }
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR: {
        int pos = message == EM_EXLINEFROMCHAR ? (int)lParam : (int)(intptr_t)wParam;
        *result = LineOfQtPos(e, pos < 0 ? e->textCursor().selectionStart() : qt(pos));
        return true;
    }
    case EM_LINELENGTH: {
        auto lines = TextLines(e);
        // wParam is a character position inside the line, not a line number. The answer counts
        // bytes without the line break.
        int pos = (int)(intptr_t)wParam;
        int line = LineOfQtPos(lines, pos < 0 ? e->textCursor().position() : qt(pos));
        const TextLine& l = lines[(size_t)line];
        *result = WinLength(text.mid(l.start, l.length), true);
        return true;
    }
    case EM_GETLINE: {
        auto lines = TextLines(e);
        int line = (int)wParam;
        auto* buf = reinterpret_cast<char*>(lParam);
        *result = 0;
        if (!buf || line < 0 || line >= (int)lines.size()) return true;
        // The caller passes the buffer's capacity in its first WORD, so it must be read before the
        // text overwrites it. No terminator is written; the returned count tells where the text
        // ends.
        WORD max = *reinterpret_cast<WORD*>(buf);
        CString s = WinText(text.mid(lines[(size_t)line].start, lines[(size_t)line].length), true);
        int n = std::min<int>(max, s.GetLength());
        memcpy(buf, (const char*)s, (size_t)n);
        *result = n;
        return true;
    }
    case EM_GETFIRSTVISIBLELINE: *result = FirstVisibleLine(e); return true;
    case EM_LINESCROLL: {
        int lines = (int)lParam;
        QScrollBar* v = e->verticalScrollBar();
        auto all = TextLines(e);
        // The upper bound is at least 0 because the line table is never empty.
        int target = std::clamp(FirstVisibleLine(e, all) + lines, 0, (int)all.size() - 1);
        // Move until the wanted line is the first shown (works for line and pixel scrolling;
        // lines laid out as they come into view may add lines, so they are counted afresh).
        for (int guard = 0; guard < 4096; ++guard) {
            int first = FirstVisibleLine(e);
            if (first == target) break;
            int before = v->value();
            v->setValue(before + (first < target ? v->singleStep() : -v->singleStep()));
            // A bar that no longer moves has reached its end, so the target cannot become the
            // first line. The loop limit covers a position that swings around the target without
            // hitting it.
            if (v->value() == before) break;
        }
        if (int chars = (int)(intptr_t)wParam) {
            QScrollBar* h = e->horizontalScrollBar();
            h->setValue(h->value() + chars * QFontMetrics(e->font()).averageCharWidth());
        }
        *result = TRUE;
        return true;
    }
    case EM_SCROLLCARET: e->ensureCursorVisible(); *result = TRUE; return true;
    case EM_POSFROMCHAR: {
        QTextCursor c(e->document());
        c.setPosition(std::clamp(qt((int)(intptr_t)wParam), 0, (int)text.size()));
        QRect r = e->cursorRect(c);
        // cursorRect counts from the viewport, while the message counts from the control's own
        // corner, so the frame's offset is added here and taken off again in EM_CHARFROMPOS.
        QPoint p = e->viewport()->mapTo(e, r.topLeft());
        *result = (LRESULT)(DWORD)MAKELONG(p.x(), p.y());
        return true;
    }
    case EM_CHARFROMPOS: {
        QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        int pos = e->cursorForPosition(e->viewport()->mapFrom(e, p)).position();
        *result = (LRESULT)(DWORD)MAKELONG(std::min(win(pos), 0xFFFF), LineOfQtPos(e, pos));
        return true;
    }
    case EM_SETREADONLY: e->setReadOnly(wParam != 0); *result = TRUE; return true;
    case EM_GETMODIFY: *result = e->document()->isModified() ? TRUE : FALSE; return true;
    case EM_SETMODIFY: e->document()->setModified(wParam != 0); return true;
    case EM_CANUNDO: *result = e->document()->isUndoAvailable(); return true;
    case EM_UNDO:
    case WM_UNDO:
        *result = e->document()->isUndoAvailable();
        e->undo();
        return true;
    case EM_EMPTYUNDOBUFFER: e->document()->clearUndoRedoStacks(); return true;
    case EM_GETRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam)) {
            // QRect's right and bottom are the last pixels inside, RECT's lie one beyond: a
            // viewport at left 2 and 100 wide has right() 101 and gives 102.
            QRect v = e->viewport()->geometry();
            *r = RECT {v.left(), v.top(), v.right() + 1, v.bottom() + 1};
        }
        return true;
    case WM_CUT: e->cut(); return true;
    case WM_COPY: e->copy(); return true;
    case WM_PASTE: e->paste(); return true;
    case WM_CLEAR: e->textCursor().removeSelectedText(); return true;
    default: return false;
    }
}

}  // namespace platform::detail
