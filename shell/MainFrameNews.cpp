// The frame's side of the news: the title store in its mapping and "news.dat", the title and
// text replies, text requests, the catch-up request after a login, the news categories of
// "Newsfl.cfg" with their menu, and the write-back at exit.
#include <cstring>
#include <string>

#include "framework/BasePageView.h"
#include "framework/Requesters.h"
#include "framework/RichTextViewer.h"
#include "market/AppPaths.h"
#include "market/ErrorLog.h"
#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "market/NewsTitles.h"
#include "market/RequestHeader.h"
#include "pages/InfoViewDlg.h"
#include "pages/NewsDialogs.h"
#include "pages/NewsPageView.h"
#include "platform/afx/Document.h"
#include "platform/core/File.h"
#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"
#include "platform/core/Unaligned.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/MainFrame.h"

namespace {

// Keeps the news title store current and turns a title into text on screen. InitNews opens the
// store, creates the viewer window and builds the category menu. Title replies are checked as a
// whole, merged into the store and then handed to the news pages. A text request leaves its title,
// caption and sequence number in globals, and the reply handler needs them to match, decipher and
// caption the text. Categories share one numbering across the menu ids, the type lists and the
// menu map, so these must grow together.
constexpr UINT ID_ALL_NEWS = 33999;
constexpr UINT ID_NEWS_SUPPLEMENT = 33003;
constexpr int kNewsMenuPosition = 1;
constexpr int kMaxCfgLine = 199;
// Layout of a title reply: type at byte 0, item count at byte 10, items from byte 14. A text reply
// holds the requester at 4, the sequence number at 8, the text length at 10 and the text from 12.
constexpr int kTitleReplyHeader = 14;
constexpr int kTextReplyHeader = 12;

#pragma pack(push, 1)
// One layout serves two request types, and the type in the header decides how the two locator
// fields are read. The fields are packed because the struct is sent as raw bytes: the header takes
// 12 bytes and the reserved byte one, so the locator starts at 13.
struct NewsTextRequest {
    RequestHeader header;
    BYTE reserved;
    uint32_t locator;   // 0x0A04: the text locator; 0x6A08: the serial
    uint16_t locator2;  // 0x0A04: its second half; 0x6A08: the type code
};
struct NewsCatchUpRequest {
    RequestHeader header;
    BYTE reserved;
    uint32_t newsNum;
    BYTE spare[3];
    uint32_t firstPushed;
    BYTE tail[2];
};
struct NewsSupplementRequest {
    RequestHeader header;
    BYTE reserved;
    uint16_t category;
    int32_t start;      // yymmddHH
    BYTE spare[3];
    int32_t end;
};
#pragma pack(pop)
static_assert(sizeof(NewsSupplementRequest) == 26);
static_assert(offsetof(NewsSupplementRequest, end) == 22);
static_assert(sizeof(NewsTextRequest) == 19);
static_assert(offsetof(NewsTextRequest, locator) == 13);
static_assert(sizeof(NewsCatchUpRequest) == 26);
static_assert(offsetof(NewsCatchUpRequest, firstPushed) == 20);

// Titles the station pushed that cannot be taken: said once the boxes open now have closed.
void ComplainOfNewsTitles(HWND hFrame) {
    platform::WhenNoBoxOpen(hFrame, [] { ShowSystemMessage("接收到的财经信息标题数据错!"); });
}

}  // namespace

// ---- The title store ------------------------------------------------------------------------

void CMainFrame::LoadNewsTitles() {
    switch (OpenNewsTitleStore()) {
    case 1:
        MessageBox("创建财经信息内存映射文件对象失败");
        return;
    case 2:
        MessageBox("建立财经信息文件视图失败");
        return;
    default:
        break;
    }
    // SendNewsCatchUp sends g_NewsNum to the station, so it must not keep a stale value when the
    // title file cannot be loaded.
    if (!LoadNewsTitleFile(g_NewsFilePath)) g_NewsNum = 0;
}

