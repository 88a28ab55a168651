// Printing a view: the print commands run the view's printing steps page by page on a printer
// DC that answers the printer's size, the pages reach a PDF file, and print preview shows the
// pages in a window of its own.
#include <fstream>

#include "platform/gdi/DC.h"
#include "platform/afx/Print.h"
#include "tests/platform/FrameTestUtil.h"
#include "tests/platform/TempDir.h"

using namespace fwtest;

namespace {

// Records what each printing step is given, so a test can compare it once the command has
// returned. The counters and the page list only grow, so a test needs a view of its own for the
// numbers to hold.
class PrintView : public CView {
    DECLARE_DYNCREATE(PrintView)
public:
    void OnDraw(CDC* pDC) override {
        CRect r(100, 100, 600, 400);
        pDC->FillSolidRect(&r, RGB(0, 0, 0));
    }
    // The page count goes into the info before DoPreparePrinting, so the print setup already knows
    // the range it works with.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
        pInfo->SetMaxPage(pages);
        return DoPreparePrinting(pInfo);
    }
    // The device's answers are copied here because the DC belongs to the print job, while the
    // tests look at them after the job is over.
    void OnBeginPrinting(CDC* pDC, CPrintInfo*) override {
        ++begins;
        horzSize = pDC->GetDeviceCaps(HORZSIZE);
        vertSize = pDC->GetDeviceCaps(VERTSIZE);
        horzRes = pDC->GetDeviceCaps(HORZRES);
        technology = pDC->GetDeviceCaps(TECHNOLOGY);
        printing = pDC->IsPrinting();
    }
    // The page number is noted before the base class draws the page through OnDraw. drawRect is
    // overwritten each time, so it ends as the last page's rectangle.
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
        printed.push_back(pInfo->m_nCurPage);
        drawRect = pInfo->m_rectDraw;
        CView::OnPrint(pDC, pInfo);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ++ends; }
    // The base call must stay: it takes the preview down and leads on to OnEndPrinting, which is
    // why the preview test finds both counters at 1.
    void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView) override {
        ++previewEnds;
        CView::OnEndPrintPreview(pDC, pInfo, point, pView);
    }
    UINT pages { 2 };
    int begins { 0 }, ends { 0 }, previewEnds { 0 };
    int horzSize { 0 }, vertSize { 0 }, horzRes { 0 }, technology { 0 };
    BOOL printing { FALSE };
    std::vector<UINT> printed;
    CRect drawRect;
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(PrintView, CView)

BEGIN_MESSAGE_MAP(PrintView, CView)
    ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

class PrintTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Kept in a member so that the pointer handed over on the next line stays valid for the
        // whole test body.
        m_pdf = m_dir / "out.pdf";
        platform::SetPrintOutputFile(m_pdf.c_str());
    }
    void TearDown() override {
        // Cleared while m_pdf still exists, so no later test prints into this one's file.
        platform::SetPrintOutputFile(nullptr);
        FrameTest::TearDown();
    }
    // Gives null when the frame can't be opened or its active view is of another class, so callers
    // assert before using it.
    PrintView* Open() {
        CFrameWnd* frame = OpenFrame(RUNTIME_CLASS(RouteFrame), RUNTIME_CLASS(PrintView));
        return frame ? DYNAMIC_DOWNCAST(PrintView, frame->GetActiveView()) : nullptr;
    }
    TempDir m_dir;
    std::string m_pdf;
};

class PrintCommandTest : public PrintTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(PrintCommandTest, ViewPrintsEveryPageToThePrinter) {
    PrintView* view = Open();
    ASSERT_NE(view, nullptr);
    // Sent to the frame, not to the view, so the command also has to be routed to the active view.
    // SendMessage returns after the handler has run, so the counts can be read at once.
    view->GetParentFrame()->SendMessage(WM_COMMAND, GetParam(), 0);
    EXPECT_EQ(view->begins, 1);
    EXPECT_EQ(view->ends, 1);
    EXPECT_EQ(view->printed, (std::vector<UINT> {1, 2}));
    EXPECT_TRUE(view->printing);
    EXPECT_EQ(view->technology, DT_RASPRINTER);
    // An A4 sheet: its millimetres, and the page in pixels at the printer's resolution.
    EXPECT_EQ(view->horzSize, 210);
    EXPECT_EQ(view->vertSize, 297);
    // The drawing rectangle is in device pixels and reaches the full width of the page.
    EXPECT_EQ(view->drawRect.right, view->horzRes);
    std::string pdf = TempDir::Read(m_pdf);
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_TRUE(AfxGetMainWnd()->IsWindowEnabled());  // the frame takes input again
}

