#pragma once
// What the trade bar sees of its list pages: the pages themselves live a layer above the bar,
// which makes them through g_pfnNewTradeListPage.
#include "platform/dialogs/Dialog.h"

class CTradeBar;

enum { TRADE_LIST_PAGE_ID = 148 };

class CTradeListPageBase : public CDialog {
public:
    using CDialog::CDialog;
    // Stores the kind (4 shows as 1) and sets the grid up for it.
    virtual void SetKind(int nKind) = 0;
    virtual int GetKind() const = 0;
    // Re-creates the grid for the current kind (also after the list font changed) and fills it.
    virtual void SetupGrid() = 0;
    // Refills the grid from the bar's tables; a forced fill is never throttled.
    virtual void FillRows(int bForce) = 0;
    // The bar's 200 ms timer while the performance option is set.
    virtual void OnRefreshTimer() = 0;
    // The parked-order batch send: the check boxes into the records' send marks, and clearing them.
    virtual void CollectParkedChecks() = 0;
    virtual void ClearParkedChecks() = 0;
    // Acts on the selected row as Enter would.
    virtual void ActOnSelectedRow() = 0;
    // Closes the selected position (the bar's "平仓"); nothing on other lists.
    virtual void CloseSelectedPosition() = 0;
    // Every row gone, the header kept (trading ended).
    virtual void ClearRows() = 0;
};

// Makes a list page of the kind as a child of pParent, created and hidden; null until the list
// layer is linked in (the frame sets it).
using TradeListPageMaker = CTradeListPageBase* (*)(CTradeBar* pBar, int nKind, CWnd* pParent);
extern TradeListPageMaker g_pfnNewTradeListPage;
