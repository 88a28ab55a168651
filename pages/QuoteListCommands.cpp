// The quote list page's column sets, its big-order and composite-field columns, and the choice of
// an option or combination list as the market's menu list.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/RichTextViewer.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/ChartData.h"
#include "market/CompositeFields.h"
#include "market/DynamicMenus.h"
#include "market/FrameConfig.h"
#include "market/IniFile.h"
#include "market/QuotePush.h"
#include "market/RequestHeader.h"
#include "pages/HeaderFieldDialog.h"
#include "pages/NameDialogs.h"
#include "pages/ReportPageView.h"
#include "pages/ReportTable.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/WinThread.h"

namespace {

constexpr const char* kBigOrderHeaderFixed = "用户不能改变大单抬头!";
// Column sets up to this index cannot be overwritten by SaveColumnSet; they can only be saved as a
// new set.
constexpr int kLastSystemSet = 4;

// The section of "BlkAttr.cfg" that names a market's option (0) or combination (1) menu list.
const char* MenuListSection(BYTE market, int kind) {
    static const char* const kSections[6][2] = {
        { "_ShOpt", "_ShComb" },   { "_DceOpt", "_DceComb" },     { "_ZzOpt", "_ZzComb" },
        { "_IneOpt", "_IneComb" }, { "_GfexOpt", "_GfexComb" },   { "_CffexOpt", "_CffexComb" },
    };
    // The market is the character, not the number: '3' selects row 3, so kind 0 gives "_IneOpt".
    if (market < '0' || market > '5') return nullptr;
    return kSections[market - '0'][kind];
}

}  // namespace

// The options live in the top byte of the page's sub id; the mask drops other bits kept there.
BYTE CReportPageView::ColumnOptions() const { return (BYTE)(m_Page.subId >> 24) & (REPORT_BIG_ORDER | REPORT_COMPOSITE); }

// The lower three bytes also carry the sort and must survive. The table holds its own copy of the
// options, updated here, but the caller has to rebuild the columns.
void CReportPageView::SetColumnOptions(BYTE nOptions) {
    m_Page.subId = (m_Page.subId & 0x00FFFFFFu) | (DWORD)nOptions << 24;
    if (m_pTable) m_pTable->m_nColumnOptions = nOptions;
}

// Not a plain query: it also tells the user, so call it only where a true result ends the command.
bool CReportPageView::ExtraColumnsShown() {
    if (!ColumnOptions()) return false;
    AfxMessageBox(kBigOrderHeaderFixed);
    return true;
}

// Keeps the page, the "BlkTitle" section and g_BlockTitles in step under the menu item's key. A
// false result means nothing was changed. -1 is accepted as the choice of no particular set.
bool CReportPageView::SetListColumnSet(int nIndex) {
    if (nIndex != -1 && (nIndex < 0 || nIndex >= g_HeaderNames.GetSize())) return false;
    if (ExtraColumnsShown() || !m_pMenuItem) return false;
    m_Page.viewOption = (int16_t)nIndex;
    CString key, value;
    key.Format("%u", (unsigned)m_pMenuItem->key);
    if (nIndex != -1) value.Format("%d", nIndex);
    WriteIniString("BlkTitle", key, value, g_BlkAttrCfgPath);
    // An entry with this key is updated in place, and a new one is added only when none is found,
    // so a list does not gain duplicates.
    for (int i = 0; i < g_BlockTitles.GetSize(); ++i) {
        if ((DWORD)g_BlockTitles[i].key == m_pMenuItem->key) {
            g_BlockTitles[i].header = (int16_t)nIndex;
            return true;
        }
    }
    g_BlockTitles.Add(BlockTitleEntry { (int32_t)m_pMenuItem->key, (int16_t)nIndex });
    return true;
}

// Changes only what is displayed; the callers store the choice through SetListColumnSet first.
void CReportPageView::ShowColumnSet(int nIndex) {
    if (!m_pTable) return;
    m_pTable->m_nColumnSet = (int16_t)nIndex;
    m_Page.viewOption = (int16_t)nIndex;
    RebuildTable();
}

// The sort is handed to the table again after its columns are rebuilt, and the visible codes are
// set before the repaint is asked for.
void CReportPageView::RebuildTable() {
    if (!m_pTable) return;
    m_pTable->RebuildColumns(this, m_nVisibleRows, m_pCodeList.get(), m_nCodeCount);
    m_pTable->SetSort(m_nSortColumn, m_nSortFlags);
    ShowVisibleWindow();
    InvalidateObject(m_pTable);
}

void CReportPageView::SaveColumnSet() {
    if (!m_pTable || ExtraColumnsShown()) return;
    if (m_pTable->m_nColumnSet <= kLastSystemSet) {
        ShowSystemMessage("用户不能修改系统抬头,请另存抬头。");
        return;
    }
    m_pTable->SaveColumnSet(m_pTable->m_nColumnSet, nullptr, TRUE);
}

void CReportPageView::SaveColumnSetAs() {
    if (!m_pTable || ExtraColumnsShown()) return;
    CHeaderSaveAsDialog dlg(AfxGetMainWnd());
    if (dlg.DoModal() != IDOK) return;
    const int index = m_pTable->SaveColumnSet(-1, dlg.m_strName, FALSE);
    // A negative index, or a choice that cannot be stored, leaves the displayed set as it was.
    if (index >= 0 && SetListColumnSet(index)) ShowColumnSet(index);
}

