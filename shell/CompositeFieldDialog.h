#pragma once
// The floating panel that edits the composite-field links of the quote table: contract A with
// up to three related contracts, each with its relative-contract choice, and up to five formula
// fields; every stored link is listed and can be switched to, deleted or replaced.
#include <memory>

#include "framework/FloatingPanel.h"
#include "market/CompositeFields.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListCtrl.h"

struct CompiledFormula;
struct FormulaIndexRecord;

constexpr UINT COMPOSITE_FIELD_PANEL_ID = 0x803;
constexpr UINT IDD_COMPOSITE_FIELD = 1092;
constexpr int COMPOSITE_SLOT_COUNT = 1 + COMPOSITE_RELATED_COUNT;

// What the formula manager hands back when it is asked for a composite field.
struct CompositeFieldChoice {
    CString strFormula;                        // empty: nothing chosen
    FormulaIndexRecord* pRecord { nullptr };
    CString strDecimals;                       // as typed; empty for the price decimals
    CString strFieldName;
};

class CCompositeFieldDialog : public CFloatingPanel {
public:
    // Takes contracts A and B of the spread-analysis set-up and clears the set-up's contracts.
    explicit CCompositeFieldDialog(CWnd* pOwner);

    // Saves the working link into g_CompositeFieldLinks (asking first when it changed):
    // the index of the stored link, or -1 when there was nothing to save.
    int SaveWorkingLink();
    // The panel lets the popup go: a change is marked for the exit's write-back and the
    // subscription set is rebuilt.
    void DetachCodePopup() override;

    CodeItem m_Slots[COMPOSITE_SLOT_COUNT] {};
    CompositeFieldDef m_Fields[COMPOSITE_FIELD_COUNT] {};
    int m_nLinkIndex { -1 };  // the stored link being edited, -1 a new link
    BYTE m_bChanged { 0 };

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The formula manager in its composite-field mode; FALSE when nothing was chosen.
    virtual BOOL ChooseFieldFormula(CompositeFieldChoice& choice);
    // The indicator parameter dialog over `values` (as many as the formula has); TRUE on OK.
    virtual BOOL EditFieldParams(FormulaIndexRecord* pRecord, CompiledFormula* pFormula, BYTE (*values)[4]);

    afx_msg void OnCodeChosen();
    afx_msg LRESULT OnEmptyContract(WPARAM wParam, LPARAM lParam);
    afx_msg void OnAddField();
    afx_msg void OnDeleteLink();
    afx_msg void OnDeleteAllLinks();
    afx_msg void OnFieldDblClk(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnFieldRDblClk(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnLinkClick(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void ShowSlot(int n);
    void LoadLink(int nLink);
    void ListFields();
    void AddFieldRow(const CompositeFieldDef& field);
    void SetLinkRow(int nLink);
    int SelectedSlot();
    int FieldCount() const;
    // The slot's contract has listed contracts to count (its relative choice applies).
    static bool HasRelativeChoice(const CodeItem& slot);
    BYTE SelectorFromCombo(int n);
    void ClearWorkingLink();

    CListCtrl m_FieldList;  // 1327
    CListCtrl m_LinkList;   // 1328
    CComboBox m_Relative[COMPOSITE_SLOT_COUNT];  // 1031..1034
};

// Frame command 270: the panel made and shown without a parent; null when it cannot be made.
std::unique_ptr<CWnd> OpenCompositeFieldDialog();
