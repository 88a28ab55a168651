// The frame's settings commands: each changes a setting, writes it at once to the file that
// holds it and refreshes what shows it.
#include <cstring>

#include "framework/BasePageView.h"
#include "framework/DrawTable.h"
#include "market/AppPaths.h"
#include "market/ColorFile.h"
#include "market/DynamicMenus.h"
#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "market/InstrumentLookup.h"
#include "pages/BlockFiles.h"
#include "pages/BlockSetDlg.h"
#include "pages/DadanView.h"
#include "pages/NameDialogs.h"
#include "pages/NewsPageView.h"
#include "platform/afx/Document.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/CmdUI.h"
#include "shell/ColorStyleDialog.h"
#include "shell/MainFrame.h"
#include "shell/ProxyDialog.h"
#include "shell/ScreenFile.h"
#include "shell/SpacingDialog.h"
#include "trading/dialogs/PromptDlg.h"
#include "trading/dialogs/TradeConfigSheet.h"

namespace {

// The on/off settings of vmClient.cfg [Setup] that a menu item toggles.
struct SetupToggle {
    UINT nID;
    // Points straight at the global flag byte, so a toggle takes effect for code that reads the
    // flag as soon as it is flipped.
    BYTE* pValue;
    const char* key;
};
// OnSetupToggle and OnUpdateSetupToggle both search this table, so a new row gets its flip, its
// saved key and its check mark without a change in either, provided its command id is routed to
// them.
const SetupToggle kSetupToggles[] = {
    {32974, &g_PriceDecimalUnderline, "小数划线"},
    {33140, &g_AxisWithMA, "坐标考虑均线"},
    {32975, &g_WindowLink, "窗口联动"},
};

// Both ends are allowed values. OnMaxQuoteRows spells the same two numbers as text in its message,
// so a change here has to be made there too.
constexpr int kMinQuoteRows = 25, kMaxQuoteRows = 99;
const char kColorFilter[] = "颜色文件 (*.clr)|*.clr||";
const char kScreenFilter[] = "屏幕文件 (*.scr)|*.scr||";

// The pages whose tables take the row and column gaps: quote lists, news and big orders.
bool TakesSpacing(CBasePageView* pView) {
    // IsNonReportPage is tested first and negated: a report page qualifies at once, and the class
    // checks matter just for the other pages.
    return !IsNonReportPage(&pView->m_Page) || pView->IsKindOf(RUNTIME_CLASS(CNewsPageView))
        || pView->IsKindOf(RUNTIME_CLASS(CDadanView));
}

}  // namespace

void CMainFrame::OnSetupToggle(UINT nID) {
    for (const SetupToggle& t : kSetupToggles) {
        if (t.nID != nID) continue;
        *t.pValue = !*t.pValue;
        WriteSettingInt("Setup", t.key, *t.pValue, g_ClientCfgPath);
        // The window link flag (32975) is stored and written without a redraw; the other two
        // toggles redraw the page views at once.
        if (nID != 32975) ForEachPageView([](CBasePageView* pView) { pView->Redraw(); });
        return;
    }
}

void CMainFrame::OnUpdateSetupToggle(CCmdUI* pCmdUI) {
    // 32976 has no row in the table, so its check mark is read from g_IndexBar directly.
    if (pCmdUI->m_nID == 32976) {
        pCmdUI->SetCheck(g_IndexBar ? 1 : 0);
        return;
    }
    for (const SetupToggle& t : kSetupToggles)
        if (t.nID == pCmdUI->m_nID) pCmdUI->SetCheck(*t.pValue ? 1 : 0);
}

