#pragma once
// CDocument: the data behind one or more views. It keeps the list of its views, tells them of
// changes (UpdateAllViews) and goes away with its last view unless told to stay
// (m_bAutoDelete). Commands that the active view does not handle come to it next.
#include "platform/core/Collections.h"
#include "platform/wm/Wnd.h"

class CArchive;
class CDocTemplate;
class CFrameWnd;
class CView;

class LIRANO_EXPORT CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // Views, in the order they were added.
    POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
    CView* GetNextView(POSITION& rPosition) const;
    void AddView(CView* pView);
    void RemoveView(CView* pView);  // may close the document (see OnChangedViewList)
    // OnUpdate(pSender, lHint, pHint) of every view but the sender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = nullptr);
    virtual void OnChangedViewList();
    void UpdateFrameCounts();

    virtual void DeleteContents() {}
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);  // the file through Serialize
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    virtual void OnCloseDocument();                     // destroys the frames of its views
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    virtual BOOL SaveModified();
    virtual void PreCloseFrame(CFrameWnd*) {}
    void Serialize(CArchive& ar) override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    BOOL m_bAutoDelete { TRUE };
    BOOL m_bEmbedded { FALSE };

protected:
    friend class CDocTemplate;
    friend class CSingleDocTemplate;
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate { nullptr };
    CPtrList m_viewList;
    BOOL m_bModified { FALSE };
};