INSTANTIATE_TEST_SUITE_P(Commands, PrintCommandTest, ::testing::Values(ID_FILE_PRINT, ID_FILE_PRINT_DIRECT));

TEST_F(PrintTest, UnknownPageCountPrintsOnePage) {
    PrintView* view = Open();
    ASSERT_NE(view, nullptr);
    // 0xFFFF is the CPrintInfo mark for an unknown last page. The view has no OnPrepareDC of its
    // own to carry on, so the base class stops after page 1.
    view->pages = 0xFFFF;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_EQ(view->printed, std::vector<UINT> {1});
}

TEST_F(PrintTest, PrinterDCDrawsOnThePageAtPrinterResolution) {
    CPrintDialog dlg(FALSE);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    CDC dc;
    ASSERT_TRUE(dc.Attach(dlg.m_pd.hDC));
    int dpi = dc.GetDeviceCaps(LOGPIXELSX);
    EXPECT_EQ(dpi, 300);
    // 210 mm is 210 / 25.4 * 300 = 2480.3 pixels at 300 dpi; the tolerance of 2 leaves room for
    // rounding.
    EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 210 / 25.4 * dpi, 2.0);
    ASSERT_GT(dc.StartDoc("test"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    // The square covers pixels 10 to 29 both ways, so (15, 15) is red and (40, 40) is still white
    // paper. The pixels are read before EndPage, while the page is open.
    dc.FillSolidRect(10, 10, 20, 20, RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(40, 40), RGB(255, 255, 255));
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    dc.Detach();  // the dialog deletes its DC
    EXPECT_EQ(TempDir::Read(m_pdf).substr(0, 5), "%PDF-");
}

TEST_F(PrintTest, PreviewShowsThePagesAndEndsThroughTheView) {
    PrintView* view = Open();
    ASSERT_NE(view, nullptr);
    view->pages = 3;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    EXPECT_EQ(view->begins, 1);
    EXPECT_EQ(view->printed, std::vector<UINT> {1});  // the first page is drawn at once
    // The preview took the frame's pane and hid the bars.
    CFrameWnd* frame = view->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsInPreviewMode());
    CWnd* pane = frame->GetDlgItem(AFX_IDW_PANE_FIRST);
    ASSERT_NE(pane, nullptr);
    // The handle is kept, not the CWnd pointer, because the window is destroyed further down and
    // only a handle can still be asked about then.
    HWND preview = pane->m_hWnd;
    EXPECT_TRUE(pane->IsKindOf(RUNTIME_CLASS(CPreviewView)));
    EXPECT_FALSE(view->IsWindowVisible());
    CRect client, shown;
    frame->GetClientRect(&client);
    pane->GetWindowRect(&shown);
    // The client rectangle starts at (0, 0) while the window rectangle is in screen coordinates,
    // so the latter is converted before comparing. They are equal only if no bar takes room from
    // the pane.
    frame->ScreenToClient(&shown);
    EXPECT_EQ(shown, client);
    ::SendMessage(preview, WM_KEYDOWN, VK_NEXT, 0);
    ::SendMessage(preview, WM_KEYDOWN, VK_NEXT, 0);
    ::SendMessage(preview, WM_KEYDOWN, VK_NEXT, 0);  // no fourth page
    // Page 1 was drawn on opening, the first two keys add 2 and 3, and the third adds nothing. A
    // page drawn twice would fail here as well.
    EXPECT_EQ(view->printed, (std::vector<UINT> {1, 2, 3}));
    CString title;
    CWnd::FromHandle(preview)->GetWindowText(title);
    EXPECT_TRUE(title == "打印预览 - 第 3 页");
    ::SendMessage(preview, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindow(preview));
    EXPECT_FALSE(frame->IsInPreviewMode());
    EXPECT_EQ(frame->GetDlgItem(AFX_IDW_PANE_FIRST), view);  // the view is back
    EXPECT_TRUE(view->IsWindowVisible());
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(view->previewEnds, 1);
    EXPECT_EQ(view->ends, 1);
    // Closing the preview window must not be taken for the end of the program.
    EXPECT_FALSE(platform::QuitPending());
}

}  // namespace
