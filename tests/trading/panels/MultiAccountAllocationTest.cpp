// The multi-account panel's arithmetic: the lots each method gives, and the customer box's texts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "trading/panels/MultiAccountOrderPanel.h"

namespace {

// The unit of amount depends on method: lots for 0, money for 1, a percentage for 2 and 4, the
// first row's lots for 3 and 5, a total to share for 6, a factor for 7. The lots entries pair with
// rows by index.
struct AllocationCase {
    const char* name;
    int method;
    int amount;
    bool bSell;
    bool bToday;
    std::vector<AllocationRow> rows;
    std::vector<int32_t> lots;
    // In these cases the return value is the row count, or 0 when a ratio method stops at its
    // first row. The first row's lots may already be set by then, as in FundsBelow100Stop.
    int shown;
};

AllocationRow OpenRow(int32_t open, double available) {
    AllocationRow r;
    r.openLots = open;
    r.available = available;
    return r;
}
// Only the long side is filled, so a buy, which closes shorts, finds nothing here.
AllocationRow LongRow(int32_t closable, int32_t today = 0) {
    AllocationRow r;
    r.closeLots[CLOSE_LONG] = closable;
    r.closeLots[CLOSE_LONG_TODAY] = today;
    return r;
}
AllocationRow WeightRow(float w) {
    AllocationRow r;
    r.weight = w;
    return r;
}

class MultiAllocationTest : public ::testing::TestWithParam<AllocationCase> {};

TEST_P(MultiAllocationTest, GivesEachAccountItsLots) {
    // A copy, because AllocateLots writes its results into the rows and GetParam returns a const
    // reference.
    AllocationCase c = GetParam();
    const int shown = AllocateLots(c.method, c.amount, c.bSell, c.bToday, c.rows);
    EXPECT_EQ(shown, c.shown);
    // Stops the test before the loop could index past the shorter vector.
    ASSERT_EQ(c.rows.size(), c.lots.size());
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(c.rows[i].lots, c.lots[i]) << "row " << i;
}
// Rounding differs by method: 80 % of 7 openable lots is 5.6 and gives 5, but 50 % of 3 closable
// lots is 1.5 and gives 2, and 3 times 1.5 gives 5. For method 3 the second row gets 2 * 3000 /
// 1000 = 6.
INSTANTIATE_TEST_SUITE_P(Methods, MultiAllocationTest, ::testing::Values(
    AllocationCase{"SameLots", 0, 2, false, false, {OpenRow(5, 1e5), OpenRow(-1, 0), OpenRow(0, 0)}, {2, 2, 2}, 3},
    AllocationCase{"SameMoney", 1, 10000, false, false, {OpenRow(10, 50000), OpenRow(0, 50000)}, {2, 0}, 2},
    AllocationCase{"FundsPercent80Of7", 2, 80, false, false, {OpenRow(7, 1e5), OpenRow(-1, 1e5)}, {5, 0}, 2},
    AllocationCase{"FirstThenFundsRatio", 3, 2, false, false, {OpenRow(1, 1000), OpenRow(1, 3000)}, {2, 6}, 2},
    AllocationCase{"FundsBelow100Stop", 3, 2, false, false, {OpenRow(1, 50), OpenRow(1, 3000)}, {2, 0}, 0},
    AllocationCase{"ClosePercent50Of3", 4, 50, true, false, {LongRow(3)}, {2}, 1},
    AllocationCase{"ClosePercentAll", 4, 100, true, false, {LongRow(3), LongRow(7)}, {3, 7}, 2},
    AllocationCase{"ClosePercentToday", 4, 100, true, true, {LongRow(3, 1)}, {1}, 1},
    AllocationCase{"BuyClosesShort", 4, 100, false, false, {LongRow(3)}, {0}, 1},
    AllocationCase{"FirstThenCloseRatio", 5, 2, true, false, {LongRow(4), LongRow(6)}, {2, 3}, 2},
    AllocationCase{"NothingToCloseStop", 5, 2, true, false, {LongRow(0), LongRow(6)}, {0, 0}, 0},
    AllocationCase{"Weights112Of8", 6, 8, false, false, {WeightRow(1), WeightRow(1), WeightRow(2)}, {2, 2, 4}, 3},
    AllocationCase{"WeightsTotalOne", 6, 8, false, false, {WeightRow(0.5f), WeightRow(0.5f)}, {0, 0}, 2},
    AllocationCase{"Multiple", 7, 3, false, false, {WeightRow(1), WeightRow(1.5f)}, {3, 5}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Group 0 with account -1 means neither was chosen; unmatched text and the all-accounts line both
// end so. Otherwise account is an index into the array.
struct CustomerTextCase {
    const char* name;
    const char* text;
    int selected;
    int group;
    int account;
    const char* boxText;
};
class MultiCustomerTextTest : public ::testing::TestWithParam<CustomerTextCase> {};

TEST_P(MultiCustomerTextTest, ChoosesTheAccounts) {
    const CustomerTextCase& c = GetParam();
    CArray<AccountRecord> accounts;
    accounts.SetSize(3);
    // Accounts 1 and 2 both end in 1234, so AccountTail shows that the earlier match wins, even
    // over an id equal to the whole text.
    std::strcpy(accounts[0].accountId, "10001");
    std::strcpy(accounts[1].accountId, "88881234");
    std::strcpy(accounts[2].accountId, "1234");
    const CustomerChoice choice = ParseCustomerText(c.text, c.selected, true, accounts);
    EXPECT_EQ(choice.nGroup, c.group);
    EXPECT_EQ(choice.nAccount, c.account);
    EXPECT_STREQ((const char*)choice.strBoxText, c.boxText);
}
// Only a bare group number yields a box text; a line that already reads as a group leaves it
// empty.
INSTANTIATE_TEST_SUITE_P(Texts, MultiCustomerTextTest, ::testing::Values(
    CustomerTextCase{"GroupNumber", "5", 0, 5, -1, "组5"},
    CustomerTextCase{"GroupOutOfRange", "0", 0, 0, -1, ""},
    CustomerTextCase{"AccountTail", "1234", 0, 0, 1, ""},
    CustomerTextCase{"NoAccountEndsSo", "9999", 0, 0, -1, ""},
    CustomerTextCase{"Empty", "", 3, 0, -1, ""},
    CustomerTextCase{"GroupLineText", "组12", 1, 12, -1, ""},
    CustomerTextCase{"AllAccountsLine", "全部帐户", 0, 0, -1, ""},
    CustomerTextCase{"FullAccountLine", "88881234-_@经纪", 3, 0, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
