/*
 * Edits the user's blocks in a floating panel: the combo takes its names from the "UserBlock"
 * section of the settings file, where each name has its block id as value. LoadBlock fills the
 * entry list from the block's file, and the handlers then change only the list and m_Lines until
 * SaveCurrentBlock writes everything back. Line n of the list box and m_Lines[n] describe the same
 * entry, so both must change together. The list box carries a packed instrument id as item data
 * and shows the selector as text, and saving reads both from there. m_bChanged records unsaved
 * edits and decides whether the user is asked before leaving a block.
 */
#include "pages/BlockSetDlg.h"

#include <cstdlib>
#include <cstring>

#include "framework/CodeLookupPopup.h"
#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/DynamicMenus.h"
#include "market/FrameGlobals.h"
#include "market/IniFile.h"
#include "market/InitData.h"
#include "market/InstrumentLookup.h"
#include "pages/BlockFiles.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/WinThread.h"

namespace {

constexpr UINT kBlockCombo = 1028, kEntryList = 1125, kNameEdit = 1123, kCreateButton = 1029, kSelectorEdit = 1022,
               kClearButton = 1009, kDeleteButton = 1031, kSaveButton = 1128;
constexpr char kBlockSection[] = "UserBlock";
constexpr char kChangedText[] = "板块已经改变。\n保存设定吗？";

// For fixed-width record fields that may lack a terminating null: reads no further than the width.
CString Field(const char* p, size_t width) {
    return CString(p, (int)strnlen(p, width));
}

// A selector the list keeps: 1 to 24, the main contract or the whole product.
bool IsStoredSelector(int n) { return (n >= 1 && n <= 24) || n == CODE_MAIN || n == CODE_PRODUCT; }

}  // namespace

BEGIN_MESSAGE_MAP(CBlockSetDlg, CFloatingPanel)
    ON_COMMAND(LOOKUP_PICK_CMD, &CBlockSetDlg::OnPickCode)
    ON_CBN_SELCHANGE(kBlockCombo, &CBlockSetDlg::OnBlockChosen)
    ON_CBN_EDITCHANGE(kBlockCombo, &CBlockSetDlg::OnBlockTyped)
    ON_LBN_SELCHANGE(kEntryList, &CBlockSetDlg::OnLineSelected)
    ON_LBN_DBLCLK(kEntryList, &CBlockSetDlg::OnLineDblClk)
    ON_EN_CHANGE(kSelectorEdit, &CBlockSetDlg::OnSelectorChanged)
    ON_EN_CHANGE(kNameEdit, &CBlockSetDlg::OnNameChanged)
    ON_EN_SETFOCUS(kNameEdit, &CBlockSetDlg::OnNameFocus)
    ON_BN_CLICKED(kCreateButton, &CBlockSetDlg::OnCreateBlock)
    ON_BN_CLICKED(kClearButton, &CBlockSetDlg::OnClearBlock)
    ON_BN_CLICKED(kDeleteButton, &CBlockSetDlg::OnDeleteBlock)
    ON_BN_CLICKED(kSaveButton, &CBlockSetDlg::OnSaveBlock)
END_MESSAGE_MAP()

CBlockSetDlg::CBlockSetDlg(BYTE nMode, CWnd* pOwner)
    : CFloatingPanel(BLOCK_EDITOR_PANEL_ID, 210, pOwner), m_nMode(nMode) {}

// Table base plus index, or 0 for an entry without an index. The users of these ids take values up
// to 0xFFFF as no instrument and the low 16 bits as the table index.
DWORD CBlockSetDlg::PackedId(const CodeItem& item) {
    if (item.index < 0) return 0;
    return (IsStockKey(&item.key) ? LOOKUP_STOCK_ROWS : LOOKUP_FUTURES_ROWS) + (DWORD)item.index;
}

