// The composite-field panel in the running client: its slots from the spread set-up and the
// code lookup popup, the relative choices, adding, editing and removing fields, the change test
// of a save and its question, switching and deleting links, and what the frame does with it.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "formula/FormulaIndex.h"
#include "framework/CodeLookupPopup.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/ChartData.h"
#include "market/SubscribedContracts.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/SimInput.h"
#include "shell/CompositeFieldDialog.h"
#include "tests/shell/RunningFrame.h"

namespace {

// Sample futures: 0 rb2405 (rank 1), 1 rb2410 (rank 2), 5 au2406, 6 an option.
enum { RB05 = 0, RB10 = 1, AU = 5, OPTION = 6 };
// The first of four radio buttons that select a slot; slot n is kSlotA + n, up to kSlotA + 3.
constexpr int kSlotA = 1295;
constexpr int kFieldList = 1327;
constexpr int kLinkList = 1328;
const char* const kAsked = "复合字段关联设置已经改变。\n保存设定吗?";

// The panel with the formula manager's and the parameter dialog's answers given by the test.
class CTestCompositeDialog : public CCompositeFieldDialog {
public:
    using CCompositeFieldDialog::CCompositeFieldDialog;
    // Each call uses up one queued answer. An empty queue returns FALSE, the same as a user who
    // chose no formula.
    BOOL ChooseFieldFormula(CompositeFieldChoice& choice) override {
        if (m_Choices.empty()) return FALSE;
        choice = m_Choices.front();
        m_Choices.pop_front();
        return TRUE;
    }
    // Overwrites the first parameter only, as the four raw bytes of a float, and counts the call
    // so a test can tell that the editor was not opened.
    BOOL EditFieldParams(FormulaIndexRecord*, CompiledFormula*, BYTE (*values)[4]) override {
        ++m_nParamEdits;
        std::memcpy(values[0], &m_fNewParam, 4);
        return TRUE;
    }
    std::deque<CompositeFieldChoice> m_Choices;
    float m_fNewParam { 0 };
    int m_nParamEdits { 0 };
};

CodeItem Futures(int index) { return CodeItem { g_FuturesTable[index].key, (int16_t)index, CODE_EXACT }; }

// The record starts zeroed and one byte less than each array is copied, so both names stay
// terminated. paramCount stays 0.
CompositeFieldDef Field(const char* formula, const char* name, WORD id = 0) {
    CompositeFieldDef field {};
    strncpy(field.formulaName, formula, sizeof field.formulaName - 1);
    strncpy(field.fieldName, name, sizeof field.fieldName - 1);
    field.decimals = 2;
    field.fieldId = id;
    return field;
}

// Zeroed first, so slots and fields not given read as empty; a negative b gives a link with no
// related contract. The list must fit into link.fields.
CompositeFieldLink Link(int a, int b, std::initializer_list<CompositeFieldDef> fields) {
    CompositeFieldLink link {};
    link.contractA = Futures(a);
    if (b >= 0) link.related[0] = Futures(b);
    int i = 0;
    for (const CompositeFieldDef& field : fields) link.fields[i++] = field;
    return link;
}

class CompositeFieldDialogTest : public RunningFrameTest {
protected:
    void SetUp() override {
        RunningFrameTest::SetUp();
        // The shipped formulas, as the build compiled them.
        FreeFormulaStore();
        // The file names are appended directly, so the configured folder has to end in a
        // separator.
        const std::string store = LIRANO_FORMULA_STORE;
        g_FormulaIdxPath = (store + "former.idx").c_str();
        g_FormulaConPath = (store + "former.con").c_str();
        LoadFormulaIndex();
        InstallFuturesVarieties({ MakeVariety('0', "rb0") });
        // The row number is looked up after the variety is installed, and both rb contracts are
        // put on that row to give the relative choices something to count.
        const int v = VarietyIndexOf('0', "rb0");
        AddToVarietyRow(v, RB05);
        AddToVarietyRow(v, RB10);
        // Message boxes are recorded and answered at once with m_nAnswer, so a test can check both
        // the wording and the number of questions.
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_Asked.push_back(text);
            return m_nAnswer;
        });
    }
    void TearDown() override {
        // The window is destroyed while the message hook and the frame still exist, and only then
        // are the shared globals reset.
        if (m_pDlg && m_pDlg->GetSafeHwnd()) m_pDlg->DestroyWindow();
        m_pDlg.reset();
        platform::SetMessageBoxHook(nullptr);
        RunningFrameTest::TearDown();
        g_CompositeFieldLinks.RemoveAll();
        g_CompositeLinksChanged = 0;
        // New fields take their ids from this counter; without the reset the expected ids would
        // depend on which tests ran before.
        g_NextCompositeFieldId = FIRST_COMPOSITE_FIELD_ID;
        g_SubscribedContracts.RemoveAll();
        std::memset(g_SpreadAnalysisSetup, 0, sizeof g_SpreadAnalysisSetup);
    }
    // The panel opened as the spread set-up names contracts A and B (-1: none).
    CTestCompositeDialog& Open(int a = -1, int b = -1) {
        // The set-up is a raw byte block with a CodeItem at a fixed offset for each contract. It
        // must be filled before Create, as the panel takes its slots from it when it opens.
        if (a >= 0) *(CodeItem*)(g_SpreadAnalysisSetup + SPREAD_CONTRACT_A) = Futures(a);
        if (b >= 0) *(CodeItem*)(g_SpreadAnalysisSetup + SPREAD_CONTRACT_B) = Futures(b);
        // Replaces any earlier panel, so a reference returned by a previous Open is no longer
        // valid after this.
        m_pDlg = std::make_unique<CTestCompositeDialog>(nullptr);
        EXPECT_TRUE(m_pDlg->Create(IDD_COMPOSITE_FIELD, nullptr));
        m_pDlg->ShowWindow(SW_SHOW);
        platform::ProcessPendingEvents();
        return *m_pDlg;
    }
    CString Text(int id) {
        CString s;
        m_pDlg->GetDlgItemText(id, s);
        return s;
    }
    CListCtrl& List(int id) { return *static_cast<CListCtrl*>(m_pDlg->GetDlgItem(id)); }
    CComboBox& Relative(int n) { return *static_cast<CComboBox*>(m_pDlg->GetDlgItem(1031 + n)); }
    void Click(int id) {
        CWnd* pButton = m_pDlg->GetDlgItem(id);
        CRect r;
        pButton->GetClientRect(&r);
        // Goes through simulated mouse input at the button's centre instead of sending a command,
        // then lets posted messages run before the caller checks anything.
        platform::SimulateClick(pButton->m_hWnd, r.CenterPoint());
        platform::ProcessPendingEvents();
    }
    // A mouse message in the middle of a row of a list.
    void OnRow(int list, int row, UINT message) {
        CListCtrl& ctl = List(list);
        CRect r;
        ASSERT_TRUE(ctl.GetItemRect(row, &r, LVIR_BOUNDS));
        CPoint at(r.left + 10, r.CenterPoint().y);
        // WM_LBUTTONUP stands for a complete click, press and release; other messages are sent
        // singly, which is how the double clicks are made.
        if (message == WM_LBUTTONUP) platform::SimulateClick(ctl.m_hWnd, at);
        else platform::SimulateMouse(ctl.m_hWnd, message, at);
        platform::ProcessPendingEvents();
    }
    // The code lookup popup's choice of a futures contract for the selected slot.
    void Pick(int futuresIndex) {
        // An instrument key is 0x20000 plus the row in the futures table, so AU is picked as
        // 0x20005.
        m_pFrame->m_CodeLookup.m_nPickedKey = 0x20000 + futuresIndex;
        m_pDlg->SendMessage(WM_COMMAND, LOOKUP_PICK_CMD, 0);
    }
    void Choose(const char* formula, const char* name, const char* decimals = "") {
        // The answer has to be queued before the click on 1324, because the panel asks for the
        // formula while handling it. Empty decimals mean the formula's own.
        CompositeFieldChoice choice;
        choice.strFormula = formula;
        choice.strFieldName = name;
        choice.strDecimals = decimals;
        m_pDlg->m_Choices.push_back(choice);
        Click(1324);
    }
    void Ok() {
        Click(IDOK);
        platform::ProcessPendingEvents();
    }

    std::unique_ptr<CTestCompositeDialog> m_pDlg;
    std::vector<CString> m_Asked;
    int m_nAnswer { IDYES };
};

