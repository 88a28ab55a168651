// The keyboard wizard in the running client over the simulated station's instruments: what
// typing shows and selects, the scopes, the keys of the popup, a choice and the page it opens.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formula/FormulaIndex.h"
#include "market/AppMessages.h"
#include "market/InitData.h"
#include "market/InstrumentLookup.h"
#include "platform/core/EventLoop.h"
#include "platform/wm/Menu.h"
#include "platform/wm/SimInput.h"
#include "tests/shell/RunningFrame.h"
#include "tools/station/InitialData.h"

namespace {

// 2026-03-25 10:00 China time.
constexpr time_t kWednesday = 1774404000;
// Goes as the lParam of the WM_CHAR that OpenByTyping sends: high word 0xFFFF, low word 0. Passing
// through the unsigned DWORD keeps the upper half of a 64-bit LPARAM zero instead of
// sign-extending it.
constexpr LPARAM kFromPage = (LPARAM)(DWORD)0xFFFF0000u;

// Records what the popup posts to its owner.
class CRecordingOwner : public CWnd {
public:
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    BOOL CreateHidden() { return CreateEx(0, AFX_WND, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    // Records first, then lets CWnd handle the message as usual. Other messages go unrecorded, so
    // tests can check the exact size of m_Posted without counting paint or focus traffic.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND || message == WM_FRAME_NOTICE || message == WM_CODE_PICKED)
            m_Posted.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Posted> m_Posted;
};

class CodeLookupTest : public RunningFrameTest {
protected:
    // The base SetUp has to run first, since the steps after it use m_pFrame. A failed ASSERT here
    // ends SetUp, and gtest then skips the test body, so no test runs on half-filled instrument
    // tables.
    void SetUp() override {
        RunningFrameTest::SetUp();
        // The tests start on the blank page, not on the shipped start screen.
        Profile("System", "启动屏幕", nullptr);
        CStationInitialData data(7, kWednesday);
        ASSERT_EQ(ProcessInitData(*m_pFrame, data.StockReply(nullptr, 0).data(), (int)data.StockReply(nullptr, 0).size()), 1);
        std::vector<BYTE> futures = data.FuturesReply(nullptr, 0);
        ASSERT_EQ(ProcessInitData(*m_pFrame, futures.data(), (int)futures.size()), 1);
        platform::ProcessPendingEvents();
    }
    CCodeLookupPopup& Popup() { return m_pFrame->m_CodeLookup; }
    CGridCtrl& List() { return Popup().GetList(); }
    // Takes a row number; -1, as SelectedRow and FindRowByKey give for no row, yields "" so that
    // callers can compare the result without checking first.
    std::string Code(int row) { return row < 0 ? "" : List().GetCellText(row, 0); }
    // Takes a row key, not a row number; the argument's type picks the overload. 0x10001000u is
    // looked up as a key, while 0x10001000 without the suffix would be an int and be read as a row
    // number.
    std::string Code(UINT key) { return Code(List().FindRowByKey(key)); }
    // The filter hides a row by giving it no height and leaves it in the grid. Hidden rows
    // therefore still count in m_nRows and can still be found by code or key.
    bool Shown(int row) { return List().GetRowHeight(row) > 0; }
    // The codes (column 0) of the rows shown.
    std::set<std::string> ShownCodes() {
        std::set<std::string> codes;
        for (int row = 0; row < List().m_nRows; ++row)
            if (Shown(row)) codes.insert(Code(row));
        return codes;
    }
    int SelectedRow() {
        for (int row = 0; row < List().m_nRows; ++row)
            if (List().IsRowSelected(row)) return row;
        return -1;
    }
    // Typed by the user into the wizard's line.
    void Type(const char* text) {
        // The focus is asked for again at each character, because an earlier one may have moved
        // it, as when the first letter on a panel's button brings up the popup. Pending events are
        // settled once, after the last character.
        for (const char* p = text; *p; ++p) {
            char c[2] = {*p, 0};
            platform::SimulateKeyPress(::GetFocus(), KeyOf(*p), 0, c);
        }
        Settle();
    }
    // Virtual key codes of letters and digits equal their upper-case ASCII codes, so 'r' (0x72)
    // and 'R' both give 0x52. The case typed is not lost: it travels in the text that Type passes
    // beside the key.
    static UINT KeyOf(char ch) {
        if (ch >= 'a' && ch <= 'z') return (UINT)(ch - 'a' + 'A');
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return (UINT)ch;
        switch (ch) {
        case ';': return VK_OEM_1;
        case '=': return VK_OEM_PLUS;
        case ',': return VK_OEM_COMMA;
        case '.': return VK_OEM_PERIOD;
        case '/': return VK_OEM_2;
        case '`': return VK_OEM_3;
        case '[': return VK_OEM_4;
        case '\\': return VK_OEM_5;
        case ']': return VK_OEM_6;
        default: return 0;
        }
    }
    // Sends a key without text, for keys such as Return, Escape and Down. Without a window it goes
    // to the one that has the focus at the time of the call.
    void Press(UINT vk, HWND h = nullptr) {
        platform::SimulateKeyPress(h ? h : ::GetFocus(), vk);
        Settle();
    }
    // Keys the popup sends on to another of its parts arrive a turn later.
    static void Settle() {
        // Handling one round of events can post more for the next, so a single round could return
        // before a forwarded key has reached its target.
        for (int i = 0; i < 3; ++i) platform::ProcessPendingEvents();
    }
    // The popup shown as a typed character in a page shows it.
    void OpenByTyping(const char* text) {
        // The first character goes to the frame as a message and the rest as key presses to the
        // focused window. The events between them let the popup open and take the focus. The text
        // must hold at least one character, or text + 1 would step past its end; with exactly one,
        // Type only settles.
        m_pFrame->SendMessage(WM_CHAR, (WPARAM)(unsigned char)text[0], kFromPage);
        platform::ProcessPendingEvents();
        Type(text + 1);
    }
    // Compares with regard to case, so futures codes must be written as the list shows them:
    // "rb2605" but "RM605". Rows the filter hides are found too, which lets a test ask whether a
    // known row is hidden.
    int RowOfCode(const char* code) {
        for (int row = 0; row < List().m_nRows; ++row)
            if (Code(row) == code) return row;
        return -1;
    }
};

// ---- Typing -------------------------------------------------------------------------------

struct FilterCase {
    const char* typed;
    const char* best;      // code text of the selected row
    const char* shown;     // codes that must be shown, blank-separated
    const char* hidden;    // codes that must not be
};

class FilterTest : public CodeLookupTest, public ::testing::WithParamInterface<FilterCase> {};

// Splits at blanks; an empty list gives no words and so no checks.
std::vector<std::string> Words(const char* list) {
    std::vector<std::string> words;
    std::istringstream in(list);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// With "R05" the list keeps rb2605, ru2605 and RM605, which begin with R and end in 05, and drops
// rb2610 and ru2609. RM605 is selected because its five characters are fewer than the six of the
// others.
TEST_P(FilterTest, TypingNarrowsTheListAndSelectsTheShortestMatch) {
    const FilterCase& c = GetParam();
    Popup().ShowPopup(5);
    Popup().SetInput(c.typed);
    EXPECT_EQ(Code(SelectedRow()), c.best) << c.typed;
    // Taken once, after the filter has run. Codes named in neither list of the case are not
    // checked, so a case can stay short while the simulated list is long.
    std::set<std::string> shown = ShownCodes();
    for (const std::string& code : Words(c.shown)) EXPECT_TRUE(shown.count(code)) << c.typed << ": " << code;
    for (const std::string& code : Words(c.hidden)) EXPECT_FALSE(shown.count(code)) << c.typed << ": " << code;
}

// A code under `hidden` also passes when the station has no such instrument, so take codes for new
// cases from the simulated list. In the last case CJ612 wins over cu2612 by length, and cu2611
// falls out because it ends in 11.
INSTANTIATE_TEST_SUITE_P(SimulatedInstruments, FilterTest, ::testing::Values(
    // Code prefix, and the stock codes that end with the text.
    FilterCase{"600", "600000", "600000 600519 601600", "601318 000600"},
    // Futures letters and the tail of the month.
    FilterCase{"R05", "RM605", "rb2605 ru2605 RM605", "rb2610 ru2609"},
    FilterCase{"RB05", "rb2605", "rb2605", "ru2605 RM605 rb2610"},
    // Pinyin initials.
    FilterCase{"ZGPA", "601318", "601318", "601328"},
    // A stock by the tail of its code.
    FilterCase{"0001", "0A0001", "0A0001 000001", "600000"},
    FilterCase{"C12", "CJ612", "cu2612 CJ612", "cu2611 CF611"}));

TEST_F(CodeLookupTest, EmptyInputShowsTheScopeAndLeavesTheSelection) {
    Popup().ShowPopup(5);
    // A filter comes first so that there is a selected row and a scroll position to keep when the
    // line is emptied.
    Popup().SetInput("RB05");
    const int selected = SelectedRow();
    ASSERT_GE(selected, 0);
    // Read while most likely scrolled to the match: emptying the line gives hidden rows their
    // height back, and that must not move the view.
    const int top = List().GetScrollPos32(SB_VERT);
    Popup().SetInput("");
    for (int row = 0; row < List().m_nRows; ++row) ASSERT_TRUE(Shown(row)) << row;
    EXPECT_EQ(SelectedRow(), selected);
    EXPECT_EQ(List().GetScrollPos32(SB_VERT), top);
}

TEST_F(CodeLookupTest, ShownPopupEmptiesItsLineOnlyWhenItWasHidden) {
    // ShowPopup(5) shows and ShowPopup(0) hides. Showing a popup that is already visible must keep
    // the typed "RB"; only the change from hidden to visible starts with an empty line.
    Popup().ShowPopup(5);
    Popup().SetInput("RB");
    Popup().ShowPopup(5);
    EXPECT_STREQ(Popup().GetInput(), "RB");
    Popup().ShowPopup(0);
    EXPECT_FALSE(Popup().IsWindowVisible());
    Popup().ShowPopup(5);
    EXPECT_STREQ(Popup().GetInput(), "");
}

// ---- Scopes --------------------------------------------------------------------------------

TEST_F(CodeLookupTest, PunctuationSwitchesTheScopeAndStaysOutOfTheLine) {
    // Text is put in the line first, so that its clearing by the change of scope can be seen.
    OpenByTyping("RB");
    Type(";");
    EXPECT_EQ(Popup().GetScopeId(), 33204u);
    CString name;
    Popup().GetDlgItemText(IDC_LOOKUP_SCOPE_NAME, name);
    EXPECT_EQ(name, "中国期货");
    EXPECT_STREQ(Popup().GetInput(), "");  // a new scope empties the line
    // Two rows serve as probes: the one at LOOKUP_STOCK_ROWS for the stocks and rb2605 for the
    // futures. Exactly one of them is visible in each of the two scopes tried here.
    EXPECT_FALSE(Shown(List().FindRowByKey(LOOKUP_STOCK_ROWS)));
    EXPECT_TRUE(Shown(RowOfCode("rb2605")));
    // The same scope again changes nothing, not even the line.
    Type("RB");
    Type(";");
    EXPECT_STREQ(Popup().GetInput(), "RB");
    Type(".");
    EXPECT_EQ(Popup().GetScopeId(), 33205u);
    EXPECT_TRUE(Shown(List().FindRowByKey(LOOKUP_STOCK_ROWS)));
    EXPECT_FALSE(Shown(RowOfCode("rb2605")));
}

TEST_F(CodeLookupTest, HongKongScopeHidesEveryOtherMarket) {
    Popup().SelectScope(33207);
    for (int row = 0; row < List().m_nRows; ++row) {
        UINT key = List().GetRowKey(row);
        // Keys from LOOKUP_INSTRUMENT_ROWS_END on belong to rows that are not instruments, so they
        // are skipped and never passed to InstrumentFromId.
        InstrumentRecord* pRecord = key < LOOKUP_INSTRUMENT_ROWS_END ? InstrumentFromId((int)key) : nullptr;
        if (!pRecord) continue;
        BYTE m = pRecord->key.market;
        // An equality and not a one-way check: rows of markets 'P' to 'S' must be shown, and rows
        // of other markets must be hidden.
        EXPECT_EQ(Shown(row), m >= 'P' && m <= 'S') << Code(row);
    }
}

TEST_F(CodeLookupTest, ScopeMenuListsTheMarketsInGroups) {
    HMENU hShown = nullptr;
    std::vector<std::string> markets;
    // The hook stands in for the user at the menu: it gets the menu about to be shown, and its
    // return value is the command chosen. It captures locals by reference, so it must be removed
    // before this test returns.
    platform::SetPopupMenuHook([&](HMENU hMenu, UINT, POINT, HWND) -> UINT {
        hShown = hMenu;
        CMenu* pMenu = CMenu::FromHandle(hMenu);
        // The markets are expected in a submenu at the last position. If the last item has no
        // submenu the pointer is null, the loop does not run, and the comparison with the expected
        // names fails.
        CMenu* pMarkets = pMenu->GetSubMenu((int)pMenu->GetMenuItemCount() - 1);
        for (UINT i = 0; pMarkets && i < pMarkets->GetMenuItemCount(); ++i) {
            CString text;
            pMarkets->GetMenuString(i, text, MF_BYPOSITION);
            // Separators have the item ID 0 and are noted as "-", so the grouping is compared
            // along with the names.
            markets.push_back(pMarkets->GetMenuItemID((int)i) == 0 ? "-" : text.c_str());
        }
        return SCOPE_EXCHANGE_CMD + 1;
    });
    OpenByTyping("`");
    // Removed before the first ASSERT, since a failing ASSERT returns at once and would leave a
    // hook that refers to dead locals.
    platform::SetPopupMenuHook(nullptr);
    ASSERT_NE(hShown, nullptr);
    ASSERT_GE(g_ExchangeList.GetSize(), 2);
    std::vector<std::string> expected;
    BYTE previous = 0;
    for (int i = 0; i < g_ExchangeList.GetSize(); ++i) {
        BYTE m = g_ExchangeList[i].market;
        // A separator comes where the market byte first reaches 0x30 ('0') and where it first
        // reaches 0x40. Bytes 0x10, 0x31, 0x50 give two separators, while a jump from 0x10
        // straight to 0x50 gives one. A list that starts at 0x31 begins with a separator, since
        // previous starts at 0.
        if ((m >= '0' && previous < '0') || (m >= 0x40 && previous < 0x40)) expected.push_back("-");
        expected.push_back(g_ExchangeList[i].name);
        previous = m;
    }
    EXPECT_EQ(markets, expected);
    // The command ID of the menu item becomes the scope ID. The hook chose SCOPE_EXCHANGE_CMD + 1,
    // the exchange at index 1, which is why the list needs at least two entries.
    EXPECT_EQ(Popup().GetScopeId(), (UINT)SCOPE_EXCHANGE_CMD + 1);
    CString name;
    Popup().GetDlgItemText(IDC_LOOKUP_SCOPE_NAME, name);
    EXPECT_EQ(name, g_ExchangeList[1].name);
}

// ---- Keys and choices -------------------------------------------------------------------------

TEST_F(CodeLookupTest, EnterWithNothingChosenPostsNoKey) {
    CRecordingOwner owner;
    ASSERT_TRUE(owner.CreateHidden());
    Popup().SetOwner(&owner);
    Popup().ShowPopup(5);
    Popup().SetInput("");
    // Emptying the line keeps the old selection, so it has to be taken away by hand to reach the
    // state with nothing chosen.
    List().SelectRows(SelectedRow(), FALSE, FALSE);
    Popup().GetDlgItem(IDC_LOOKUP_INPUT)->SetFocus();
    Press(VK_RETURN, Popup().GetInputWnd());
    ASSERT_EQ(owner.m_Posted.size(), 1u);
    EXPECT_EQ(owner.m_Posted[0].message, (UINT)WM_COMMAND);
    EXPECT_EQ(owner.m_Posted[0].wParam, (WPARAM)LOOKUP_PICK_CMD);
    // Return still posts the pick command; the key -1 is what tells the frame that no row was
    // chosen.
    EXPECT_EQ(Popup().m_nPickedKey, -1);
    // The owner is a local and the popup outlives it, so the popup must let go of it before the
    // test returns.
    Popup().SetOwner(nullptr);
}

TEST_F(CodeLookupTest, DownMovesIntoTheListAndTypingComesBack) {
    OpenByTyping("RB");
    const int first = SelectedRow();
    Press(VK_DOWN);
    EXPECT_EQ(::GetFocus(), List().m_hWnd);
    // Down does two things at once: the list gets the focus and the selection moves to a later
    // row.
    EXPECT_GT(SelectedRow(), first);
    // A letter typed in the list goes to the line.
    platform::SimulateKeyPress(List().m_hWnd, '0', 0, "0");
    Settle();
    EXPECT_EQ(::GetFocus(), Popup().GetInputWnd());
    // The character is added to the text already there: "RB" and "0" give "RB0", not a new line
    // with "0".
    EXPECT_STREQ(Popup().GetInput(), "RB0");
}

TEST_F(CodeLookupTest, DoubleClickChoosesTheRowUnderTheMouse) {
    CRecordingOwner owner;
    ASSERT_TRUE(owner.CreateHidden());
    Popup().SetOwner(&owner);
    Popup().ShowPopup(5);
    Popup().SetInput("RB05");
    CRect cell;
    const int row = SelectedRow();
    ASSERT_TRUE(List().GetCellRect(row, 0, &cell));
    // Two pixels inside the cell's corner, so that the click lands in the row and not on its edge.
    platform::SimulateMouse(List().m_hWnd, WM_LBUTTONDBLCLK, CPoint(cell.left + 2, cell.top + 2));
    platform::ProcessPendingEvents();
    ASSERT_FALSE(owner.m_Posted.empty());
    // Looks at the last message, because others of the recorded kinds may come before the pick.
    EXPECT_EQ(owner.m_Posted.back().wParam, (WPARAM)LOOKUP_PICK_CMD);
    EXPECT_EQ(Popup().m_nPickedKey, (int)List().GetRowKey(row));
    Popup().SetOwner(nullptr);
}

TEST_F(CodeLookupTest, OrderKeysChooseForTheFrameOnly) {
    OpenByTyping("C");
    Type("=");
    // One letter: only contracts of one-letter products; "=" is no text for the frame.
    EXPECT_STREQ(Popup().GetInput(), "C");
    InstrumentRecord* pRecord = nullptr;
    const FuturesContractRecord* pContract = Popup().GetPickedContract(&pRecord);
    ASSERT_NE(pContract, nullptr);
    EXPECT_EQ(pContract->instrumentId[0], 'c');
    EXPECT_TRUE(isdigit((unsigned char)pContract->instrumentId[1]));
    // The picked key is the futures base plus the record's index in g_FuturesTable, so the fourth
    // contract has the key LOOKUP_FUTURES_ROWS + 3.
    EXPECT_EQ(Popup().m_nPickedKey, (int)(LOOKUP_FUTURES_ROWS + (pRecord - g_FuturesTable)));
    Type("[");
    EXPECT_STREQ(Popup().GetInput(), "C");

    // While a panel holds the popup the order keys are text.
    CRecordingOwner panel;
    ASSERT_TRUE(panel.CreateHidden());
    Popup().Hold(&panel, 0, TRUE);
    Popup().GetDlgItem(IDC_LOOKUP_INPUT)->SetFocus();
    Type("=[");
    // The line holds just the two new characters: the earlier "C" is gone after Hold, and neither
    // key was taken as an order, as the empty list of posted messages confirms.
    EXPECT_STREQ(Popup().GetInput(), "=[");
    EXPECT_TRUE(panel.m_Posted.empty());
}

TEST_F(CodeLookupTest, ATableRebuildLeavesNoPickedContract) {
    OpenByTyping("RB05");
    Type("=");
    ASSERT_NE(Popup().GetPickedContract(), nullptr);
    // Installing an empty set replaces the tables that the picked contract pointed into, so the
    // popup must give null afterwards and not the old address.
    InstallFuturesTables(FuturesTableSet {});
    EXPECT_EQ(Popup().GetPickedContract(), nullptr);
}

TEST_F(CodeLookupTest, HeldPopupTellsItsPanelOfEscAndStaysWhenThePageTakesTheFocus) {
    CRecordingOwner panel;
    ASSERT_TRUE(panel.CreateHidden());
    // Hold returns the scope that was active before. The caller keeps it and hands it to Release,
    // which puts it back.
    const UINT saved = Popup().Hold(&panel, 33204, TRUE);
    EXPECT_EQ(saved, 33203u);
    EXPECT_EQ(Popup().GetScopeId(), 33204u);
    EXPECT_TRUE(List().m_bInstrumentsOnly);
    Popup().m_bNotifyOnEsc = 1;
    Popup().GetDlgItem(IDC_LOOKUP_INPUT)->SetFocus();
    Type("RB");
    Press(VK_ESCAPE, Popup().GetInputWnd());
    ASSERT_EQ(panel.m_Posted.size(), 1u);
    EXPECT_EQ(panel.m_Posted[0].message, (UINT)WM_FRAME_NOTICE);
    EXPECT_EQ(panel.m_Posted[0].wParam, 0u);
    // On a held popup Escape empties the line, tells the panel and leaves the window open; a free
    // popup closes instead.
    EXPECT_STREQ(Popup().GetInput(), "");
    EXPECT_TRUE(Popup().IsWindowVisible());
    Active()->SetFocus();
    EXPECT_TRUE(Popup().IsWindowVisible());

    // Giving the popup up takes two steps: Release restores the scope and lifts the limit to
    // instruments, then GiveBack hides the window and makes the frame its owner again.
    Popup().Release(saved);
    EXPECT_EQ(Popup().GetScopeId(), 33203u);
    EXPECT_FALSE(List().m_bInstrumentsOnly);
    Popup().GiveBack(m_pFrame);
    EXPECT_TRUE(Popup().IsFree());
    EXPECT_FALSE(Popup().IsWindowVisible());
    EXPECT_EQ(Popup().GetOwner(), m_pFrame);
}

// Typed while a panel's contract button has the focus, every letter reaches the popup's line,
// the first one too.
TEST_F(CodeLookupTest, TypingOnAPanelsContractButtonFillsThePopupsLine) {
    struct Case {
        UINT command;  // the menu command that opens the panel
        UINT panelId;
    } cases[] = { { 32997, 2049 }, { 35005, 2050 }, { 35319, 2051 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_pFrame->SendMessage(WM_COMMAND, c.command, 0);
        Settle();
        // The panel's slot is its ID less 0x800: 2049 is 0x801 and gives slot 1, 2050 gives 2 and
        // 2051 gives 3.
        CWnd* panel = m_pFrame->m_pPanels[c.panelId - 0x800].get();
        ASSERT_NE(panel, nullptr);
        panel->GetDlgItem(1295)->SetFocus();
        Type("rb05");
        // Typed in lower case but read back in upper case: the line converts what it is given.
        EXPECT_STREQ(Popup().GetInput(), "RB05");
        // The panel is closed before the next round, so that the next panel opens without this one
        // in the way.
        panel->SendMessage(WM_COMMAND, IDCANCEL, 0);
        Settle();
    }
}

TEST_F(CodeLookupTest, FreePopupHidesWhenThePageTakesTheFocus) {
    OpenByTyping("RB");
    ASSERT_TRUE(Popup().IsWindowVisible());
    Active()->SetFocus();
    EXPECT_FALSE(Popup().IsWindowVisible());
}

TEST_F(CodeLookupTest, FreePopupCancelsOnEscape) {
    OpenByTyping("RB");
    Press(VK_ESCAPE, Popup().GetInputWnd());
    EXPECT_FALSE(Popup().IsWindowVisible());
}

// ---- A choice and its page ------------------------------------------------------------------------

TEST_F(CodeLookupTest, TypedContractAndEnterOpenItsChart) {
    ASSERT_EQ(Open(272, 0x40), 1);
    g_AnalysisPeriod = 12;
    OpenByTyping("rb05");
    const int row = SelectedRow();
    ASSERT_EQ(Code(row), "rb2605");
    // Read before Return is pressed, while the selection is still the one the typing made; the
    // page opened is then checked against this key.
    const UINT key = List().GetRowKey(row);
    Press(VK_RETURN, Popup().GetInputWnd());
    platform::ProcessPendingEvents();
    CBasePageView* pView = Active();
    EXPECT_EQ(pView->m_Page.pageId, 0x8063);
    EXPECT_EQ(pView->m_Page.code.index, (int16_t)(key - LOOKUP_FUTURES_ROWS));
    EXPECT_EQ(std::memcmp(&pView->m_Page.code.key, &g_FuturesTable[key - LOOKUP_FUTURES_ROWS].key, 7), 0);
    EXPECT_FALSE(Popup().IsWindowVisible());
    EXPECT_EQ(m_pFrame->m_nTypedCodeLength, 0);
    EXPECT_EQ(g_SelectedCodeId, -1);
    // A global that other tests in the process share, so it is set back to 0.
    g_AnalysisPeriod = 0;
}

TEST_F(CodeLookupTest, TypedStockOnTheBlankPageOpensItsList) {
    OpenByTyping("ZGPA");
    Press(VK_RETURN, Popup().GetInputWnd());
    platform::ProcessPendingEvents();
    EXPECT_EQ(Active()->m_Page.pageId, 114);
    EXPECT_EQ(Active()->m_Page.subId, 0x8500u);
    // Compares six bytes without a terminator, since the code field is a fixed-width array and
    // need not end in one.
    EXPECT_EQ(std::memcmp(Active()->m_Page.code.key.code, "601318", 6), 0);
}

// Records the commands and keys the frame hands to the active page.
class CRecordingPage : public CBasePageView {
    DECLARE_DYNCREATE(CRecordingPage)
public:
    // A call with pHandlerInfo set only asks who would handle the command and runs nothing, so it
    // is not counted. The command still goes on to the base class, so routing is unchanged.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override {
        // The choice itself passes the active view on its way to the frame.
        if (nCode == CN_COMMAND && !pHandlerInfo && nID != LOOKUP_PICK_CMD) m_Commands.push_back(nID);
        return CBasePageView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    // The key is noted and not passed to the base class, so the page does not act on it and open
    // something else during the test.
    void OnKeyDown(UINT nChar, UINT, UINT) override { m_Keys.push_back(nChar); }
    std::vector<UINT> m_Commands;
    std::vector<UINT> m_Keys;
};
IMPLEMENT_DYNCREATE(CRecordingPage, CBasePageView)

struct ChoiceCase {
    uint16_t pageId;  // of the active page
    UINT key;
    // A 0 here or in vk means that the test makes no check of that kind, not that it proves
    // nothing was sent.
    UINT command;  // posted to the frame, 0 none
    UINT vk;       // sent to the page, 0 none
};

class ChoiceTest : public CodeLookupTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, ChosenRowRunsItsCommandOrKey) {
    const ChoiceCase& c = GetParam();
    CCreateContext context;
    context.m_pCurrentDoc = m_pFrame->m_pPageDoc;
    auto* pPage = new CRecordingPage;
    ASSERT_TRUE(pPage->Create(nullptr, "", WS_CHILD, CRect(0, 0, 100, 100), m_pFrame, 0xEA20, &context));
    // Set before the choice is sent, because what the frame does with an instrument depends on the
    // kind of page that is active.
    pPage->m_Page.pageId = c.pageId;
    m_pFrame->SetActiveView(pPage);
    // The key is written straight into the popup, so the case does not depend on a row with that
    // key being shown or selected.
    Popup().m_nPickedKey = (int)c.key;
    m_pFrame->SendMessage(WM_COMMAND, LOOKUP_PICK_CMD);
    // SendMessage returns once the frame has handled the choice; commands and keys it posted
    // arrive only when the events are processed.
    platform::ProcessPendingEvents();
    EXPECT_EQ(g_SelectedCodeId, -1);  // the choice ends cleared
    if (c.command) {
        ASSERT_EQ(pPage->m_Commands.size(), 1u);
        EXPECT_EQ(pPage->m_Commands[0], c.command);
    }
    if (c.vk) {
        ASSERT_EQ(pPage->m_Keys.size(), 1u);
        EXPECT_EQ(pPage->m_Keys[0], c.vk);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, ChoiceTest, ::testing::Values(
    ChoiceCase{1, 0x10001005, 35011, 0},       // a formula
    ChoiceCase{1, 0x100004F4, 0, VK_F5},       // a key (F4 would be the frame's accelerator)
    ChoiceCase{1, 0x10000000 + 31, 32802, 0},  // a menu command
    // An instrument on a chart or a quote list: the page opens it with its own Enter.
    ChoiceCase{0x8063, 0x20000, 0, VK_RETURN},
    ChoiceCase{114, 0x10000, 0, VK_RETURN}
));

TEST_F(CodeLookupTest, ChoiceOutsideTheTablesIsAnError) {
    Popup().ShowPopup(5);
    // The first key past the end: valid indexes run from 0 to g_FuturesCount - 1.
    Popup().m_nPickedKey = (int)(LOOKUP_FUTURES_ROWS + g_FuturesCount);
    m_pFrame->SendMessage(WM_COMMAND, LOOKUP_PICK_CMD);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "CodeList Error");
    EXPECT_FALSE(Popup().IsWindowVisible());
    EXPECT_EQ(g_pCurInstrument, nullptr);
}

TEST_F(CodeLookupTest, NoChoiceClearsTheCurrentInstrument) {
    // Both globals get non-empty values first, as otherwise the checks for null and 0 would hold
    // even if the frame did nothing.
    g_pCurInstrument = &g_FuturesTable[0];
    g_CurInstrumentKind = 2;
    Popup().m_nPickedKey = -1;
    CBasePageView* pBefore = Active();
    m_pFrame->SendMessage(WM_COMMAND, LOOKUP_PICK_CMD);
    EXPECT_EQ(g_pCurInstrument, nullptr);
    EXPECT_EQ(g_CurInstrumentKind, 0);
    EXPECT_EQ(g_SelectedCodeId, -1);
    EXPECT_EQ(Active(), pBefore);
}

TEST_F(CodeLookupTest, FormulasOfTheWizardsTypesBecomeRows) {
    FormulaIndexRecord formulas[3] {};
    auto set = [](FormulaIndexRecord& f, BYTE type, BYTE flags, const char* name, const char* description) {
        f.type = type;
        f.flags = flags;
        // Copies at most the width of the field. A nine-character name fills it and leaves no
        // terminator; shorter ones end in zeros because the records start zeroed.
        std::memcpy(f.name, name, std::min(strlen(name), sizeof f.name));
        std::memcpy(f.description, description, std::min(strlen(description), sizeof f.description));
    };
    set(formulas[0], 9, 0, "MACDXYZAB", "平滑异同移动平均线");  // a name of all 9 characters
    set(formulas[1], 12, FORMULA_NO_CODE, "HIDDEN", "");
    set(formulas[2], 61, 0, "OTHER", "");
    FormulaIndexRecord* pSaved = g_FormulaIndex;
    const int16_t nSaved = g_FormulaCount;
    g_FormulaIndex = formulas;
    g_FormulaCount = 3;
    m_pFrame->RegisterFormulaCodes();
    // The globals point at a local array, so they are restored right after the rows are made and
    // before any check.
    g_FormulaIndex = pSaved;
    g_FormulaCount = nSaved;
    EXPECT_EQ(Code(0x10001000u), "MACDXYZAB");
    int row = List().FindRowByKey(0x10001000u);
    EXPECT_STREQ(List().GetCellText(row, 2), "平滑异同移动平均线");
    EXPECT_EQ(List().GetRowRecord(row)->textColour, 4);
    // Neither of the other two becomes a row: the second carries FORMULA_NO_CODE and the third has
    // type 61.
    EXPECT_EQ(List().FindRowByKey(0x10001001u), -1);
    EXPECT_EQ(List().FindRowByKey(0x10001002u), -1);
}

}  // namespace
