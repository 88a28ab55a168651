#pragma once
// The multi-account order panel "Lirano多帐户下单": one order placed in many accounts at once.
// The accounts are all, a group or one; each gets its lots from one amount by an allocation
// method, may be unticked or given its own lots; the bar sends one order per ticked account.
#include <vector>

#include "platform/controls/ComboBox.h"
#include "platform/controls/ListCtrl.h"
#include "trading/panels/OrderPanel.h"

enum { IDD_MULTI_PANEL = 1099, IDD_MULTI_PANEL_LOTS_FIRST = 1111 };
enum { MULTI_METHOD_COUNT = 8 };

// One row of an allocation: what the account offers and the lots it gets.
struct AllocationRow {
    int32_t openLots { -1 };         // the panel open lots, -1 unknown
    int32_t closeLots[4] {};         // CLOSE_LONG, CLOSE_SHORT, CLOSE_LONG_TODAY, CLOSE_SHORT_TODAY
    double available { 0 };          // available funds
    float weight { 0 };              // the panel weight
    int32_t lots { 0 };
};
// The lots of every row by the method (0..7) and the amount; the rows whose lots are shown (a
// method 3 or 5 that stops at its first row shows none). bSell picks the long side to close;
// bToday counts today's lots (a close today on SHFE or INE).
int AllocateLots(int nMethod, int nAmount, bool bSell, bool bToday, std::vector<AllocationRow>& rows);

// The customer box's choice (SelectCustomers) without the window: nGroup 1..99 a group, nAccount
// an account index; both 0 / -1 all accounts.
struct CustomerChoice {
    int nGroup { 0 };
    int nAccount { -1 };
    CString strBoxText;  // what the box shows afterwards (empty: unchanged)
};

class CMultiAccountOrderPanel : public COrderPanel {
public:
    CMultiAccountOrderPanel(CArray<AccountRecord>* pAccounts, const CodeItem* pCode, UINT nDialogId, CTradeBar* pOwner);

    void RequestAvailability(AccountRecord* pAccount, int bReset) override;
    void ShowAvailability(int nMode) override;
    void OnOpenableAnswer(DWORD nAccountWord, DWORD nAnswer) override;
    void OnAccountChanged(DWORD nAccountWord, DWORD nIgnored) override;
    void OnFundsChanged(DWORD nAccountWord, DWORD nIgnored) override;
    void SetInitialFocus() override;
    void ApplyOffset() override;
    int CollectInput(UINT nButton) override;

    // Chooses the accounts by the customer box's text (forced at opening).
    void SelectCustomers(const CString& strText, bool bForce);
    void FillAccountList(int nGroup, int nSingle);
    void OnMethodChange();
    void Allocate();
    void UpdateRow(bool bRecompute, AccountRecord& account, int nRow);
    // The double click's prompt for one row's lots; virtual so that a test can answer it.
    virtual bool AskRowLots(const CString& strCaption, const CString& strMessage, int& nLots);
    void OverrideRowLots(int nRow);

    CComboBox m_cbCustomer;  // 1031
    CListCtrl m_lstAccounts; // 1006
    const DWORD* m_pPreferredMulti { nullptr };  // the opener's account (a position to close)

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCustomerKillFocus();
    void OnAmountChange();
    void OnMethodFocus();
    void OnCustomerFocus();
    void OnListDblClk(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    AccountRecord* RowAccount(int nRow) const;
    // The closable lots of the closing side (0 all, 1 today) of an account.
    int32_t ClosingSide(const AccountRecord& account, bool bToday) const;
    void ShowRowAvailability(const AccountRecord& account, int nRow);
    // The account's four closable counts into its panel fields.
    void ReadClosable(AccountRecord& account);
    bool HasVariety() const;
    double DayHighPrice() const;
};

// The customer box's text read as a choice (steps 2 to 6): nSelected the box's selected line
// (0 all accounts, 1 the group line, else an account line), lines the account lines' account
// words and texts; accounts the table.
CustomerChoice ParseCustomerText(const CString& strText, int nSelected, bool bHasGroupLine,
                                 const CArray<AccountRecord>& accounts);

// The values the multi-account panels remember for the run.
extern std::vector<int32_t> g_MultiAmounts;
extern int16_t g_MultiOpenMethod;
extern int16_t g_MultiCloseMethod;
extern int16_t g_MultiGroup;
extern int32_t g_MultiCustomerChoice;
