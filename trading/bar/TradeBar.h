#pragma once
// The trade-management bar "交易管理": a resizable dialog bar (template 326) docked at the bottom
// of the main frame, hub of the trading subsystem. It holds the list tabs, the message line
// and the one-key strip over the tables of CTradeBook; the frame constructs it as a member and
// creates its window on the trade login command.
#include <atomic>
#include <list>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <map>
#include <memory>

#include "framework/ColorButton.h"
#include "framework/SizingDialogBar.h"
#include "market/Instrument.h"
#include "market/TradeState.h"
#include "platform/controls/RichEditCtrl.h"
#include "platform/controls/TabCtrl.h"
#include "platform/core/Sync.h"
#include "trading/bar/TradeBarLayout.h"
#include "trading/bar/TradeListPageBase.h"
#include "trading/book/TradeBook.h"
#include "trading/book/TradeEvents.h"
#include "trading/ctp/CtpTradeBar.h"
#include "trading/gateway/AccountGroupFile.h"
#include "trading/gateway/GatewayLink.h"
#include "trading/gateway/GatewayLinkBin.h"
#include "trading/gateway/GatewayPackets.h"

class CCtpTraderSpi;
class CListCtrl;
class CRichTextViewer;

// What an order panel is opened with: the contract, side 0 buy / 1 sell, the exchange
// instrument id, the price in price units, lots (0 the panel's default), offset and hedge flags.
struct OrderPanelPrefill {
    CodeItem code {};
    int nSide { 0 };
    char szInstrumentId[31] {};
    double dPrice { 0 };
    int nLots { 0 };
    BYTE nOffset { 0 };
    BYTE nHedge { 0 };         // the speculation flag: 0 hedge
    BYTE nLotsRule { 0 };      // the panel's lots rule
    const DWORD* pPreferredAccount { nullptr };  // the account word of the account to preselect
};

// The result fields of an order panel as the bar reads them on OK.
struct PanelOrder {
    BYTE nKind { 0 };               // the panel's mode byte: 1, 0x81 or 0x40
    int32_t nAction { 0 };          // 1 send now, 100 park, anything else records only
    int16_t nAccount { -1 };        // where the account stood
    WORD nAccountKey { 0 };         // which account it is
    CodeItem code {};
    char szInstrumentId[31] {};
    BYTE nSide { 0 };               // 0 buy, 1 sell
    int32_t nOffset { 0 };          // 0 open, 1 close, 2 close today
    BYTE bSpeculation { 1 };        // 0 hedge
    double dPrice { 0 };
    int32_t nLots { 0 };
    BYTE nStopFlags { 0 };          // STOP_ flags of the panel
    double dTrailingDistance { 0 };
    double dStopLossPrice { 0 };
    double dTakeProfitPrice { 0 };
    double dTriggerPrice { 0 };
    BYTE nTriggerDirection { 0 };   // 0 at or below, 1 at or above
    BYTE nAttributes { 0 };         // the order kind
    BYTE nDecimals { 0 };
    BYTE bVarietyStops { 0 };       // the stops come from the variety's defaults
    BYTE bHasVarity { 0 };          // the panel had the contract's variety record
    FutVarityRecord varity {};
    BYTE bReverse { 0 };
    int16_t nModifiedIndex { -1 };  // the conditional order being modified
    BYTE nModifiedStage { 0 };
    BYTE bOrigin { 0 };             // the origin block below is set (a manual close)
    BYTE nOriginFlags { 0 };
    BYTE nOriginStage { 0 };
    int16_t nOriginIndex { 0 };
};

// ---- [ONE] One-click order, quick close and the quick order panel
// What the quick order panel hands the bar to send; the bar lowers the closable counts by what
// it closes.
struct QuickPanelOrder {
    int16_t nAccount { -1 };    // where the account stood; its key in the word is what counts
    DWORD nAccountWord { 0 };
    char szAccountId[19] {};
    CodeItem code {};
    char szInstrumentId[31] {};
    BYTE nSide { 0 };           // 0 buy, 1 sell
    int32_t nLots { 0 };
    double dPrice { 0 };
    BYTE bSpeculation { 1 };
    BYTE nDecimals { 0 };
    int32_t nClosable[4] {};    // long, short, long today, short today
};
// The variety's default stops of an opening one-click order by trade options 4, 5 and 19,
// offsets from the fill price.
void ApplyVarietyStops(OrderRecord& order, const FutVarityRecord& variety, bool bSell);
// The main frame's active page view, null without one.
class CBasePageView;
CBasePageView* ActivePageView();
// ---- end [ONE]

enum : int32_t { REPRICE_NUMBER_BATCH = 0x0FFFFFF1 };

enum {
    TRADE_BAR_ID = 326,         // template and control id
    TRADE_BAR_TIMER = 200,      // its timer's id and period in milliseconds
    TRADE_LOGOUT_TIMER = 201,   // the second pass of a log-out
    TRADE_LINE_TIMER = 202,     // a line waits for an error to have been read
    TRADE_LIST_KIND_COUNT = 8,  // list kinds, also the tabs
};

// WM_FRAME_NOTICE codes of the bar's notices; the frame shows them and frees the blocks.
enum : WPARAM {
    FRAME_NOTICE_ERROR = 1,      // lParam the bar; the text in g_FrameNoticeText
    FRAME_NOTICE_TEXT = 2,       // lParam a TradeNoticeBlock
    FRAME_NOTICE_ERROR_BOX = 3,  // lParam a TradeNoticeBlock with a caption
    FRAME_NOTICE_MARGIN_CENTRE = 16,  // lParam a terminated query text (new[]) for the centre's window
};
// A notice block posted to the frame, which frees it with FreeTradeNotice. Code 2: the window
// id at 0, the text from 4; code 3: the window id, a spare byte, the caption from 5 and the
// text from 86.
enum { NOTICE_TEXT_OFFSET = 4, NOTICE_CAPTION_OFFSET = 5, NOTICE_BOX_TEXT_OFFSET = 86 };
enum { NOTICE_TEXT_MAX = 1000, NOTICE_CAPTION_MAX = 80, NOTICE_BOX_TEXT_MAX = 900 };
BYTE* MakeTradeNotice(HWND hWnd, const char* pszText);
BYTE* MakeTradeErrorBox(HWND hWnd, const char* pszText, const char* pszCaption, BYTE nSpare);
HWND TradeNoticeWindow(const BYTE* pBlock);
void FreeTradeNotice(BYTE* pBlock);
// The error text a code-1 notice shows (LogError's buffer, GUI thread).
extern char g_FrameNoticeText[300];
// The text of the oldest code-1 notice not yet shown (the buffer when none is waiting).
CString TakeErrorNoticeText();