// Nothing is stored until the reply has passed its checks for completeness, length and order. A
// reply that fails one of them, or cannot be merged, does not reach the news pages either.
void CMainFrame::OnNewsTitlesReply(const VMNotifyData* pRecord) {
    if (!pRecord || pRecord->event != VMN_DATA_COMPLETE || !pRecord->data || !g_NewsTitles) return;
    const BYTE* pReply = pRecord->data;
    const int nLength = pRecord->total;
    if (nLength < kTitleReplyHeader) return;
    const WORD wType = platform::ReadU16(pReply);
    const uint32_t n = platform::ReadU32(pReply + 10);
    const BYTE* items = pReply + kTitleReplyHeader;
    // Dividing the available bytes avoids multiplying n, which comes from the reply and could
    // overflow. A reply of exactly 14 bytes leaves room for 0 items, so a count of 1 is refused.
    if (n > (uint32_t)(nLength - kTitleReplyHeader) / NEWS_ITEM_SIZE) {
        LogError(100, 114, 3, "财经信息标题数据长度错!");
        return;
    }
    if (n == 0) return;
    if (!NewsItemsAscend(items, (int)n)) {
        ComplainOfNewsTitles(m_hWnd);
        return;
    }
    // The items ascend, so the first and the last one bound the batch. The first serial is set
    // only while it is still 0 and later goes into the catch-up request; the last one moves on
    // with each 0x0A01 reply.
    if (wType == 0x0A01) {
        if (g_FirstPushedNewsSerial == 0) g_FirstPushedNewsSerial = NewsItemSerial(items);
        g_LastPushedNewsSerial = NewsItemSerial(items + (size_t)(n - 1) * NEWS_ITEM_SIZE);
    }
    if (!MergeNewsTitleItems(items, (int)n, [this](int k) { NotifyNewsTitlesDropped(g_NewsTitles, k); })) {
        ComplainOfNewsTitles(m_hWnd);
        return;
    }
    if (wType == 0x0A01 && g_NewsTitleCount > 0) {
        const NewsTitleRecord& newest = g_NewsTitles[g_NewsTitleCount - 1];
        // Comparing with the remembered serial keeps a repeated push from raising the count of new
        // titles or starting the flash again.
        if (newest.serial != m_nLatestNewsSerial) {
            m_tLatestNews = (DWORD)g_CurTimeT;
            m_nLatestNewsSerial = newest.serial;
            std::memcpy(m_szLatestNews, newest.title, sizeof m_szLatestNews);
            ++m_nNewNewsCount;
            m_nNewsFlash = 100;
        }
        // The ticker of the page tab bar shows the list's last title once.
        const uint32_t last = g_LastPushedNewsSerial;
        const int slot = FindNewsTitleIndex(last);
        if (slot >= 0 && (int)last != m_wndTabBar.m_nNewsSerial) {
            const NewsTitleRecord& t = g_NewsTitles[slot];
            // The title is a fixed-size field that may be full with no terminating zero, so
            // strnlen bounds the length.
            m_wndTabBar.SetTickerText(CString(t.title, (int)strnlen(t.title, sizeof t.title)), (int)last);
        }
    }
    // The pages get the record after the merge, so they find the new titles in the store.
    // SendMessage returns only when the page is done, so the record need not outlive this call.
    ForEachNewsPage([pRecord](CNewsPageView* pPage) {
        pPage->SendMessage(g_WmLinkNotify, 0, reinterpret_cast<LPARAM>(pRecord));
    });
}

void CMainFrame::NotifyNewsTitlesDropped(NewsTitleRecord* pStore, int n) {
    ForEachNewsPage([pStore, n](CNewsPageView* pPage) { pPage->OnNewsTitlesDropped(pStore, n); });
}

// Copies the title out of the store, because the reply comes later and a merge may have moved or
// dropped the slot by then. The new sequence number replaces the previous one, so just the latest
// request can still be answered on screen.
void CMainFrame::RequestNewsText(DWORD nSerial, CBasePageView* pView) {
    const int slot = FindNewsTitleIndex(nSerial);
    if (slot < 0) {
        ShowSystemMessage("因财经信息标题数据错而无法显示内容!");
        return;
    }
    g_CurrentNewsTitle = g_NewsTitles[slot];
    FormatNewsCaption(g_CurrentNewsCaption, g_CurrentNewsTitle);
    const uint16_t seq = ++g_RequestSeq;
    g_CurrentNewsSeq = seq;
    if (pView) pView->m_nReqSeq = (int16_t)seq;

    NewsTextRequest request {};
    request.header.seq = seq;
    request.header.count = 1;
    if (g_CurrentNewsTitle.serverId == g_ServerId) {
        request.header.type = 0x0A04;
        request.locator = g_CurrentNewsTitle.textPos;
        request.locator2 = g_CurrentNewsTitle.textPos2;
    } else {
        // A title of an earlier connection: the station finds it by serial and type.
        request.header.type = 0x6A08;
        request.locator = g_CurrentNewsTitle.serial;
        request.locator2 = (uint16_t)g_CurrentNewsTitle.type;
    }
    SendRequest(&request, (int)sizeof request, pView);
}

