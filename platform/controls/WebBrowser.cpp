// The web browser control (class "WebBrowser") over a QTextBrowser. The page's HTML is kept as
// loaded and written; what is shown is that HTML with its scripts taken out and its frames of
// local pages replaced by those pages' bodies. Resources load from local files only.
#include <atomic>
#include <cstring>

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>

#include "platform/controls/WebBrowser.h"
#include "platform/controls/detail/ControlImpl.h"
#include "platform/core/File.h"
#include "platform/gdi/detail/GdiImpl.h"

using namespace platform::detail;

namespace {

// The class's messages (the methods of CWebBrowser send them).
enum : UINT {
    WBM_NAVIGATE = WM_USER + 0x500,  // lParam the address (GBK); TRUE when loaded
    WBM_GETURL,                      // lParam CString*
    WBM_HASDOCUMENT,
    WBM_SETBODY,                     // lParam the HTML (GBK)
    WBM_GETHEAD,                     // lParam CString*
    WBM_SETHASH,                     // lParam the hash
    WBM_GETHTML,                     // lParam CString*
    WBM_GETTEXT,                     // lParam CString*
    WBM_LOADED,                      // posted to itself after a page loaded
    WBM_SHOWPAGE,                    // wParam the address, lParam the HTML (GBK); TRUE
};

constexpr qint64 kMaxPageBytes = 1 << 20;
constexpr qint64 kMaxFrameBytes = 64 << 10;

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

// Without a program to open an address with, Qt warns on stderr; the callers then show the
// page themselves, so the warnings of the attempt (on its own thread) are left out.
std::atomic<QtMessageHandler> g_handlerOutsideOpen { nullptr };
std::atomic<const QThread*> g_openingThread { nullptr };  // other threads log meanwhile

void QuietOpenHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && QThread::currentThread() == g_openingThread) return;
    g_handlerOutsideOpen.load()(type, context, message);
}

bool OpenWithDesktop(const char* url) {
    g_openingThread = QThread::currentThread();
    // The handler it stands in for is known before it is in place: other threads may log.
    g_handlerOutsideOpen = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(QuietOpenHandler);
    const bool opened = QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray(url)));
    qInstallMessageHandler(g_handlerOutsideOpen);
    g_openingThread = nullptr;
    return opened;
}
platform::ExternalUrlOpener g_opener = OpenWithDesktop;

const QRegularExpression::PatternOptions kHtmlPattern =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// The local file of an address: a path, or a file: URL. Empty for anything else.
QString LocalPath(const QString& address, const QString& baseDir) {
    static const QRegularExpression scheme("^([A-Za-z][A-Za-z0-9+.-]*):");
    QString path = address.trimmed();
    QRegularExpressionMatch m = scheme.match(path);
    if (m.hasMatch()) {
        if (m.captured(1).compare("file", Qt::CaseInsensitive) != 0) return QString();
        path = QUrl(path).toLocalFile();
        if (path.isEmpty()) return QString();
    }
    if (path.isEmpty()) return QString();
    std::string native = platform::NativePath(platform::detail::FromQString(path).c_str());
    QString resolved = QString::fromStdString(native);
    if (!resolved.startsWith('/') && !baseDir.isEmpty()) {
        native = platform::NativePath(platform::detail::FromQString(baseDir + "/" + path).c_str());
        resolved = QString::fromStdString(native);
    }
    return resolved;
}

// A GBK page file, at most `limit` bytes; false when it cannot be read.
bool ReadPage(const QString& path, qint64 limit, QString& out) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.read(limit);
    out = GbkToQString(std::string_view(bytes.constData(), (size_t)bytes.size()));
    return true;
}

QString BodyOf(const QString& html) {
    static const QRegularExpression body("<body\\b[^>]*>(.*?)(</body\\s*>|$)", kHtmlPattern);
    QRegularExpressionMatch m = body.match(html);
    return m.hasMatch() ? m.captured(1) : html;
}

// HTML collapses only ASCII white space; the rich-text importer would also fold the
// ideographic space (U+3000) that indents Chinese paragraphs. Runs of it outside tags are
// kept as they are written.
QString KeepIdeographicSpaces(const QString& html) {
    QString out;
    out.reserve(html.size());
    bool inTag = false;
    for (qsizetype i = 0; i < html.size();) {
        const QChar c = html[i];
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        if (inTag || c != QChar(0x3000)) {
            out += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < html.size() && html[end] == QChar(0x3000)) ++end;
        out += "<span style=\"white-space:pre-wrap\">" + html.mid(i, end - i) + "</span>";
        i = end;
    }
    return out;
}

