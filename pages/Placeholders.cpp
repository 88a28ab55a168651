// Placeholders for the quote and information pages until they are built: the alert list window,
// the news start-up of the frame (an empty news store, the news categories as its menu) and
// click-to-trade, which waits for the trade bar's quick order entry.
#include <cstdio>
#include <cstdlib>

#include "app/AppPaths.h"
#include "app/IniFile.h"
#include "app/MainFrame.h"
#include "pages/AlertListDlg.h"
#include "pages/News.h"
#include "pages/QuickOrder.h"
#include "platform/core/File.h"
#include "platform/wm/Menu.h"
#include "platform/dialogs/MessageBox.h"

CAlertListDlg::CAlertListDlg(CWnd* pParent) : CDialog(314, pParent) {}

void QuickOrderFromQuote(int, const CodeItem*, int) {}

// No title store is loaded yet: there is nothing to unmap.
void CloseNewsTitleStore() {
    g_NewsTitles = nullptr;
    g_NewsTitleCount = 0;
}

DWORD g_NewsSerials[3] = {};
CWnd* g_pInfoView = nullptr;
CArray<CWordArray*, CWordArray*> g_NewsCategoryTypes;

void CMainFrame::InitNews() {
    CStdioFile file;
    if (!file.Open("Newsfl.cfg", CFile::modeRead | CFile::typeText)) {
        MessageBox("Newsfl.cfg is not found !");
        return;
    }
    auto* pNews = new CMenu;
    pNews->CreatePopupMenu();
    m_NewsMenu.reset(pNews);
    GetMenu()->InsertMenu(1, MF_BYPOSITION | MF_POPUP, (UINT_PTR)pNews->GetSafeHmenu(), "财经信息");
    pNews->AppendMenu(MF_STRING, 33999, "全部财经信息");

    UINT nextId = 34000;
    CMenu* pSub = nullptr;
    CString line;
    while (file.ReadString(line)) {
        if (line.IsEmpty() || line[0] == ';') continue;
        bool top = line[0] == '#';
        CString body = top ? line.Mid(1) : line;
        if (top && !body.IsEmpty() && body[0] == '-') {
            pNews->AppendMenu(MF_SEPARATOR);
            continue;
        }
        int blank = body.Find(' ');
        if (blank < 0) continue;
        CString name = body.Left(blank);
        CString codes = body.Mid(blank + 1);
        codes.Trim();
        if (top && codes == "*") {
            m_NewsSubMenus.push_back(std::make_unique<CMenu>());
            pSub = m_NewsSubMenus.back().get();
            pSub->CreatePopupMenu();
            pNews->AppendMenu(MF_POPUP, (UINT_PTR)pSub->GetSafeHmenu(), name);
            continue;
        }
        auto* pTypes = new CWordArray;
        int pos = 0;
        for (CString code = codes.Tokenize(" ,\t", pos); pos >= 0; code = codes.Tokenize(" ,\t", pos))
            pTypes->Add((WORD)std::atoi(code));
        g_NewsCategoryTypes.Add(pTypes);
        if (top) pNews->AppendMenu(MF_STRING, nextId, name);
        else if (pSub) pSub->AppendMenu(MF_STRING, nextId, name);
        ++nextId;
    }
    pNews->AppendMenu(MF_STRING, 33003, "财经信息标题补充");

    int care = 0;
    ReadIniInt("Setup", "NewsTypeCare", &care, g_ClientCfgPath, 0);
    g_NewsCareType = (care < 0 || care > g_NewsCategoryTypes.GetSize()) ? 0 : care;
}
