#pragma once
// The trade settings sheet as the frame runs it. Until the trading subsystem is built it has no
// pages and shows nothing (see TradeConfigSheet.cpp).
#include "platform/wm/Wnd.h"

class CTradeConfigSheet {
public:
    CTradeConfigSheet(const char* pszCaption, CWnd* pParent, UINT iSelectPage = 0);
    INT_PTR DoModal();

    CString m_strCaption;
};