// The column widths are an agreement with LineSelector: after the tab the name is padded to 8
// characters, so the selector text starts 9 characters past the tab. An instrument that is not
// found shows the code from its key and a blank name.
CString CBlockSetDlg::LineText(const CodeItem& item) {
    CString name, code = Field(item.key.code, sizeof item.key.code);
    int index = -1;
    if (const InstrumentRecord* record = LookupInstrument(&item.key, &index)) {
        name = Field(record->name, sizeof record->name);
        char text[31];
        GetInstrumentCodeText(record, text);
        code = text;
    }
    CString line;
    line.Format("%-6s\t%-8s", (const char*)code, (const char*)name);
    if (item.selector != CODE_EXACT) {
        CString selector;
        selector.Format("  %d", item.selector);
        line += selector;
    }
    return line;
}

int CBlockSetDlg::LineSelector(int n) const {
    CString line;
    m_Entries.GetText(n, line);
    const int tab = line.Find('\t');
    // An exact entry with a padded name ends exactly at tab + 9 and gives 0. With "  255" behind
    // it, atoi skips the two blanks and returns 255.
    if (tab < 0 || line.GetLength() <= tab + 9) return 0;
    const int value = std::atoi((const char*)line + tab + 9);
    return IsStoredSelector(value) ? value : 0;
}

BOOL CBlockSetDlg::OnInitDialog() {
    CFloatingPanel::OnInitDialog();
    m_strIniPath = g_BlkAttrCfgPath;
    m_Blocks.SubclassDlgItem(kBlockCombo, this);
    m_Entries.SubclassDlgItem(kEntryList, this);
    // A rich edit control sends EN_CHANGE only when its event mask asks for it; without this
    // OnSelectorChanged would not run.
    SendDlgItemMessage(kSelectorEdit, EM_SETEVENTMASK, 0, ENM_CHANGE);
    // Three digits are enough for the largest selector, 255.
    SendDlgItemMessage(kSelectorEdit, EM_LIMITTEXT, 3, 0);
    SetWindowText("板块设定");
    GetDlgItem(kCreateButton)->EnableWindow(FALSE);
    GetDlgItem(kDeleteButton)->EnableWindow(FALSE);
    GetDlgItem(kSaveButton)->EnableWindow(FALSE);
    m_bChanged = 0;
    SendDlgItemMessage(kNameEdit, EM_LIMITTEXT, 8, 0);
    CStringArray names;
    // The keys of the section are the block names; LoadBlock reads the id behind each one.
    ReadIniSectionKeys(kBlockSection, names, m_strIniPath);
    for (int i = 0; i < names.GetSize(); ++i) m_Blocks.AddString(names[i]);
    if (m_Blocks.GetCount() > 0) {
        GetDlgItem(kClearButton)->EnableWindow(TRUE);
        GetDlgItem(kDeleteButton)->EnableWindow(TRUE);
        m_Blocks.SetCurSel(0);
        LoadBlock(0);
    } else {
        GetDlgItem(kClearButton)->EnableWindow(FALSE);
    }
    return TRUE;
}

void CBlockSetDlg::LoadBlock(int nIndex) {
    m_nCurBlock = nIndex;
    CString name;
    m_Blocks.GetLBText(nIndex, name);
    // Emptied first so that the id of the previous block cannot remain and receive this block's
    // entries on a save.
    m_strBlockId.Empty();
    ReadIniString(kBlockSection, name, m_strBlockId, m_strIniPath);
    m_Entries.ResetContent();
    m_Lines.clear();
    DWORD id = 0;
    if (ParseBlockId(m_strBlockId, &id)) {
        // Relative entries are kept unresolved here; resolved ones would be saved as plain
        // contracts and the block would stop following the month or main contract.
        for (const CodeItem& item : ReadBlockFile(BlockFilePath(id), true)) {
            // The line and the m_Lines entry get the same position only because the list box
            // appends; a sorted list box would break the pairing.
            const int n = m_Entries.AddString(LineText(item));
            m_Entries.SetItemData(n, PackedId(item));
            m_Lines.push_back(item);
        }
    }
    GetDlgItem(kClearButton)->EnableWindow(m_Entries.GetCount() > 0);
    if (m_Entries.GetCount() > 0) {
        m_Entries.SetCurSel(0);
        ShowSelector(0);
    }
}

