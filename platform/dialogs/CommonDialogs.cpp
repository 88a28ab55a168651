// The common dialogs over Qt's own file, colour and font dialogs. Their records carry the
// starting values and the answer in GBK, as the Windows records do.
#include <QColorDialog>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTreeView>

#include <cstring>

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Module.h"
#include "platform/wm/WinThread.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/core/Gbk.h"
#include "platform/core/Sync.h"
#include "platform/dialogs/detail/DialogImpl.h"
#include "platform/wm/detail/WndImpl.h"
#include "platform/gdi/detail/GdiImpl.h"

using namespace platform::detail;

namespace {

// The system's own dialogs (files, colours, fonts, printing) speak the program's Chinese, as they
// would on the system the program was made for; without Qt's translations they stay English.
void LoadSystemDialogTexts() {
    // The application owns the translator through the parent link, as installTranslator takes no
    // ownership. It has to stay alive as long as texts are looked up in it; one that found no file
    // is deleted at once.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

// Static initialisation hands the function over instead of calling it, because it needs an
// application instance to attach the translator to. The comma expression only gives the constant a
// value.
const bool kSystemDialogTexts = (AddApplicationSetup(LoadSystemDialogTexts), true);

}  // namespace

// ---- CCommonDialog -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd) : CDialog((UINT)0, pParentWnd) { m_lpszTemplateName = nullptr; }

void CCommonDialog::OnOK() { EndDialog(IDOK); }
void CCommonDialog::OnCancel() { EndDialog(IDCANCEL); }

HWND CCommonDialog::OwnerWindow() { return PreModal(); }

// The result starts as IDCANCEL, so a hook that returns without settling one counts as a cancelled
// dialog.
INT_PTR CCommonDialog::RunHook() {
    m_nModalResult = IDCANCEL;
    RunModalHook(this);
    return m_nModalResult;
}

// Runs a Qt dialog for the file, colour and font dialogs alike. Both scope objects must live until
// exec returns; they end in reverse order, the callback mark first and the modal scope after it.
int platform::detail::ExecQtModal(QDialog& dialog) {
    ShowWaitingModals();
    ModalScope modal(nullptr);
    // A disabled owner disables its child windows with it: the dialog takes input again.
    dialog.setEnabled(true);
    InQtCallback inCallback;
    return dialog.exec();
}

namespace {

// Gives the top-level window around the owner, since the handle may be that of a child control. A
// handle without a widget gives null, and the Qt dialog then has no parent.
QWidget* QtOwner(HWND owner) {
    QWidget* w = WidgetFromHandle(owner);
    return w ? w->window() : nullptr;
}

}  // namespace

// ---- File dialogs --------------------------------------------------------------------------

namespace platform {

// Turns a filter list into pairs of description and patterns. "Text|*.txt;*.log|All|*.*||" gives
// Text with two patterns and All with one. The record's form separates with '\0' instead and ends
// at the first empty string. A description left without a partner at the end is dropped.
std::vector<FileFilter> SplitFileFilter(const char* filter, bool nulSeparated) {
    std::vector<FileFilter> out;
    if (!filter) return out;
    std::vector<std::string> parts;
    if (nulSeparated) {
        for (const char* p = filter; *p; p += strlen(p) + 1) parts.emplace_back(p);
    } else {
        std::string cur;
        for (const char* p = filter; *p; ++p) {
            if (*p == '|') {
                parts.push_back(cur);
                cur.clear();
            } else {
                cur += *p;
            }
        }
        if (!cur.empty()) parts.push_back(cur);
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break;  // "||" ends the list
        FileFilter f;
        f.description = CString(parts[i]);
        CString pats(parts[i + 1]);
        int pos = 0;
        for (CString tok = pats.Tokenize(";", pos); pos >= 0; tok = pats.Tokenize(";", pos)) {
            tok.Trim();
            // Blanks around a pattern are trimmed first, so "*.txt; *.log" gives two clean
            // patterns and a stretch of blanks gives none.
            if (!tok.IsEmpty()) f.patterns.push_back(tok);
        }
        out.push_back(f);
    }
    return out;
}

}  // namespace platform

namespace {

// The order is that of QFileSystemModel's own columns, as the values are compared with its column
// numbers; the last one is the count.
enum FileListColumn { kNameColumn, kSizeColumn, kTypeColumn, kDateColumn, kFileListColumns };

// The file list as the system the program was made for shows it: the program's own names for
// its file types (those of the dialog's filters), sizes in whole KB, dates as numbers, all in
// Chinese whatever the desktop's language (Qt takes sizes, dates and types from the locale
// of the environment and names folders in English).
class CFileListTexts : public QIdentityProxyModel {
public:
    // Keeps a type name for each filter that can tell files apart: "Text (*.txt)" becomes "Text"
    // with the pattern *.txt. "*" and "*.*" are left out, because they would match nearly anything
    // and give its name to files of other types; a filter with nothing else adds no type.
    CFileListTexts(const std::vector<platform::FileFilter>& filters, QObject* parent) : QIdentityProxyModel(parent) {
        for (const auto& f : filters) {
            QString name = ToQString(f.description).trimmed();
            const qsizetype open = name.lastIndexOf(QLatin1Char('('));
            if (name.endsWith(QLatin1Char(')')) && open > 0) name = name.left(open).trimmed();
            QStringList patterns;
            for (const CString& p : f.patterns) {
                if (p != "*" && p != "*.*") patterns << ToQString(p);
            }
            if (!name.isEmpty() && !patterns.isEmpty()) m_Types.push_back({name, patterns});
        }
    }