// The group login's block (one per process): cleared before each use; guarded only by its busy
// byte (1 set by the login, 2 while the thread runs, 0 at its end).
class CTradeBar;
struct GroupLoginBlock {
    // Everything but the busy byte back to its start.
    void Clear();
    CTradeBar* pBar { nullptr };
    std::atomic<BYTE> busy { 0 };
    char accountId[18] {};
    char password[17] {};  // a group file's 16 characters and the end; wiped once the thread has taken it
    int16_t group { 0 };
    int32_t result { 0 };  // the accounts the thread accepted
};
extern GroupLoginBlock g_GroupLogin;
// The group login's thread: logs in the group file's accounts (TradeBarGroupLogin.cpp).
void GroupLoginThread(GroupLoginBlock* pBlock);
// The CTP account's callback object; null for an account without a CTP session.
// The clock read for a record's time, kept as the bar's current time too.
int32_t StampedNow();
// Frees the heap block a WM_TRADE_EVENT of this code carries (for an event never handled).
void FreeTradeEventBlock(WPARAM code, LPARAM lParam);
CCtpTraderSpi* SpiOf(const AccountRecord& account);
// One account of a group login, handed from its thread to the bar, which appends it (or, for the
// first, completes the typed account's record) and starts its session; the bar deletes it.
struct GroupMemberBlock {
    GroupLine line;
    int16_t group { 0 };
    BYTE bFirst { 0 };  // the typed account's own line
    char typedId[18] {};
    ~GroupMemberBlock();
};

// What a merge on a session's thread hands the GUI thread about an order, which the Parts give
// the GUI thread to follow up: the hook, where the order stood and what names it (the bar
// deletes it).
struct OrderProgressBlock {
    BYTE bFilled { 0 };  // 0 its number is known or it changed, 1 no lots are left
    int nIndex { -1 };
    OrderRecord order {};
};
// An exchange's trading status as a session reported it, handed to the GUI thread (the bar
// deletes it).
struct InstrumentStatusBlock {
    CThostFtdcInstrumentStatusField status {};
    int32_t nLoginTime { 0 };
    int32_t nTradingDay { 0 };
};

class CTradeBar : public CSizingDialogBar, public CTradeBook, public ITradeBarHooks, public ICtpTradeBar {
public:
    CTradeBar();
    ~CTradeBar() override;

    using CWnd::Create;
    using CSizingDialogBar::Create;

    // ---- Structure, layout and focus (TradeBar.cpp)
    BOOL OnInitDialog();
    void SelectTab(unsigned nKind);
    void CreateListPage(unsigned nKind);
    // Destroys and deletes a list page; false when its window would not go.
    bool DestroyListPage(CTradeListPageBase*& pPage);
    void RecalcLayout();
    void RestoreFocus() override;
    void MarkActive();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void BuildSessionWindows();
    // Non-zero when the account exit closed accounts: the frame then waits before it closes.
    int OnFrameClose();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSize(UINT nType, int cx, int cy) override;
    // The 200 ms clock (TradeBarTimer.cpp).
    void OnTimer(UINT_PTR nIDEvent) override;
    // The bar's window as the sessions' threads post to it: set when its dialog is initialised,
    // cleared as the window goes (m_hWnd is the GUI thread's).
    HWND MessageWindow() const override { return m_hBarWindow; }

    // ---- Messages and logs (TradeBarMessages.cpp)
    void LogError(const char* pszText, int16_t nLength = 0, const void* pBytes = nullptr, int nCount = 0);
    void PostNotice(const char* pszText);
    void PostErrorBox(const char* pszText, const char* pszCaption, BYTE nSpare);
    void ShowLatestMessage();
    void SaveMessageLog();
    void ShowMessageSummary();

