// CDocument and the document templates.
#include "platform/afx/DocTemplate.h"

#include "platform/afx/App.h"
#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/Resources.h"
#include "platform/afx/View.h"

// Ties documents to their views and frames, and lets a template build all three from runtime
// classes. CSingleDocTemplate::OpenDocumentFile is the main path: it makes or reuses the document,
// makes a frame whose creation brings up the view, then fills the document through OnNewDocument
// or OnOpenDocument. Lifetime hangs on the view list: a document with m_bAutoDelete set closes and
// deletes itself when its last view leaves, so OnCloseDocument and the frame creation in
// OpenDocumentFile switch that flag off for their duration.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

// ---- CDocument -----------------------------------------------------------------------------

CDocument::CDocument() = default;

CDocument::~CDocument() {
    // Views still attached forget their document.
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;) static_cast<CView*>(m_viewList.GetNext(pos))->m_pDocument = nullptr;
    m_viewList.RemoveAll();
    // RemoveDocument is virtual: CSingleDocTemplate also drops m_pOnlyDoc, so its next
    // OpenDocumentFile makes a new document instead of using this one.
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle) {
    m_strTitle = lpszTitle ? lpszTitle : "";
    UpdateFrameCounts();
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL) {
    m_strPathName = lpszPathName ? lpszPathName : "";
    // The title is the file's name without its folder.
    CString name = m_strPathName;
    // ReverseFind gives -1 when nothing is found, so the later of the two separators wins: in
    // "C:\dir\a.txt" the last one is at 6 and Mid(7) leaves "a.txt". A bare name stays whole.
    int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    SetTitle(slash >= 0 ? name.Mid(slash + 1) : name);
}

CView* CDocument::GetNextView(POSITION& rPosition) const {
    return static_cast<CView*>(const_cast<CPtrList&>(m_viewList).GetNext(rPosition));
}

void CDocument::AddView(CView* pView) {
    if (!pView || pView->m_pDocument == this) return;
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

// A view that is not in the list is ignored. Removing the last one can delete this document
// through OnChangedViewList, so a caller must not touch the document afterwards unless
// m_bAutoDelete is off.
void CDocument::RemoveView(CView* pView) {
    POSITION pos = m_viewList.Find(pView);
    if (!pos) return;
    m_viewList.RemoveAt(pos);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {
    // A document left without views closes itself (unless it is kept).
    if (m_viewList.IsEmpty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts() {
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;) {
        CView* pView = GetNextView(pos);
        if (CFrameWnd* frame = pView->GetParentFrame(); frame && IsWindow(frame->m_hWnd)) frame->OnUpdateFrameTitle(TRUE);
    }
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;) {
        CView* pView = GetNextView(pos);
        if (pView != pSender) pView->OnUpdate(pSender, lHint, pHint);
    }
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
    CFile file;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
    DeleteContents();
    // From here the old contents are gone, and the raised flag says so if loading fails. When the
    // file cannot even be opened the flag stays as the caller left it; OpenDocumentFile reads it
    // to tell the two failures apart.
    SetModifiedFlag(TRUE);
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    Serialize(ar);
    ar.Close();
    if (ar.IsError()) {
        DeleteContents();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName) {
    CFile file;
    if (!file.Open(lpszPathName, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) return FALSE;
    CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    Serialize(ar);
    // The archive is closed before the file because Close writes out its buffer, and IsError is
    // asked after that so a failure in the last write can still count. The modified flag is
    // cleared only on success.
    ar.Close();
    file.Close();
    if (ar.IsError()) return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Destroying the frames destroys the views; the last one must not delete us meanwhile.
    BOOL bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    // Each pass has to shorten the list or the loop would not end: a view without a frame is
    // detached directly, and one still at the head after its frame is gone is removed by hand.
    while (!m_viewList.IsEmpty()) {
        auto* pView = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (!pFrame) {
            RemoveView(pView);
            continue;
        }
        PreCloseFrame(pFrame);
        pFrame->DestroyWindow();
        // pView may be deleted by now, so it is compared with the head before it is used.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView) RemoveView(pView);  // a view that outlived its frame
    }
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    if (m_bAutoDelete) delete this;
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

BOOL CDocument::SaveModified() { return TRUE; }  // the program asks its own questions

void CDocument::Serialize(CArchive&) {}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CDocTemplate --------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                           const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate() {
    if (m_strDocStrings.IsEmpty()) {
        if (const char* s = platform::FindStringResource(m_nIDResource)) m_strDocStrings = s;
    }
}

// Picks the part at index, counted from 0, out of the '\n'-separated string. For "Main\nDoc\nType"
// and index 1 the first newline is at 4, so start is 5, the next is at 8 and Mid(5, 3) gives
// "Doc". A missing or empty part returns FALSE with rString empty.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
    rString.Empty();
    int start = 0;
    for (int i = 0; i < (int)index; ++i) {
        int nl = m_strDocStrings.Find('\n', start);
        if (nl < 0) return FALSE;
        start = nl + 1;
    }
    int end = m_strDocStrings.Find('\n', start);
    rString = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
    return !rString.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    if (pDoc->m_pDocTemplate == this) pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
    if (!m_pDocClass) return nullptr;
    auto* pDocument = DYNAMIC_DOWNCAST(CDocument, m_pDocClass->CreateObject());
    if (!pDocument) return nullptr;
    AddDocument(pDocument);
    return pDocument;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    // LoadFrame hands this down to CFrameWnd::OnCreate, where CreateView takes the view class from
    // it. It lives on the stack, so it is valid only while the frame is being created.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (!m_pFrameClass) return nullptr;
    auto* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, m_pFrameClass->CreateObject());
    if (!pFrame) return nullptr;
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;  // the frame deleted itself
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* pDoc = GetNextDoc(pos);
        pDoc->OnCloseDocument();
        pos = GetFirstDocPosition();  // the list changed
    }
}

// ---- CSingleDocTemplate --------------------------------------------------------------------

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                                       const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc) {
        CDocument* doc = m_pOnlyDoc;
        m_pOnlyDoc = nullptr;
        // Both links are cut before the delete, so ~CDocument does not call RemoveDocument on a
        // template already being destroyed.
        doc->m_pDocTemplate = nullptr;
        if (doc->GetFirstViewPosition() == nullptr) delete doc;  // views still shown keep theirs
    }
}

