// A new trading day empties the lists that belong to a day and refreshes the shown list.
#include <gtest/gtest.h>

#include "market/AppMessages.h"
#include "platform/wm/Wnd.h"
#include "trading/book/TradeBook.h"

namespace {

// A real window for the book to post to, since Posts() reads its message queue. The style lacks
// WS_VISIBLE, so nothing appears on screen.
class CBarWnd : public CWnd {
public:
    bool Create() { return CreateEx(0, nullptr, "bar", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE; }
};

// A book shown in a bar window with list kind 3 on screen.
class CShownBook : public CTradeBook {
public:
    HWND hBar { nullptr };
    // Reads hBar at each call, so a test can take the window from the book by setting it to null
    // while the bar lives on.
    HWND MessageWindow() const override { return hBar; }

protected:
    int ShownListKind() const override { return 3; }
};

class RolloverTest : public ::testing::Test {
protected:
    // The book's day lies behind the trading day, so the first CheckTradingDayRollover() of a test
    // finds a new day.
    void SetUp() override {
        ASSERT_TRUE(bar.Create());
        book.hBar = bar.m_hWnd;
        book.m_nBookDay = 20240308;
        book.m_nTradingDay = 20240311;
    }
    void TearDown() override { bar.DestroyWindow(); }

    // The list refreshes posted to the bar: (kind, sequence).
    std::vector<std::pair<WPARAM, LPARAM>> Posts() {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        MSG msg {};
        // The same message at both ends of the range leaves other messages queued. PM_REMOVE takes
        // what is read, so a second Posts() returns only what came later.
        while (::PeekMessage(&msg, bar.m_hWnd, WM_TRADE_EVENT, WM_TRADE_EVENT, PM_REMOVE))
            out.emplace_back(msg.wParam, msg.lParam);
        return out;
    }

    CBarWnd bar;
    CShownBook book;
};

TEST_F(RolloverTest, EmptiesTheDayListsAndPosts) {
    book.m_arOrders.SetSize(3);
    book.m_arFills.SetSize(2);
    book.m_arParked.SetSize(1);
    book.m_arPositions.SetSize(2);
    // The refresh takes the next number, 40 + 1 = 41, in m_nLatestSeq[3] and in the post. Three
    // lists are emptied, yet one post goes out.
    book.m_nListSeq = 40;
    book.CheckTradingDayRollover();
    EXPECT_EQ(book.m_nBookDay, 20240311);
    EXPECT_TRUE(book.m_arOrders.IsEmpty());
    EXPECT_TRUE(book.m_arFills.IsEmpty());
    EXPECT_TRUE(book.m_arParked.IsEmpty());
    EXPECT_EQ(book.m_arPositions.GetSize(), 2);  // positions outlive the day
    EXPECT_EQ(book.m_bOrdersDirty, 1);
    EXPECT_EQ(book.m_bConditionalDirty, 1);
    EXPECT_EQ(book.m_bArbitrageDirty, 1);
    EXPECT_EQ(book.m_nLatestSeq[3], 41);
    EXPECT_EQ(Posts(), (std::vector<std::pair<WPARAM, LPARAM>> { { 3, 41 } }));
    // The same day again changes nothing.
    book.m_arOrders.SetSize(1);
    book.CheckTradingDayRollover();
    EXPECT_EQ(book.m_arOrders.GetSize(), 1);
    EXPECT_TRUE(Posts().empty());
}

TEST_F(RolloverTest, EmptyListsPostNothing) {
    book.CheckTradingDayRollover();
    EXPECT_EQ(book.m_nBookDay, 20240311);
    EXPECT_TRUE(Posts().empty());
}

TEST_F(RolloverTest, WithoutABarWindowNothingIsPosted) {
    book.hBar = nullptr;
    // One record gives the rollover something to empty, so only the missing window can hold the
    // post back.
    book.m_arArbitrage.SetSize(1);
    book.CheckTradingDayRollover();
    EXPECT_TRUE(book.m_arArbitrage.IsEmpty());
    EXPECT_TRUE(Posts().empty());
}

}  // namespace

namespace {

// shown[i] is the answer expected for posts[i], so both lists need the same length.
struct RefreshCase {
    const char* name;
    int tab;
    std::vector<std::pair<int, DWORD>> posts;  // (kind, sequence)
    std::vector<bool> shown;
};
class ListRefreshTest : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(ListRefreshTest, OncePerNewerChangeOfAShownKind) {
    const auto& c = GetParam();
    CTradeBook book;
    // With the latest change at 9, accepting (2, 7) covers the changes up to 9, so (2, 8) and (2,
    // 9) are refused. Kinds 8 and -1 lie outside 0 to 7.
    for (int k = 0; k < 8; ++k) book.m_nLatestSeq[k] = 9;
    for (size_t i = 0; i < c.posts.size(); ++i)
        EXPECT_EQ(book.AcceptListRefresh(c.posts[i].first, c.posts[i].second, c.tab), c.shown[i]) << i;
}
INSTANTIATE_TEST_SUITE_P(Posts, ListRefreshTest, ::testing::Values(
    RefreshCase{"LaterPostsAbsorbed", 2, { { 2, 7 }, { 2, 8 }, { 2, 9 } }, { true, false, false }},
    RefreshCase{"OtherKindNotShown", 3, { { 1, 7 }, { 3, 8 } }, { false, true }},
    RefreshCase{"TwoListTab", 4, { { 1, 7 }, { 2, 7 }, { 3, 8 }, { 4, 8 } }, { true, true, false, true }},
    RefreshCase{"BadKind", 2, { { 8, 10 }, { -1, 10 } }, { false, false }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
