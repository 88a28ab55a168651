// Printing: printer DCs over Qt's printers (a page image sent to the printer at EndPage), the
// print dialog, the view's print loop, and print preview.
#include "platform/afx/Print.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <climits>
#include <cmath>
#include <map>
#include <memory>

#include "platform/afx/App.h"
#include "platform/wm/Cursor.h"
#include "platform/gdi/DC.h"
#include "platform/core/EventLoop.h"
#include "platform/afx/Document.h"
#include "platform/core/File.h"
#include "platform/core/Sync.h"
#include "platform/dialogs/detail/DialogImpl.h"
#include "platform/afx/View.h"
#include "platform/gdi/detail/DCImpl.h"
#include "platform/gdi/detail/ImageDraw.h"
#include "platform/wm/detail/WndImpl.h"

using namespace platform::detail;

namespace {

// At 100 dpi an A4 sheet is roughly 827 by 1169 pixels, where the 300 dpi used for printing needs
// about 2480 by 3508, so a drawn preview page can be kept in memory cheaply.
const int kPreviewDpi = 100;  // preview pages are drawn at this resolution

// A non-empty path makes CPrintDialog skip the user and print to that file. The string lives
// inside the function so that it is constructed on first use, whatever order the program's other
// statics start in.
CString& OutputOverride() {
    static CString path;
    return path;
}

}  // namespace

namespace platform::detail {

// A printer (or a preview) as a device: the printable page as an image at the device's
// resolution, and the Qt printer the pages go to.
struct PrinterDevice {
    // StartDoc, StartPage and EndPage test this pointer, or the painter made from it, to tell a
    // real job from a preview.
    std::unique_ptr<QPrinter> printer;  // null for print preview
    // Declared after the printer so that it is destroyed first: a QPainter must not outlive the
    // device it paints on. It exists from a successful StartDoc until EndDoc or AbortDoc.
    std::unique_ptr<QPainter> painter;
    // One image serves all pages of a job. StartPage wipes it, so whoever wants to keep a page
    // must copy it before the next StartPage.
    QImage page;
    int dpi { 300 };
    QSize fullPx;          // the whole sheet
    QPoint offsetPx;       // where the printable area starts on it
    bool docStarted { false };
    bool pageStarted { false };
    // Counts the pages finished since StartDoc. StartPage uses it to tell the first page from the
    // later ones.
    int pagesDone { 0 };
};

// Answers from the page image and the sheet, so a program that measures the DC gets the same
// geometry that EndPage sends out. INT32_MIN marks an index that is not handled here.
int PrinterDeviceCaps(const PrinterDevice& p, int nIndex) {
    // Pixels to millimetres through inches: 2480 pixels at 300 dpi are 2480 * 25.4 / 300 = 209.97,
    // rounded to 210, the width of A4.
    auto mm = [&](int px) { return (int)std::lround(px * 25.4 / p.dpi); };
    switch (nIndex) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES: return p.page.width();
    case VERTRES: return p.page.height();
    case HORZSIZE: return mm(p.page.width());
    case VERTSIZE: return mm(p.page.height());
    case LOGPIXELSX:
    case LOGPIXELSY: return p.dpi;
    case PHYSICALWIDTH: return p.fullPx.width();
    case PHYSICALHEIGHT: return p.fullPx.height();
    case PHYSICALOFFSETX: return p.offsetPx.x();
    case PHYSICALOFFSETY: return p.offsetPx.y();
    case ASPECTX:
    case ASPECTY: return p.dpi;
    // The diagonal of a square pixel grid: 300 dpi gives 424.
    case ASPECTXY: return (int)std::lround(p.dpi * std::sqrt(2.0));
    default: return INT32_MIN;
    }
}

}  // namespace platform::detail