void CBlockSetDlg::ShowSelector(int n) {
    // Setting the text raises EN_CHANGE. The flag makes OnSelectorChanged ignore it, otherwise
    // merely selecting a line would rewrite it and mark the block as changed.
    m_bSettingSelector = 1;
    const int selector = n >= 0 && n < m_Entries.GetCount() ? LineSelector(n) : 0;
    CString text;
    if (selector) text.Format("%d", selector);
    SetDlgItemText(kSelectorEdit, text);
    bool relative = false;
    if (n >= 0 && n < (int)m_Lines.size()) {
        const CodeItem& item = m_Lines[(size_t)n];
        // Only a futures contract flagged as part of a variety row can take a selector. Stocks,
        // entries with index -1 and an n outside the list leave the field disabled.
        relative = !IsStockKey(&item.key) && item.index >= 0 && item.index < g_FuturesCount && g_FuturesContracts
                   && (g_FuturesContracts[item.index].type & CONTRACT_IN_VARIETY_ROW);
    }
    GetDlgItem(kSelectorEdit)->EnableWindow(relative);
    m_bSettingSelector = 0;
}

void CBlockSetDlg::Beep() {
    if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_PLAY_BEEP, 330, 100);
}

void CBlockSetDlg::MarkChanged() {
    m_bChanged = 1;
    GetDlgItem(kSaveButton)->EnableWindow(TRUE);
}

void CBlockSetDlg::RebuildFrameMenu() {
    if (g_pMainFrame) g_pMainFrame->RebuildUserBlockMenu();
}

// False only when the user cancels, which MB_YESNO does not offer. A "no" leaves m_bChanged set,
// so a caller that goes on to another block clears it itself.
bool CBlockSetDlg::AskToSave(UINT nType) {
    if (!m_bChanged) return true;
    const int answer = AfxMessageBox(kChangedText, nType);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) SaveCurrentBlock();
    return true;
}

void CBlockSetDlg::OnBlockChosen() {
    const int chosen = m_Blocks.GetCurSel();
    if (chosen < 0 || chosen == m_nCurBlock) return;
    // The combo already shows the new choice, but m_nCurBlock still names the old block, and that
    // is the one SaveCurrentBlock writes. Asking must therefore come before LoadBlock.
    AskToSave(MB_YESNO);
    m_bChanged = 0;
    GetDlgItem(kSaveButton)->EnableWindow(FALSE);
    LoadBlock(chosen);
}

void CBlockSetDlg::OnBlockTyped() {
    // The combo names blocks; typing does not rename one.
    CString name;
    if (m_nCurBlock >= 0) m_Blocks.GetLBText(m_nCurBlock, name);
    m_Blocks.SetWindowText(name);
}

// Adds an instrument once. The test compares packed ids and ignores selectors, so a contract
// already listed as a relative entry with the same index is refused too. Returns true only when a
// line was added.
bool CBlockSetDlg::AddInstrument(const CodeItem& item) {
    const DWORD id = PackedId(item);
    if (id <= 0xFFFF) return false;
    for (int n = 0; n < m_Entries.GetCount(); ++n) {
        if (m_Entries.GetItemData(n) != id) continue;
        const InstrumentRecord* record = InstrumentFromId((int)id);
        char code[31];
        GetInstrumentCodeText(record, code);
        CString text;
        text.Format("%s\t%s 已在用户自选股列表中", code[0] ? code : (const char*)Field(item.key.code, sizeof item.key.code),
                    record ? (const char*)Field(record->name, sizeof record->name) : "");
        AfxMessageBox(text);
        return false;
    }
    // The text, the item data and the m_Lines entry belong together: without the id
    // SaveCurrentBlock would skip the line.
    const int n = m_Entries.AddString(LineText(item));
    m_Entries.SetItemData(n, id);
    m_Lines.push_back(item);
    m_Entries.SetCurSel(n);
    ShowSelector(n);
    MarkChanged();
    GetDlgItem(kClearButton)->EnableWindow(TRUE);
    return true;
}