    // Replaces only the displayed text of the size, type and date columns. Names, icons and other
    // roles pass through unchanged, as does everything when the source is not a file system model.
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == kNameColumn) return QIdentityProxyModel::data(index, role);
        // The index belongs to this proxy; the file model understands only its own, hence the
        // mapping.
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case kSizeColumn:
            // Rounds up to whole KB: 1 byte shows as 1 KB, 1025 bytes as 2 KB, and an empty file
            // as 0 KB. Folders show no size.
            return info.isDir() ? QString() : QLocale(QLocale::Chinese, QLocale::China).toString((info.size() + 1023) / 1024) + QStringLiteral(" KB");
        case kTypeColumn: return TypeOf(info);
        case kDateColumn: {  // in China time, as every time the program shows
            struct tm t {};
            // A time that cannot be converted leaves the cell blank. Below, tm_year counts from
            // 1900 and tm_mon from 0, so 124 and 2 print as 2024/03.
            if (!platform::LocalTime((time_t)info.lastModified().toSecsSinceEpoch(), &t)) return QString();
            return QString::asprintf("%04d/%02d/%02d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
        }
        default: return QIdentityProxyModel::data(index, role);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char16_t* const kHeaders[kFileListColumns] = {u"名称", u"大小", u"类型", u"修改日期"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kFileListColumns)
            return QString::fromUtf16(kHeaders[section]);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    // Folders are settled first, so one named "a.txt" is not taken for a text file. Then the first
    // filter that matches gives the name, in the order the dialog lists them. Otherwise the suffix
    // serves: "x.dat" shows as DAT followed by the word for file, and a name without a suffix as
    // that word alone.
    QString TypeOf(const QFileInfo& info) const {
        if (info.isDir()) return QString::fromUtf16(u"文件夹");
        for (const auto& [name, patterns] : m_Types) {
            if (QDir::match(patterns, info.fileName())) return name;
        }
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QString::fromUtf16(u"文件") : suffix.toUpper() + QString::fromUtf16(u" 文件");
    }

    std::vector<std::pair<QString, QStringList>> m_Types;  // the type's name, its patterns
};

// Every column but the name as wide as its texts, which the rows fetched later widen; the name
// takes the rest.
void ShowWholeColumns(QFileDialog& dialog) {
    // The view is found by its object name inside Qt's own dialog, so this works only with the
    // native dialog turned off. If there is no such view the columns stay as Qt sets them.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return;
    QHeaderView* header = view->header();
    // Otherwise the last column, the date, would take the spare width meant for the name.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    for (int c = kSizeColumn; c < kFileListColumns; ++c) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

}  // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags, LPCTSTR lpszFilter,
                         CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog) {
    // The record points into this object: the name and title buffers, the extension and the filter
    // text. Those members must outlive any use of m_ofn and must not be reallocated while it
    // points at them. The other methods read the answer through m_ofn.lpstrFile, not m_szFileName,
    // so they follow the pointer if it is set to another buffer.
    m_ofn.lStructSize = sizeof(OPENFILENAME);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    if (lpszDefExt) {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFileName) CopyGbk(m_szFileName, sizeof m_szFileName, lpszFileName);
    if (lpszFilter) {
        m_strFilter = lpszFilter;
        for (char& c : m_strFilter) {
            if (c == '|') c = '\0';
        }
        // With the string's own terminator this makes the double '\0' that ends the list, even
        // when the given filter had no closing "||".
        m_strFilter.push_back('\0');
        m_ofn.lpstrFilter = m_strFilter.c_str();
        m_ofn.nFilterIndex = 1;
    }
}

// The name the dialog settled on: the default extension added to a name without one, the
// offsets of the name and the extension, and the title.
void CFileDialog::FinishAnswer() {
    // Bounded by the buffer size, so a name that fills it without a terminator is not read past
    // its end.
    size_t used = strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile);
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && used + 1 < m_ofn.nMaxFile && m_ofn.lpstrFile[used + 1]) return;  // several files
    // Clears the rest so that the byte after the terminator is zero, which GetPathName and
    // GetNextPathName read as a single file.
    memset(m_ofn.lpstrFile + used, 0, m_ofn.nMaxFile - used);
    CString path(m_ofn.lpstrFile);
    int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    int dot = path.ReverseFind('.');
    // A dot before the last slash belongs to a folder. With "txt" as default, "/a.b/c" has its dot
    // at 2 and its slash at 4, so it becomes "/a.b/c.txt", with name offset 5 and extension offset
    // 7. Without a slash the index is -1 and the name starts at 0.
    if ((dot < 0 || dot < slash) && m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt && !(m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
        path += ".";
        path += m_ofn.lpstrDefExt;
        CopyGbk(m_ofn.lpstrFile, m_ofn.nMaxFile, path);
        dot = path.ReverseFind('.');
    }
    m_ofn.nFileOffset = (WORD)(slash + 1);
    m_ofn.nFileExtension = (WORD)(dot > slash ? dot + 1 : 0);
    if (m_ofn.lpstrFileTitle && m_ofn.nMaxFileTitle) CopyGbk(m_ofn.lpstrFileTitle, m_ofn.nMaxFileTitle, path.Mid(slash + 1));
}

