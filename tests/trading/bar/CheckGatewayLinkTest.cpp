// Whether an account's session can take a request, and what the user is told when it cannot.
#include <gtest/gtest.h>

#include <string>

#include "trading/bar/TradeBar.h"
#include "trading/ctp/CtpSession.h"
#include "trading/gateway/GatewayLink.h"

namespace {

// Builds a fresh bar with one account for a row of the table, gives it a CTP session, a gateway
// link or neither, and compares what CheckGatewayLink returns with the code and the text the row
// expects. The two state columns reach the account just in rows that set link; elsewhere they are
// placeholders. Rows that expect 0 expect an empty text as well.
struct LinkCase {
    const char* name;
    bool ctp;
    bool link;
    int linkState, gatewayState;
    int expected;
    const char* message;
};
class CheckGatewayLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(CheckGatewayLinkTest, ResultAndMessage) {
    const auto& c = GetParam();
    CTradeBar bar;
    AccountRecord& account = bar.m_arAccounts[bar.AddAccount()];
    if (c.ctp) account.pCtpSession.reset(new CCtpSession);
    if (c.link) {
        account.pGatewayLink.reset(new CGatewayLink);
        account.pGatewayLink->m_nState = c.linkState;
        account.pGatewayLink->m_nConnectResult = c.gatewayState;
    }
    EXPECT_EQ(bar.CheckGatewayLink(account), c.expected);
    // Wrapped in std::string so that the characters are compared and not two pointers.
    EXPECT_EQ(std::string(bar.m_strLastMessage), c.message);
    // The kind is compared just where a text is expected.
    if (*c.message) {
        EXPECT_EQ(bar.m_nLastMessageKind, 128);
    }
}
INSTANTIATE_TEST_SUITE_P(Sessions, CheckGatewayLinkTest, ::testing::Values(
    LinkCase{"CtpSession", true, false, 0, 0, 0, ""},
    LinkCase{"NoSession", false, false, 0, 0, -1, "链路不通:客户<==>Lirano网关!"},
    LinkCase{"LinkConnecting", false, true, CGatewayLink::kConnecting, 5, -2, "链路不通:客户<==>Lirano网关!"},
    LinkCase{"LinkClosed", false, true, CGatewayLink::kClosed, 5, -2, "链路不通:客户<==>Lirano网关!"},
    LinkCase{"GatewayToExchangeDown", false, true, CGatewayLink::kConnected, 1, -10, "链路不通:Lirano网关<==>交易网关!"},
    LinkCase{"Usable", false, true, CGatewayLink::kConnected, 5, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