void CBlockSetDlg::OnPickCode() {
    if (!m_pCodePopup) return;
    if (m_nCurBlock < 0) {
        AfxMessageBox("当前还没有选定板块");
    } else {
        // The picked key has the same form as PackedId: above 0xFFFF it names a record, and its
        // low 16 bits are the table index. Picks always enter as exact contracts; a selector is
        // typed afterwards.
        const int key = m_pCodePopup->m_nPickedKey;
        if (const InstrumentRecord* record = key > 0xFFFF ? InstrumentFromId(key) : nullptr) {
            AddInstrument(CodeItem { record->key, (int16_t)(key & 0xFFFF), CODE_EXACT });
        }
    }
    m_pCodePopup->SetInput("");
}

// Returns 0 when the focused control keeps the key and 1 when the code popup may have it. Arrows
// stay with the entry list to move its selection. The combo's inner edit window has a control id
// of its own, so it is recognized by its parent.
int CBlockSetDlg::IsKeyForPopup(MSG* pMsg) {
    HWND hFocus = ::GetFocus();
    const UINT id = hFocus ? (UINT)::GetDlgCtrlID(hFocus) : 0;
    const bool arrow = pMsg && (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN || pMsg->wParam == VK_LEFT
                                || pMsg->wParam == VK_RIGHT);
    if (arrow && id == kEntryList) return 0;
    // The panel's own text fields keep their keys.
    if (id == kSelectorEdit || id == kNameEdit || id == kBlockCombo || (hFocus && ::GetParent(hFocus) == m_Blocks.GetSafeHwnd()))
        return 0;
    return 1;
}

void CBlockSetDlg::OnLineSelected() {
    const int n = m_Entries.GetCurSel();
    if (n < 0) {
        Beep();
        return;
    }
    ShowSelector(n);
}

// Runs on every change of the text, so each intermediate value is judged as it is typed. An empty
// field is accepted and makes the entry exact again.
void CBlockSetDlg::OnSelectorChanged() {
    if (m_bSettingSelector) return;
    CString text;
    GetDlgItemText(kSelectorEdit, text);
    const int n = m_Entries.GetCurSel();
    bool digits = text.GetLength() <= 3;
    for (int i = 0; i < text.GetLength(); ++i) digits = digits && text[i] >= '0' && text[i] <= '9';
    int value = text.IsEmpty() ? 0 : std::atoi(text);
    // Beyond the stored selectors 1 to 24 the field takes 25 as a shortcut. A typed 0 is refused;
    // clearing the field is the way to selector 0.
    const bool accepted = n >= 0 && n < (int)m_Lines.size() && digits
                          && (text.IsEmpty() || (value >= 1 && value <= 25) || value == CODE_MAIN);
    // Both SetDlgItemText calls below would otherwise enter this handler again.
    m_bSettingSelector = 1;
    // A refused text only clears the field; the line and its stored selector stay as they were.
    if (!accepted) {
        SetDlgItemText(kSelectorEdit, "");
        m_bSettingSelector = 0;
        Beep();
        return;
    }
    // Typing "2" and then "5" first stores 2, then arrives here with 25: the field changes to 255
    // and the caret goes behind the last digit.
    if (value == 25) {
        // The shortcut for the whole product.
        value = CODE_PRODUCT;
        SetDlgItemText(kSelectorEdit, "255");
        SendDlgItemMessage(kSelectorEdit, EM_SETSEL, 3, 3);
    }
    m_bSettingSelector = 0;
    m_Lines[(size_t)n].selector = (BYTE)value;
    // A list box line cannot be changed in place, so it is deleted and inserted again at n. That
    // loses the item data and the selection, hence the id is fetched first and both are set again.
    // m_Lines keeps its order meanwhile.
    const DWORD id = (DWORD)m_Entries.GetItemData(n);
    m_Entries.DeleteString(n);
    m_Entries.InsertString(n, LineText(m_Lines[(size_t)n]));
    m_Entries.SetItemData(n, id);
    m_Entries.SetCurSel(n);
    MarkChanged();
}