INT_PTR CFileDialog::DoModal() {
    platform::CheckNoLockHeld("CFileDialog::DoModal");
    HWND owner = OwnerWindow();
    m_ofn.hwndOwner = owner;
    INT_PTR result;
    if (platform::detail::HasModalHook()) {
        // The hook stands in for the Qt dialog; an accepted answer still goes through FinishAnswer
        // below, so extension, offsets and title are worked out alike on both paths.
        result = RunHook();
    } else {
        QFileDialog dialog(QtOwner(owner));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        if (m_bOpenFileDialog) {
            dialog.setFileMode((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                               : (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                   : QFileDialog::AnyFile);
        }
        // Qt asks before overwriting unless told not to, while the Windows record asks only when
        // the flag is set, so the test is inverted.
        if (!(m_ofn.Flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (m_ofn.lpstrTitle) dialog.setWindowTitle(ToQString(m_ofn.lpstrTitle));
        const std::vector<platform::FileFilter> split = platform::SplitFileFilter(m_ofn.lpstrFilter, true);
        dialog.setProxyModel(new CFileListTexts(split, &dialog));
        // Follows setProxyModel so that the resize modes are set on the columns of the model the
        // view ends up showing.
        ShowWholeColumns(dialog);
        QStringList filters;
        for (const auto& f : split) {
            QStringList pats;
            for (const CString& p : f.patterns) pats << ToQString(p);
            QString desc = ToQString(f.description);
            QString list = pats.join(QLatin1Char(' '));
            // Qt takes the patterns from the parentheses at the end of a filter's text, so they
            // are added when the description does not already end with them: "Text" with two
            // patterns becomes "Text (*.txt *.log)".
            filters << (desc.endsWith(QLatin1Char('(') + list + QLatin1Char(')')) ? desc : desc + QStringLiteral(" (") + list + QLatin1Char(')'));
        }
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // nFilterIndex counts from 1; 0 is taken as the first filter, and an index past the
            // list leaves Qt's own choice.
            int index = std::max<int>(1, (int)m_ofn.nFilterIndex) - 1;
            if (index < filters.size()) dialog.selectNameFilter(filters[index]);
        }
        if (m_ofn.lpstrDefExt) dialog.setDefaultSuffix(ToQString(m_ofn.lpstrDefExt));
        QString start = ToQString(m_ofn.lpstrFile);
        // Replaced after the conversion from GBK, where a trail byte can have the value of a
        // backslash; in the QString only real backslashes match.
        start.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir) {
            QString dir = ToQString(m_ofn.lpstrInitialDir);
            dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
            dialog.setDirectory(dir);
        }
        // Comes after setDirectory, so a starting name with a full path can still move the dialog
        // to its own folder.
        if (!start.isEmpty()) dialog.selectFile(start);
        result = ExecQtModal(dialog) == QDialog::Accepted ? IDOK : IDCANCEL;
        if (result == IDOK) {
            QStringList files = dialog.selectedFiles();
            // Back to counting from 1; a filter that is not in the list gives 0.
            m_ofn.nFilterIndex = (DWORD)(filters.indexOf(dialog.selectedNameFilter()) + 1);
            if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && files.size() > 1) {
                // The folder, then each name, each ending in '\0', and a final '\0'.
                std::string buf = platform::Utf8ToGbk(QFileInfo(files.front()).absolutePath().toStdString());
                // Two files in /d give "/d", "x.txt" and "y.txt", each with its '\0', then one
                // more. GetNextPathName walks this layout.
                buf.push_back('\0');
                for (const QString& f : files) {
                    buf += platform::Utf8ToGbk(QFileInfo(f).fileName().toStdString());
                    buf.push_back('\0');
                }
                buf.push_back('\0');
                memcpy(m_ofn.lpstrFile, buf.data(), std::min<size_t>(buf.size(), m_ofn.nMaxFile));
                m_ofn.lpstrFile[m_ofn.nMaxFile - 1] = 0;
                // Leaves before FinishAnswer, whose offsets and title describe a single path.
                return IDOK;
            }
            CopyGbk(m_ofn.lpstrFile, m_ofn.nMaxFile, FromQString(files.value(0)));
        }
    }
    if (result == IDOK) FinishAnswer();
    return result;
}

CString CFileDialog::GetPathName() const {
    // With several files the buffer begins with the folder alone, so the first full path is built
    // by the iteration. The position is a local one, and a caller's own iteration is not
    // disturbed.
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.lpstrFile[strlen(m_ofn.lpstrFile) + 1]) {
        POSITION pos = GetStartPosition();
        return GetNextPathName(pos);
    }
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const {
    CString path = GetPathName();
    int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return path.Mid(slash + 1);
}

// Searches the bare name, so dots in folder names do not count. The last dot decides: "a.tar.gz"
// has the extension "gz" and, in GetFileTitle, the title "a.tar".
CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

BOOL CFileDialog::GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE; }