namespace {

// A QPrinter for a printer name or an output file: the whole sheet is the page.
std::unique_ptr<QPrinter> MakePrinter(const CString& printerName, const CString& outputFile) {
    // Qt's printer classes need the application object, so it has to exist before the QPrinter is
    // constructed.
    platform::EnsureApplication();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The output file wins over a printer name. With neither, the QPrinter keeps the system's
    // default printer, and null is returned if there is none.
    if (!outputFile.IsEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(platform::NativePath(outputFile)));
    } else if (!printerName.IsEmpty()) {
        printer->setPrinterName(ToQString(printerName));
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        return nullptr;  // no printer to print on
    }
    // Must equal the dpi that CreatePrinterDC passes to DeviceFor. EndPage draws the image one
    // pixel to one printer unit, so a different value would print the page too large or too small.
    printer->setResolution(300);
    // With the full page on, the painter's origin is the corner of the sheet, and DeviceFor gets
    // an offset of (0, 0) and an image as large as the sheet.
    printer->setFullPage(true);
    // A file has no paper of its own: the sheet of the program's users, A4.
    if (!outputFile.IsEmpty() || printer->pageLayout().pageSize().id() == QPageSize::Custom)
        printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

// Takes the sheet from the printer's layout, or an upright A4 without margins when there is no
// printer, and makes a white image of the paintable part at the given dpi. The dpi is passed
// separately so that a preview can use a real printer's paper at a screen resolution.
std::shared_ptr<PrinterDevice> DeviceFor(std::unique_ptr<QPrinter> printer, int dpi) {
    auto dev = std::make_shared<PrinterDevice>();
    QPageLayout layout = printer ? printer->pageLayout() : QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    dev->dpi = dpi;
    QRect full = layout.fullRectPixels(dpi);
    QRect paint = printer && !printer->fullPage() ? layout.paintRectPixels(dpi) : full;
    dev->fullPx = full.size();
    dev->offsetPx = paint.topLeft();
    dev->page = QImage(paint.size(), QImage::Format_RGB32);
    dev->page.fill(Qt::white);
    dev->printer = std::move(printer);
    return dev;
}

// The DC draws straight into the device's image through a pointer, and its share of the device
// keeps that image alive. The surface is therefore set before dev is moved away, and the image
// must not be moved while the DC exists.
HDC NewPrinterDC(std::shared_ptr<PrinterDevice> dev) {
    auto dc = std::make_unique<DCImpl>(DCImpl::Kind::Surface);
    dc->UseSurface(&dev->page, QRegion(dev->page.rect()));
    dc->printer = std::move(dev);
    return InsertDC(std::move(dc));
}

// Null for an unknown handle as well as for a DC that is not a printer's. The functions below turn
// both into SP_ERROR.
PrinterDevice* DeviceOf(HDC hdc) {
    DCImpl* d = LookupDC(hdc);
    return d ? d->printer.get() : nullptr;
}

}  // namespace

// ---- Printer DCs ---------------------------------------------------------------------------

int StartDoc(HDC hdc, const DOCINFO* lpdi) {
    // A second StartDoc before EndDoc or AbortDoc is refused. On failure docStarted stays false,
    // so the caller may try again with the same DC.
    PrinterDevice* dev = DeviceOf(hdc);
    if (!dev || dev->docStarted) return SP_ERROR;
    if (dev->printer) {
        // The output file and the document name have to be set before the painter begins, because
        // begin() starts the job with the settings the printer has then.
        if (lpdi && lpdi->lpszOutput && *lpdi->lpszOutput) {
            dev->printer->setOutputFormat(QPrinter::PdfFormat);
            dev->printer->setOutputFileName(QString::fromStdString(platform::NativePath(lpdi->lpszOutput)));
        }
        if (lpdi && lpdi->lpszDocName) dev->printer->setDocName(ToQString(lpdi->lpszDocName));
        dev->painter = std::make_unique<QPainter>();
        if (!dev->painter->begin(dev->printer.get())) {
            dev->painter.reset();
            return SP_ERROR;
        }
    }
    dev->docStarted = true;
    dev->pagesDone = 0;
    return 1;
}

int StartPage(HDC hdc) {
    PrinterDevice* dev = DeviceOf(hdc);
    // A real printer needs StartDoc first. A preview device may start pages without a document,
    // and CPreviewView::ShowPage relies on that.
    if (!dev || (dev->printer && !dev->docStarted) || dev->pageStarted) return SP_ERROR;
    // The painter's begin() has already opened the first sheet, so a new one is asked for from the
    // second page on. Asking on the first page too would put a blank sheet in front.
    if (dev->printer && dev->pagesDone > 0 && !dev->printer->newPage()) return SP_ERROR;
    dev->page.fill(Qt::white);
    dev->pageStarted = true;
    return 1;
}

int EndPage(HDC hdc) {
    PrinterDevice* dev = DeviceOf(hdc);
    if (!dev || !dev->pageStarted) return SP_ERROR;
    // Here the finished image goes to the printer. A preview has no painter, so its page just
    // stays in the image for ShowPage to copy.
    if (dev->painter) dev->painter->drawImage(dev->offsetPx, dev->page);
    dev->pageStarted = false;
    ++dev->pagesDone;
    return 1;
}

