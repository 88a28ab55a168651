#pragma once
// The base of everything a page view draws: a rectangle on the page with the operations through
// which the view paints it, hit-tests it, moves and resizes it, offers it keys and clicks, and
// hands it server replies and quote changes.
#include "market/Instrument.h"
#include "platform/core/Object.h"
#include "platform/core/Rect.h"

class CBasePageView;
class CDC;
class CDocument;
struct VMNotify;

// Object flag bits the framework reads (table kinds add their own).
enum : WORD {
    DRAWOBJ_RESIZABLE = 0x01,      // resized by its handles with the mouse
    DRAWOBJ_MOVABLE = 0x02,        // moved with the mouse
    DRAWOBJ_NO_RECT_HIT = 0x08,    // never found by rectangle tests (every chart base)
    DRAWOBJ_NO_PARTIAL = 0x80,     // skipped by partial quote updates
};

// Kinds of draw object the view routes to by kind.
enum : BYTE {
    DRAWKIND_PLAIN = 0,
    DRAWKIND_CHART_PANE = 1,
    DRAWKIND_TICK_CHART = 2,
    DRAWKIND_KLINE = 0x04,       // a bit: the K-line chart 4 and the spread chart 6
    DRAWKIND_SIDE_STRIP = 0x40,
};

// Market class bit: the values carry their own sign, so value texts get a second sign.
enum : BYTE { MARKET_CLASS_OWN_SIGN = 0x08 };

class CDrawObj : public CObject {
    DECLARE_SERIAL(CDrawObj)
public:
    CDrawObj();  // dynamic creation: only the bytes are cleared
    explicit CDrawObj(const RECT& rect);
    ~CDrawObj() override;

    CRect m_rcInvalid;           // the area to repaint (logical units)
    int m_nMinWidth { 0 };       // MoveTo refuses narrower rectangles
    int m_nMinHeight { 0 };
    int m_nValue { 0 };          // for the subclasses
    CRect m_rcOuter;             // the rectangle the object was placed into
    CRect m_rcPosition;          // the current rectangle (logical units, top above bottom)
    WORD m_wFlags { 0 };
    CDocument* m_pDocument { nullptr };
    BYTE m_bTrack { 0 };         // hit-tested on every move while it is the single selection
    BYTE m_nMarketClass { 0 };   // 0 stocks, else the futures contract's type byte
    BYTE m_bDrawingsOn { 0 };    // for the subclasses
    BYTE m_nKind { DRAWKIND_PLAIN };
    BYTE m_bFontScaled { 0 };    // a quote table whose font and gaps follow the page

    // Operations in the order the framework relies on.
    void Serialize(CArchive& ar) override;
    virtual int GetHandleCount();
    virtual CPoint GetHandle(int nHandle);
    virtual HCURSOR GetHandleCursor(int nHandle);
    virtual void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView);
    virtual void Refresh(CBasePageView* pView);
    virtual void SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView);
    virtual void Draw(CDC* pDC, const RECT* pClip);
    virtual int SetSize(SIZE size, CBasePageView* pView);
    virtual int MoveTo(const RECT* pRect, CBasePageView* pView);
    // Low byte of flags set (the object is selected): the handle under the point, 1 to
    // GetHandleCount; otherwise 1 when the point lies in the position.
    virtual int HitTest(int x, int y, CBasePageView* pView, UINT nFlags);
    // A mouse event while a drawing tool is active; non-zero when taken.
    virtual int OnToolMouse(int x, int y, CBasePageView* pView, UINT nEvent);
    virtual int Intersects(const RECT* pRect);
    virtual int MoveHandleTo(int nHandle, int x, int y, CBasePageView* pView);
    virtual void OnDblClk(int nHit, CBasePageView* pView);
    virtual void Remove();  // deletes the object
    virtual int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CBasePageView* pView);
    virtual void MoveColumn(int nFrom, int nTo, CBasePageView* pView);
    virtual void OnTradeDblClk(int nHit, CBasePageView* pView);
    virtual void OnViewDestroy(CBasePageView* pView);
    virtual int IsShown();

    // Repaints the position through the view (nothing without one).
    void Invalidate(CBasePageView* pView);
    // The 6-pixel square around handle n, in logical units.
    CRect GetHandleRect(int nHandle, CBasePageView* pView);
    // Tells the document's views that the object changed; page views ignore such notices.
    void NotifyDocument();
    // A value text with one or two sign characters, by the market class.
    void FormatValueText(int32_t value, int32_t reference, int32_t divisor, int16_t decimals, char* out) const;
};