void CMainFrame::OnSpacing() {
    CSpacingDialog dlg(this);
    dlg.m_nRowGap = g_RowGap;
    dlg.m_nColumnGap = g_ColumnGap;
    if (dlg.DoModal() != IDOK) return;

    // The differences are taken before the globals are overwritten below: a row gap going from 2
    // to 5 gives a delta of 3, while after the assignment the same subtraction would give 0. A
    // cancelled dialog or two zero deltas leaves everything as it was.
    g_RowGapDelta = dlg.m_nRowGap - g_RowGap;
    g_ColumnGapDelta = dlg.m_nColumnGap - g_ColumnGap;
    if (g_RowGapDelta == 0 && g_ColumnGapDelta == 0) return;
    // Each gap is stored and written on its own, so changing one does not rewrite the other's key.
    if (g_RowGapDelta != 0) {
        g_RowGap = dlg.m_nRowGap;
        WriteSettingInt("Setup", "行间隔", g_RowGap, g_ClientCfgPath);
    }
    if (g_ColumnGapDelta != 0) {
        g_ColumnGap = dlg.m_nColumnGap;
        WriteSettingInt("Setup", "ColSpace", g_ColumnGap, g_ClientCfgPath);
    }

    // The tables grow or shrink their rows by the deltas while they lay out again.
    m_bRelayout = 1;
    // The deltas and m_bRelayout have to stay set until the last page has laid out.
    ForEachPageView([](CBasePageView* pView) {
        if (!TakesSpacing(pView)) return;
        pView->Layout();
        pView->Invalidate(FALSE);
    });
    // Cleared once the pages are done, so that a later, ordinary layout does not apply the same
    // change a second time.
    g_RowGapDelta = g_ColumnGapDelta = 0;
    m_bRelayout = 0;
}