TEST_F(CompositeFieldDialogTest, NewLinkFromTheSpreadSetupIsSavedAndSubscribed) {
    CTestCompositeDialog& dlg = Open(RB05, RB10);
    // Opening consumes the set-up: its bytes are cleared, so the next panel does not start from
    // the same contracts again.
    for (int i = 0; i < 40; ++i) ASSERT_EQ(g_SpreadAnalysisSetup[i], 0) << i;
    EXPECT_EQ(Text(1330), "新产生关联");
    EXPECT_EQ(Text(1305), "rb2405");
    EXPECT_EQ(Text(1300), "螺纹2410");
    EXPECT_EQ(dlg.GetCheckedRadioButton(kSlotA, kSlotA + 3), kSlotA + 1);

    FormulaIndexRecord* pRecord = nullptr;
    ASSERT_GE(FindFormulaByName("MACD", &pRecord), 0);
    const CompiledFormula* pCode = GetFormulaCode(pRecord);
    ASSERT_NE(pCode, nullptr);
    Choose("MACD", "价差MACD", "");
    ASSERT_EQ(List(kFieldList).GetItemCount(), 1);
    EXPECT_EQ(List(kFieldList).GetItemText(0, 0), "MACD");
    EXPECT_EQ(List(kFieldList).GetItemText(0, 1), "价差MACD");
    EXPECT_EQ(List(kFieldList).GetItemText(0, 2), "");

    Ok();
    EXPECT_EQ(m_Asked, std::vector<CString> { kAsked });
    ASSERT_EQ(g_CompositeFieldLinks.GetSize(), 1);
    const CompositeFieldLink& link = g_CompositeFieldLinks[0];
    // Compares only the seven bytes of the key, not the index or the selector that follow it in
    // the CodeItem.
    EXPECT_EQ(std::memcmp(&link.contractA.key, &g_FuturesTable[RB05].key, 7), 0);
    EXPECT_EQ(std::memcmp(&link.related[0].key, &g_FuturesTable[RB10].key, 7), 0);
    // Market 0 marks a slot without a contract.
    EXPECT_EQ(link.related[1].key.market, 0);
    const CompositeFieldDef& field = link.fields[0];
    EXPECT_STREQ(field.formulaName, "MACD");
    EXPECT_EQ(field.decimals, COMPOSITE_OWN_DECIMALS);
    EXPECT_EQ(field.fieldId, 4096);
    ASSERT_EQ(field.paramCount, pCode->GetParamCount());
    // The new field starts with the formula's current parameter values, compared as raw bytes
    // because they are stored as such.
    for (int i = 0; i < field.paramCount; ++i) EXPECT_EQ(std::memcmp(field.params[i], &pCode->m_Params[i].current, 4), 0);
    // The panel's release marks the file and has the frame rebuild the set.
    EXPECT_EQ(g_CompositeLinksChanged, 1);
    const std::vector<CodeItem> subscribed = CopySubscribedContracts();
    ASSERT_EQ(subscribed.size(), 1u);
    // Only the related contract is subscribed for the link; contract A is not in the list.
    EXPECT_EQ(subscribed[0].index, RB10);
}