// Accepts a complete reply whose sequence number matches the last request, deciphers a private
// copy of the text and shows it. The sequence check must come before the deciphering, which takes
// the serial and type from the current title.
void CMainFrame::OnNewsTextReply(const VMNotifyData* pRecord) {
    if (!pRecord || pRecord->event != VMN_DATA_COMPLETE || !pRecord->data) return;
    const BYTE* pReply = pRecord->data;
    const int nLength = pRecord->total;
    if (nLength < kTextReplyHeader) return;
    const int L = platform::ReadU16(pReply + 10);
    // Besides skipping an empty text, this keeps the index L - 1 further down valid.
    if (L == 0) return;
    if (L > nLength - kTextReplyHeader) {
        LogError(100, 114, 4, "财经信息内容数据长度错!");
        return;
    }
    // Only the text last asked for is shown under its title; a late reply to an earlier
    // request would be shown with the wrong caption.
    if (platform::ReadU16(pReply + 8) != g_CurrentNewsSeq) return;
    std::string text((const char*)pReply + kTextReplyHeader, (size_t)L);
    BYTE* p = reinterpret_cast<BYTE*>(text.data());
    // Each chunk is deciphered with its own number, counted from 1, and the last one may be short.
    // A text of two full chunks and 5 bytes gives calls numbered 1, 2 and 3, the third with length
    // 5.
    for (int start = 0, chunk = 1; start < L; start += NEWS_CIPHER_CHUNK, ++chunk)
        NewsStreamCipher(p + start, g_CurrentNewsTitle.serial, g_CurrentNewsTitle.type, (int16_t)chunk,
                         (int16_t)std::min(NEWS_CIPHER_CHUNK, L - start));
    // The last byte is given up for the terminator, so a text of length 10 shows at most 9 bytes.
    text[(size_t)L - 1] = 0;

    CWnd* pOwner = this;
    // The page that asked may have been closed while the reply was under way. The frame is the
    // owner unless the requester is still found and has a live window.
    CObject* pRequester = FindRequester(platform::ReadU32(pReply + 4));
    if (pRequester && pRequester->IsKindOf(RUNTIME_CLASS(CWnd)) && ::IsWindow(static_cast<CWnd*>(pRequester)->GetSafeHwnd()))
        pOwner = static_cast<CWnd*>(pRequester);
    if (!g_pInfoView) return;
    g_pInfoView->ShowText(g_CurrentNewsCaption, text.c_str(), g_CurrentNewsTitle.flags & (NEWS_PREFORMATTED | NEWS_HTML), pOwner);
    g_pInfoView->FocusBrowser();
}

void CMainFrame::SendNewsCatchUp() {
    NewsCatchUpRequest request {};
    request.header.type = 0x6A10;
    request.header.seq = ++g_RequestSeq;
    request.header.count = 2;
    request.newsNum = g_NewsNum;
    request.firstPushed = g_FirstPushedNewsSerial;
    SendRaw(&request, (int)sizeof request);
}

void CMainFrame::ForEachNewsPage(const std::function<void(CNewsPageView*)>& fn) {
    ForEachPageView([&fn](CBasePageView* pView) {
        if (auto* pPage = DYNAMIC_DOWNCAST(CNewsPageView, pView)) fn(pPage);
    });
}

// ---- The news categories and their commands ------------------------------------------------