int EndDoc(HDC hdc) {
    PrinterDevice* dev = DeviceOf(hdc);
    if (!dev || !dev->docStarted) return SP_ERROR;
    // A page left open is finished first, since ending the painter without this would lose what
    // was drawn on it.
    if (dev->pageStarted) EndPage(hdc);
    bool ok = !dev->painter || dev->painter->end();
    dev->painter.reset();
    dev->docStarted = false;
    return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
    PrinterDevice* dev = DeviceOf(hdc);
    if (!dev) return SP_ERROR;
    // The abort comes before the painter ends, because ending the painter is how EndDoc completes
    // a job normally.
    if (dev->printer) dev->printer->abort();
    if (dev->painter) dev->painter->end();
    dev->painter.reset();
    dev->docStarted = dev->pageStarted = false;
    return 1;
}

int CDC::StartDoc(LPCTSTR lpszDocName) {
    // The zeroed structure leaves lpszOutput null, so the job goes to the printer or file that was
    // chosen when the DC was made.
    DOCINFO di {};
    di.cbSize = sizeof di;
    di.lpszDocName = lpszDocName;
    return ::StartDoc(m_hDC, &di);
}
int CDC::StartDoc(DOCINFO* lpDocInfo) { return ::StartDoc(m_hDC, lpDocInfo); }
int CDC::StartPage() { return ::StartPage(m_hDC); }
int CDC::EndPage() { return ::EndPage(m_hDC); }
int CDC::EndDoc() { return ::EndDoc(m_hDC); }
int CDC::AbortDoc() { return ::AbortDoc(m_hDC); }

namespace platform {

// Null or an empty path turns the override off again.
void SetPrintOutputFile(const char* pdfPath) { OutputOverride() = pdfPath ? pdfPath : ""; }

}  // namespace platform

// ---- CPrintDialog --------------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) {
    m_pd.lStructSize = sizeof m_pd;
    m_pd.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // PD_RETURNDC is what makes GetDefaults and DoModal create a printer DC. A setup dialog goes
    // without it and just collects the choice.
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    m_pd.nCopies = 1;
    m_pd.nMinPage = 1;
    // The view's printing code reads 0xFFFF as "number of pages unknown", not as a real last page.
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 0xFFFF;
}

// The dialog owns its DC. Code that attaches a CDC to the handle has to detach it before this
// runs, or the DC would be deleted twice.
CPrintDialog::~CPrintDialog() {
    if (m_pd.hDC) ::DeleteDC(m_pd.hDC);
}

CString CPrintDialog::GetDeviceName() const {
    if (!m_strOutputFile.IsEmpty()) return CString("PDF");
    if (!m_strPrinterName.IsEmpty()) return m_strPrinterName;
    platform::EnsureApplication();
    return FromQString(QPrinterInfo::defaultPrinterName());
}

// Settles on the override file or the default printer without asking. FALSE means there is no
// default printer; TRUE does not promise a DC, so callers still look at m_pd.hDC.
BOOL CPrintDialog::GetDefaults() {
    if (!OutputOverride().IsEmpty()) {
        m_strOutputFile = OutputOverride();
    } else {
        platform::EnsureApplication();
        if (QPrinterInfo::defaultPrinter().isNull()) return FALSE;
        // An empty name is what sends MakePrinter to the default printer.
        m_strPrinterName.Empty();
    }
    if (m_pd.Flags & PD_RETURNDC) CreatePrinterDC();
    return TRUE;
}

// Makes a new DC from the printer name, the file and the copy count, replacing an earlier one.
// Handles to the old DC are dead after this call, even if it fails.
HDC CPrintDialog::CreatePrinterDC() {
    if (m_pd.hDC) {
        ::DeleteDC(m_pd.hDC);
        // Cleared at once because MakePrinter may fail below. The destructor would otherwise
        // delete the old handle a second time.
        m_pd.hDC = nullptr;
    }
    std::unique_ptr<QPrinter> printer = MakePrinter(m_strPrinterName, m_strOutputFile);
    if (!printer) return nullptr;
    if (m_pd.nCopies > 1) printer->setCopyCount(m_pd.nCopies);
    m_pd.hDC = NewPrinterDC(DeviceFor(std::move(printer), 300));
    return m_pd.hDC;
}

HDC CPrintDialog::GetPrinterDC() const { return m_pd.hDC; }