void CReportPageView::EditColumnSet() {
    if (!m_pTable) return;
    CHeaderFieldDialog dlg(m_pTable->m_nColumnSet, AfxGetMainWnd());
    if (dlg.DoModal() != IDOK) return;
    const int index = dlg.GetHeader();
    if (index < 0 || !SetListColumnSet(index)) return;
    // The default set follows the edit only if the page already has one; -1 stays -1.
    if (m_nDefaultSet != -1) m_nDefaultSet = (int16_t)index;
    ShowColumnSet(index);
}

// Reads the option from the page to choose between type 0x20 (on) and 0x21 (off), so the option
// must be changed before the call.
void CReportPageView::SendBigOrderSubscription() {
    BYTE req[19] {};
    const uint16_t type = (ColumnOptions() & REPORT_BIG_ORDER) ? 0x20 : 0x21, count = 1;
    const uint16_t seq = NextRequestSeq();
    std::memcpy(req, &type, 2);
    std::memcpy(req + 8, &seq, 2);
    std::memcpy(req + 10, &count, 2);
    req[13] = g_BigOrderLevel;
    SendRequest(req, (int)sizeof req);
}

void CReportPageView::OnToggleBigOrder() {
    if (g_BigOrderLevel > 5 || !m_pTable) return;
    const BYTE options = ColumnOptions();
    // Only switching on needs a qualifying stock in the list; switching off works whatever the
    // list holds now.
    if (!(options & REPORT_BIG_ORDER)) {
        // Big orders are counted for the stocks of the two exchanges only.
        bool any = false;
        for (int i = 0; i < m_nCodeCount && !any; ++i) {
            const BYTE market = m_pCodeList[(size_t)i].key.market;
            // The low four bits of the market byte decide, so 0x11 and 0x21 both count as 1.
            any = IsStockKey(&m_pCodeList[(size_t)i].key) && ((market & 0x0F) == 1 || (market & 0x0F) == 2);
        }
        if (!any) return;
    }
    // The order matters: the subscription and the rebuilt columns both read the option flipped
    // here.
    SetColumnOptions(options ^ REPORT_BIG_ORDER);
    SendBigOrderSubscription();
    RebuildTable();
}

LRESULT CReportPageView::OnBigOrderLevelChanged(WPARAM, LPARAM) {
    if (ColumnOptions() & REPORT_BIG_ORDER) SendBigOrderSubscription();
    return 0;
}

void CReportPageView::OnToggleComposite() {
    if (!m_pTable) return;
    const BYTE options = ColumnOptions() ^ REPORT_COMPOSITE;
    SetColumnOptions(options);
    if (m_pMenuItem) {
        const DWORD key = m_pMenuItem->key;
        // Walking backwards keeps the entries still to be visited in place when one is removed.
        // The key is added again only after all its copies are gone, so it is listed at most once.
        for (int i = g_CompositeBlockKeys.GetSize() - 1; i >= 0; --i)
            if (g_CompositeBlockKeys[i] == key) g_CompositeBlockKeys.RemoveAt(i);
        if (options & REPORT_COMPOSITE) g_CompositeBlockKeys.Add(key);
    }
    g_CompositeBlocksChanged = 1;
    // The option is stored in any case, but the table is rebuilt only if at least one listed code
    // has a composite field link.
    for (int i = 0; i < m_nCodeCount; ++i) {
        if (FindCompositeFieldLink(&m_pCodeList[(size_t)i])) {
            RebuildTable();
            return;
        }
    }
}

void CReportPageView::OnCompositeSettings() {
    if (const CodeItem* pItem = GetCurrentCode())
        std::memcpy(&g_SpreadAnalysisSetup[SPREAD_CONTRACT_A], pItem, sizeof(CodeItem));
    // Posted, not sent, so this handler returns before the frame acts on the contract copied
    // above.
    if (CWnd* pFrame = AfxGetMainWnd()) pFrame->PostMessage(WM_FRAME_COMMAND, 270, 0);
}

void CReportPageView::OnChooseMenuList(UINT nId) {
    const int kind = nId == 33169 ? 0 : 1;
    // Each command fits one menu item only: 33169 needs key 88, the other needs key 94.
    if (!m_pMenuItem || m_pMenuItem->key != (kind == 0 ? 88u : 94u)) return;
    // The parameter starts with the market byte in hex: "33" becomes 0x33, the character '3' that
    // MenuListSection expects.
    const BYTE market = (BYTE)std::strtoul(m_pMenuItem->param, nullptr, 16);
    const char* section = MenuListSection(market, kind);
    if (!section) return;
    CString value;
    value.Format(kind == 0 ? "L %s" : "M %s", (const char*)m_pMenuItem->param);
    WriteIniString(section, kind == 0 ? "Opt" : "Comb", value, g_BlkAttrCfgPath);
}

void CReportPageView::OnUpdateCancelSort(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nSortFlags != 0); }

void CReportPageView::OnUpdateBigOrder(CCmdUI* pCmdUI) { pCmdUI->SetCheck((ColumnOptions() & REPORT_BIG_ORDER) ? 1 : 0); }

void CReportPageView::OnUpdateComposite(CCmdUI* pCmdUI) { pCmdUI->SetCheck((ColumnOptions() & REPORT_COMPOSITE) ? 1 : 0); }
