#pragma once
// CView: a window that shows a document. It paints through OnPrepareDC and OnDraw, hears of
// document changes through OnUpdate, becomes the frame's active view when clicked, takes the
// commands first, and prints (ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW)
// through OnPreparePrinting, OnBeginPrinting, OnPrint per page and OnEndPrinting.
#include "platform/afx/FrameWnd.h"

class CDocument;
class CPrintInfo;
class CPreviewView;
class CSplitterWnd;

class LIRANO_EXPORT CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    ~CView() override;  // leaves its document

    CDocument* GetDocument() const { return m_pDocument; }
    // The splitter the window sits in (directly), null when none.
    static CSplitterWnd* GetParentSplitter(const CWnd* pWnd, BOOL bAnyState);

    // Painting: OnPaint prepares the DC and draws.
    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnInitialUpdate();  // OnUpdate(null, 0, null)
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);  // invalidates
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);
    virtual BOOL IsSelected(const CObject* pDocItem) const;
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);

    // Printing.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);  // default: DoPreparePrinting
    BOOL DoPreparePrinting(CPrintInfo* pInfo);          // the print dialog (or its defaults)
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);  // default: OnDraw
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView);
    afx_msg void OnFilePrint();
    afx_msg void OnFilePrintPreview();

    // A view in a splitter scrolls with the splitter's shared bars when it has none of its own.
    CScrollBar* GetScrollBarCtrl(int nBar) const override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    void PostNcDestroy() override;  // views delete themselves

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnPaint() override;
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

    CDocument* m_pDocument { nullptr };

protected:
    CView();
    friend class CDocument;

    DECLARE_MESSAGE_MAP()
};
