// The rich edit control (classes "RICHEDIT", "RichEdit20A") over a QTextEdit: character formats
// as CHARFORMAT gives them, a background colour, word wrap per SetTargetDevice, RTF and plain
// text streamed in, and GBK positions with two for a line break.
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>

#include "platform/gdi/Gdi.h"
#include "platform/controls/RichEditCtrl.h"
#include "platform/gdi/detail/GdiImpl.h"
#include "platform/controls/detail/TextOps.h"

using namespace platform::detail;

namespace {

// Puts a rich edit's message interface on top of a QTextEdit. The wrapper's methods send EM_ and
// WM_ messages to RichProc, which takes the plain text once per message and translates positions
// between the caller's byte counts and Qt's characters; what it doesn't handle goes to
// HandleTextMessage. Formats pass through ToFormat and FromFormat, while whole texts, whether set,
// streamed in or given at creation, go through ReplaceAll and InsertText. Default format,
// background and event mask live in the RichW widget. Change and selection notices start from Qt
// signals and reach the parent only when the event mask asks for them.
constexpr int kFaceProperty = QTextFormat::UserProperty + 1;  // the face name asked for (GBK)


// The widget behind the control. It turns the window styles into Qt settings once, at
// construction, and holds the state that messages change later and that QTextEdit has no place
// for.
class RichW : public QTextEdit {
public:
    explicit RichW(DWORD style) : m_style(style) {
        // Pasted or dropped text comes in without its formatting; formats are set through messages
        // and the RTF reader.
        setAcceptRichText(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        setFocusPolicy(Qt::StrongFocus);
        document()->setDocumentMargin(1);
        bool multi = style & ES_MULTILINE;
        // Lines wrap at the widget's edge only in a multi-line control without horizontal
        // scrolling. EM_SETTARGETDEVICE can change this later.
        setLineWrapMode(multi && !(style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        setVerticalScrollBarPolicy(multi && (style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(multi && (style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // The style gives just the initial state. Afterwards isReadOnly() is what counts, and
        // m_style isn't updated.
        if (style & ES_READONLY) setReadOnly(true);
    }
    DWORD m_style;
    // Starts at 0, so the parent gets neither EN_CHANGE nor EN_SELCHANGE until it sets a mask.
    DWORD m_eventMask { 0 };
    int m_quiet { 0 };
    int m_limit { 32767 };
    // CLR_DEFAULT means the system window colour. After a change ApplyBackground has to run to
    // bring it into the palette.
    COLORREF m_bk { CLR_DEFAULT };
    QTextCharFormat m_default;  // what SetDefaultCharFormat gave

    // Builds the format for text that brings none of its own. The document font comes first and
    // m_default is merged over it, so a property set by SetDefaultCharFormat wins and the rest
    // follows the font.
    QTextCharFormat DefaultFormat() const {
        QTextCharFormat f;
        f.setFont(document()->defaultFont());
        f.merge(m_default);
        return f;
    }

protected:
    void inputMethodEvent(QInputMethodEvent* e) override {
        // Text composed by an input method doesn't arrive as key presses, so read-only is checked
        // here as well.
        if (isReadOnly()) {
            e->ignore();
            return;
        }
        QTextEdit::inputMethodEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // A single-line rich edit takes no line breaks.
        if (!(m_style & ES_MULTILINE) && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) return;
        QTextEdit::keyPressEvent(e);
    }
};

// Finds the Qt font families for a face name by making a temporary font and reading the result of
// the usual HFONT conversion, so names are mapped here just as they are for other fonts. The
// height of -12 only completes the LOGFONT; callers use nothing but the families. The font is
// deleted before the return, which is fine because the list is a copy.
QStringList FamiliesOf(const char* face) {
    LOGFONT lf {};
    lf.lfHeight = -12;
    CopyGbk(lf.lfFaceName, sizeof lf.lfFaceName, face);
    HFONT f = ::CreateFontIndirect(&lf);
    QStringList families = ToQFont(f).families();
    ::DeleteObject(f);
    return families;
}

// Translates the fields named in dwMask and leaves the others unset. Callers merge the result into
// existing formats, so an unset property keeps its value in the text: a mask of CFM_BOLD alone
// changes the weight and neither colour nor size.
QTextCharFormat ToFormat(const CHARFORMAT& cf) {
    QTextCharFormat f;
    DWORD m = cf.dwMask, e = cf.dwEffects;
    if (m & CFM_BOLD) f.setFontWeight((e & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (m & CFM_ITALIC) f.setFontItalic(e & CFE_ITALIC);
    if (m & CFM_UNDERLINE) f.setFontUnderline(e & CFE_UNDERLINE);
    if (m & CFM_STRIKEOUT) f.setFontStrikeOut(e & CFE_STRIKEOUT);
    if (m & CFM_COLOR) f.setForeground((e & CFE_AUTOCOLOR) ? SysQColor(COLOR_WINDOWTEXT) : ToQColor(cf.crTextColor));
    if ((m & CFM_SIZE) && cf.yHeight > 0) {
        f.clearProperty(QTextFormat::FontPointSize);
        // yHeight is in twips, 1440 to the inch, and the screen counts as 96 dots per inch: 240
        // twips (12 points) become 16 pixels. The lower limit of 1 keeps tiny heights from
        // rounding to 0.
        f.setProperty(QTextFormat::FontPixelSize, std::max(1, (int)std::lround(cf.yHeight * 96.0 / 1440.0)));
    }
    if ((m & CFM_FACE) && cf.szFaceName[0]) {
        f.setFontFamilies(FamiliesOf(cf.szFaceName));
        // The families may differ from the name asked for, so the name is kept beside them for
        // FromFormat to return. It is stored as hex digits of its bytes, which pass through a
        // QString unchanged whatever the encoding: "Arial" becomes "417269616c".
        f.setProperty(kFaceProperty, QString::fromLatin1(QByteArray(cf.szFaceName).toHex()));
    }
    // crBackColor exists only in the larger structure, so cbSize must show that the caller passed
    // one before the cast.
    if (cf.cbSize >= sizeof(CHARFORMAT2) && (m & CFM_BACKCOLOR)) {
        const auto& cf2 = static_cast<const CHARFORMAT2&>(cf);
        if (e & CFE_AUTOBACKCOLOR) f.clearBackground();
        else f.setBackground(ToQColor(cf2.crBackColor));
    }
    return f;
}

// Fills a CHARFORMAT from a Qt format, the counterpart of ToFormat. Font properties the format
// lacks come from base, so the mask can name the same set of fields each time. The caller's dwMask
// and dwEffects are overwritten, not read.
void FromFormat(const QTextCharFormat& f, const QFont& base, CHARFORMAT& cf) {
    QFont font = f.font().resolve(base);
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_SIZE | CFM_FACE | CFM_CHARSET;
    cf.dwEffects = 0;
    if (font.bold()) cf.dwEffects |= CFE_BOLD;
    if (font.italic()) cf.dwEffects |= CFE_ITALIC;
    if (font.underline()) cf.dwEffects |= CFE_UNDERLINE;
    if (font.strikeOut()) cf.dwEffects |= CFE_STRIKEOUT;
    // A foreground brush counts as a chosen colour. Without one the automatic flag is set and
    // crTextColor keeps what the caller had in it.
    if (f.hasProperty(QTextFormat::ForegroundBrush)) cf.crTextColor = ToColorRef(f.foreground().color());
    else cf.dwEffects |= CFE_AUTOCOLOR;
    // pixelSize() is -1 for a font sized in points, so points are converted: 9 points give 12
    // pixels, and the next line makes 180 twips of them.
    int px = font.pixelSize() > 0 ? font.pixelSize() : (int)std::lround(font.pointSizeF() * 96.0 / 72.0);
    cf.yHeight = px * 1440 / 96;
    cf.yOffset = 0;
    cf.bCharSet = GB2312_CHARSET;
    cf.bPitchAndFamily = 0;
    QString face = f.property(kFaceProperty).toString();
    // Gives back the name as it was asked for, decoded from the hex digits. Text that never had a
    // face set reports a fixed name.
    CString name = face.isEmpty() ? CString("宋体") : CString(QByteArray::fromHex(face.toLatin1()).toStdString());
    CopyGbk(cf.szFaceName, sizeof cf.szFaceName, name);
}

// Starts from the default format and lays the run's own settings over it. Weight, italic and
// underline are set either way, so a bold default doesn't show through a run that isn't bold;
// colour, size and face replace the default only where the run gives them.
QTextCharFormat RunFormat(RichW* w, const platform::RtfRun& run) {
    QTextCharFormat f = w->DefaultFormat();
    f.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(run.italic);
    f.setFontUnderline(run.underline);
    if (!run.autoColor) f.setForeground(ToQColor(run.color));
    if (run.halfPoints > 0) {
        // The default format took its size from a font and may hold it in points. That is removed
        // so that the pixel size alone decides.
        f.clearProperty(QTextFormat::FontPointSize);
        // RTF sizes are in half points: 24 means 12 points, which is 16 pixels at 96 dots per
        // inch.
        f.setProperty(QTextFormat::FontPixelSize, std::max(1, (int)std::lround(run.halfPoints / 2.0 * 96.0 / 72.0)));
    }
    if (!run.face.IsEmpty()) {
        f.setFontFamilies(FamiliesOf(run.face));
        f.setProperty(kFaceProperty, QString::fromLatin1(QByteArray(run.face.c_str()).toHex()));
    }
    return f;
}

// Puts text at the cursor: RTF when it is RTF, else plain text in the default format.
void InsertText(RichW* w, QTextCursor& c, const std::string& bytes, bool rtf) {
    if (rtf) {
        for (const auto& run : platform::ParseRtf(bytes.data(), bytes.size())) c.insertText(QtText(run.text, true), RunFormat(w, run));
    } else {
        c.insertText(QtText(bytes.c_str(), true), w->DefaultFormat());
    }
}

// Looks at the first five characters only and accepts null. Leading blanks make the text count as
// plain.
bool LooksRtf(const char* s) { return s && strncmp(s, "{\\rtf", 5) == 0; }

// Replaces the whole content and leaves the caret at the start and the document unmodified. The
// current format is set again after clear(), so typing into an empty control uses the default
// format. The modified flag is reset last because the insertion itself sets it.
void ReplaceAll(RichW* w, const std::string& bytes, bool rtf) {
    w->clear();
    w->setCurrentCharFormat(w->DefaultFormat());
    QTextCursor c(w->document());
    InsertText(w, c, bytes, rtf);
    c.movePosition(QTextCursor::Start);
    w->setTextCursor(c);
    w->document()->setModified(false);
}

void ApplyBackground(RichW* w) {
    QPalette p = w->palette();
    QColor bg = w->m_bk == CLR_DEFAULT ? SysQColor(COLOR_WINDOW) : ToQColor(w->m_bk);
    // All three colour groups get the same colours, otherwise losing the focus or being disabled
    // could change the look.
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Base, bg);
        p.setColor(g, QPalette::Text, SysQColor(COLOR_WINDOWTEXT));  // a disabled rich edit keeps its colours
    }
    w->setPalette(p);
}

// Handles the messages of the rich edit. True means answered, with the value in *result. Several
// cases do their part and still return false, such as the focus messages, so that the normal
// processing goes on.
bool RichProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* w = ControlWidget<RichW>(h);
    if (!w) return false;
    // Taken before the message acts, so text, qt and win describe the content as it was on
    // arrival. Code that edits the document must not use them for positions afterwards.
    QString text = w->toPlainText();
    // Callers count bytes, two for a GBK character and two for a line break, while Qt counts one
    // for each. In a text of one Chinese character, a line break and "A", the "A" is at 4 for the
    // caller and at 2 for Qt. A negative position means the end of the text.
    auto qt = [&](int winPos) { return winPos < 0 ? (int)text.size() : QtPosFromWin(text, winPos, true); };
    auto win = [&](int qtPos) { return WinPosFromQt(text, qtPos, true); };
    switch (message) {
    // QTextEdit receives mouse input on its viewport, a child widget, so the viewport's input has
    // to be tied to this window's handle too.
    case WM_NCCREATE: RouteInput(w->viewport(), h); return false;
    case WM_GETDLGCODE: {
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        auto* msg = reinterpret_cast<const MSG*>(lParam);
        // Asking for the message itself keeps a dialog from taking Enter for its default button.
        // This is done only for multi-line controls with ES_WANTRETURN; msg may be null when the
        // dialog asks in general.
        if ((w->m_style & ES_MULTILINE) && (w->m_style & ES_WANTRETURN) && msg && msg->message == WM_KEYDOWN &&
            msg->wParam == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        *result = code;
        return true;
    }
    case WM_SETFOCUS: NotifyCommand(h, EN_SETFOCUS); return false;
    case WM_KILLFOCUS: NotifyCommand(h, EN_KILLFOCUS); return false;
    case WM_SETFONT: {
        QFont f = ToQFont(reinterpret_cast<HFONT>(wParam));
        w->document()->setDefaultFont(f);
        w->setFont(f);
        return false;
    }
    case WM_SETTEXT: {
        auto* s = reinterpret_cast<LPCTSTR>(lParam);
        ReplaceAll(w, s ? s : "", LooksRtf(s));
        *result = TRUE;
        return true;
    }
    case WM_GETTEXT: *result = CopyTextOut(WinText(text, true), wParam, lParam); return true;
    case WM_GETTEXTLENGTH: *result = WinLength(text, true); return true;
    case EM_REPLACESEL: {
        QTextCursor c = w->textCursor();
        // insertText replaces the selection if there is one. The current format is passed along so
        // that the new text looks like text typed at that place.
        c.insertText(QtText(reinterpret_cast<LPCTSTR>(lParam), true), w->currentCharFormat());
        w->setTextCursor(c);
        return true;
    }
    case EM_SETCHARFORMAT: {
        auto* cf = reinterpret_cast<const CHARFORMAT*>(lParam);
        if (!cf) {
            *result = FALSE;
            return true;
        }
        QTextCharFormat f = ToFormat(*cf);
        // textCursor() returns a copy, so selecting the document or a word on it below doesn't
        // move the selection the user sees.
        QTextCursor c = w->textCursor();
        if (wParam & SCF_ALL) {
            c.select(QTextCursor::Document);
            c.mergeCharFormat(f);
            // mergeCharFormat reaches text that is already there; the current format is merged as
            // well so that text typed next matches, even in an empty document.
            w->mergeCurrentCharFormat(f);
        } else if (wParam & SCF_SELECTION) {
            // SCF_WORD adds to SCF_SELECTION: the word around the caret is formatted. Where there
            // is no word, nothing is selected and only the format for typing changes.
            if (wParam & SCF_WORD) c.select(QTextCursor::WordUnderCursor);
            if (c.hasSelection()) c.mergeCharFormat(f);
            w->mergeCurrentCharFormat(f);
        } else {
            // The default format: the text that has none of its own and all text typed later.
            w->m_default.merge(f);
            c.select(QTextCursor::Document);
            c.mergeCharFormat(f);
            w->mergeCurrentCharFormat(f);
        }
        *result = TRUE;
        return true;
    }
    case EM_GETCHARFORMAT: {
        auto* cf = reinterpret_cast<CHARFORMAT*>(lParam);
        if (!cf) return true;
        QTextCharFormat f = wParam == SCF_DEFAULT ? w->DefaultFormat() : w->textCursor().charFormat();
        // Without a selection the format for the next typed character counts. It can differ from
        // the text at the caret, for example after bold was switched on with nothing selected.
        if (wParam != SCF_DEFAULT && !w->textCursor().hasSelection()) f = w->currentCharFormat();
        FromFormat(f, w->document()->defaultFont(), *cf);
        *result = (LRESULT)cf->dwMask;
        return true;
    }
    case EM_SETBKGNDCOLOR:
        *result = (LRESULT)(w->m_bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : w->m_bk);
        // A non-zero wParam asks for the system colour, and the colour in lParam is then ignored.
        w->m_bk = wParam ? CLR_DEFAULT : (COLORREF)lParam;
        ApplyBackground(w);
        return true;
    case EM_SETEVENTMASK:
        *result = (LRESULT)w->m_eventMask;
        w->m_eventMask = (DWORD)lParam;
        return true;
    case EM_GETEVENTMASK: *result = (LRESULT)w->m_eventMask; return true;
    case EM_SETTARGETDEVICE:
        // With a device context lParam is a line width in twips: 7200 is five inches and wraps at
        // 480 pixels. Without one, lParam 1 turns wrapping off and other values wrap at the
        // widget's edge.
        if (wParam) {
            w->setLineWrapMode(QTextEdit::FixedPixelWidth);
            w->setLineWrapColumnOrWidth(std::max(1, (int)(lParam * 96 / 1440)));
        } else {
            w->setLineWrapMode(lParam == 1 ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
        }
        *result = TRUE;
        return true;
    case EM_LIMITTEXT:
    case EM_EXLIMITTEXT: w->m_limit = lParam ? (int)lParam : (wParam ? (int)wParam : 65536); return true;
    case EM_GETLIMITTEXT: *result = w->m_limit; return true;
    case EM_SETOPTIONS: {
        // Read-only is the one option kept here, so the current set is rebuilt from the widget.
        // The operation then combines it with lParam: ECOOP_OR with ECO_READONLY turns it on, and
        // ECOOP_AND without that bit turns it off.
        DWORD opts = w->isReadOnly() ? ECO_READONLY : 0;
        switch (wParam) {
        case ECOOP_SET: opts = (DWORD)lParam; break;
        case ECOOP_OR: opts |= (DWORD)lParam; break;
        case ECOOP_AND: opts &= (DWORD)lParam; break;
        case ECOOP_XOR: opts ^= (DWORD)lParam; break;
        default: break;
        }
        w->setReadOnly(opts & ECO_READONLY);
        *result = (LRESULT)opts;
        return true;
    }
    case EM_GETOPTIONS: *result = w->isReadOnly() ? ECO_READONLY : 0; return true;
    case EM_POSFROMCHAR: {
        // The rich edit's form: the point comes back through wParam, the position in lParam.
        auto* pt = reinterpret_cast<POINT*>(wParam);
        QTextCursor c(w->document());
        // setPosition needs a position inside the document, so values beyond the text are limited
        // to its end.
        c.setPosition(std::clamp(qt((int)lParam), 0, (int)text.size()));
        QRect r = w->cursorRect(c);
        // cursorRect is relative to the viewport, but callers work in coordinates of the whole
        // control. EM_CHARFROMPOS maps the other way.
        QPoint p = w->viewport()->mapTo(w, r.topLeft());
        if (pt) *pt = POINT {p.x(), p.y()};
        *result = 0;
        return true;
    }
    case EM_CHARFROMPOS: {
        auto* pt = reinterpret_cast<const POINT*>(lParam);
        if (!pt) return true;
        *result = win(w->cursorForPosition(w->viewport()->mapFrom(w, QPoint(pt->x, pt->y))).position());
        return true;
    }
    case EM_GETTEXTRANGE: {
        auto* tr = reinterpret_cast<TEXTRANGE*>(lParam);
        *result = 0;
        if (!tr || !tr->lpstrText) return true;
        int s = qt(tr->chrg.cpMin), e = qt(tr->chrg.cpMax);
        // A range whose end lies before its start gives an empty string instead of a negative
        // length, which mid() would take as "to the end".
        CString part = WinText(text.mid(s, std::max(0, e - s)), true);
        // Copies the terminating zero too, so the caller's buffer needs one byte more than the
        // text. GetTextRange sizes its buffer for this.
        memcpy(tr->lpstrText, (const char*)part, (size_t)part.GetLength() + 1);
        *result = part.GetLength();
        return true;
    }
    case EM_GETSELTEXT: {
        QTextCursor c = w->textCursor();
        CString part = WinText(text.mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()), true);
        // With a null buffer only the length is returned.
        if (lParam) memcpy(reinterpret_cast<char*>(lParam), (const char*)part, (size_t)part.GetLength() + 1);
        *result = part.GetLength();
        return true;
    }
    case EM_FINDTEXT: {
        auto* ft = reinterpret_cast<const FINDTEXT*>(lParam);
        *result = -1;
        if (!ft || !ft->lpstrText) return true;
        int s = qt(ft->chrg.cpMin), e = ft->chrg.cpMax < 0 ? (int)text.size() : qt(ft->chrg.cpMax);
        Qt::CaseSensitivity cs = (wParam & FR_MATCHCASE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        QString what = QtText(ft->lpstrText, true);
        int at = text.indexOf(what, s, cs);
        // Checking the first match is enough: if it runs past the end of the range, later ones do
        // too. The result is the start of the match as a byte position, or the -1 set above.
        if (at >= 0 && at + what.size() <= e) *result = win(at);
        return true;
    }
    case EM_HIDESELECTION: return true;
    case EM_CANPASTE: *result = TRUE; return true;
    case EM_SETPARAFORMAT:
    case EM_GETPARAFORMAT: {
        auto* pf = reinterpret_cast<PARAFORMAT*>(lParam);
        if (!pf) return true;
        QTextCursor c = w->textCursor();
        if (message == EM_SETPARAFORMAT) {
            if (pf->dwMask & PFM_ALIGNMENT) {
                QTextBlockFormat b;
                b.setAlignment(pf->wAlignment == PFA_CENTER ? Qt::AlignHCenter : pf->wAlignment == PFA_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
                // Alignment belongs to paragraphs: the merge reaches each paragraph the selection
                // touches, or the caret's own if nothing is selected.
                c.mergeBlockFormat(b);
            }
        } else {
            Qt::Alignment a = c.blockFormat().alignment();
            pf->dwMask = PFM_ALIGNMENT;
            pf->wAlignment = (a & Qt::AlignHCenter) ? PFA_CENTER : (a & Qt::AlignRight) ? PFA_RIGHT : PFA_LEFT;
        }
        *result = TRUE;
        return true;
    }
    case EM_STREAMIN: {
        auto* es = reinterpret_cast<EDITSTREAM*>(lParam);
        *result = 0;
        if (!es || !es->pfnCallback) return true;
        // All data is gathered before it is decoded, so a two-byte character or an RTF control
        // word may be split between two callbacks.
        std::string data;
        BYTE buffer[4096];
        for (;;) {
            LONG got = 0;
            DWORD err = es->pfnCallback(es->dwCookie, buffer, (LONG)sizeof buffer, &got);
            // An error ends the reading and is reported in dwError; what arrived before it is
            // still inserted. A count of zero is the normal end.
            if (err) {
                es->dwError = err;
                break;
            }
            if (got <= 0) break;
            data.append(reinterpret_cast<const char*>(buffer), (size_t)got);
        }
        // The low byte holds the format and the higher bits hold flags such as SFF_SELECTION, so
        // it is masked before the comparison.
        bool rtf = (wParam & 0xFF) == SF_RTF || (wParam & 0xFF) == SF_RTFNOOBJS || ((wParam & SF_RTF) && LooksRtf(data.c_str()));
        if (wParam & SFF_SELECTION) {
            QTextCursor c = w->textCursor();
            // InsertText may insert several runs one after another, so the old selection is
            // removed once beforehand.
            c.removeSelectedText();
            InsertText(w, c, data, rtf);
            w->setTextCursor(c);
        } else {
            ReplaceAll(w, data, rtf);
        }
        *result = (LRESULT)data.size();
        return true;
    }
    case EM_STREAMOUT: {
        auto* es = reinterpret_cast<EDITSTREAM*>(lParam);
        *result = 0;
        if (!es || !es->pfnCallback) return true;
        QTextCursor c = w->textCursor();
        QString part = (wParam & SFF_SELECTION) ? text.mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()) : text;
        CString out = WinText(part, true);
        LONG done = 0;
        while (done < out.GetLength()) {
            LONG wrote = 0;
            // At most 4096 bytes are offered at a time, and a two-byte character may be split
            // between two calls.
            LONG chunk = std::min<LONG>(4096, out.GetLength() - done);
            DWORD err = es->pfnCallback(es->dwCookie, reinterpret_cast<LPBYTE>(const_cast<char*>(out.c_str()) + done), chunk, &wrote);
            // A callback that takes nothing ends the output even without an error; otherwise the
            // loop would never finish.
            if (err || wrote <= 0) {
                es->dwError = err;
                break;
            }
            // Moves on by what was taken, not by what was offered: if 1000 of 4096 bytes were
            // written, the next call starts at byte 1000.
            done += wrote;
        }
        *result = done;
        return true;
    }
    default: return HandleTextMessage(w, message, wParam, lParam, result);
    }
}

// Makes the widget with its font, background and initial text. The signals are connected last, so
// filling in the window text sends no notices.
QWidget* CreateRich(const CREATESTRUCT& cs) {
    auto* w = new RichW((DWORD)cs.style);
    ApplyClassicLook(w);
    QFont f = ToQFont(nullptr);
    w->document()->setDefaultFont(f);
    w->setFont(f);
    ApplyBackground(w);
    if (cs.lpszName && *cs.lpszName) ReplaceAll(w, cs.lpszName, LooksRtf(cs.lpszName));
    QObject::connect(w, &QTextEdit::textChanged, w, [w] {
        if (!(w->m_eventMask & ENM_CHANGE)) return;
        // The widget can change while no window handle belongs to it; there is then nobody to
        // notify.
        if (HWND h = HandleFromWidget(w)) NotifyCommand(h, EN_CHANGE);
    });
    QObject::connect(w, &QTextEdit::cursorPositionChanged, w, [w] {
        if (!(w->m_eventMask & ENM_SELCHANGE)) return;
        HWND h = HandleFromWidget(w);
        if (!h) return;
        // The selection is reported in the caller's byte positions, so both ends are converted
        // against the text as it is now.
        QString text = w->toPlainText();
        QTextCursor c = w->textCursor();
        SELCHANGE sc {};
        sc.chrg = CHARRANGE {WinPosFromQt(text, c.selectionStart(), true), WinPosFromQt(text, c.selectionEnd(), true)};
        sc.seltyp = c.hasSelection() ? 1 : 0;
        NotifyParent(h, &sc.nmhdr, EN_SELCHANGE);
    });
    return w;
}

// Registers the same widget and handler under three class names during static initialisation, so a
// window created by any of these names gets this control.
const bool kRichClasses = [] {
    WndClassInfo info;
    info.style = CS_DBLCLKS;
    info.createWidget = CreateRich;
    info.proc = RichProc;
    info.makeObject = []() -> CWnd* { return new CRichEditCtrl; };
    RegisterWndClass("RICHEDIT", info);
    RegisterWndClass("RichEdit20A", info);
    return RegisterWndClass("RichEdit20W", info);
}();

}  // namespace

// ---- CRichEditCtrl -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("RICHEDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CRichEditCtrl::GetLineCount() const { return (int)::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0); }
int CRichEditCtrl::GetFirstVisibleLine() const { return (int)::SendMessage(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0); }
BOOL CRichEditCtrl::GetModify() const { return (BOOL)::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0); }
void CRichEditCtrl::SetModify(BOOL bModified) { SendMessage(EM_SETMODIFY, (WPARAM)bModified, 0); }
void CRichEditCtrl::GetRect(LPRECT lpRect) const { ::SendMessage(m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
CPoint CRichEditCtrl::GetCharPos(long lChar) const {
    POINT p {0, 0};
    ::SendMessage(m_hWnd, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), (LPARAM)lChar);
    return CPoint(p.x, p.y);
}
CPoint CRichEditCtrl::PosFromChar(UINT nChar) const { return GetCharPos((long)nChar); }
int CRichEditCtrl::CharFromPos(CPoint pt) const {
    POINT p = pt;
    return (int)::SendMessage(m_hWnd, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&p));
}
void CRichEditCtrl::SetOptions(WORD wOp, DWORD dwFlags) { SendMessage(EM_SETOPTIONS, wOp, (LPARAM)dwFlags); }
UINT CRichEditCtrl::GetOptions() const { return (UINT)::SendMessage(m_hWnd, EM_GETOPTIONS, 0, 0); }
BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly) { return (BOOL)SendMessage(EM_SETREADONLY, (WPARAM)bReadOnly, 0); }
int CRichEditCtrl::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
    // EM_GETLINE reads the buffer's size from its first two bytes, so the buffer must hold at
    // least a WORD. A WORD also limits the size passed on to 65535.
    if (!lpszBuffer || nMaxLength < 2) return 0;
    *reinterpret_cast<WORD*>(lpszBuffer) = (WORD)std::min(nMaxLength, 0xFFFF);
    return (int)::SendMessage(m_hWnd, EM_GETLINE, (WPARAM)nIndex, reinterpret_cast<LPARAM>(lpszBuffer));
}
long CRichEditCtrl::GetTextLength() const { return (long)::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0); }
void CRichEditCtrl::LimitText(long nChars) { SendMessage(EM_EXLIMITTEXT, 0, (LPARAM)nChars); }
long CRichEditCtrl::LineIndex(int nLine) const { return (long)::SendMessage(m_hWnd, EM_LINEINDEX, (WPARAM)(intptr_t)nLine, 0); }
int CRichEditCtrl::LineLength(int nLine) const { return (int)::SendMessage(m_hWnd, EM_LINELENGTH, (WPARAM)(intptr_t)nLine, 0); }
long CRichEditCtrl::LineFromChar(long nIndex) const { return (long)::SendMessage(m_hWnd, EM_EXLINEFROMCHAR, 0, (LPARAM)nIndex); }
void CRichEditCtrl::LineScroll(int nLines, int nChars) { SendMessage(EM_LINESCROLL, (WPARAM)(intptr_t)nChars, nLines); }
void CRichEditCtrl::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
    // Null is turned into an empty string, which deletes the selection.
    SendMessage(EM_REPLACESEL, (WPARAM)bCanUndo, reinterpret_cast<LPARAM>(lpszNewText ? lpszNewText : ""));
}
void CRichEditCtrl::GetSel(CHARRANGE& cr) const { ::SendMessage(m_hWnd, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }
void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
    CHARRANGE cr {};
    GetSel(cr);
    nStartChar = cr.cpMin;
    nEndChar = cr.cpMax;
}
void CRichEditCtrl::SetSel(CHARRANGE& cr) { SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }
void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
    CHARRANGE cr {(LONG)nStartChar, (LONG)nEndChar};
    SetSel(cr);
}
CString CRichEditCtrl::GetSelText() const {
    CHARRANGE cr {};
    GetSel(cr);
    CString s;
    ::SendMessage(m_hWnd, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(s.GetBuffer((cr.cpMax - cr.cpMin) * 2 + 4)));
    s.ReleaseBuffer();
    return s;
}
long CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const {
    TEXTRANGE tr {};
    tr.chrg = CHARRANGE {nFirst, nLast};
    // A negative nLast means up to the end. The whole text length is then taken as the size, which
    // is enough whatever nFirst is.
    int len = nLast < 0 ? (int)GetTextLength() : nLast - nFirst;
    tr.lpstrText = refString.GetBuffer(std::max(0, len) * 2 + 4);
    long n = (long)::SendMessage(m_hWnd, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr));
    // Sets the string's length from the terminating zero the handler copied; until then the buffer
    // must not be used as a CString.
    refString.ReleaseBuffer();
    return n;
}
void CRichEditCtrl::HideSelection(BOOL bHide, BOOL bPerm) { SendMessage(EM_HIDESELECTION, (WPARAM)bHide, bPerm); }
long CRichEditCtrl::FindText(DWORD dwFlags, FINDTEXT* pFindText) const {
    return (long)::SendMessage(m_hWnd, EM_FINDTEXT, dwFlags, reinterpret_cast<LPARAM>(pFindText));
}
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const {
    return (DWORD)::SendMessage(m_hWnd, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
}
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
    return (DWORD)::SendMessage(m_hWnd, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf) {
    return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
}
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf) {
    return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}
BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& cf) {
    // SCF_WORD needs SCF_SELECTION beside it, as the handler looks at it only within that case.
    return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&cf));
}
BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& pf) { return (BOOL)SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)); }
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL bSysColor, COLORREF cr) {
    return (COLORREF)SendMessage(EM_SETBKGNDCOLOR, (WPARAM)bSysColor, (LPARAM)cr);
}
DWORD CRichEditCtrl::GetEventMask() const { return (DWORD)::SendMessage(m_hWnd, EM_GETEVENTMASK, 0, 0); }
DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask) { return (DWORD)SendMessage(EM_SETEVENTMASK, 0, (LPARAM)dwEventMask); }
BOOL CRichEditCtrl::SetTargetDevice(HDC hDC, long lLineWidth) {
    // Pass a null hDC with width 0 to wrap at the control's edge, or with width 1 for no wrapping;
    // a real hDC makes the width a line length in twips.
    return (BOOL)SendMessage(EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(hDC), (LPARAM)lLineWidth);
}
long CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es) {
    // Returns the number of bytes read from the callback, not the length of the resulting text,
    // which is shorter for RTF. Check es.dwError for a failure.
    return (long)SendMessage(EM_STREAMIN, (WPARAM)nFormat, reinterpret_cast<LPARAM>(&es));
}
long CRichEditCtrl::StreamOut(int nFormat, EDITSTREAM& es) {
    return (long)SendMessage(EM_STREAMOUT, (WPARAM)nFormat, reinterpret_cast<LPARAM>(&es));
}
BOOL CRichEditCtrl::CanUndo() const { return (BOOL)::SendMessage(m_hWnd, EM_CANUNDO, 0, 0); }
BOOL CRichEditCtrl::Undo() { return (BOOL)SendMessage(EM_UNDO, 0, 0); }
void CRichEditCtrl::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER, 0, 0); }
void CRichEditCtrl::Clear() { SendMessage(WM_CLEAR, 0, 0); }
void CRichEditCtrl::Copy() { SendMessage(WM_COPY, 0, 0); }
void CRichEditCtrl::Cut() { SendMessage(WM_CUT, 0, 0); }
void CRichEditCtrl::Paste() { SendMessage(WM_PASTE, 0, 0); }
