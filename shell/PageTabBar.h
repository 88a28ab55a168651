#pragma once
// The page tab bar (dialog bar 245): the page tabs of [LrTab] and, in turns with them, a ticker
// of the newest news title.
#include "platform/afx/DialogBar.h"
#include "platform/controls/TabCtrl.h"

class CPageTabBar : public CDialogBar {
    DECLARE_DYNAMIC(CPageTabBar)
public:
    enum { IDC_TABS = 1182, IDC_TICKER = 1396, IDC_TICKER_LABEL = 1400 };

    // The frame's one-second tick: shows a waiting news title when the user is not busy.
    void OnTick();
    // A new news title for the ticker.
    void SetTickerText(const CString& text, int serial);
    // The tabs, the label and the ticker over the bar's client area.
    void LayoutControls();
    void ShowTabs();

    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnSize(UINT nType, int cx, int cy) override;

    CTabCtrl m_Tabs;  // the page tabs: text and key (the item's parameter)

    BYTE m_bTickerShown { 0 };
    char m_cTickerMode { 0 };      // 'd' while a news title waits
    int m_tTickerStart { 0 };
    int m_tTextChanged { 0 };
    int m_tLastMouseMove { 0 };
    CString m_strTickerText;
    int m_nTextSerial { 1 };
    int m_nShownSerial { 0 };
    int m_nNewsSerial { 0 };
};
