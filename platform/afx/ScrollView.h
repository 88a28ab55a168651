#pragma once
// CScrollView: a view larger than its window, scrolled with the window's scroll bars (or a
// splitter's shared ones). Sizes are logical units of the mapping mode given to
// SetScrollSizes; OnPrepareDC moves the viewport origin by the scroll position, so OnDraw
// draws in page coordinates.
#include "platform/afx/View.h"

class CBrush;

class LIRANO_EXPORT CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    static const SIZE sizeDefault;  // {0, 0}: a tenth of the page / of the total

    // nMapMode MM_TEXT, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH or MM_TWIPS.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CPoint GetScrollPosition() const;        // logical units
    CPoint GetDeviceScrollPosition() const;  // pixels
    void ScrollToPosition(POINT pt);         // logical units
    CSize GetTotalSize() const { return m_totalLog; }
    void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
    void CheckScrollBars(BOOL& bHasHorzBar, BOOL& bHasVertBar) const;
    void FillOutsideRect(CDC* pDC, CBrush* pBrush);

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE) override;
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;

    void OnSize(UINT nType, int cx, int cy) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    BOOL DoMouseWheel(UINT fFlags, short zDelta, CPoint point);  // also for a splitter's shared bars

    // MFC's state.
    int m_nMapMode { 0 };
    CSize m_totalLog;
    CSize m_totalDev;
    CSize m_pageDev;
    CSize m_lineDev;
    BOOL m_bCenter { FALSE };
    BOOL m_bInsideUpdate { FALSE };

protected:
    CScrollView();
    void ScrollToDevicePosition(POINT ptDev);
    void UpdateBars();
    BOOL GetTrueClientSize(CSize& size, CSize& sizeSb);
    void GetScrollBarSizes(CSize& sizeSb);
    void GetScrollBarState(CSize sizeClient, CSize& needSb, CSize& sizeRange, CPoint& ptMove, BOOL bInsideClient);
};
