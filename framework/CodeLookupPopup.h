#pragma once
// The keyboard wizard (dialog 262): an input line, the lookup scope and the list of every
// instrument and quick code. Typing narrows the list; Enter or a double click hands the chosen
// row to the owner (the frame, or a floating panel that holds the popup while it is open).
#include <vector>

#include "framework/GridCtrl.h"
#include "framework/HotkeyEdit.h"
#include "market/InitData.h"
#include "market/Instrument.h"
#include "platform/controls/Static.h"
#include "platform/core/Collections.h"
#include "platform/dialogs/Dialog.h"

// The owner's command after a choice (m_nPickedKey holds it).
constexpr UINT LOOKUP_PICK_CMD = 33199;

enum : int {
    IDC_LOOKUP_INPUT = 1276,
    IDC_LOOKUP_LIST = 1277,
    IDC_LOOKUP_SCOPE_NAME = 1280,
    IDC_LOOKUP_SCOPE_LABEL = 1284,
    IDC_LOOKUP_EMPTY_CONTRACT = 1120,
};

// Notices of the order keys to the frame (WM_FRAME_NOTICE wParam).
enum : WPARAM {
    LOOKUP_NOTICE_ESC = 0,
    LOOKUP_NOTICE_ORDER_KEY = 32,  // lParam '[', '\' or ']'
    LOOKUP_NOTICE_CONTRACT = 40,   // lParam '='
};

// A key message handled at once as if the window system had given it to hTo: through the
// pre-translation of hTo's windows, then hTo's procedure. Keys passed on this way keep their
// order with the keys typed after them, which a posted message would not.
void PassKeyNow(HWND hTo, const MSG& msg);

class CCodeLookupPopup : public CDialog {
public:
    CCodeLookupPopup();

    BOOL Create(CWnd* pParentWnd);

    // 5 shows (emptying the input when it was hidden); any other mode hides a free popup.
    void ShowPopup(int nMode);
    // The input line set (the list follows); a non-empty text is selected whole.
    void SetInput(const char* pszText);
    const char* GetInput() const { return m_szInput; }
    void SelectScope(UINT nID);

    // Rows of the list.
    int AddRow(UINT nKey, const CString* pTexts, BYTE textColour, BYTE backColour, BYTE extra = 0);
    bool AddRows(LookupRows&& rows);  // the list keeps the rows' texts; false: it cannot grow
    void RewriteRow(const LookupRow& row);               // the row of its key, when there is one
    // Instrument rows by key: the list draws and matches them from the tables.
    bool AddInstrumentRows(const InstrumentRowKeys& keys);  // false: it cannot grow
    void RefreshInstrumentRow(UINT nKey);                    // the row of its key, when there is one
    int RemoveRowsInKeyRange(UINT low, UINT high);
    int RemoveRowsOfKey(UINT nKey);
    void SelectRow(int nRow);
    void RemoveAllRows();
    CGridCtrl& GetList() { return m_List; }

    // A floating panel holds the popup while it is open: the panel becomes the owner, the list
    // shows instruments only, in the panel's scope (0: the current one). Answers the scope the
    // popup had, for Release.
    UINT Hold(CWnd* pPanel, UINT nPreferredScope, BOOL bShow);
    void Release(UINT nSavedScope);   // the panel closes; the popup still belongs to it
    void GiveBack(CWnd* pOwner);      // the panel is gone: free again, owned by pOwner, hidden
    UINT GetScopeId() const { return m_nScopeId; }
    void ShowEmptyContract(BOOL bShow);
    BOOL IsFree() const { return m_bFree != 0; }
    HWND GetInputWnd() const;

    // The futures contract of the last "=" choice, looked up again by key and table index (a
    // table rebuilt since answers null).
    const FuturesContractRecord* GetPickedContract(InstrumentRecord** ppInstrument = nullptr) const;

    int m_nPickedKey { 0 };        // row key of the last choice, -1 none
    // The last choice as an exact list entry; false when it names no instrument.
    bool TakePick(CodeItem* pItem) const;
    CodeItem m_PickedContract {};  // "=": the contract chosen, index -1 none
    BYTE m_bNotifyOnEsc { 0 };     // an order panel hears of Esc

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnInitDialog() override;
    void OnKillFocus(CWnd* pNewWnd) override;
    afx_msg void OnInputChange();
    afx_msg void OnInputKillFocus();
    afx_msg void OnScopeLabel();
    afx_msg void OnEmptyContract();
    afx_msg void OnScopeCommand(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    // Enter and the order keys; false when the key was not taken (it is then text).
    bool Pick(UINT ch);
    int SelectedKey();
    bool PickContract(int nTyped);
    void OpenScopeMenu();
    void ApplyScope(UINT nID);
    void HideWhenFocusLeft(HWND hNew);
    bool IsOwnWindow(HWND h) const;
    BOOL RouteTo(CWnd& target, MSG* pMsg);
    int ReadInput();  // the input line into m_szInput; its length
    CWnd* Owner() const;

    CHotkeyEdit m_Input;  // 1276
    CGridCtrl m_List;     // 1277
    CStatic m_ScopeName;  // 1280
    char m_szInput[30] {};
    CString m_strScopeName;
    UINT m_nScopeId { 0 };
    BYTE m_bFree { 1 };
    CByteArray m_HongKongMarkets;
};
