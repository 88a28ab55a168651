#pragma once
// The trade settings sheet: the base page (options, trading keys, hot keys) and the page of
// the per-variety order defaults. No Apply and no Help button; the pages do the work on OK.
#include "platform/dialogs/PropertySheet.h"
#include "trading/dialogs/TradeCfgBasePage.h"
#include "trading/dialogs/TradePzCfgPage.h"

class CTradeConfigSheet : public CPropertySheet {
public:
    CTradeConfigSheet(const char* pszCaption, CWnd* pParent, UINT iSelectPage = 0);
    ~CTradeConfigSheet() override;

    CTradeCfgBasePage m_pageBase;  // "基本"
    CTradePzCfgPage m_pagePz;      // "期货合约"
};