void CBlockSetDlg::OnLineDblClk() {
    const int n = m_Entries.GetCurSel();
    if (n < 0) {
        Beep();
        return;
    }
    // Double-clicking removes the entry, from the list box and from m_Lines at the same position
    // so that the later lines stay paired.
    m_Entries.DeleteString(n);
    if (n < (int)m_Lines.size()) m_Lines.erase(m_Lines.begin() + n);
    MarkChanged();
    if (m_Entries.GetCount() == 0) GetDlgItem(kClearButton)->EnableWindow(FALSE);
}

void CBlockSetDlg::OnClearBlock() {
    if (AfxMessageBox("一定要删除本板块所有被选合约(或股票、品种)吗？", MB_YESNO) != IDYES) return;
    // Empties only the panel's lists; the block file keeps its entries until the block is saved.
    if (m_Entries.GetCount() > 0) {
        m_Entries.ResetContent();
        m_Lines.clear();
        MarkChanged();
    }
    GetDlgItem(kClearButton)->EnableWindow(FALSE);
}

void CBlockSetDlg::OnNameChanged() {
    CString name;
    GetDlgItemText(kNameEdit, name);
    GetDlgItem(kCreateButton)->EnableWindow(!name.IsEmpty());
}

// Makes the create button the default, so Enter in the name field creates the block.
void CBlockSetDlg::OnNameFocus() { SendMessage(DM_SETDEFID, kCreateButton, 0); }

void CBlockSetDlg::OnCreateBlock() {
    // Asked before anything is touched: on cancel the typed name and the current block both
    // remain.
    if (!AskToSave(MB_YESNOCANCEL)) return;
    CString name;
    GetDlgItemText(kNameEdit, name);
    SetDlgItemText(kNameEdit, "");
    name.TrimLeft();
    if (name.IsEmpty()) return;
    if (!IsValidBlockName(name)) {
        AfxMessageBox(kBadBlockNameText);
        return;
    }
    CString existing;
    // Looks in the settings file; the loop further down also checks the combo, which can hold a
    // new block that has not been saved yet.
    if (ReadIniString(kBlockSection, name, existing, m_strIniPath)) {
        AfxMessageBox("本名字已存在，\n请换一个板块名。");
        return;
    }
    if (AfxMessageBox("要新添加板块\"" + name + "\"吗?", MB_OKCANCEL) != IDOK) return;
    GetDlgItem(kDeleteButton)->EnableWindow(TRUE);
    for (int i = 0; i < m_Blocks.GetCount(); ++i) {
        CString listed;
        m_Blocks.GetLBText(i, listed);
        if (listed == name) {
            AfxMessageBox(name + "已经存在!");
            return;
        }
    }
    m_nCurBlock = m_Blocks.AddString(name);
    m_Blocks.SetCurSel(m_nCurBlock);
    m_Entries.ResetContent();
    m_Lines.clear();
    GetDlgItem(kSaveButton)->EnableWindow(FALSE);
    // The new block exists only in the panel so far. With the flag set, switching to another block
    // or closing the panel offers to save it, even when it has no entries.
    m_bChanged = 1;
    // The id is taken last, after the name has passed every check and the user has agreed, so a
    // refused name uses none up.
    m_strBlockId.Format("%d", TakeNewUserBlockId());
}