void CMainFrame::InitNews() {
    g_NewsTitleKey = (int32_t)ProfileGetInt("System", "NewsTitleKey", 0);
    g_NewsTextKey = (int32_t)ProfileGetInt("System", "NewsTextKey", 0);
    g_NewsFilePath = g_AppDir + "news.dat";
    LoadNewsTitles();

    m_pInfoView = std::make_unique<CInfoViewDlg>();
    // g_pInfoView is set only when the window was really created, so its users test it for null.
    // Ownership stays with m_pInfoView.
    if (m_pInfoView->Create(this)) g_pInfoView = m_pInfoView.get();
    else m_pInfoView.reset();

    g_NewsCategoryTypes.clear();
    g_NewsCategoryMenuMap.clear();
    // The operator's categories are in the program folder, whatever the current folder is.
    CStdioFile file;
    if (!file.Open(g_AppDir + "Newsfl.cfg", CFile::modeRead | CFile::typeText)) {
        MessageBox("Newsfl.cfg is not found !");
        return;
    }
    m_NewsMenu = std::make_unique<CMenu>();
    m_NewsMenu->CreatePopupMenu();
    GetMenu()->InsertMenu(kNewsMenuPosition, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m_NewsMenu->GetSafeHmenu(), "财经信息");
    m_NewsMenu->AppendMenu(MF_STRING, ID_ALL_NEWS, "全部财经信息");

    // Category number n, counted from 1, has the menu id ID_ALL_NEWS + n and the index n - 1 in
    // both category lists. Number 0 stands for all news.
    UINT nextId = ID_ALL_NEWS + 1;
    int position = 0;            // of the popup's last item; 0 is "全部财经信息"
    int submenuPosition = -1;
    CMenu* pSub = nullptr;
    CString line;
    // "#Name 3,5" makes an item of the popup itself, "#Name *" opens a submenu, and a following
    // "Name 7" goes into that submenu. "#-" adds a separator, and lines starting with ';' are
    // skipped.
    while (file.ReadString(line)) {
        if (line.GetLength() > kMaxCfgLine) line = platform::GbkCut(line.c_str(), kMaxCfgLine).c_str();
        if (line.IsEmpty() || line[0] == ';') continue;
        const bool top = line[0] == '#';
        const CString body = top ? line.Mid(1) : line;
        if (top && !body.IsEmpty() && body[0] == '-') {
            m_NewsMenu->AppendMenu(MF_SEPARATOR);
            ++position;
            continue;
        }
        const int blank = body.Find(' ');
        if (blank < 0) continue;
        // GetNewsCategoryTitle finds a submenu's caption by its position, so each item, submenu
        // and separator appended to the popup must be counted here exactly once.
        if (top) ++position;
        const CString name = body.Left(blank);
        CString codes = body.Mid(blank + 1);
        codes.TrimLeft();
        if (top && !codes.IsEmpty() && codes[0] == '*') {
            // The menu objects are owned by m_NewsSubMenus. pSub stays valid when that vector
            // grows, since only the owning pointers move. A submenu heading takes neither an id
            // nor a category index.
            m_NewsSubMenus.push_back(std::make_unique<CMenu>());
            pSub = m_NewsSubMenus.back().get();
            pSub->CreatePopupMenu();
            m_NewsMenu->AppendMenu(MF_POPUP, (UINT_PTR)pSub->GetSafeHmenu(), name);
            submenuPosition = position;
            continue;
        }
        std::vector<WORD> types;
        int pos = 0;
        for (CString code = codes.Tokenize(" ,\t\r\n", pos); pos >= 0; code = codes.Tokenize(" ,\t\r\n", pos))
            types.push_back((WORD)std::atoi(code));
        const DWORD index = (DWORD)g_NewsCategoryTypes.size();
        g_NewsCategoryTypes.push_back(std::move(types));
        // Bit 31 marks an item of the popup itself; otherwise the high word is the position of the
        // submenu. The fifth category, index 4, in the submenu at position 3 gives 0x00030004. A
        // line with no submenu open keeps 0 but still uses up an id and an index, so the numbering
        // stays in step.
        DWORD map = 0;
        if (top) {
            m_NewsMenu->AppendMenu(MF_STRING, nextId, name);
            map = 0x80000000u | index;
        } else if (pSub) {
            pSub->AppendMenu(MF_STRING, nextId, name);
            map = (DWORD)submenuPosition << 16 | index;
        }
        g_NewsCategoryMenuMap.push_back(map);
        ++nextId;
    }
    m_NewsMenu->AppendMenu(MF_STRING, ID_NEWS_SUPPLEMENT, "财经信息标题补充");

    int care = 0;
    ReadIniInt("Setup", "NewsTypeCare", &care, g_ClientCfgPath, 0);
    // Valid values run from 0 to the number of categories. With five categories in the file, a
    // saved 6 falls back to 0.
    g_NewsCareType = (care < 0 || care > (int)g_NewsCategoryTypes.size()) ? 0 : care;
}