// Returns IDOK when the choice was made, even if no DC could be created from it. DoPreparePrinting
// therefore checks m_pd.hDC afterwards.
int CPrintDialog::DoModal() {
    platform::CheckNoLockHeld("CPrintDialog::DoModal");
    if (!OutputOverride().IsEmpty()) {
        m_strOutputFile = OutputOverride();
        m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
        if (m_pd.Flags & PD_RETURNDC) CreatePrinterDC();
        return IDOK;
    }
    platform::EnsureApplication();
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, WidgetFromHandle(m_pd.hwndOwner));
    if (!(m_pd.Flags & PD_NOPAGENUMS)) {
        dlg.setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
        // The last page may still be 0xFFFF while the maximum is known: with a maximum of 12 the
        // dialog shows 12.
        dlg.setFromTo(m_pd.nFromPage, std::min<int>(m_pd.nToPage, m_pd.nMaxPage));
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    dlg.setOption(QAbstractPrintDialog::PrintSelection, !(m_pd.Flags & PD_NOSELECTION));
    dlg.setOption(QAbstractPrintDialog::PrintToFile, !(m_pd.Flags & PD_HIDEPRINTTOFILE));
    if (platform::detail::ExecQtModal(dlg) != QDialog::Accepted) return IDCANCEL;
    // The dialog's printer is a local and is gone on return, so the choice is carried over in the
    // fields that CreatePrinterDC reads. The name and the file exclude each other: a file left
    // from an earlier call would win over the newly chosen printer.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        m_strOutputFile = FromQString(printer.outputFileName());
        m_strPrinterName.Empty();
    } else {
        m_strOutputFile.Empty();
        m_strPrinterName = FromQString(printer.printerName());
    }
    // The flags of an earlier run are dropped first. If the user picks all pages neither flag is
    // set, and nFromPage and nToPage keep the values the caller put in.
    m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
    if (dlg.printRange() == QAbstractPrintDialog::PageRange) {
        m_pd.Flags |= PD_PAGENUMS;
        m_pd.nFromPage = (WORD)dlg.fromPage();
        m_pd.nToPage = (WORD)dlg.toPage();
    } else if (dlg.printRange() == QAbstractPrintDialog::Selection) {
        m_pd.Flags |= PD_SELECTION;
    }
    m_pd.nCopies = (WORD)std::max(1, printer.copyCount());
    if (m_pd.Flags & PD_RETURNDC) CreatePrinterDC();
    return IDOK;
}

// ---- CPrintInfo ----------------------------------------------------------------------------

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)) {
    SetMinPage(1);
    SetMaxPage(0xFFFF);
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = 0xFFFF;
}

// The dialog goes, and the printer DC with it, so the DC must not be used once the print info is
// gone.
CPrintInfo::~CPrintInfo() { delete m_pPD; }

// ---- The view's printing -------------------------------------------------------------------

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
    // Without a known page count one page is printed.
    if (pInfo) pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

// An override that knows its page count calls SetMaxPage before DoPreparePrinting, which copies
// the range into the dialog.
BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

// Fills in the page range and gets a printer DC, by dialog or from the defaults. FALSE means
// printing should stop, because the user cancelled or there is no DC. A preview returns TRUE
// without one, as OnFilePrintPreview makes its own.
BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
    CPrintDialog* pd = pInfo->m_pPD;
    // Keeps the range valid for the dialog and the clamping in OnFilePrint: a minimum of 3 with a
    // maximum of 2 becomes 3 to 3.
    if (pd->m_pd.nMinPage > pd->m_pd.nMaxPage) pd->m_pd.nMaxPage = pd->m_pd.nMinPage;
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        // No questions: the default printer (the preview makes its own pages).
        if (!pInfo->m_bPreview && !pd->m_pd.hDC) {
            if (!pd->GetDefaults()) {
                if (pd->DoModal() != IDOK) return FALSE;  // no printer: the user chooses one
            }
            if (!pd->m_pd.hDC && !pd->CreatePrinterDC()) return FALSE;
        }
        pd->m_pd.nFromPage = (WORD)pInfo->GetMinPage();
        pd->m_pd.nToPage = (WORD)pInfo->GetMaxPage();
    } else {
        pd->m_pd.nFromPage = (WORD)pInfo->GetMinPage();
        pd->m_pd.nToPage = (WORD)pInfo->GetMaxPage();
        pd->m_pd.hwndOwner = m_hWnd;
        if (pd->DoModal() != IDOK) return FALSE;
    }
    if (!pInfo->m_bPreview && !pd->m_pd.hDC) return FALSE;
    return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