    // ---- What the CTP sessions ask of the bar: windows, logins and reports (TradeBarCtp.cpp)
    bool HasWindow() const override;
    void PostToBar(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool PostToFrame(UINT message, WPARAM wParam, LPARAM lParam) override;
    int32_t RenewListStamp(int nKind) override;
    int32_t ListStamp(int nKind) const override;
    void ShowLoginWaitText(BYTE nBrokerIndex, const char* pszAccountId, const char* pszText) override;
    void AddMessage(const char* pszText, BYTE nKind, BYTE nBeep) override { CTradeBook::AddMessage(pszText, nKind, nBeep); }
    void TakeOneTimePassword(char* pszOut, int nSize) override;
    bool GetTransferRequest(CtpTransferRequest& out) override;
    int32_t OnCtpLoginOk(BYTE nBrokerIndex, const char* pszAccountId, int32_t nTradingDay, BYTE bRelogin) override;
    void ReportCtpError(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcRspInfoField* pInfo, BYTE nKind) override;

    // ---- Merges of what CTP reports (TradeBarCtpMerges.cpp)
    void SfitRtnOrder(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcOrderField* pOrder, int nRow) override;
    void SfitRtnTrade(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradeField* pTrade, int nRow) override;
    void SfitRtnExecOrder(CCtpTraderSpi* pSpi, const CThostFtdcExecOrderField* pExecOrder, int nRow) override;
    void OnOrderInsertRefused(const OrderRecord& order) override;
    void OnOrderInsertError(const CThostFtdcInputOrderField* pInput, const CThostFtdcRspInfoField* pInfo, int32_t nFrontId,
                            int32_t nSessionId) override;
    void OnCtpOrdersListed(BYTE nBrokerIndex, const char* pszAccountId, int32_t nFrontId, int32_t nSessionId) override;
    void MergeCtpFunds(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradingAccountField* pFunds) override;
    void MergeCtpPosition(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInvestorPositionField* pPosition,
                          int16_t nRow) override;
    void SetInvestorName(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInvestorField* pInvestor) override;
    void SetTradingCode(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradingCodeField* pCode, bool bLast) override;
    void MergeMarginRate(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInstrumentMarginRateField* pRate) override;
    void OnCtpInstrumentStatus(const CThostFtdcInstrumentStatusField* pStatus, int32_t nLoginTime, int32_t nTradingDay) override;

    // ---- Login flow and account sessions (TradeBarLogin.cpp)
    // Runs the login dialog and starts a single or a group login.
    void Login();
    // The account's session by its broker flags, started; also from the group login's thread.
    void CreateSession(AccountRecord* r);
    void OnAccountLoginDone(AccountRecord* r);
    // The same for the account of the slot and key, found again under the accounts lock: for
    // callers that let the lock go since they found it.
    void OnAccountLoginDone(WORD nSlot, WORD nKey);
    // Result bits: 0x04 every login of the attempt answered, 0x01 the whole group failed, 0x02
    // no other account remains (trading is left), 0x08 the account belongs to a group.
    BYTE OnAccountLoginFailed(AccountRecord* r, BYTE bQuiet);
    BYTE OnAccountLoginFailed(WORD nSlot, WORD nKey, BYTE bQuiet);
    void OnBarCommand(UINT nId);
    int AccountCount() const;
    // The login wait window (dialog 1106) while it is open, and its status line.
    bool LoginWaitShown() const;
    void SetLoginWaitText(const char* pszText);
    void DestroyLoginWait();
    // The current account shown in static 1403; with advance the next one.
    void SelectCurrentAccount(BYTE bAdvance);

    BYTE m_bLoginStarted { 0 };
    CString m_strPendingDynamicPassword;  // the next CTP session takes it (m_mtxListStamps)
    CString m_strLoginWaitAccount;        // what the wait window waits for
    BYTE m_nLoginWaitBroker { 0 };
    int m_nLoginWaitGroup { 0 };
    CString m_strFundPassword;            // the transfer request's passwords
    CString m_strBankPassword;

    // ---- Own-gateway links (TradeBarGateway.cpp)
    // Gives an own-gateway account its link and starts it (the gateway branch of CreateSession).
    void CreateGatewaySession(AccountRecord* pAccount);
    // Every account's link told to close and put in the bin; true when any was open.
    bool CloseGatewayLinks();
    // The timer's link step for an account not yet due: false when the account is due (its link
    // is being discarded). A connected link has its liveness checked, another one is redialled
    // when its time has come.
    bool CheckAccountLink(int nAccount);
    // The link of an account being removed goes to the bin.
    void DiscardGatewayLink(AccountRecord& account);
    // The gateway servers of the trade INI ([TradeServer]): address, port and the hello texts.
    virtual bool GatewayServerOf(int nServerIndex, CString& strHost, UINT& nPort, CString& strHello1, CString& strHello2);
    // An order-book file that could not be written goes to the message line too.
    void LogBookError(const char* text) override;

    // ---- Own-gateway packets and answers (TradeBarGatewayPackets.cpp, TradeBarGatewayAnswers.cpp)
    // The 16-byte list query of a kind (0 funds, 1 positions, 2 orders, 3 fills) on the account's
    // link; false when it has none to send on.
    bool SendGatewayListQuery(AccountRecord& account, unsigned nKind);
    bool QueryGatewayFunds(CGatewayLink* pLink, AccountRecord* pAccount);
    // 0x0100: the link's own account with its password, enciphered.
    void SendAccountsMessage(CGatewayLink& link);
    // The statement of an own-gateway account (0xFF0A): confirmed, the 0x1100 packet goes out.
    void OnGatewaySettlement(const char* pBlock);
    // The trading day whose statement an own-gateway account (by its id and broker) confirmed
    // last in this run: every login of its link, a reconnect's too, sends the statement again.
    struct GatewayConfirmedDay {
        CString strAccountId;
        BYTE nBroker { 0 };
        int32_t nDay { 0 };
    };
    std::vector<GatewayConfirmedDay> m_GatewayConfirmedDays;
    GatewayConfirmedDay* FindGatewayConfirmedDay(const char* pszAccountId, BYTE nBroker);
    LRESULT OnLegQuoteCheck(WPARAM wParam, LPARAM lParam);
    // The answer classes; each returns 1 when it keeps the packet (held for its order).
    void OnGatewayStatusPacket(int nAccount, CGatewayLink& link, const BYTE* p, int n);
    void OnGatewayLoginAnswer(int nAccount, const BYTE* p, const GatewayAnswer& a);
    void OnGatewayText(int nAccount, const BYTE* p, const GatewayAnswer& a);
    void OnGatewayNotice(const BYTE* p, const GatewayAnswer& a);
    void OnGatewayLegAnswer(int nAccount, const BYTE* p, const GatewayAnswer& a);
    void OnGatewayFunds(int nAccount, const BYTE* p, const GatewayAnswer& a);
    void OnGatewayInsertAnswer(const BYTE* p, const GatewayAnswer& a);
    void OnGatewayCancelAnswer(const BYTE* p, const GatewayAnswer& a);
    LRESULT OnGatewayOrderReport(int nAccount, GatewayDelivery& d, const GatewayAnswer& a);
    LRESULT OnGatewayFill(int nAccount, GatewayDelivery& d, const GatewayAnswer& a);
    void OnGatewayPositions(const BYTE* p, const GatewayAnswer& a);
    // Shows a gateway login failure in the login wait's status line while it stands, else in the
    // message line.
    void ShowGatewayLoginError(const char* pszText);
    // Keeps the packet until the order it waits for is confirmed (moved out of the delivery).
    void HoldGatewayPacket(GatewayDelivery& d, DWORD nWord, char market, int32_t nOrderNo);
    // The error report of an answer without its ok bit, the packet attached.
    void ReportGatewayError(const BYTE* p, const GatewayAnswer& a);
    // A cancel sent: the order's status before 'f', by local number and key, until answered.
    std::map<DWORD, char> m_CancelPriorStatus;
    int32_t m_tLastGatewayPositions { 0 };

    // ---- The lists' refills and the self-close list
    HWND TradeBarWindow() const override { return m_hWnd; }
    // The list refills of the pages, the panels' refresh after new margin ratios, the
    // self-close list, the positions' follow-ups.
    void RefreshOrderList();
    void RefillListPage();
    void ShowPanelAvailability(BYTE nMode);
    void ShowSelfCloseList(AccountRecord* pAccount);
    void ConfirmSelfCloseCancel(AccountRecord* pAccount, int32_t nRow);
    // The lists and panels told, the position stops rebased (unless bSkipRebase). From a worker
    // thread it is posted to the bar and runs there.
    void OnPositionsChanged(WORD nSlot, WORD nKey, BYTE bSkipRebase) override;
    BYTE ExchangeState(BYTE slot) const override { return slot < EXCHANGE_SLOTS ? g_ExchangeState[slot] : 0; }
    void OnExchangeStatus(BYTE slot, BYTE state, BYTE source) override { CTradeBook::OnExchangeStatus(slot, state, source); }
    void OpenOrderPanel(const CodeItem& code, int nSide, const char* pszInstrumentId, double dPrice, int nLots,
                        BYTE nOffset, BYTE nHedge, int nAccountWord, int nCloseRule) override;
    void RequestForQuote(const CodeItem& code, const char* pszInstrumentId) override;
    void ReportRefusal(const char* pszText) override { LogError(pszText); }
    // The own gateway's order and cancel messages for an order already stamped.
    void SendGatewayOrder(OrderRecord& order, AccountRecord& account);
    // The cancel message on the account's link; false when the link took nothing (the order is
    // then as it was).
    bool SendGatewayCancel(OrderRecord& order, AccountRecord& account);
    // The confirmation box with one confirming button; 1 when confirmed.
    int AskTradeConfirm(const char* pszCaption, const char* pszText, const char* pszButton);
    // The conditional and arbitrage bookkeeping of an order's progress (the caller holds
    // m_mtxOrderBook), and the conditional orders made from a filled plain order.
    void UpdateConditionalFromOrder(int nIndex, bool bFilled);
    void UpdateArbitrageFromOrder(int nIndex, bool bFilled);
    void CreateRollOrder(int nIndex);
    void CreateStopOrder(int nIndex);

    // ---- Conditional orders and the stop setting (TradeBarConditional.cpp)
    // After each quote update: the panels, both monitors and the one-key strip.
    void OnQuoteTick();
    // Tests the live conditional orders against their quotes and sends what fired.
    void CheckConditionalOrders();
    // Adds the contracts of the live records of a list (255 all, 1, 2, 5, 6, 7) to the subscribed
    // contracts; asks the frame for their quotes when any was new.
    void SubscribeOrderBookContracts(BYTE nKind);
    // What the stop-loss and take-profit dialog gave back.
    struct StopProfitChoice {
        int nResult { 0 };   // 16: remove the position stop
        BYTE nFlags { 0 };   // STOP_TRAILING, STOP_LOSS, STOP_TAKE_PROFIT
        double dTrailDistance { 0 };
        double dStopLoss { 0 };
        double dTakeProfit { 0 };
    };
    // Runs dialog 1113 for the record (nMode 0 an order, 1 a position) with the description;
    // false when cancelled. Defined beside the dialog; virtual so that a test can answer it.
    virtual bool AskStopProfit(const OrderRecord& record, BYTE nMode, const char* pszDescription, StopProfitChoice& out);
    // The confirmation text of an order: its account, contract, side, offset, price, lots and stops.
    void FormatOrderConfirmText(CString& out, const OrderRecord& order, const AccountRecord* pAccount, BYTE bReverse);
    // The arbitrage monitor (TradeBarArbitrage.cpp).
    void CheckArbitrageOrders();
    // ---- end of conditional orders

    // ---- Sending and cancelling orders (TradeBarOrders.cpp)
    // Stamps the order and hands it to the account's session, or holds it ('j') while its
    // exchange takes no orders. Callers working on the orders list hold m_mtxOrderBook; the list
    // may shrink (a failed order leaves it), so they reach their records again by index.
    virtual void SendOrder(OrderRecord& order, AccountRecord& account);
    // What a send does with an order before its request leaves.
    enum SendStep { SEND_TRANSMIT, SEND_HELD, SEND_GONE };
    // SendOrder's steps up to the request: the order stamped to leave, held for the opening (or,
    // sent by the program itself, until its account's front has the book's day), or refused
    // (out of the list, or marked failed). The caller holds m_mtxOrderBook or is the GUI thread
    // alone on the list. Virtual, with TransmitOrder, so that a test can take the
    // requests instead.
    virtual SendStep PrepareSend(OrderRecord& order, AccountRecord& account);
    // The request of a stamped order to its session or gateway.
    virtual void TransmitOrder(OrderRecord& order, AccountRecord& account);
    // Sends the held orders and the waiting cancels of an exchange that opened; an account still
    // logging in keeps its held orders.
    void ResendWaitingOrders(BYTE market, BYTE slot) override;
    // The same for every exchange open now: a login done sends what its account kept.
    void ResendOrdersOfOpenExchanges();
    // Asks for (unless silent) and sends the cancel of an order: the list's own record (its
    // caller holding m_mtxOrderBook, which a cancel that asks must not) or a copy; the order is
    // found again by what names it. True when a cancel of it is under way: sent now or before,
    // or waiting for its exchange's opening. GUI thread.
    virtual bool CancelOrder(OrderRecord& order, BYTE bSilent);
    // Sends the unfilled lots of the ended order at nIndex again, at its re-send price.
    void ResendRest(OrderRecord& order, int nIndex);
    // Progress hooks of the merges (the caller holds m_mtxOrderBook): the order at nIndex got
    // its number or changed; the order has no lots left. Both may append to the orders list and
    // send, which is the GUI thread's work: from a session's thread they are posted to it, in
    // the order the merges call them, and run there on the order found again.
    void OnOrderNumberKnown(OrderRecord& order, int nIndex) override;
    void OnOrderFilled(OrderRecord& order) override;
    // True when the hook was handed to the GUI thread (or dropped with the bar's window).
    bool PostOrderProgress(const OrderRecord& order, int nIndex, BYTE bFilled);
    void OnOrderProgress(const OrderProgressBlock& progress);

    // ---- CTP merges (TradeBarCtpMerges.cpp): the work is the book's; the bar adds the
    // session's queries, the day start and the list it shows.
    void AskCtpQuery(CCtpSession* pSession, CtpQueryKind kind) override;
    void RenewDayStart(time_t tDayStart) override;
    int ShownListKind() const override;
    // ---- end of the CTP merges

    // ---- Members, in the bar's order
    CColorButton m_btnOneKeySell;  // 1396, blue text
    CColorButton m_btnOneKeyBuy;   // 1395, red text
    CRichEditCtrl m_ctlMessageLine;  // 1316
    CTabCtrl m_ctlTabs;              // 1381
    BYTE m_bLogoutPending { 0 };
    HWND m_hLotsEdit { nullptr };    // edit 1402
    CodeItem m_OneKeyCode {};        // first byte 0: none
    BYTE m_nOneKeyPriceMode { 2 };   // 0 "指定", 1 "最新", 2 "对价", 3 "挂价"
    int m_nStripShift { 0 };         // pixels the one-key strip and the filters stand right of their template places
    BYTE m_bOneKeyOverPrice { 0 };   // check box 1399 "超"
    CRankedMutex m_mtxHeldPackets { LOCK_HELD_PACKETS, "m_mtxHeldPackets" };
    std::list<std::unique_ptr<GatewayDelivery>> m_lstHeldPackets;  // waiting for their order
    CRect m_rcClient;                // measured by RecalcLayout
    BYTE m_nFocusMode { 0 };         // 1 list page, 2 side panel, 3 quick panel
    BYTE m_bSidePanelMode { 0 };     // trade option 8
    CWnd* m_pSidePanel { nullptr };  // dialog 1108 of the keyboard mode
    CWnd* m_pQuickPanel { nullptr }; // dialog 1107
    int32_t m_nExchangeClockOffsets[6] {};
    CGatewayLinkBin m_GatewayBin;
    int32_t m_nBrokerCount { 0 };    // 0 disables the bar
    const char* m_pLoginText { nullptr };
    int32_t m_tLastSave { 0 };
    BYTE m_nTickDivider { 0 };       // timer ticks 0-4; the once-a-second steps run on the fifth
    // The message line: the newest message waiting for the error on it to have been read, and
    // until when (tick count) the error stays.
    TradeMessage m_WaitingLine;
    bool m_bLineWaiting { false };
    bool m_bErrorOnLine { false };
    DWORD m_tErrorLineUntil { 0 };
    int32_t m_tLastMark { 0 };       // now, at construction
    int32_t m_tRefreshRequested[5] {};
    int32_t m_tLastQueried[5] {};
    int32_t m_tLastQuery { 0 };
    CRankedMutex m_mtxGatewaySend { LOCK_GATEWAY_SEND, "m_mtxGatewaySend" };
    CWnd* m_pOrderPanel { nullptr };
    std::unique_ptr<CWnd> m_pLoginWait;  // dialog 1106 of the login under way
    CWnd* m_pBankDialog { nullptr };
    int32_t m_nBankIndex { -1 };
    int32_t m_nBankCount { 0 };
    int32_t m_nBankWord { 0 };
    WORD m_nBankAccountKey[2] { 0xFFFF, 0 };
    double m_dTransferAmount { 0 };
    BYTE m_nDragMode { 0 };          // 0 none, 1 list splitter, 10 top edge
    int32_t m_nCursor { 32512 };     // arrow
    int32_t m_nLeftListWidth { 0 };
    int32_t m_nTrackingX { 0 };
    double m_dListRatio { 0.5 };     // "Cof2ListsTrade"
    time_t m_tDayStart { 0 };
    BYTE m_bHadAccounts { 0 };
    // When this bar's local numbers began: an order sent earlier (read back from the day's file)
    // was numbered by an earlier run, and no answer of this run's gateway links is its.
    int32_t m_tNumberingStart { 0 };
    CTradeListPageBase* m_pDlgList { nullptr };       // the main list page
    CTradeListPageBase* m_pDlgOrderList { nullptr };  // the order page of tabs 2 and 4
    BYTE m_bClosing { 0 };
    std::atomic<HWND> m_hBarWindow { nullptr };
    std::thread m_thGroupLogin;
    CEvent m_evGroupLoginStop { FALSE, TRUE };

    // 0 when the account's session can take a request; -1 no session, -2 the gateway link is
    // down, -10 the gateway's link to the exchange is down, -20 the CTP front is on an earlier
    // trading day than the book (each reported as an error).
    int CheckGatewayLink(AccountRecord& account);
    // True when the account's CTP front is on an earlier trading day than the book's: the front
    // would answer nothing the book takes in, so an order or cancel (pszWhat: "委托", "撤单") is
    // not sent. Says so (SayEarlierDay), naming both days, the way out and the files that hold
    // the book's day.
    bool RefuseOnEarlierDay(AccountRecord& account, const char* pszWhat);
    // That refusal's text; for more than one order of a batch it counts them.
    CString EarlierDayRefusal(const char* pszAccountId, int32_t nFrontDay, const char* pszWhat, int nOrders = 1) const;
    // Says such a refusal where the trader sees it whatever he looks at, without holding up the
    // thread that says it: on the message line, in the error log and in a box the frame shows
    // once no other box is open.
    void SayEarlierDay(const char* pszText);
    // The orders of a batch the trader asked to cancel or re-price that an account's front on an
    // earlier day leaves alone: said once, after the walk and without the book's lock.
    struct EarlierDayBatch {
        explicit EarlierDayBatch(const char* what) : pszWhat(what) {}
        const char* pszWhat;  // "撤单", "改价"
        CString accountId;    // the first account's
        int32_t nFrontDay { 0 };
        int nOrders { 0 };
    };
    // True when the order's account has its front on an earlier day: the order is counted in
    // the batch.
    bool HoldForEarlierDay(const OrderRecord& order, EarlierDayBatch& batch);
    void SayBatchRefusal(const EarlierDayBatch& batch);

    // ---- Trade events (TradeBarEvents.cpp)
    // The account whose CTP session has the spi, or -1; the caller holds m_mtxAccounts while
    // it keeps the index.
    int FindAccountBySpi(const CCtpTraderSpi* pSpi);
    void OnListChanged(int nKind, DWORD nSequence);
    void OnGroupLoginFinished();
    // ---- Account groups and the group login (TradeBarGroupLogin.cpp)
    // Logs in the accounts of the block's group file (on the group login's thread).
    void GroupLogin(GroupLoginBlock* pBlock);
    // The thread of a group login runs with the bar's window: it ends, its pause between members
    // cut short, when the window or the bar goes.
    void StartGroupLogin();
    void StopGroupLogin();
    // The GUI thread's half: the member's record and session; frees the block.
    void OnGroupMember(GroupMemberBlock* pBlock);
    // ---- end of the account groups
    void OnBankRequest(int nButton);
    void OnBankAnswer(const char* pszText, const char* pszTitle);
    void OnSettlement(const char* pBlock);
    void OnLoginCancelled();
    void OnDisconnected(WORD nKey);
    // The book moved to a later trading day: its contracts' quotes asked for, the list refilled.
    void OnTradingDayOpened();
    void OnPositionsLoaded(CCtpTraderSpi* pSpi, bool bLoginCompleted);
    void OnTradePasswordChanged(CCtpTraderSpi* pSpi);
    void OnNotice(const char* pszText);
    void OnLoginFailedEvent(WORD nKey);
    // The near-expiry lines and the margin-rate queries of the account's positions; the caller
    // holds m_mtxPositions and m_mtxAccounts.
    void CollectPositionFollowUps(const AccountRecord& account, CCtpTraderSpi* pSpi, CString& summary);
    // The accounts the group login accepted and the account it was started with; the group, broker
    // and account the login-wait window waits for (false without one).
    virtual void GroupLoginResult(int& nAccepted, CString& strAccountId) const;
    virtual bool LoginWaitTarget(int16_t& nGroup, BYTE& nBrokerIndex, CString& strAccountId) const;
    // The statement modally for confirmation (the settlement-on-screen byte set meanwhile):
    // true when the user confirmed it.
    virtual bool AskSettlementConfirmation(int nAccount, const char* pszStatement);
    // A text of the bar's (a notice, a statement, a summary) in a system message viewer once no
    // box is open; virtual so that a test can take the text without a window.
    virtual void ShowTextWindow(const char* pszText, const char* pszTitle, BYTE nMode);
    // A statement for an account whose confirmation box is open (a reconnect sends it again)
    // goes into that box, whose answer confirms once: true when it went there.
    bool ShowInOpenStatement(const char* pBlock);
    // The statement boxes open now, one per account (by its key).
    struct OpenStatement {
        WORD nAccountKey;
        CRichTextViewer* pViewer;
    };
    std::vector<OpenStatement> m_OpenStatements;
    // The account whose self-close list is shown, for its cancel confirmation.
    BYTE m_nSelfCloseBroker { 0 };
    char m_szSelfCloseAccount[18] {};

    // ---- What the trade lists call
    // An order or request meant for an account that went (logged out, removed by the timer) while
    // a box was open: nothing was sent, and the message line says so.
    void ReportAccountGone(const char* pszAccountId, const char* pszWhat);
    // Virtual so that a test can watch the calls (SendOrder and CancelOrder too).
    // 1 when the user confirms the order (kind 4 a held order's cancel, 5 a parked order's send).
    // The account is read before the box only.
    virtual int ConfirmOrder(const OrderRecord& order, const AccountRecord* pAccount, BYTE nKind, BYTE bReverse);
    // ConfirmOrder for the order's account (by its slot and key), which is looked up again after
    // the box: null when the user declined or when the account went while the box was open (the
    // message line then says so); the order's slot follows the account.
    AccountRecord* ConfirmOrderFor(OrderRecord& order, BYTE nKind, BYTE bReverse);
    // A one-click or quick close refused in the frame's box, after which the keyboard is the
    // bar's again, as after the frame's notices.
    void RefuseInBox(const char* pszText);
    // The stop setting of a filled order (nSide 0) or a position (1): the conditional index,
    // -100 without an account, -200 when the position stop was removed.
    virtual int EditStopProfit(OrderRecord& record, BYTE nSide);
    virtual void AddAndSendOrder(const OrderRecord& record, AccountRecord& account);
    virtual void CancelBatch(int16_t nGroup, int32_t nBatch);
    // nKey: a batch, 0 one order, REPRICE_NUMBER_BATCH the batch numbering.
    virtual void RepriceOrders(int32_t nKey, OrderRecord& order, int32_t n);
    virtual void ModifyConditionalOrder(int nIndex);
    virtual void ModifyArbitrageOrder(int nIndex);
    virtual void CloseConditionalOrder(int nIndex, BYTE bMarket, CWnd* pPage);
    virtual void QuickClose(const CodeItem& code, BYTE bSell, const char* pszInstrumentId, double dPrice,
                            int32_t nLots, int32_t nCloseKind, BYTE bSpeculation, const DWORD* pAccountWord);
    virtual void ExerciseFromPosition(PositionRecord& position, char action, AccountRecord& account,
                                      const FuturesContractRecord* pContract, const FuturesProductRecord* pProduct);
    virtual void SelfCloseFromPosition(PositionRecord& position, AccountRecord& account,
                                       const FuturesContractRecord* pContract, const FuturesProductRecord* pProduct,
                                       int32_t nLots, BYTE bSell);
    virtual void ApplyOptionSelfClose(AccountRecord& account);
    virtual void QuerySelfClose(AccountRecord& account);

    // ---- The account menu, the current account and the account files (TradeBarAccountMenu.cpp)
    // Commands 35367-35380 of the funds list's menu 336; 35369 also ends trading at the bar's close.
    void OnAccountMenu(UINT nId);
    BOOL OnAccountMenuCommand(UINT nId);
    // The current account when a command may act on it (inside the table, its broker known), or -1.
    int UsableCurrentAccount();
    // A log-out's first pass (35367 the current account, 35368 the group, 35369 every account);
    // the second pass follows on a timer after 300, 400 or 500 ms, so that the GUI thread goes on
    // meanwhile (at once without a window). A log-out waiting for its second pass finishes first.
    void LogOutAccounts(UINT nCommand, int nAccount);
    void FinishLogOut();
    // A log-out's second pass is still to run: the accounts it takes are not closed yet.
    bool LogOutRunning() const { return m_nLogOutCommand != 0; }
    void ViewSettlement(int nAccount, const char* pszDay);
    void ChangePassword(UINT nId, int nAccount);
    void SaveAccountGroup();
    void ChangeWeight(int nAccount);
    void OpenBankTransfer(int nAccount);
    // "AccSnap.txt" of the account table; false when it could not be written.
    bool WriteAccountSnapshot();
    void ShowUsdAccount(int nAccount);
    // The accounts (broker, id) and the command of a log-out waiting for its second pass.
    UINT m_nLogOutCommand { 0 };
    std::vector<std::pair<BYTE, CString>> m_arLogOutAccounts;
    int32_t m_tLastAccountChange { 0 };

    // ---- Option exercise, self-close and the request for quote (TradeBarOptions.cpp)
    // Appends the template to the exercise list and sends it; the index of the record.
    int AddExerciseOrder(const ExerciseOrderRecord& templ, AccountRecord& account);
    // Cancels the newest matching declaration of the position.
    void CancelExerciseOrders(const PositionRecord& position, AccountRecord& account, BYTE nCloseToday, int32_t nLots,
                              const char* pszInstrumentId);
    CWnd* m_pSelfCloseList { nullptr };  // created at the first query result, kept
    CListCtrl* m_pSelfCloseRows { nullptr };

    // ---- The clock's steps, mouse, keys and the one-key strip (TradeBarTimer.cpp,
    // TradeBarMouse.cpp)
    // The one-key strip's contract, account margin query, lots and the two prices of its mode.
    void RefreshOneKeyStrip();
    // The buy (1370) or sell (1371) spin steps its button's price by a tick.
    void OnPriceSpin(NMHDR* pNotify, LRESULT* pResult);
    LRESULT OnTradeKey(WPARAM wParam, LPARAM lParam);
    // 1 the splitter of tab 4, 10 the top edge of the docked bar, 0 nothing.
    virtual int HitTest(CPoint point);
    virtual void SetHitCursor(int nCode);
    void BeginDrag(int nCode);
    void EndDrag();
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    // The first position of the account in the contract with lots on the side (0 long, 1 short);
    // the position is copied out, since the lock is let go.
    bool FindPositionForStop(WORD nKey, const InstrumentKey& key, BYTE nSide, PositionRecord* pOut = nullptr, int* pIndex = nullptr);
    // The order panel's refresh of its availability once its deadline passed (beside the panel).
    void CheckOrderPanelDeadline(int32_t now);
    BYTE m_bConfirmOpen { 0 };  // a confirmation box of the bar is open
    int16_t m_nQueryRotation { 0 };  // the next kind 0-3 whose deferred query is looked at

    // ---- Queries and the bar's commands (TradeBarQueries.cpp)
    // Kind 0-4, forced or within the 3 s throttle, every account (-1) or one.
    void QueryList(unsigned nKind, BYTE bForced, int16_t nAccount);
    // Sends again the held packets that waited for the order; drops those held 20 s.
    LRESULT OnGatewayReplay(WPARAM wParam, LPARAM lParam);
    // The parked orders ticked in the list, sent.
    void SendParkedBatch();
    // The settings sheet, and the side-panel mode entered or left after it.
    void RunTradeSettings();
    // The one-key strip's next price mode.
    void NextPriceMode();
    // ---- [ONE] One-click order, quick close and the quick order panel (TradeBarOneClick.cpp;
    // what touches the quick panel's window is beside the panel, trading/panels)
    // The one-key strip's price buttons (1 buy, 2 sell) and the hot keys '1'..'6' for the
    // contract of the active page.
    virtual void OneClickOrder(int nCode);
    // The one-click order for a contract.
    void PlaceOneClick(const CodeItem& code, BYTE nCode);
    // Check box 1398 "一键".
    void OnOneKeyToggle();
    // The quick panel's order after its confirmation: 0 nothing sent, 2 a close was among the
    // orders, 3 a close today but no close, 1 an opening order only.
    int SendQuickPanelOrder(QuickPanelOrder& order);
    // Makes the keyboard mode's quick order panel (dialog 1107), hidden.
    CWnd* CreateQuickPanel();
    void RefreshQuickPanelQuote();
    void ShowQuickPanelAvailability(BYTE nMode);
    // ---- end [ONE]
    // A new arbitrage order: the spread panel for the spread analysis set-up's two contracts.
    virtual void OpenSpreadOrderPanel();
    // The keyboard mode's quick order panel opened for a buy (0) or a sell (1).
    void OpenQuickPanel(int nSide);

    // ---- The single-account order panel's needs of the bar
    // Makes the order panel (dialog 259 or 1110) for the bar; defined beside the panel.
    CWnd* CreateOrderPanel(const OrderPanelPrefill& prefill);
    // The open order panel shows the quote and follows it with its price link.
    void RefreshOrderPanelQuote();
    // The bar's current account index.
    int CurrentAccountIndex() const;
    // ---- end of the order panel's needs

    // ---- Order entry from the panels and their results (TradeBarOrderEntry.cpp; what touches
    // the panel's window is defined beside the panel, trading/panels/OrderPanelOpen.cpp)
    // The single-account panel prefilled from an order (copying its origin block when asked).
    void OpenOrderPanelForOrder(const OrderRecord& order, CWnd* pListPage, BYTE bCopyOrigin);
    // WM_FRAME_COMMAND from the panel: wParam the panel id (0x1000 OK), lParam its focus byte.
    LRESULT OnPanelResult(WPARAM wParam, LPARAM lParam);
    // The result of the panel whose window it is, one at a time.
    void HandlePanelResult(HWND hPanel, WPARAM wParam, LPARAM lParam);
    // Whether the open panel is still the one of the window (looked up again after a box).
    bool PanelStillOpen(HWND hPanel) const;
    BYTE m_bPanelResultRunning { 0 };
    BYTE m_bPanelCancelWaiting { 0 };  // the panel's cancel came while its result was handled
    // Creates and sends one order, parked order or conditional order from m_PanelOrder;
    // nStopFlags bit 6 marks the close-today part of a split close.
    void PlaceOrderFromPanel(int nAccount, int nLots, BYTE nStopFlags);
    // Copies the panel's order into a record; with bMarkOrigin a manual close also marks its
    // conditional order sent, and the caller holds m_mtxOrderBook.
    void FillOrderFromPanel(int nLots, OrderRecord& order, BYTE bMarkOrigin = 1);
    // Step b of the result: the panel's settings into the conditional order it modified.
    void ModifyConditionalFromPanel();
    // Step c: the multi-account panel's order, one per ticked account with lots (the accounts'
    // panel fields), under one batch number; false when the confirmation was declined.
    bool PlaceMultiAccountOrders();
    // The multi-account panel (dialog 1099 or 1111) for the bar; defined beside the panel.
    CWnd* CreateMultiAccountPanel(const OrderPanelPrefill& prefill);
    // Destroys the open panel, if any (its popup given back first).
    void ClosePanel();
    // What the bar reads of the panel on OK, copied from it before the orders are made.
    PanelOrder m_PanelOrder;
    // The account word a panel opened for an order preselects its account with.
    DWORD m_nPanelAccountWord { 0 };
    // ---- end of the order entry

    // ---- [ARB] Arbitrage orders from the spread panel (TradeBarArbitrage.cpp; what touches the
    // panel's window is defined beside it, trading/panels/SpreadOrderPanel.cpp)
    // What the bar reads of the spread panel on OK besides m_PanelOrder.
    struct SpreadPanelOrder {
        ArbitrageLeg leg[2] {};         // the contracts' own fields only: no quote or variety
        BYTE nFlags { 0 };              // STOP_ bits; the trigger bit is always set by the panel
        BYTE nDirection { 0 };          // 0 buy A sell B, 1 sell A buy B
        BYTE nOffsets { 0 };            // the leg combination
        int32_t nCopies { 0 };
        double dTriggerSpread { 0 };
        BYTE nTriggerDirection { 0 };   // 0 at or below
        double dTrailDistance { 0 };
        double dStopLossSpread { 0 };
        double dTakeProfitSpread { 0 };
        BYTE nDecimals { 0 };
        int16_t nModifiedIndex { -1 };
    };
    SpreadPanelOrder m_SpreadOrder;
    // Creates an arbitrage order from m_SpreadOrder; with send mode 1 the monitor runs at once.
    void PlaceArbitrageFromPanel(int nAccount, int nCopies);
    // The spread panel's settings into the arbitrage order it modified.
    void ModifyArbitrageFromPanel();
    // The spread branch of OnPanelResult.
    void OnSpreadPanelResult();
    // A leg order that failed and left the orders list leaves its spread one-legged.
    void OnArbitrageLegFailed(const OrderRecord& order) override;
    // ---- end of the arbitrage orders

protected:
    // One account's list query: its CTP session's or its gateway link's (QueryList's last step).
    virtual void QueryAccount(AccountRecord& account, unsigned nKind);
    // Whatever answers a modal dialog of the bar (a test's stand-in too), no lock is held across
    // it. A frame close asked meanwhile waits for the boxes in the frame.
    template <class F>
    auto RunModal(F&& run) {
        platform::CheckNoLockHeld("a modal dialog of the trade bar");
        return run();
    }
    LRESULT OnAccountChangedMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitDialogMessage(WPARAM wParam, LPARAM lParam);
    void OnTabSelChange(NMHDR* pNotify, LRESULT* pResult);
    void OnTabClick(NMHDR* pNotify, LRESULT* pResult);
    LRESULT OnTradeEvent(WPARAM wParam, LPARAM lParam);
    // Events still queued when the window goes: their blocks are freed, not lost.
    void DropPendingTradeEvents();
    void OnDestroy() override;
    LRESULT OnGatewayMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnGatewaySend(WPARAM wParam, LPARAM lParam);
    LRESULT OnGatewayStatus(WPARAM wParam, LPARAM lParam);
    LRESULT OnGatewayClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnLoginWaitText(WPARAM wParam, LPARAM lParam);
    BOOL OnBarButton(UINT nId);
    void OnUpdateBarButton(CCmdUI* pCmdUI);
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    DECLARE_MESSAGE_MAP()

private:
    // ---- Conditional orders (TradeBarConditional.cpp)
    // A record's quote as prices; pContract null for a stock.
    struct ConditionalQuote {
        double last { 0 }, bid { 0 }, ask { 0 }, upper { 0 }, lower { 0 };
        const FuturesContractRecord* pContract { nullptr };
    };
    // Resolves the contract in place and reads its quote; false without a present quote.
    bool ReadConditionalQuote(CodeItem& code, ConditionalQuote& q);
    // The price of an order at market: 0, or on SHFE and INE the overshoot through the best price.
    static double MarketPrice(char market, bool bBuy, const ConditionalQuote& q, const FutVarityRecord* pVariety);
    void CheckConditionalOrder(int nIndex);
    // The reason a stage-4 record fires at the last price (1, 2, 4), or 0; moves a trailing level.
    BYTE CheckStops(int nIndex, ConditionalOrderRecord& record, double dLast);
    void FireConditional(int nIndex, BYTE nReason, const ConditionalQuote& q, const FutVarityRecord* pVariety, int nAccount);
    static void PrepareSentCopy(OrderRecord& order, int nIndex, BYTE nStage);
    // The order that closes a record's position: the other side, close today on SHFE and INE.
    static OrderRecord ClosingOrder(const ConditionalOrderRecord& record, int nIndex);
    // Appends the orders and sends them as one firing of the record (its change); the caller
    // holds m_mtxOrderBook.
    void AppendAndSend(std::span<const OrderRecord> orders, const BookRecordRef& origin, int nAccount);
    void PostStopRefresh(BYTE nSide);
    // [ARB] The arbitrage monitor's steps (TradeBarArbitrage.cpp); the caller holds m_mtxOrderBook.
    void CheckArbitrageOrder(int nIndex);
    // The reason a stage-4 record fires at the closing spread (1, 2, 4), or 0; moves a trailing level.
    BYTE CheckSpreadStops(ArbitrageOrderRecord& record, double dClosing);
    void FireArbitrage(int nIndex, BYTE nReason, const ConditionalQuote (&q)[2], int nAccount);
    // Marks the leg of the order cancelled and warns once that the spread is one-legged.
    void MarkLegEnded(ArbitrageOrderRecord& record, const OrderRecord& order);
    // Firings already written to "Cf.txt" (index, creation time): a record that cannot send is
    // logged once.
    std::set<std::pair<int, int32_t>> m_CfLoggedFirings;

    // Sending and cancelling (TradeBarOrders.cpp).
    int OrderIndex(const OrderRecord& order) const;
    OrderRecord* FindOrderAgain(int nIndex, const OrderRecord& copy);
    void SendReverseOrder(int nIndex);
    // A profit-and-loss or roll record made from the fill of the order, into the send record.
    void RecordMadeFromFill(int nOrder, int nConditional);
    // The order as it leaves (or is held), with the records it moves on, into the day's send
    // record; before: the order as it was before the send.
    void RecordOrderSend(const OrderRecord& order, const OrderRecord& before);
    // The orders of one firing (their indexes, appended last), sent together: each prepared,
    // then all of them with the firing record (its change, as BookRecordRef) on record in one
    // entry, then each request. The caller holds m_mtxOrderBook.
    void SendFiring(std::span<const int> orders, const BookRecordRef& origin, int nAccount);
    // SendOrder for the follow-up of the order at nOf (its rest, its reverse): the old order's
    // mark goes on disk with the new one.
    void SendFollowUp(OrderRecord& order, AccountRecord& account, int nOf);
    int m_nSendingFollowUpOf { -1 };  // GUI thread, during SendFollowUp
    // While one lives, the sends are the program's own (a trigger, a held order, a follow-up).
    class CAutomaticSends {
    public:
        explicit CAutomaticSends(CTradeBar& bar) : m_bar(bar) { ++m_bar.m_nAutomaticSends; }
        ~CAutomaticSends() { --m_bar.m_nAutomaticSends; }
        CAutomaticSends(const CAutomaticSends&) = delete;
        CAutomaticSends& operator=(const CAutomaticSends&) = delete;

    private:
        CTradeBar& m_bar;
    };
    int m_nAutomaticSends { 0 };  // GUI thread

    void SetCommandButtons(unsigned nKind);
    void SetOneKeyStrip(unsigned nKind);
    void ShowControl(int nId, bool bShow);
    int NextListSeq(unsigned nKind);
    void PlaceBar();
    void PlaceTopRow(const TradeBarLayout& l);
    void ShiftStripPastTabs(int nRightLimit);
    // The broker count of the trade INI.
    int ReadTradeIni();
    int FindAccountFromLast(BYTE nBrokerIndex, const char* pszAccountId);
    bool ReadMarginRatioFile(AccountRecord& r);
    // The clock's once-a-second steps.
    void RunDeferredQuery(int32_t now);
    void SaveDirtyBookLists();
    void CheckUnansweredOrders(int32_t now);
    bool WalkAccounts(int32_t now);
    void EndTrading();
    bool MarkPositionsToMarket();
    // The one-key strip's contract when it is a futures contract, with its tables; false else.
    bool OneKeyContract(CodeItem& code, const FuturesContractRecord*& pContract);
    void SetPriceButton(int nId, double dPrice, int nDecimals, const char* pszSide);
    void DrawSplitterTrack(int x);
    void EnterSidePanelMode();
    void LeaveSidePanelMode();
    // The batch commands' walks (the caller holds m_mtxOrderBook).
    void RepriceOne(int nIndex, double dPrice, bool bCancelOnly, EarlierDayBatch& refused);
    void BatchLots(int32_t nBatch, int32_t& nOrdered, int32_t& nFilled);
};

// The page view active in the main frame, or null.
class CBasePageView;
CBasePageView* ActivePageView();

// The list kinds' tab texts.
extern const char* const g_TradeTabTexts[TRADE_LIST_KIND_COUNT];