// A position is a pointer into the answer buffer, so it holds only while that buffer stays in
// place and unchanged. An empty answer gives null, which ends a loop before it starts.
POSITION CFileDialog::GetStartPosition() const {
    return m_ofn.lpstrFile && *m_ofn.lpstrFile ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

// Each call returns one path and moves pos to the next name, or to null after the last. For "/d",
// "x", "y" the start points at the folder, which is skipped: the first call returns "/d/x" and
// leaves pos at "y"; the second returns "/d/y", meets the final empty string and sets null.
CString CFileDialog::GetNextPathName(POSITION& pos) const {
    auto* p = reinterpret_cast<const char*>(pos);
    const char* buf = m_ofn.lpstrFile;
    if (!p) return CString();
    // A single file: the whole buffer is its path.
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || !buf[strlen(buf) + 1]) {
        pos = nullptr;
        return CString(buf);
    }
    if (p == buf) p += strlen(p) + 1;  // past the folder
    CString path = CString(buf) + "/" + p;
    p += strlen(p) + 1;
    pos = *p ? reinterpret_cast<POSITION>(const_cast<char*>(p)) : nullptr;
    return path;
}

// ---- Colour --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
    m_cc.lStructSize = sizeof(CHOOSECOLOR);
    m_cc.rgbResult = clrInit;
    // The flag is set only for a non-zero colour, but the Qt path below starts from rgbResult
    // either way, so black works as a starting colour too.
    m_cc.Flags = dwFlags | (clrInit ? CC_RGBINIT : 0);
    m_cc.lpCustColors = GetSavedCustomColors();
}