// What the user does to a stored link of two fields before OK, and whether it counts.
enum Edit { NOTHING, RELATIVE_CHOICE, SWAP_SLOTS, REMOVE_FIELD, ADD_FIELD };
struct ChangeCase { Edit edit; bool asked; };
// The fixture is already a gtest Test through its base, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test.
class SaveChangeTest : public CompositeFieldDialogTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(SaveChangeTest, OnlyAChangedLinkAsksAndNoKeepsTheStoredLink) {
    g_CompositeFieldLinks.Add(Link(RB05, RB10, { Field("MACD", "甲", 4096), Field("KDJ", "乙", 4097) }));
    // A copy, not a reference, since the stored link itself may change in the rounds below.
    const CompositeFieldLink before = g_CompositeFieldLinks[0];
    // No comes first because it must leave the stored link equal to the copy; after a Yes the
    // second round would start from a changed link and its comparison would fail.
    for (int answer : { IDNO, IDYES }) {
        m_nAnswer = answer;
        m_Asked.clear();
        CTestCompositeDialog& dlg = Open(RB05);
        ASSERT_EQ(Text(1330), "修改关联");
        ASSERT_EQ(List(kLinkList).GetItemState(0, LVIS_SELECTED), (UINT)LVIS_SELECTED);
        ASSERT_EQ(List(kFieldList).GetItemCount(), 2);
        switch (GetParam().edit) {
        case NOTHING: break;
        // Setting the selection from code sends no change notification, so the save has to read
        // the boxes itself to notice this.
        case RELATIVE_CHOICE: Relative(1).SetCurSel(2); break;
        case SWAP_SLOTS:
            // Slot A is selected first; a pick moves the selection on, so rb2410 lands in A and
            // rb2405 in B.
            dlg.CheckRadioButton(kSlotA, kSlotA + 3, kSlotA);
            Pick(RB10);
            Pick(RB05);
            break;
        case REMOVE_FIELD: OnRow(kFieldList, 1, WM_RBUTTONDBLCLK); break;
        case ADD_FIELD: Choose("MA", "丙", "3"); break;
        }
        Ok();
        EXPECT_EQ(m_Asked.size(), GetParam().asked ? 1u : 0u);
        ASSERT_EQ(g_CompositeFieldLinks.GetSize(), 1);
        const CompositeFieldLink& now = g_CompositeFieldLinks[0];
        const bool bSame = std::memcmp(&now, &before, sizeof now) == 0;
        // The whole record is compared bytewise: it stays the same after a No and also when
        // nothing was asked, and only an accepted change alters it.
        EXPECT_EQ(bSame, answer == IDNO || !GetParam().asked);
        EXPECT_EQ(g_CompositeLinksChanged, bSame ? 0 : 1);
        m_pDlg->DestroyWindow();
    }
    const CompositeFieldLink& saved = g_CompositeFieldLinks[0];
    switch (GetParam().edit) {
    case RELATIVE_CHOICE: EXPECT_EQ(saved.related[0].selector, 2); break;
    case SWAP_SLOTS: EXPECT_EQ(saved.contractA.index, RB10); break;
    case REMOVE_FIELD: EXPECT_EQ(saved.fields[1].formulaName[0], 0); break;
    // The stored fields already hold 4096 and 4097, so the added one must get 4098 although the
    // counter was last reset to its first value.
    case ADD_FIELD: EXPECT_EQ(saved.fields[2].decimals, 3); EXPECT_EQ(saved.fields[2].fieldId, 4098); break;
    default: break;
    }
}
INSTANTIATE_TEST_SUITE_P(Edits, SaveChangeTest, ::testing::Values(
    ChangeCase { NOTHING, false }, ChangeCase { RELATIVE_CHOICE, true }, ChangeCase { SWAP_SLOTS, true },
    ChangeCase { REMOVE_FIELD, true }, ChangeCase { ADD_FIELD, true }));