void CBlockSetDlg::SaveCurrentBlock() {
    DWORD id = 0;
    // Without a current block or a usable id nothing is written and the changed flag stays set.
    if (m_nCurBlock < 0 || !ParseBlockId(m_strBlockId, &id)) return;
    CString name;
    m_Blocks.GetLBText(m_nCurBlock, name);
    // Written on each save; for a new block this is what enters it in the settings file.
    WriteIniString(kBlockSection, name, m_strBlockId, m_strIniPath);
    std::vector<CodeItem> items;
    for (int n = 0; n < m_Entries.GetCount() && n < (int)m_Lines.size(); ++n) {
        // A known instrument is rebuilt from its packed id and the selector shown in the line. An
        // entry of an unknown variety has packed id 0 and falls to the second branch, which copies
        // it from m_Lines. A line that fits neither is left out of the file.
        const DWORD packed = (DWORD)m_Entries.GetItemData(n);
        const BYTE selector = (BYTE)LineSelector(n);
        if (const InstrumentRecord* record = packed > 0xFFFF ? InstrumentFromId((int)packed) : nullptr) {
            items.push_back(CodeItem { record->key, (int16_t)(packed & 0xFFFF), selector });
        } else if (m_Lines[(size_t)n].index < 0 && m_Lines[(size_t)n].selector != CODE_EXACT) {
            items.push_back(m_Lines[(size_t)n]);  // an entry of an unknown variety, kept as read
        }
    }
    WriteBlockFile(items.data(), (int)items.size(), BlockFilePath(id));
    GetDlgItem(kSaveButton)->EnableWindow(FALSE);
    m_bChanged = 0;
    // Comes after the settings file has been updated, so a new block's name is already there.
    RebuildFrameMenu();
}

void CBlockSetDlg::OnSaveBlock() { SaveCurrentBlock(); }

void CBlockSetDlg::OnDeleteBlock() {
    if (m_nCurBlock < 0) return;
    CString name;
    // The name is fetched before the combo line goes, since it is needed to remove the settings as
    // well.
    m_Blocks.GetLBText(m_nCurBlock, name);
    if (AfxMessageBox(name + "将被删除!", MB_YESNO) != IDYES) return;
    m_Blocks.DeleteString((UINT)m_nCurBlock);
    // A null value removes the key. The name check after it keeps a listed name such as "System"
    // from erasing a section of the program's own.
    WriteIniString(kBlockSection, name, nullptr, m_strIniPath);
    // A section under the block's name would be its settings; the block file stays.
    if (IsValidBlockName(name)) WriteIniString(name, nullptr, nullptr, m_strIniPath);
    if (m_Blocks.GetCount() > 0) {
        // Unsaved edits belonged to the deleted block and are dropped without asking; LoadBlock
        // then makes the first remaining block current.
        m_bChanged = 0;
        GetDlgItem(kSaveButton)->EnableWindow(FALSE);
        m_Blocks.SetCurSel(0);
        LoadBlock(0);
    } else {
        GetDlgItem(kDeleteButton)->EnableWindow(FALSE);
        // With -1 as current block OnPickCode refuses to add instruments and SaveCurrentBlock
        // returns at once.
        m_nCurBlock = -1;
        m_strBlockId.Empty();
        m_Entries.ResetContent();
        m_Lines.clear();
        m_Blocks.SetWindowText("");
    }
    // The deleted block leaves the menu in either case.
    RebuildFrameMenu();
}

void CBlockSetDlg::OnCancel() {
    // Saving reads the combo and the list box, so it has to happen before the base class handles
    // the close.
    if (m_bChanged && AfxMessageBox("板块已经改变。\n保存设定吗?", MB_YESNOCANCEL) == IDYES) SaveCurrentBlock();
    CFloatingPanel::OnCancel();
}