// Runs a whole job: prepare, OnBeginPrinting, StartDoc, the pages, EndDoc or AbortDoc,
// OnEndPrinting. Once OnBeginPrinting has been called, each way out also calls OnEndPrinting, so a
// view can create its fonts in the one and free them in the other.
void CView::OnFilePrint() {
    CPrintInfo printInfo;
    const MSG* m = GetCurrentMessage();
    // The same handler serves both commands, so the message being handled tells whether to skip
    // the dialog.
    if (m && m->message == WM_COMMAND && LOWORD(m->wParam) == ID_FILE_PRINT_DIRECT) printInfo.m_bDirect = TRUE;
    if (!OnPreparePrinting(&printInfo)) return;
    CString title;
    if (CDocument* doc = GetDocument()) title = doc->GetTitle();
    else if (CFrameWnd* frame = GetParentFrame()) frame->GetWindowText(title);
    CDC dcPrint;
    if (!dcPrint.Attach(printInfo.m_pPD->m_pd.hDC)) return;
    dcPrint.m_bPrinting = TRUE;
    OnBeginPrinting(&dcPrint, &printInfo);
    CWnd* main = AfxGetMainWnd();
    // Remembered so that a main window somebody else had disabled is not enabled at the end. While
    // it is disabled the user cannot change the document in the middle of the job.
    bool mainWasEnabled = main && main->IsWindowEnabled();
    if (mainWasEnabled) main->EnableWindow(FALSE);
    DOCINFO docInfo {};
    docInfo.cbSize = sizeof docInfo;
    docInfo.lpszDocName = title;
    printInfo.m_nJobNumber = dcPrint.StartDoc(&docInfo);
    if (printInfo.m_nJobNumber == SP_ERROR) {
        if (mainWasEnabled) main->EnableWindow(TRUE);
        OnEndPrinting(&dcPrint, &printInfo);
        dcPrint.Detach();  // the print info deletes it
        return;
    }
    UINT nEndPage = printInfo.GetToPage();
    UINT nStartPage = printInfo.GetFromPage();
    // Both ends are pulled into the view's range: pages 3 to 9 asked of a view with pages 1 to 5
    // become 3 to 5.
    nEndPage = std::max(printInfo.GetMinPage(), std::min(nEndPage, printInfo.GetMaxPage()));
    nStartPage = std::max(printInfo.GetMinPage(), std::min(nStartPage, printInfo.GetMaxPage()));
    // The range may run backwards, which prints the last page first. From 5 to 2 the step is -1
    // and the end becomes 1, so the loop prints 5, 4, 3, 2.
    int nStep = nEndPage >= nStartPage ? 1 : -1;
    // The loop stops one step past the last page. An unknown end stays 0xFFFF, and then it is
    // m_bContinuePrinting that ends the loop.
    nEndPage = nEndPage == 0xFFFF ? 0xFFFF : nEndPage + nStep;
    bool error = false;
    for (printInfo.m_nCurPage = nStartPage; printInfo.m_nCurPage != nEndPage; printInfo.m_nCurPage += nStep) {
        // Called before StartPage so that a view can say there are no more pages without leaving a
        // blank sheet, and so that DPtoLP below uses the view's mapping. With the default
        // OnPrepareDC and no page count, page 1 is printed and page 2 stops the loop.
        OnPrepareDC(&dcPrint, &printInfo);
        if (!printInfo.m_bContinuePrinting) break;
        printInfo.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
        dcPrint.DPtoLP(&printInfo.m_rectDraw);
        if (dcPrint.StartPage() < 0) {
            error = true;
            break;
        }
        OnPrepareDC(&dcPrint, &printInfo);
        OnPrint(&dcPrint, &printInfo);
        if (dcPrint.EndPage() < 0) {
            error = true;
            break;
        }
    }
    if (!error) dcPrint.EndDoc();
    else dcPrint.AbortDoc();
    // The window may have been destroyed while the view was printing, so the handle is checked
    // before it is used.
    if (mainWasEnabled && IsWindow(main->m_hWnd)) main->EnableWindow(TRUE);
    OnEndPrinting(&dcPrint, &printInfo);
    dcPrint.Detach();  // the print info deletes it
}