// Looks the item up by its command id, then puts the submenu's caption in front, as
// "caption-item". Number 0 and items of the popup itself have no such caption. Without a menu the
// result is empty.
CString CMainFrame::GetNewsCategoryTitle(WORD nCategory) {
    CString item, caption;
    if (!m_NewsMenu) return item;
    m_NewsMenu->GetMenuString(ID_ALL_NEWS + nCategory, item, MF_BYCOMMAND);
    if (nCategory == 0 || nCategory > g_NewsCategoryMenuMap.size()) return item;
    const DWORD map = g_NewsCategoryMenuMap[nCategory - 1u];
    if (map == 0 || (map & 0x80000000u)) return item;
    m_NewsMenu->GetMenuString(map >> 16, caption, MF_BYPOSITION);
    return caption + "-" + item;
}

void CMainFrame::OnNewsCategory(UINT nID) {
    if (nID < ID_ALL_NEWS || nID > ID_ALL_NEWS + g_NewsCategoryTypes.size()) return;
    m_PendingPage.pageId = CNewsPageView::PAGE_ID;
    m_PendingPage.subId = nID - ID_ALL_NEWS;
    SwitchPage(nullptr);
}

// RemoveMenu detaches the popup without destroying it, so its handle can go to a dialog. The loop
// runs backwards so that a removal does not shift entries still to be visited.
void CMainFrame::LendNewsMenu() {
    CMenu* pBar = GetMenu();
    if (!pBar || !m_NewsMenu) return;
    for (int i = pBar->GetMenuItemCount() - 1; i >= 0; --i) {
        CMenu* pSub = pBar->GetSubMenu(i);
        if (pSub && pSub->GetSafeHmenu() == m_NewsMenu->GetSafeHmenu()) pBar->RemoveMenu(i, MF_BYPOSITION);
    }
}

// Must follow LendNewsMenu once on each path; a second call would insert the popup twice.
void CMainFrame::TakeBackNewsMenu() {
    CMenu* pBar = GetMenu();
    if (!pBar || !m_NewsMenu) return;
    pBar->InsertMenu(kNewsMenuPosition, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m_NewsMenu->GetSafeHmenu(), "财经信息");
    DrawMenuBar();
}

void CMainFrame::OnNewsSupplement() {
    LendNewsMenu();
    CNewsSupplementDialog dlg(m_NewsMenu ? m_NewsMenu->GetSafeHmenu() : nullptr, this);
    if (dlg.DoModal() == IDOK) {
        const int32_t sinceStart = dlg.m_nNow - dlg.m_nStart, sinceEnd = dlg.m_nNow - dlg.m_nEnd;
        if (sinceStart < -2 || sinceStart > 600000 || sinceEnd < -23 || sinceEnd > 600000) {
            MessageBox("时间输入有误!");
        } else if (dlg.m_nCategory >= 0) {
            // A request goes out only for a confirmed dialog with accepted times and a category
            // that is not negative. The menu is taken back afterwards in every case.
            NewsSupplementRequest request {};
            request.header.type = 0x6A02;
            request.header.count = 2;
            request.category = (uint16_t)dlg.m_nCategory;
            request.start = dlg.m_nStart;
            request.end = dlg.m_nEnd;
            SendRequest(&request, (int)sizeof request, nullptr);
        }
    }
    TakeBackNewsMenu();
}

// The command ids 35353 to 35358 stand for the sizes 1 to 6, so 35355 gives 3. An open viewer is
// hidden before the new size is applied.
void CMainFrame::OnNewsFontSize(UINT nID) {
    const int n = (int)nID - 35352;
    if (n < 1 || n > 6 || n == g_NewsFontSize) return;
    g_NewsFontSize = n;
    if (!g_pInfoView) return;
    g_pInfoView->ShowWindow(SW_HIDE);
    g_pInfoView->ApplyNewsFontSize();
}
