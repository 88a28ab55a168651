#include "trading/book/TradeGlobals.h"

#include <cstdio>

#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"

int g_TradeArrayGrowBy[2] = { 3000, 2000 };
uint16_t g_NextLocalNo { 0 };
int32_t g_BatchCounter { 1 };
CtpAuthStrings g_CtpAuthStrings {};
TradeListLayout g_TradeListLayouts[TRADE_LIST_KINDS];

namespace {

template <size_t N>
void ReadAuthText(const char* key, char (&out)[N], const char* file) {
    char buf[256] = {};
    GetPrivateProfileString("System", key, "", buf, sizeof buf, file);
    std::snprintf(out, N, "%s", platform::GbkCut(buf, N - 1).c_str());
}

}  // namespace

void LoadCtpAuthStrings(const char* tradeIniPath) {
    ReadAuthText("CtpProductInfo", g_CtpAuthStrings.productInfo, tradeIniPath);
    ReadAuthText("CtpAuthCode", g_CtpAuthStrings.appId, tradeIniPath);
    ReadAuthText("CfmmcCompInfo", g_CtpAuthStrings.cfmmcCompany, tradeIniPath);
    ReadAuthText("CfmmcProductInfo", g_CtpAuthStrings.cfmmcProduct, tradeIniPath);
    ReadAuthText("CfmmcProductVersion", g_CtpAuthStrings.cfmmcVersion, tradeIniPath);
}