void CView::OnFilePrintPreview() {
    auto info = std::make_unique<CPrintInfo>();
    info->m_bPreview = TRUE;
    if (!OnPreparePrinting(info.get())) return;
    // The preview's pages have the default printer's sheet (or A4) at a screen resolution.
    CPrintDialog* pd = info->m_pPD;
    if (pd->m_strPrinterName.IsEmpty() && pd->m_strOutputFile.IsEmpty() && !OutputOverride().IsEmpty())
        pd->m_strOutputFile = OutputOverride();
    // The printer is made just for its paper. If there is none, MakePrinter gives null and
    // DeviceFor falls back to A4.
    std::shared_ptr<PrinterDevice> dev =
        DeviceFor(MakePrinter(pd->m_strPrinterName, pd->m_strOutputFile), kPreviewDpi);
    dev->printer.reset();  // the preview prints nothing
    auto dc = std::make_unique<CDC>();
    dc->Attach(NewPrinterDC(dev));
    dc->m_bPrinting = TRUE;
    OnBeginPrinting(dc.get(), info.get());
    // The preview takes the place of the frame's pane and bars (a view without a frame gets a
    // window of its own).
    CFrameWnd* frame = GetTopLevelFrame();
    if (frame && frame->IsInPreviewMode()) return;  // one preview at a time
    // Has to come before Create: the frame's pane gives up the id AFX_IDW_PANE_FIRST here, and the
    // preview window then takes it.
    if (frame) frame->OnSetPreviewMode(TRUE);
    auto* preview = new CPreviewView(this, info.get(), dc.get());
    if (!preview->Create(frame ? static_cast<CWnd*>(frame) : this)) {
        if (frame) frame->OnSetPreviewMode(FALSE);
        OnEndPrinting(dc.get(), info.get());
        return;  // the window deleted itself
    }
    info.release();  // the preview owns them now
    dc.release();
}

void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CPreviewView* pView) {
    // Goes first because destroying the preview window deletes the preview, and pDC and pInfo with
    // it.
    OnEndPrinting(pDC, pInfo);
    // Read out now, as pView is no longer valid after DestroyWindow.
    CFrameWnd* frame = pView ? pView->m_pPreviewFrame : nullptr;
    if (pView && IsWindow(pView->m_hWnd)) pView->DestroyWindow();
    if (frame && IsWindow(frame->m_hWnd)) {
        frame->OnSetPreviewMode(FALSE);
        // Command routing starts at the active view, so it is handed back to the view that was
        // previewed.
        if (IsWindow(m_hWnd)) frame->SetActiveView(this);
    }
}

// ---- CPreviewView --------------------------------------------------------------------------

struct CPreviewView::Impl {
    // A page is drawn once and then shown from here. Changes made to the document while the
    // preview is open do not appear on pages already drawn.
    std::map<UINT, QImage> pages;  // drawn pages by number
    UINT lastPage { 0 };           // known once the view says there is no next page (0: not yet)
    struct Button {
        // Set by OnPaint and used by OnLButtonDown. It is empty until the first paint, so no click
        // can hit a button before that.
        CRect rect;
        UINT cmd;
        const char* text;
    };
    std::vector<Button> buttons;
};

IMPLEMENT_DYNAMIC(CPreviewView, CWnd)

CPreviewView::CPreviewView(CView* pPrintView, CPrintInfo* pInfo, CDC* pPrinterDC)
    : m_pPrintView(pPrintView), m_pPreviewInfo(pInfo), m_pPreviewDC(pPrinterDC), m_pImpl(new Impl) {
    m_pImpl->buttons = {
        {CRect(), AFX_ID_PREVIEW_PRINT, "打印(&P)..."},
        {CRect(), AFX_ID_PREVIEW_NEXT, "下一页(&N)"},
        {CRect(), AFX_ID_PREVIEW_PREV, "上一页(&V)"},
        {CRect(), AFX_ID_PREVIEW_CLOSE, "关闭(&C)"},
    };
}

// The preview owns the print info and the DC, but not the view it draws with.
CPreviewView::~CPreviewView() {
    delete m_pImpl;
    delete m_pPreviewInfo;
    delete m_pPreviewDC;
}