// One static array shared by the dialogs that keep the default pointer: custom colours chosen in
// one appear in the next, for as long as the process runs.
COLORREF* CColorDialog::GetSavedCustomColors() {
    static COLORREF colors[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return colors;
}

INT_PTR CColorDialog::DoModal() {
    platform::CheckNoLockHeld("CColorDialog::DoModal");
    HWND owner = OwnerWindow();
    m_cc.hwndOwner = owner;
    if (platform::detail::HasModalHook()) return RunHook();
    QColorDialog dialog(QtOwner(owner));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Qt keeps one set of custom colours for all its colour dialogs, so the record's sixteen are
    // loaded before each run and copied back only after OK. A null array skips both copies.
    for (int i = 0; i < 16 && m_cc.lpCustColors; ++i) QColorDialog::setCustomColor(i, ToQColor(m_cc.lpCustColors[i]));
    dialog.setCurrentColor(ToQColor(m_cc.rgbResult));
    // Returns before anything is written back, so a cancelled dialog leaves the record's colour
    // and custom colours as they were.
    if (ExecQtModal(dialog) != QDialog::Accepted) return IDCANCEL;
    m_cc.rgbResult = ToColorRef(dialog.selectedColor());
    for (int i = 0; i < 16 && m_cc.lpCustColors; ++i) m_cc.lpCustColors[i] = ToColorRef(QColorDialog::customColor(i));
    return IDOK;
}

// ---- Font ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
    m_cf.lStructSize = sizeof(CHOOSEFONT);
    m_cf.Flags = dwFlags;
    // The record points at this object's own copy, so the caller's initial LOGFONT is read here
    // and not written to later.
    m_cf.lpLogFont = &m_lf;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

INT_PTR CFontDialog::DoModal() {
    platform::CheckNoLockHeld("CFontDialog::DoModal");
    HWND owner = OwnerWindow();
    m_cf.hwndOwner = owner;
    INT_PTR result;
    if (platform::detail::HasModalHook()) {
        result = RunHook();
    } else {
        QFontDialog dialog(QtOwner(owner));
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        if (m_cf.Flags & CF_FIXEDPITCHONLY) dialog.setOption(QFontDialog::MonospacedFonts);
        if (m_cf.Flags & CF_INITTOLOGFONTSTRUCT) {
            // A temporary font handle lets ToQFont do the conversion; the QFont is a value of its
            // own, so the handle can go at once.
            HFONT h = ::CreateFontIndirect(&m_lf);
            QFont f = ToQFont(h);
            ::DeleteObject(h);
            // The dialog offers sizes in points, so a pixel size is converted at 96 dots per inch:
            // 16 pixels become 12 points.
            if (f.pixelSize() > 0) f.setPointSizeF(f.pixelSize() * 72.0 / 96.0);
            dialog.setCurrentFont(f);
        }
        if (ExecQtModal(dialog) != QDialog::Accepted) return IDCANCEL;
        QFont f = dialog.selectedFont();
        // pointSizeF is -1 for a font sized in pixels, hence the fallback.
        double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
        LOGFONT lf {};
        // The reverse step: 12 points give -16. A negative height means the height of the
        // characters, not of the whole line cell.
        lf.lfHeight = -(LONG)std::lround(points * 96.0 / 72.0);
        // Only two weights come back: any font Qt calls bold is stored as FW_BOLD, the rest as
        // FW_NORMAL.
        lf.lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = f.italic();
        lf.lfUnderline = (m_cf.Flags & CF_EFFECTS) && f.underline();
        lf.lfStrikeOut = (m_cf.Flags & CF_EFFECTS) && f.strikeOut();
        lf.lfCharSet = GB2312_CHARSET;
        CopyGbk(lf.lfFaceName, sizeof lf.lfFaceName, FromQString(f.family()));
        m_lf = lf;
        result = IDOK;
    }
    if (result == IDOK) {
        m_cf.iPointSize = GetSize();
        // Also fills a LOGFONT that m_cf was pointed at in place of m_lf.
        if (m_cf.lpLogFont && m_cf.lpLogFont != &m_lf) *m_cf.lpLogFont = m_lf;
    }
    return result;
}

void CFontDialog::GetCurrentFont(LPLOGFONT lplf) {
    if (lplf) *lplf = m_lf;
}

CString CFontDialog::GetFaceName() const { return CString(m_lf.lfFaceName); }

// Tenths of a point, as iPointSize holds them, at 96 dots per inch: a height of -16 or 16 gives
// 120, which is 12 points.
int CFontDialog::GetSize() const {
    LONG h = m_lf.lfHeight < 0 ? -m_lf.lfHeight : m_lf.lfHeight;
    return (int)std::lround(h * 720.0 / 96.0);
}