TEST_F(CompositeFieldDialogTest, StoredRelativeChoicesShowAgain) {
    CompositeFieldLink link = Link(RB05, RB10, { Field("MACD", "甲") });
    link.contractA.selector = CODE_PRODUCT;
    link.related[0].selector = 2;
    link.related[1] = Futures(AU);
    link.related[1].selector = 200;  // no such choice
    link.related[2] = Futures(OPTION);
    g_CompositeFieldLinks.Add(link);
    CTestCompositeDialog& dlg = Open(RB10);  // the whole product's link is rb2410's too
    EXPECT_EQ(Text(1330), "修改关联");
    EXPECT_EQ(List(kLinkList).GetItemText(0, 3), "全部合约");
    // Contract A's box has one entry more than the others, the whole product, at index 13 of 14.
    // The related boxes end at index 12.
    EXPECT_EQ(Relative(0).GetCurSel(), 13);
    EXPECT_EQ(Relative(1).GetCurSel(), 2);
    EXPECT_EQ(Relative(2).GetCurSel(), 0);
    // The stored selector 200 lies outside the choices, so the slot itself falls back to 0, not
    // just the box.
    EXPECT_EQ(dlg.m_Slots[2].selector, 0);
    EXPECT_FALSE(Relative(3).IsWindowEnabled());  // an option has no listed contracts to count
    EXPECT_EQ(Relative(0).GetCount(), 14);
    EXPECT_EQ(Relative(1).GetCount(), 13);
}