// A value outside the range is refused with the range message rather than dropped unseen.
void CMainFrame::OnMaxQuoteRows() {
    CPromptDlg dlg("报价表最大行数设置", "最大行数", g_MaxQuoteRows, this);
    if (dlg.DoModal() != IDOK) return;
    // The entry is unsigned, so it is capped before the cast to int: 150 and 3000000000 both
    // become 100, which the next test refuses, and no large entry can turn negative. 25 and 99
    // pass, 24 does not.
    const int nRows = dlg.m_nValue > (UINT)kMaxQuoteRows ? kMaxQuoteRows + 1 : (int)dlg.m_nValue;
    if (nRows < kMinQuoteRows || nRows > kMaxQuoteRows) {
        CString message = platform::kParseIntRangeFormat;
        message.Replace("%1", "25");
        message.Replace("%2", "99");
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // An unchanged value skips the write. A new one is stored and saved here without laying out
    // the open pages.
    if (nRows == g_MaxQuoteRows) return;
    g_MaxQuoteRows = nRows;
    WriteSettingInt("Setup", "最大行数", g_MaxQuoteRows, g_ClientCfgPath);
}

void CMainFrame::OnGridRaster(UINT nID) {
    // The raster number is the command's distance from 33134, so 33136 gives 2. The menu ids
    // therefore have to stay consecutive and in the order of the raster values.
    const BYTE raster = (BYTE)(nID - 33134);
    if (raster == g_GridRaster) return;
    g_GridRaster = raster;
    // The grid setting goes into the current colour file and not into vmClient.cfg, so it changes
    // along with the colour file.
    WriteColorSetup(m_strColorFile, "Grid", raster);
    ApplyStyleToViews();
}

void CMainFrame::OnOddEvenRows() {
    g_OddEvenBackDiff = !g_OddEvenBackDiff;
    WriteColorSetup(m_strColorFile, "OddEvenBackDiff", g_OddEvenBackDiff);
    ApplyStyleToViews();
}

void CMainFrame::OnColorStyle() {
    CColorStyleDialog dlg(m_strColorFile, this);
    // The views are restyled after OK alone; a cancelled dialog leaves them untouched.
    if (dlg.DoModal() == IDOK) ApplyStyleToViews();
}

// A colour file chosen in the program folder; empty when the dialog was cancelled.
CString CMainFrame::ChooseColorFile(BOOL bOpen, const char* pszTitle) {
    // Makes the program folder the current directory before the dialog is built, since no initial
    // folder is given to it.
    SetCurrentDirectory(g_AppDir);
    CFileDialog dlg(bOpen, "clr", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kColorFilter, this);
    // Kept in a named variable because lpstrTitle stores just the pointer: a temporary string
    // would be gone before DoModal reads it.
    const CString title = pszTitle + platform::ShownPath(m_strColorFile);
    dlg.m_ofn.lpstrTitle = title;
    return dlg.DoModal() == IDOK ? dlg.GetPathName() : CString();
}

void CMainFrame::OnSaveColorFile() {
    const CString path = ChooseColorFile(FALSE, "另存颜色, 当前颜色文件为:");
    // Covers a cancelled dialog and the current file itself, which cannot be copied onto itself.
    if (path.IsEmpty() || path == m_strColorFile) return;
    // FALSE lets the copy replace an existing file, which the dialog has already asked about. The
    // frame moves over to the new file after a successful copy, so a failure leaves the old one
    // current. The contents are equal, so nothing is reloaded.
    if (!CopyFile(m_strColorFile, path, FALSE)) {
        MessageBox("另存颜色失败！", "错误", MB_OK);
        return;
    }
    m_strColorFile = path;
    ProfileWriteString("System", "颜色文件", m_strColorFile);
}

void CMainFrame::OnLoadColorFile() {
    const CString path = ChooseColorFile(TRUE, "读取颜色, 当前颜色文件为:");
    if (!path.IsEmpty() && path != m_strColorFile) ApplyColorFile(path);
}

void CMainFrame::OnNamedColorStyle(UINT nID) {
    if ((int)(nID - COLOR_STYLE_FIRST_ID) >= g_ColorStyleCount) return;
    CString name;
    CMenu* pMenu = GetMenu();
    // The item's menu text is the key: its entry in the menu file's colour style section names the
    // colour file. A missing entry reads as empty and the command ends without a change.
    if (!pMenu || !pMenu->GetMenuString(nID, name, MF_BYCOMMAND)) return;
    char file[128] = {};
    GetPrivateProfileString("颜色风格", name, "", file, sizeof file, g_MenuCfgPath);
    if (!file[0]) return;
    // Named as the start-up names its colour file: under the program folder when not found as written.
    CString path = file;
    if (!PathFileExists(path)) path = g_AppDir + path;
    ApplyColorFile(path);
}

void CMainFrame::OnChooseStartScreen() {
    const CString current = ProfileGetString("System", "启动屏幕", "");
    SetCurrentDirectory(g_AppDir);
    CFileDialog dlg(TRUE, "scr", g_ScreenFileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kScreenFilter, this);
    const CString title = "选择启动屏幕, 原为:" + platform::ShownPath(current);
    dlg.m_ofn.lpstrTitle = title;
    // This records the path for the start-up setting; the screen on display is not replaced.
    if (dlg.DoModal() == IDOK) ProfileWriteString("System", "启动屏幕", dlg.GetPathName());
}

void CMainFrame::OnBlockEditor(UINT nID) {
    auto& pSlot = m_pPanels[0];
    // Slot 0 holds one editor at a time, so while it is filled both block editor commands do
    // nothing.
    if (pSlot) return;
    auto pEditor = std::make_unique<CBlockSetDlg>(nID == 32957 ? 1 : 0, this);
    // The editor reaches the slot after its window exists. If Create fails, the unique_ptr deletes
    // it and the slot stays empty for the next try.
    if (!pEditor->Create(210, this)) return;
    pEditor->ShowWindow(SW_SHOW);
    pSlot = std::move(pEditor);
}

void CMainFrame::OnNewEmptyBlock() {
    CBlockNameDialog dlg("", this);
    if (dlg.DoModal() != IDOK || dlg.m_strName.IsEmpty()) return;
    const CString name = dlg.m_strName;
    if (!IsValidBlockName(name)) {
        AfxMessageBox(kBadBlockNameText);
        return;
    }
    CString existing;
    // Block names are the keys of the UserBlock section, so writing an existing name would replace
    // that block's id.
    if (ReadIniString("UserBlock", name, existing, g_BlkAttrCfgPath)) {
        AfxMessageBox("已有同名自选板, 产生失败!");
        return;
    }
    // The id is taken after the name has passed both checks, so a refused name uses none up.
    const DWORD id = (DWORD)TakeNewUserBlockId();
    CString value;
    value.Format("%u", (unsigned)id);
    WriteIniString("UserBlock", name, value, g_BlkAttrCfgPath);
    WriteBlockFile(nullptr, 0, BlockFilePath(id));
    // Rebuilt last, when the new block's entry and its empty file have both been written.
    RebuildUserBlockMenu();
}

void CMainFrame::OnProxySettings() {
    CProxyDialog dlg(this);
    dlg.DoModal();
}

// The mode is the command's distance from 33178; OnUpdateFlashOrderMode uses the same base to
// place the check mark.
void CMainFrame::OnFlashOrderMode(UINT nID) { g_FlashOrderMode = (BYTE)(nID - 33178); }

void CMainFrame::OnUpdateFlashOrderMode(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(pCmdUI->m_nID - 33178 == g_FlashOrderMode ? 1 : 0);
}

void CMainFrame::OnTradeSettings() {
    CTradeConfigSheet sheet("Lirano交易师设置", nullptr, 0);
    sheet.DoModal();
}

void CMainFrame::OnRightPanelMode(UINT nID) {
    const BYTE mode = (BYTE)(nID - 33150);
    // Choosing the current mode again ends here, so the hint for mode 2 appears just when that
    // mode is newly chosen.
    if (mode == g_TechRightPanelMode) return;
    g_TechRightPanelMode = mode;
    if (mode == 2) MessageBox("重新调技术分析图表, 右栏行情买卖价会突出显示");
}

void CMainFrame::OnUpdateRightPanelMode(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(pCmdUI->m_nID - 33150 == g_TechRightPanelMode ? 1 : 0);
}

void CMainFrame::OnSse50Index() {
    m_PendingPage.pageId = 17;
    m_PendingPage.code.key.market = 0x10;
    // The lookup goes by name within market 0x10, and the name is passed with its two trailing
    // spaces. The page is switched only when the result is a valid index into a loaded table, from
    // which the code is copied.
    const int16_t index = FindStockIndex("上证50  ", 0x10, FIND_BY_NAME);
    if (index < 0 || !g_StockTable || index >= g_StockCount) return;
    std::memcpy(m_PendingPage.code.key.code, g_StockTable[index].key.code, sizeof m_PendingPage.code.key.code);
    SwitchPage();
}

void CMainFrame::OnToggleTabBar() {
    m_bTabBarOn = !m_bTabBarOn;
    WriteSettingInt("Setup", "LrTab", m_bTabBarOn, g_ClientCfgPath);
    // The last argument is the delay flag: FALSE shows or hides the bar at once.
    ShowControlBar(&m_wndTabBar, m_bTabBarOn, FALSE);
}

void CMainFrame::OnUpdateTabBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bTabBarOn ? 1 : 0); }

void CMainFrame::ApplyStyleToViews() {
    // The cached colours are renewed once, before the loop, so that the redraws below come after
    // the change.
    CacheDrawColours();
    ForEachPageView([](CBasePageView* pView) {
        pView->ApplyGridLines(FALSE);
        pView->Redraw();
    });
    // The handle is checked because the status bar may have no window yet.
    if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.Invalidate();
}

void CMainFrame::ApplyColorFile(const char* pszPath) {
    // The member is set first because the profile entry and the load both use it. The file has to
    // be loaded before the views are restyled, or they would be redrawn with the old settings.
    m_strColorFile = pszPath;
    ProfileWriteString("System", "颜色文件", m_strColorFile);
    LoadColorFile(m_strColorFile);
    ApplyStyleToViews();
}
