#pragma once
// The base of the program's floating (modeless) panels: while open a panel borrows the frame's
// code lookup popup, docked against its left edge, and feeds it the keys typed into its code
// fields; it opens where a panel of its kind was last closed and reports OK and Cancel to its
// owner as WM_FRAME_COMMAND with its panel id.
#include "platform/dialogs/Dialog.h"

class CCodeLookupPopup;

// Where a kind of panel was last closed (screen coordinates of its top-left corner), for as
// long as the program runs.
struct PanelPosition {
    int32_t dialogId;
    int32_t x;
    int32_t y;
};
constexpr int PANEL_POSITION_SLOTS = 3;
extern PanelPosition g_PanelPositions[PANEL_POSITION_SLOTS];

// The id reported with OK; Cancel reports the bare panel id.
constexpr UINT PANEL_OK = 0x1000;
// m_nOptions: OK leaves the panel open while trade option byte 11 is set.
constexpr BYTE PANEL_STAYS_OPEN = 0x01;

class CFloatingPanel : public CDialog {
public:
    // A null owner reports to the application's main window.
    CFloatingPanel(UINT nPanelId, UINT nDialogId, CWnd* pOwner);
    ~CFloatingPanel() override;

    // Gives the popup its scope back and remembers where the panel stands.
    virtual void DetachCodePopup();
    // 1 when the focus is in one of the panel's code fields (1295 to 1298).
    virtual int IsKeyForPopup(MSG* pMsg);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CCodeLookupPopup* m_pCodePopup { nullptr };  // the frame's popup while the panel holds it
    BYTE m_bShowEmptyContract { 0 };             // show the popup's "空合约" while held
    BYTE m_bShowPopup { 1 };                     // show the popup when the panel takes it
    UINT m_nSavedScope { 0 };
    UINT m_nPreferredScope { 0 };                // 0: keep the popup's scope
    UINT m_nDialogId;
    WORD m_nPosSlot { 0xFFFF };                  // slot of g_PanelPositions, 3 and up none
    BYTE m_nOptions { 0 };
    UINT m_nPanelId;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    void ReportToOwner(UINT nId);
    bool KeyGoesToPopup(MSG* pMsg);
    // The popup this panel took, while it is still the window it took.
    CCodeLookupPopup* HeldPopup() const;

    HWND m_hOwner { nullptr };        // a window may go while the panel is open: by handle
    HWND m_hCodePopup { nullptr };
    HWND m_hPopupParent { nullptr };  // whom the popup goes back to
};