// Fills the frame's pane if the owner is a frame, otherwise opens a window of its own. In the
// second case m_pPreviewFrame is not set, so OnEndPrintPreview has no frame to restore.
BOOL CPreviewView::Create(CWnd* pOwner) {
    static LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, MAKEINTRESOURCE(32512)),
                                             reinterpret_cast<HBRUSH>(uintptr_t(COLOR_APPWORKSPACE + 1)));
    if (pOwner && pOwner->IsFrameWnd()) {
        // In the frame, in the pane's place.
        m_pPreviewFrame = static_cast<CFrameWnd*>(pOwner);
        CRect r;
        pOwner->GetClientRect(&r);
        if (!CreateEx(0, cls, "打印预览", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r, pOwner, AFX_IDW_PANE_FIRST))
            return FALSE;
        m_pPreviewFrame->RecalcLayout();
        ShowPage(1);
        // Paging and Escape come in through OnKeyDown, which needs the focus.
        SetFocus();
        return TRUE;
    }
    CRect r;
    if (pOwner) pOwner->GetWindowRect(&r);
    // Without a usable owner rectangle the window is 800 by 600.
    if (r.IsRectEmpty()) r = CRect(100, 100, 900, 700);
    if (!CreateEx(0, cls, "打印预览", WS_OVERLAPPEDWINDOW, r, pOwner, 0)) return FALSE;
    ShowPage(1);
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Until the last page is known this is the number of pages drawn so far, so it can grow as the
// user pages on.
UINT CPreviewView::GetPageCount() const {
    return m_pImpl->lastPage ? m_pImpl->lastPage : (UINT)m_pImpl->pages.size();
}

// Shows a page, drawing it first if it is not kept yet. Numbers outside the range are pulled in,
// so callers may pass the current page plus one without knowing where the document ends.
void CPreviewView::ShowPage(UINT nPage) {
    if (nPage < 1) nPage = 1;
    if (m_pImpl->lastPage && nPage > m_pImpl->lastPage) nPage = m_pImpl->lastPage;
    auto& pages = m_pImpl->pages;
    if (!pages.count(nPage)) {
        // The view draws the page as for the printer: OnPrepareDC says whether it exists.
        CPrintInfo* info = m_pPreviewInfo;
        // Set before OnPrepareDC, which decides by this number whether the page exists.
        info->m_nCurPage = nPage;
        m_pPrintView->OnPrepareDC(m_pPreviewDC, info);
        if (!info->m_bContinuePrinting || (info->GetMaxPage() != 0xFFFF && nPage > info->GetMaxPage())) {
            // The end was found by trying: if page 4 does not exist, lastPage becomes 3 and page 3
            // is shown instead. The call to itself counts down and so stops at page 1 at the
            // latest, which is drawn even if the view claims to have no pages.
            m_pImpl->lastPage = std::max<UINT>(1, nPage - 1);
            if (nPage > 1) {
                ShowPage(nPage - 1);
                return;
            }
        }
        info->m_rectDraw.SetRect(0, 0, m_pPreviewDC->GetDeviceCaps(HORZRES), m_pPreviewDC->GetDeviceCaps(VERTRES));
        m_pPreviewDC->DPtoLP(&info->m_rectDraw);
        m_pPreviewDC->StartPage();
        // All pages share one DC. Restoring it keeps the mapping and colours set while drawing
        // this page from leaking into the next.
        int saved = m_pPreviewDC->SaveDC();
        m_pPrintView->OnPrepareDC(m_pPreviewDC, info);
        m_pPrintView->OnPrint(m_pPreviewDC, info);
        m_pPreviewDC->RestoreDC(saved);
        m_pPreviewDC->EndPage();
        // A real copy is needed, because the next StartPage paints the same image white.
        if (DCImpl* d = LookupDC(m_pPreviewDC->m_hDC); d && d->printer) pages[nPage] = d->printer->page.copy();
        // With a known page count the end is recorded on reaching it, so the next button turns
        // grey without a try for one page more.
        if (info->GetMaxPage() != 0xFFFF && nPage >= info->GetMaxPage()) m_pImpl->lastPage = info->GetMaxPage();
    }
    m_nCurrentPage = nPage;
    CString title;
    title.Format("打印预览 - 第 %u 页", nPage);
    SetWindowText(title);
    Invalidate();
}

