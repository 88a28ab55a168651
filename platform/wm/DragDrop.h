#pragma once
// Drag and drop inside the program, in the shapes of MFC's OLE classes: a data source starts
// the drag (DoDragDrop follows the mouse until the button is released or Esc is pressed), drop
// targets registered for windows hear the drag enter, move over, leave and drop, and answer
// the effect (copy, move, none) they would give. The data travels as bytes by format.
#include <map>
#include <vector>

#include "platform/wm/Wnd.h"

typedef DWORD DROPEFFECT;
#define DROPEFFECT_NONE 0u
#define DROPEFFECT_COPY 1u
#define DROPEFFECT_MOVE 2u
#define DROPEFFECT_LINK 4u
#define DROPEFFECT_SCROLL 0x80000000u

typedef UINT CLIPFORMAT;
#ifndef CF_TEXT
#define CF_TEXT 1
#endif

typedef long SCODE;
#define DRAGDROP_S_DROP 0x00040100L
#define DRAGDROP_S_CANCEL 0x00040101L
#define DRAGDROP_S_USEDEFAULTCURSORS 0x00040102L

class COleDataSource;

// What a drop target is offered: the source's data by format.
class LIRANO_EXPORT COleDataObject {
public:
    BOOL IsDataAvailable(CLIPFORMAT cfFormat) const;
    std::vector<BYTE> GetData(CLIPFORMAT cfFormat) const;  // empty when not offered
    CString GetText() const;                               // CF_TEXT as GBK
    COleDataSource* GetSource() const { return m_pSource; }

    COleDataSource* m_pSource { nullptr };
};

// Decides, while the mouse moves, whether the drag goes on, drops or is cancelled.
class LIRANO_EXPORT COleDropSource : public CCmdTarget {
public:
    // dwKeyState: MK_ flags of the buttons and keys held now.
    virtual SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState);
    virtual SCODE GiveFeedback(DROPEFFECT dropEffect);  // DRAGDROP_S_USEDEFAULTCURSORS: the standard cursors
    // The drag starts once the mouse leaves m_rectStartDrag (screen); FALSE when the button
    // comes up first.
    virtual BOOL OnBeginDrag(CWnd* pWnd);

    CRect m_rectStartDrag;
    BOOL m_bDragStarted { FALSE };
};

class LIRANO_EXPORT COleDataSource : public CCmdTarget {
public:
    void CacheData(CLIPFORMAT cfFormat, const void* data, size_t size);
    void CacheText(LPCTSTR text);  // CF_TEXT
    void Empty();
    // Runs the drag; the effect of the drop (DROPEFFECT_NONE when cancelled or refused).
    // lpRectStartDrag (screen) is where the mouse may move before the drag starts; null: a few
    // pixels around the cursor.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT lpRectStartDrag = nullptr, COleDropSource* pDropSource = nullptr);

    std::map<CLIPFORMAT, std::vector<BYTE>> m_data;
};

// A window's drop target. Points are in the window's client coordinates; dwKeyState the MK_
// flags held.
class LIRANO_EXPORT COleDropTarget : public CCmdTarget {
public:
    COleDropTarget() = default;
    ~COleDropTarget() override;

    BOOL Register(CWnd* pWnd);
    virtual void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    // (DROPEFFECT)-1: not handled here, OnDrop is called.
    virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    // Asked before OnDragOver; an answer with DROPEFFECT_SCROLL stands instead of OnDragOver's.
    virtual DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point);

    HWND m_hWnd { nullptr };
};