TEST_F(CompositeFieldDialogTest, ChoicesFillTheSelectedSlotAndTheEmptyContractClearsIt) {
    CTestCompositeDialog& dlg = Open();
    dlg.CheckRadioButton(kSlotA, kSlotA + 3, kSlotA + 2);
    m_pFrame->m_CodeLookup.SetInput("au");
    Pick(AU);
    EXPECT_EQ(Text(1307), "au2406");
    EXPECT_EQ(dlg.m_Slots[2].index, AU);
    EXPECT_STREQ(m_pFrame->m_CodeLookup.GetInput(), "");
    // A pick moves the selection from C to D, ready for the next contract; D is the last slot, so
    // there it stays.
    EXPECT_EQ(dlg.GetCheckedRadioButton(kSlotA, kSlotA + 3), kSlotA + 3);
    Pick(RB10);
    EXPECT_EQ(dlg.GetCheckedRadioButton(kSlotA, kSlotA + 3), kSlotA + 3);  // D stays selected
    m_pFrame->m_CodeLookup.m_nPickedKey = 0x123;                          // not an instrument
    dlg.SendMessage(WM_COMMAND, LOOKUP_PICK_CMD, 0);
    // The key that names no instrument left D as it was. The message with zero parameters below is
    // what empties the slot.
    EXPECT_EQ(Text(1308), "rb2410");
    dlg.SendMessage(WM_CODE_PICKED, 0, 0);
    EXPECT_EQ(Text(1308), "");
    EXPECT_EQ(dlg.m_Slots[3].key.market, 0);
    EXPECT_FALSE(Relative(3).IsWindowEnabled());
}

TEST_F(CompositeFieldDialogTest, AtMostFiveFieldsAndNothingSavedWithoutContractOrFields) {
    CTestCompositeDialog& dlg = Open();
    for (const char* name : { "一", "二", "三", "四", "五", "六" }) Choose("MA", name);
    EXPECT_EQ(List(kFieldList).GetItemCount(), 5);
    EXPECT_EQ(m_Asked, std::vector<CString> { "一个合约的复合字段不超过5个" });
    EXPECT_EQ(dlg.SaveWorkingLink(), -1);  // no contract
    // This destroys the panel behind dlg, so the test goes on through m_pDlg. The question count
    // at the end also covers the replaced panel.
    Open(RB05);
    EXPECT_EQ(m_pDlg->SaveWorkingLink(), -1);  // no field
    EXPECT_EQ(g_CompositeFieldLinks.GetSize(), 0);
    EXPECT_EQ(m_Asked.size(), 1u);
}

TEST_F(CompositeFieldDialogTest, ParametersOfAStoredLinkChangeAtOnce) {
    g_CompositeFieldLinks.Add(Link(RB05, RB10, { Field("MACD", "甲"), Field("NOSUCH", "乙") }));
    CTestCompositeDialog& dlg = Open(RB05);
    dlg.m_fNewParam = 7.5f;
    OnRow(kFieldList, 1, WM_LBUTTONDBLCLK);  // its formula is gone: nothing to edit
    EXPECT_EQ(dlg.m_nParamEdits, 0);
    OnRow(kFieldList, 0, WM_LBUTTONDBLCLK);
    EXPECT_EQ(dlg.m_nParamEdits, 1);
    float stored = 0;
    // Read from the shared array without any OK: a parameter edit on a stored link goes straight
    // into it, which is why Cancel neither asks nor undoes it.
    std::memcpy(&stored, g_CompositeFieldLinks[0].fields[0].params[0], 4);
    EXPECT_EQ(stored, 7.5f);
    Click(IDCANCEL);
    platform::ProcessPendingEvents();
    EXPECT_TRUE(m_Asked.empty());
    EXPECT_EQ(g_CompositeLinksChanged, 1);
}