class BrowserW : public QTextBrowser {
public:
    BrowserW() {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        QObject::connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { OnLink(url); });
    }

    QString m_source;  // the page as loaded and written
    QString m_url;
    QString m_dir;     // the page's folder, for its relative addresses
    bool m_loaded { false };

    bool Navigate(const QString& address) {
        const QString path = LocalPath(address, m_dir);
        QString html;
        if (path.isEmpty() || !ReadPage(path, kMaxPageBytes, html)) return false;
        m_source = html;
        m_url = QUrl::fromLocalFile(path).toString();
        m_dir = QFileInfo(path).absolutePath();
        document()->setBaseUrl(QUrl::fromLocalFile(m_dir + "/"));
        m_loaded = true;
        Render();
        return true;
    }

    // A page the program fetched itself: nothing of it is read from disk, and its relative links
    // lead to its own site.
    bool ShowPage(const QString& html, const QString& address) {
        m_source = html;
        m_url = address;
        m_dir.clear();
        document()->setBaseUrl(QUrl());
        m_loaded = true;
        Render();
        return true;
    }

    bool SetBody(const QString& inner) {
        if (!m_loaded) return false;
        static const QRegularExpression open("<body\\b[^>]*>", QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression close("</body\\s*>", QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch o = open.match(m_source);
        if (!o.hasMatch()) {
            static const QRegularExpression htmlEnd("</html\\s*>", QRegularExpression::CaseInsensitiveOption);
            QRegularExpressionMatch e = htmlEnd.match(m_source);
            const qsizetype at = e.hasMatch() ? e.capturedStart() : m_source.size();
            m_source.insert(at, "<body>" + inner + "</body>");
        } else {
            const qsizetype from = o.capturedEnd();
            QRegularExpressionMatch c = close.match(m_source, from);
            const qsizetype to = c.hasMatch() ? c.capturedStart() : m_source.size();
            m_source.replace(from, to - from, inner);
        }
        Render();
        return true;
    }

    QString Head() const {
        static const QRegularExpression head("<head\\b[^>]*>.*?</head\\s*>", kHtmlPattern);
        QRegularExpressionMatch m = head.match(m_source);
        return m.hasMatch() ? m.captured(0) : QString();
    }

    void SetHash(const QString& hash) {
        const QString name = hash.startsWith('#') ? hash.mid(1) : hash;
        if (name.isEmpty()) verticalScrollBar()->setValue(0);
        else scrollToAnchor(name);
    }

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        // Images and style sheets of the page's own folder or of other local files; nothing
        // from the network.
        const QUrl url = name.isRelative() ? document()->baseUrl().resolved(name) : name;
        if (!url.isLocalFile()) return QVariant();
        return QTextBrowser::loadResource(type, url);
    }

private:
    void Render() {
        static const QRegularExpression script("<script\\b[^>]*>.*?(</script\\s*>|$)", kHtmlPattern);
        static const QRegularExpression frame("<iframe\\b([^>]*)>.*?(</iframe\\s*>|$)", kHtmlPattern);
        QString shown = m_source;
        shown.remove(script);
        QString out;
        qsizetype done = 0;
        QRegularExpressionMatchIterator it = frame.globalMatch(shown);
        while (it.hasNext()) {
            QRegularExpressionMatch m = it.next();
            out += shown.mid(done, m.capturedStart() - done);
            out += FrameContent(m.captured(1));
            done = m.capturedEnd();
        }
        out += shown.mid(done);
        setHtml(KeepIdeographicSpaces(out));
    }

    // A frame shows the body of its local page, without frames or scripts of its own.
    QString FrameContent(const QString& attributes) const {
        static const QRegularExpression src("\\bsrc\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))",
                                            QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch m = src.match(attributes);
        if (!m.hasMatch()) return QString();
        QString address = m.captured(2);
        if (address.isEmpty()) address = m.captured(3);
        if (address.isEmpty()) address = m.captured(4);
        const QString path = LocalPath(address, m_dir);
        QString html;
        if (path.isEmpty() || !ReadPage(path, kMaxFrameBytes, html)) return QString();
        static const QRegularExpression nested("<(script|iframe)\\b[^>]*>.*?(</\\1\\s*>|$)", kHtmlPattern);
        return "<div>" + BodyOf(html).remove(nested) + "</div>";
    }

    void OnLink(const QUrl& link) {
        const QUrl site(m_url);
        const QUrl url = link.isRelative() && IsWebAddress(site) && !link.path().isEmpty() ? site.resolved(link) : link;
        if (IsWebAddress(url)) {
            if (g_opener) g_opener(url.toEncoded().constData());
            return;
        }
        if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) scrollToAnchor(url.fragment());
    }
};

