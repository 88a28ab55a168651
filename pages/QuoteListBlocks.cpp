// The quote list page as a user block: saving the list (under a new name for a single
// instrument's page), saving it as a new block, and adding the selected instrument to a block.
#include <cstring>

#include "framework/FrameServices.h"
#include "market/AppPaths.h"
#include "market/DynamicMenus.h"
#include "market/FrameGlobals.h"
#include "market/IniFile.h"
#include "pages/BlockFiles.h"
#include "pages/NameDialogs.h"
#include "pages/ReportPageView.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/WinThread.h"

namespace {

constexpr UINT kFirstBlockEntryCommand = 33799;  // + entry number of section "UserBlock"

void RebuildFrameBlockMenu() {
    if (g_pMainFrame) g_pMainFrame->RebuildUserBlockMenu();
}

}  // namespace

// Asks a name for the list; empty when the user cancelled or the name cannot name a block.
CString CReportPageView::AskBlockName() {
    CBlockNameDialog dlg(m_strBlockName, AfxGetMainWnd());
    if (dlg.DoModal() != IDOK) return CString();
    if (!IsValidBlockName(dlg.m_strName)) {
        AfxMessageBox(kBadBlockNameText);
        return CString();
    }
    return dlg.m_strName;
}

// The list under a new block id and name: listed in "UserBlock", written, shown as the title.
bool CReportPageView::SaveAsNewBlock(const CString& strName) {
    const DWORD id = (DWORD)TakeNewUserBlockId();
    CString value;
    value.Format("%u", (unsigned)id);
    WriteIniString("UserBlock", strName, value, g_BlkAttrCfgPath);
    m_nBlockId = (int32_t)id;
    m_strBlockName = strName;
    m_strTitle = strName;
    m_bBlockTitle = 1;
    const bool written = WriteBlockFileFolded(m_pCodeList.get(), m_nCodeCount, BlockFilePath(id));
    RebuildFrameBlockMenu();
    UpdateFrameTitle();
    return written;
}

void CReportPageView::SaveBlock() {
    if (m_nEditState <= LIST_UNCHANGED || m_nCodeCount <= 0 || !m_pCodeList) return;
    // A save that is cancelled or fails leaves the list marked changed.
    if (ListKind() == LIST_SINGLE) {
        const CString name = AskBlockName();
        if (name.IsEmpty()) return;
        if (name != m_strBlockName || m_nBlockId == 0) {
            if (SaveAsNewBlock(name)) m_nEditState = LIST_UNCHANGED;
            return;
        }
    } else if (!m_pMenuItem) {
        return;
    } else {
        m_nBlockId = (int32_t)m_pMenuItem->key;
    }
    if (WriteBlockFileFolded(m_pCodeList.get(), m_nCodeCount, BlockFilePath((DWORD)m_nBlockId))) m_nEditState = LIST_UNCHANGED;
}

void CReportPageView::SaveBlockAs() {
    if (m_nEditState < LIST_UNCHANGED || m_nCodeCount <= 0 || !m_pCodeList) return;
    const CString name = AskBlockName();
    if (name.IsEmpty() || name == m_strBlockName) return;
    CString existing;
    if (ReadIniString("UserBlock", name, existing, g_BlkAttrCfgPath)) {
        AfxMessageBox("已有同名自选板, 产生失败!");
        return;
    }
    if (SaveAsNewBlock(name)) m_nEditState = LIST_UNCHANGED;
}

void CReportPageView::OnAddToMainBlock(UINT nId) {
    int r;
    if (!SelectedItem(&r)) return;
    if (nId != 34934 && !IsTradableCode()) return;
    AppendToBlock(nId, m_pCodeList[(size_t)r], MAIN_USER_BLOCK);
}

void CReportPageView::OnAddToUserBlock(UINT nId) {
    int r;
    if (!SelectedItem(&r)) return;
    CStringArray ids;
    ReadIniSectionValues("UserBlock", ids, g_BlkAttrCfgPath);
    const int entry = (int)(nId - kFirstBlockEntryCommand);
    DWORD id;
    if (entry < 1 || entry >= ids.GetSize() || !ParseBlockId(ids[entry], &id)) return;
    CodeItem item = m_pCodeList[(size_t)r];
    item.selector = CODE_EXACT;
    AppendToBlock(0, item, id);
}

void CReportPageView::OnUpdateSaveBlock(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nEditState > LIST_UNCHANGED); }
void CReportPageView::OnUpdateSaveBlockAs(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nEditState >= LIST_UNCHANGED); }
void CReportPageView::OnUpdateAddContract(CCmdUI* pCmdUI) { pCmdUI->Enable(IsTradableCode()); }