TEST_F(CompositeFieldDialogTest, SwitchingLinksSavesTheWorkingOneFirst) {
    g_CompositeFieldLinks.Add(Link(RB05, RB10, { Field("MACD", "甲") }));
    Open(AU);
    EXPECT_EQ(Text(1330), "新产生关联");
    Choose("KDJ", "乙");
    // Leaving the new au2406 link asks first, and the default Yes appends it as the second link
    // before the clicked one is loaded.
    OnRow(kLinkList, 0, WM_LBUTTONUP);
    EXPECT_EQ(m_Asked.size(), 1u);
    ASSERT_EQ(g_CompositeFieldLinks.GetSize(), 2);
    ASSERT_EQ(List(kLinkList).GetItemCount(), 2);
    EXPECT_EQ(List(kLinkList).GetItemText(1, 2), "au2406");
    EXPECT_EQ(Text(1330), "修改关联");
    EXPECT_EQ(m_pDlg->m_nLinkIndex, 0);
    EXPECT_EQ(Text(1305), "rb2405");
    EXPECT_EQ(List(kFieldList).GetItemText(0, 1), "甲");
}

TEST_F(CompositeFieldDialogTest, DeletingLinksAsksNothing) {
    for (int a : { RB05, RB10, AU }) g_CompositeFieldLinks.Add(Link(a, -1, { Field("MA", "甲") }));
    Open(RB10);
    ASSERT_EQ(m_pDlg->m_nLinkIndex, 1);
    Click(1329);
    EXPECT_EQ(Text(1330), "");
    ASSERT_EQ(g_CompositeFieldLinks.GetSize(), 2);
    EXPECT_EQ(g_CompositeFieldLinks[1].contractA.index, AU);
    ASSERT_EQ(List(kLinkList).GetItemCount(), 2);
    // The first column is the row's index counted from 0, so au2406 moves from 2 to 1 once the
    // middle link is gone.
    EXPECT_EQ(List(kLinkList).GetItemText(1, 0), "1");
    EXPECT_EQ(Text(1305), "");
    EXPECT_EQ(List(kFieldList).GetItemCount(), 0);
    Click(1329);  // no link being edited now
    EXPECT_EQ(g_CompositeFieldLinks.GetSize(), 2);
    Click(1331);
    EXPECT_EQ(g_CompositeFieldLinks.GetSize(), 0);
    EXPECT_EQ(List(kLinkList).GetItemCount(), 0);
    EXPECT_TRUE(m_Asked.empty());
    // With no link left in the panel OK has nothing to save and asks nothing, but the deletions
    // have already marked the links as changed.
    Ok();
    EXPECT_TRUE(m_Asked.empty());
    EXPECT_EQ(g_CompositeLinksChanged, 1);
}

TEST_F(CompositeFieldDialogTest, FrameKeepsOnePanelUntilItReports) {
    m_pFrame->SendMessage(WM_FRAME_COMMAND, 270, 0);
    CWnd* pPanel = m_pFrame->m_pPanels[3].get();
    ASSERT_NE(DYNAMIC_DOWNCAST(CDialog, pPanel), nullptr);
    EXPECT_TRUE(pPanel->IsWindowVisible());
    EXPECT_NE(dynamic_cast<CCompositeFieldDialog*>(pPanel), nullptr);
    // The same command again must reuse the open panel, so the slot keeps the same pointer.
    m_pFrame->SendMessage(WM_FRAME_COMMAND, 270, 0);
    EXPECT_EQ(m_pFrame->m_pPanels[3].get(), pPanel);
    m_pFrame->SendMessage(WM_COMMAND, 35319, 0);
    platform::ProcessPendingEvents();
    EXPECT_EQ(m_pFrame->m_pPanels[3].get(), pPanel);
    pPanel->SendMessage(WM_COMMAND, IDCANCEL, 0);
    platform::ProcessPendingEvents();
    // The frame lets go of the panel once the pending events have run, so pPanel must not be used
    // from here on.
    EXPECT_EQ(m_pFrame->m_pPanels[3], nullptr);
}

}  // namespace