bool BrowserProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* w = ControlWidget<BrowserW>(h);
    if (!w) return false;
    switch (message) {
    case WM_NCCREATE: RouteInput(w->viewport(), h); return false;
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS; return true;
    case WBM_NAVIGATE:
        *result = w->Navigate(ToQString(reinterpret_cast<const char*>(lParam)));
        if (*result) ::PostMessage(h, WBM_LOADED, 0, 0);
        return true;
    case WBM_SHOWPAGE:
        *result = w->ShowPage(ToQString(reinterpret_cast<const char*>(lParam)), ToQString(reinterpret_cast<const char*>(wParam)));
        ::PostMessage(h, WBM_LOADED, 0, 0);
        return true;
    case WBM_LOADED: {
        NMHDR hdr {};
        NotifyParent(h, &hdr, WBN_DOCUMENTCOMPLETE);
        *result = 0;
        return true;
    }
    case WBM_GETURL: *reinterpret_cast<CString*>(lParam) = FromQString(w->m_url); return true;
    case WBM_HASDOCUMENT: *result = w->m_loaded; return true;
    case WBM_SETBODY: *result = w->SetBody(ToQString(reinterpret_cast<const char*>(lParam))); return true;
    case WBM_GETHEAD: *reinterpret_cast<CString*>(lParam) = FromQString(w->Head()); return true;
    case WBM_SETHASH:
        w->SetHash(ToQString(reinterpret_cast<const char*>(lParam)));
        *result = w->m_loaded;
        return true;
    case WBM_GETHTML: *reinterpret_cast<CString*>(lParam) = FromQString(w->m_source); return true;
    case WBM_GETTEXT: *reinterpret_cast<CString*>(lParam) = WinText(w->toPlainText(), true); return true;
    default: return false;
    }
}

QWidget* CreateBrowser(const CREATESTRUCT&) {
    auto* w = new BrowserW;
    ApplyClassicLook(w);
    QFont f = ToQFont(nullptr);
    w->document()->setDefaultFont(f);
    w->setFont(f);
    return w;
}

const bool kBrowserClass = [] {
    WndClassInfo info;
    info.style = CS_DBLCLKS;
    info.createWidget = CreateBrowser;
    info.proc = BrowserProc;
    return RegisterWndClass("WebBrowser", info);
}();

CString Query(const CWebBrowser* p, UINT message) {
    CString out;
    ::SendMessage(p->GetSafeHwnd(), message, 0, reinterpret_cast<LPARAM>(&out));
    return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CWebBrowser, CWnd)

BOOL CWebBrowser::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("WebBrowser", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CWebBrowser::Navigate(const char* pszUrl) {
    return pszUrl ? (BOOL)SendMessage(WBM_NAVIGATE, 0, reinterpret_cast<LPARAM>(pszUrl)) : FALSE;
}
BOOL CWebBrowser::ShowPage(const char* pszHtml, const char* pszAddress) {
    return (BOOL)SendMessage(WBM_SHOWPAGE, reinterpret_cast<WPARAM>(pszAddress ? pszAddress : ""),
                             reinterpret_cast<LPARAM>(pszHtml ? pszHtml : ""));
}
CString CWebBrowser::GetLocationURL() const { return Query(this, WBM_GETURL); }
BOOL CWebBrowser::HasDocument() const { return (BOOL)::SendMessage(m_hWnd, WBM_HASDOCUMENT, 0, 0); }
BOOL CWebBrowser::SetBodyInnerHtml(const char* pszHtml) {
    return (BOOL)SendMessage(WBM_SETBODY, 0, reinterpret_cast<LPARAM>(pszHtml ? pszHtml : ""));
}
CString CWebBrowser::GetHeadOuterHtml() const { return Query(this, WBM_GETHEAD); }
BOOL CWebBrowser::SetLocationHash(const char* pszHash) {
    return (BOOL)SendMessage(WBM_SETHASH, 0, reinterpret_cast<LPARAM>(pszHash ? pszHash : ""));
}
CString CWebBrowser::GetDocumentHtml() const { return Query(this, WBM_GETHTML); }
CString CWebBrowser::GetDocumentText() const { return Query(this, WBM_GETTEXT); }

namespace platform {

bool ShellOpen(const char* pszTarget) {
    if (!pszTarget || !*pszTarget || !g_opener) return false;
    if (std::strncmp(pszTarget, "http://", 7) == 0 || std::strncmp(pszTarget, "https://", 8) == 0)
        return OpenExternalUrl(pszTarget);
    const QString path = QString::fromStdString(NativePath(pszTarget));
    if (!QFileInfo(path).isFile()) return false;
    return g_opener(QUrl::fromLocalFile(path).toEncoded().constData());
}

ExternalUrlOpener SetExternalUrlOpener(ExternalUrlOpener opener) {
    ExternalUrlOpener old = g_opener;
    g_opener = opener;
    return old;
}

bool OpenExternalUrl(const char* pszUrl) {
    if (!pszUrl) return false;
    const QUrl url = QUrl::fromEncoded(QByteArray(pszUrl), QUrl::StrictMode);
    if (!IsWebAddress(url) || !g_opener) return false;
    return g_opener(url.toEncoded().constData());
}

}  // namespace platform
