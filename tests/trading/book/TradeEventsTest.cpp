// The heap blocks events carry and the near-expiry summary's lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "trading/book/TradeEvents.h"

namespace {

// Checks three separate kinds of text: settlement statements packed into heap blocks, the
// fixed-width near-expiry table, and notices shown as HTML. Each settlement case builds a block
// and reads broker, account id and statement back through the accessors, then matches blocks
// against accounts. The near-expiry cases compare output byte by byte, so a changed column width
// or line ending fails them. The notice cases cover both recognising HTML and reducing it to plain
// formatting. No state is shared between the tests.
TEST(SettlementBlockTest, BrokerIdAndText) {
    EventBlock block(MakeSettlementBlock(3, "88000123", "结算单\r\n第二行"));
    EXPECT_EQ(SettlementBroker(block.get()), 3);
    EXPECT_STREQ(SettlementAccountId(block.get()), "88000123");
    EXPECT_STREQ(SettlementText(block.get()), "结算单\r\n第二行");
    // An id longer than its field is cut before the statement.
    EventBlock longId(MakeSettlementBlock(0, "1234567890123456", "x"));
    // Sixteen characters go in and the first twelve come back; the statement still reads "x", so
    // the cut does not shift where the text begins.
    EXPECT_STREQ(SettlementAccountId(longId.get()), "123456789012");
    EXPECT_STREQ(SettlementText(longId.get()), "x");
}

// A block names the account whose id it holds as far as its 12 characters go.
struct BlockNameCase {
    const char* name;
    BYTE blockBroker;
    const char* blockId;
    BYTE broker;
    const char* accountId;
    bool names;
};
class SettlementBlockNameTest : public ::testing::TestWithParam<BlockNameCase> {};

TEST_P(SettlementBlockNameTest, TheBlockNamesItsAccount) {
    const BlockNameCase& c = GetParam();
    EventBlock block(MakeSettlementBlock(c.blockBroker, c.blockId, "x"));
    // Zero-filled, and the copy stops at 17 characters, so the id is terminated even if a case
    // fills the field.
    char id[18] = {};
    std::strncpy(id, c.accountId, sizeof id - 1);
    EXPECT_EQ(SettlementBlockNames(block.get(), c.broker, id, sizeof id), c.names);
}
// The 15-character id matches because the block could keep only its first 12. Below that length
// both ids must end together: 8800 does not name 88001, nor does 88001 name 880012.
INSTANTIATE_TEST_SUITE_P(Ids, SettlementBlockNameTest, ::testing::Values(
    BlockNameCase{"Short", 1, "88001", 1, "88001", true},
    BlockNameCase{"TwelveCharacters", 1, "880012345678", 1, "880012345678", true},
    BlockNameCase{"LongerThanTheBlock", 1, "880012345678901", 1, "880012345678901", true},
    BlockNameCase{"AnotherBroker", 2, "88001", 1, "88001", false},
    BlockNameCase{"AHeadOfTheId", 1, "8800", 1, "88001", false},
    BlockNameCase{"ALongerId", 1, "88001", 1, "880012", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NearExpiryTest, GoldenSummary) {
    CString summary = NEAR_EXPIRY_HEADER;
    AppendNearExpiryLine(summary, "rb2403", true, 5, 3, 20240315, 4);
    AppendNearExpiryLine(summary, "rb2403", false, 3, 3, 20240315, 4);
    const std::string expected =
        "合约                           方向       总仓      可用     到期日 剩余天数\r\n"
        "----------------------------------------------------------------------------\r\n"
        "rb2403                         买           5         3   20240315      4\r\n"
        "rb2403                           卖         3         3   20240315      4\r\n";
    EXPECT_EQ(std::string(summary), expected);
}

TEST(NearExpiryTest, SideWordsSitAtTheirColumns) {
    for (bool bLong : { true, false }) {
        CString line;
        AppendNearExpiryLine(line, "IO2403-C-3500", bLong, 12, 0, 20240315, -1);
        const std::string s(line);
        EXPECT_EQ(s.substr(0, 13), "IO2403-C-3500");
        // Each side word is one two-byte character: buy takes bytes 31 and 32, sell 33 and 34. The
        // numbers start at byte 36 either way, so the offsets are in bytes, not characters.
        EXPECT_EQ(s.substr(bLong ? 31 : 33, 2), bLong ? "买" : "卖");
        EXPECT_EQ(s.substr(36), "       12         0   20240315     -1\r\n");
    }
}

}  // namespace

namespace {

TEST(NoticeTest, HtmlWhenItHoldsABreakOrABlank) {
    EXPECT_TRUE(IsHtmlNotice("交易时间调整<br>请注意"));
    EXPECT_TRUE(IsHtmlNotice("a&nbsp;b"));
    EXPECT_TRUE(IsHtmlNotice("end<br/>"));
    // A bold tag with CR LF line ends is not enough; only a break tag or a blank entity makes the
    // notice HTML.
    EXPECT_FALSE(IsHtmlNotice("交易时间调整\r\n请注意 <b>"));
    EXPECT_FALSE(IsHtmlNotice(""));
    EXPECT_FALSE(IsHtmlNotice(nullptr));
}

struct SafeCase {
    const char* name;
    const char* html;
    const char* shown;
};
class SafeNoticeTest : public ::testing::TestWithParam<SafeCase> {};

TEST_P(SafeNoticeTest, OnlyFormattingSurvives) {
    EXPECT_EQ(std::string(SafeNoticeHtml(GetParam().html)), GetParam().shown);
}
// Script goes with its content, and an unclosed one takes the rest of the notice, while a link
// loses its tags but keeps its text. Kept tags come out in lower case without attributes, except
// font, whose accepted values are quoted again.
INSTANTIATE_TEST_SUITE_P(Notices, SafeNoticeTest, ::testing::Values(
    SafeCase{"Formatting", "通知<br>第一条&nbsp;<B>注意</B><p align=center>x</p>", "通知<br>第一条&nbsp;<b>注意</b><p>x</p>"},
    SafeCase{"Script", "a<script>alert(1)</script>b<SCRIPT src=x.js></SCRIPT>c", "abc"},
    SafeCase{"UnclosedScript", "a<br><script>while(1){}", "a<br>"},
    SafeCase{"Loads", "<img src=\"http://x/y.png\"><iframe src=file:///etc/passwd></iframe><link rel=stylesheet href=a.css>t",
             "t"},
    SafeCase{"Handlers", "<b onclick=\"go()\" style=\"background:url(http://x)\">b</b>", "<b>b</b>"},
    SafeCase{"Links", "<a href=\"http://x\">站点</a>", "站点"},
    SafeCase{"FontKeepsLooks", "<font color=#FF0000 size='4' face=\"宋体\" onmouseover=x()>红</font>",
             "<font color=\"#ff0000\" size=\"4\" face=\"宋体\">红</font>"},
    SafeCase{"FontValueWithUrl", "<font color=\"url(http://x)\">t</font>", "<font>t</font>"},
    SafeCase{"StrayBracket", "1 < 2<br>", "1 &lt; 2<br>"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