void CPreviewView::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The buttons along the top.
    CFont* old = dc.SelectObject(CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT)));
    dc.SetBkMode(TRANSPARENT);
    int x = 6;
    for (auto& b : m_pImpl->buttons) {
        CSize text = dc.GetTextExtent(b.text, (int)strlen(b.text));
        // Each button is its text plus 8 pixels either side: a text 50 wide at x = 6 gives 6 to
        // 72, and the next button starts at 78.
        b.rect = CRect(x, 4, x + text.cx + 16, 28);
        dc.FillSolidRect(&b.rect, GetSysColor(COLOR_BTNFACE));
        dc.Draw3dRect(&b.rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        bool enabled = !(b.cmd == AFX_ID_PREVIEW_PREV && m_nCurrentPage <= 1) &&
                       !(b.cmd == AFX_ID_PREVIEW_NEXT && m_pImpl->lastPage && m_nCurrentPage >= m_pImpl->lastPage);
        dc.SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        dc.DrawText(b.text, -1, &b.rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        x = b.rect.right + 6;
    }
    // The page number after the buttons.
    CString label;
    label.Format("第 %u 页", m_nCurrentPage);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.TextOut(x + 12, 10, label);
    // Done before the early returns below, so that the DC gets its own font back on those paths
    // too.
    if (old) dc.SelectObject(old);
    // The page, as large as fits, on the workspace colour.
    auto it = m_pImpl->pages.find(m_nCurrentPage);
    if (it == m_pImpl->pages.end() || it->second.isNull()) return;
    const QImage& page = it->second;
    CRect area(client.left + 16, client.top + 40, client.right - 16, client.bottom - 16);
    // A small window has no room left under the buttons, and the scale below would be zero or
    // negative.
    if (area.IsRectEmpty()) return;
    // The smaller ratio keeps the whole page visible. In an 800 by 600 client the area is 768 by
    // 544, so an 827 by 1169 page is scaled by about 0.465, limited by its height.
    double scale = std::min(area.Width() / (double)page.width(), area.Height() / (double)page.height());
    int w = std::max(1, (int)(page.width() * scale)), h = std::max(1, (int)(page.height() * scale));
    int px = area.left + (area.Width() - w) / 2, py = area.top + (area.Height() - h) / 2;
    dc.FillSolidRect(px + 4, py + 4, w, h, RGB(64, 64, 64));  // shadow
    QImage shown = page.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    DrawImage(&dc, px, py, shown);
    dc.Draw3dRect(px - 1, py - 1, w + 2, h + 2, RGB(0, 0, 0), RGB(0, 0, 0));
}

void CPreviewView::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // The page is scaled and centred to the client size, so the whole window is drawn again and
    // not just the newly uncovered part.
    Invalidate();
}

void CPreviewView::OnLButtonDown(UINT nFlags, CPoint point) {
    for (const auto& b : m_pImpl->buttons) {
        if (!b.rect.PtInRect(point)) continue;
        switch (b.cmd) {
        case AFX_ID_PREVIEW_NEXT:
            if (!m_pImpl->lastPage || m_nCurrentPage < m_pImpl->lastPage) ShowPage(m_nCurrentPage + 1);
            break;
        case AFX_ID_PREVIEW_PREV:
            if (m_nCurrentPage > 1) ShowPage(m_nCurrentPage - 1);
            break;
        case AFX_ID_PREVIEW_PRINT: {
            // Kept in a local because Close deletes this object. The print command is sent after
            // that, when the frame has its pane back.
            CView* view = m_pPrintView;
            Close();
            if (IsWindow(view->m_hWnd)) view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
            break;
        }
        case AFX_ID_PREVIEW_CLOSE: Close(); break;
        default: break;
        }
        // Must leave at once: after Close the button list the loop walks over has been freed.
        return;
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CPreviewView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    switch (nChar) {
    case VK_NEXT:
    // No check for the end is needed, as ShowPage stops at the last page or finds it by trying.
    case VK_DOWN: ShowPage(m_nCurrentPage + 1); break;
    case VK_PRIOR:
    case VK_UP:
        if (m_nCurrentPage > 1) ShowPage(m_nCurrentPage - 1);
        break;
    case VK_HOME: ShowPage(1); break;
    case VK_ESCAPE: Close(); break;
    default: CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void CPreviewView::OnClose() { Close(); }

// Ends the preview through the view, which normally destroys the window and thereby this object.
// Callers must not touch a member afterwards.
void CPreviewView::Close() {
    // Destroying the window can lead back here, and OnEndPrinting must not run twice for one
    // preview.
    if (m_bClosing) return;
    m_bClosing = true;
    // The view ends its printing and takes the window down (this object goes with it).
    HWND h = m_hWnd;
    m_pPrintView->OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, CPoint(0, 0), this);
    // A view's own OnEndPrintPreview may leave the window standing. The test uses the saved
    // handle, since this object may already be deleted.
    if (IsWindow(h)) ::DestroyWindow(h);
}

// The last call for a window, so the object frees itself here. It must therefore be created with
// new.
void CPreviewView::PostNcDestroy() { delete this; }