// With at most one document, BEFORE_START_POSITION is just a mark for "there is one"; GetNextDoc
// turns it into the document and ends the walk with null.
POSITION CSingleDocTemplate::GetFirstDocPosition() const {
    return m_pOnlyDoc ? BEFORE_START_POSITION : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
    CDocument* pDoc = nullptr;
    if (rPos == BEFORE_START_POSITION) pDoc = m_pOnlyDoc;
    rPos = nullptr;
    return pDoc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    CDocument* pDocument = nullptr;
    CFrameWnd* pFrame = nullptr;
    BOOL bCreated = FALSE;
    BOOL bWasModified = FALSE;
    if (m_pOnlyDoc) {
        // One document at a time: the same document starts over.
        pDocument = m_pOnlyDoc;
        if (!pDocument->SaveModified()) return nullptr;
        if (POSITION pos = pDocument->GetFirstViewPosition()) pFrame = pDocument->GetNextView(pos)->GetParentFrame();
    } else {
        pDocument = CreateNewDocument();
        if (!pDocument) return nullptr;
        bCreated = TRUE;
    }
    if (!pFrame) {
        // The document stays while its first frame is made.
        BOOL bAutoDelete = pDocument->m_bAutoDelete;
        // If frame creation fails, the view's removal could empty the view list and delete the
        // document, which the lines below still use.
        pDocument->m_bAutoDelete = FALSE;
        pFrame = CreateNewFrame(pDocument, nullptr);
        pDocument->m_bAutoDelete = bAutoDelete;
        if (!pFrame) {
            if (bCreated) {
                RemoveDocument(pDocument);
                delete pDocument;
            }
            return nullptr;
        }
    }
    if (!lpszPathName) {
        SetDefaultTitle(pDocument);
        if (!pDocument->OnNewDocument()) {
            // No delete here: an auto-deleting document goes with the last view of the destroyed
            // frame. A reused document and its frame stay open.
            if (bCreated) pFrame->DestroyWindow();
            return nullptr;
        }
    } else {
        bWasModified = pDocument->IsModified();
        // Cleared so that the flag afterwards shows how far OnOpenDocument came. Still clear means
        // the file did not open and the old contents stand, so their former state is put back; set
        // means they were lost in a failed load, so the document starts over empty.
        pDocument->SetModifiedFlag(FALSE);
        if (!pDocument->OnOpenDocument(lpszPathName)) {
            if (bCreated) {
                pFrame->DestroyWindow();
            } else if (!pDocument->IsModified()) {
                pDocument->SetModifiedFlag(bWasModified);
            } else {
                SetDefaultTitle(pDocument);
                pDocument->OnNewDocument();
            }
            return nullptr;
        }
        pDocument->SetPathName(lpszPathName);
    }
    CWinApp* pApp = AfxGetApp();
    // Has to come before InitialUpdateFrame, which applies the start-up show command only to the
    // frame that is m_pMainWnd.
    if (bCreated && pApp && !pApp->m_pMainWnd) pApp->m_pMainWnd = pFrame;
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty()) title = "Untitled";
    pDocument->SetTitle(title);
}
