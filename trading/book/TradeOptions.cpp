/*
 * Keeps the trading options' globals with their start values and fills them from the trade INI's
 * [System] section. Range checks put several numbers back to their default, and a malformed keypad
 * variety leaves the earlier one in place. The option bytes go another way: they are normalised in
 * the caller's buffer, while the growth steps are raised from the shared g_TradeBaseOptions, which
 * must be filled by then.
 */
#include "trading/book/TradeOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "market/TradeState.h"
#include "platform/core/Ini.h"
#include "trading/book/TradeGlobals.h"

BYTE g_PriceEditDigits = 2;
int g_OneKeyAutoCancelSecs = 9;
int g_PriceMoreDots = 0;
int g_GuajiaMoreDots = 0;
BYTE g_OrderFocusField = 0;
BYTE g_DeclareRisk = 0;
int g_UnlistedRecheckSecs = 30;
KeypadDefaultVariety g_KeypadDefaultVariety {};

void NormaliseTradeOptions(BYTE* pOptions, size_t nCount) {
    for (size_t i = 0; i < nCount; ++i)
        if (i != TRADE_OPTION_LIST_FONT && pOptions[i] > 1) pOptions[i] = 1;
}

void RaiseTradeGrowSteps() {
    if (!g_TradeBaseOptions[TRADE_OPTION_PERFORMANCE]) return;
    g_TradeArrayGrowBy[0] = 12000;
    g_TradeArrayGrowBy[1] = 8000;
}

bool ParseKeypadDefaultVariety(const char* pszText, KeypadDefaultVariety& out) {
    if (!pszText) return false;
    unsigned first = 0;
    char key[100] = {}, letters[100] = {};
    // %x reads up to the first character that is not a hex digit, so the first number needs a
    // space after it. "31 abc IF" gives key 0x31 'a' 'b' 'c' and letters "IF".
    if (std::sscanf(pszText, "%x%99s%99s", &first, key, letters) != 3) return false;
    if (first < 0x30 || first > 0x3F) return false;
    KeypadDefaultVariety v {};
    v.key[0] = (BYTE)first;
    std::memcpy(v.key + 1, key, strnlen(key, 3));
    // A shorter word leaves zero bytes behind it, but two letters fill the field without a NUL.
    std::memcpy(v.letters, letters, strnlen(letters, 2));
    out = v;
    return true;
}

namespace {

int SystemInt(const char* pszKey, int nDefault, const char* pszIni) {
    return (int)GetPrivateProfileInt("System", pszKey, nDefault, pszIni);
}

}  // namespace

void ReadTradeSystemKeys(const char* pszIni) {
    char text[128] = {};
    GetPrivateProfileString("System", "Cof2ListsTrade", "0.5", text, sizeof text, pszIni);
    const double ratio = std::atof(text);
    // Text that is no number reads as 0 and fails this test, so the ratio in force stays.
    if (ratio > 0.1 && ratio < 0.9) g_TradeListRatio = ratio;
    g_PriceEditDigits = (BYTE)SystemInt("PriceMaskDigtals", 2, pszIni);
    const int cancelSecs = SystemInt("OnekeyWtAutoDelSecs", 9, pszIni);
    // As unsigned, a negative number becomes huge, so one comparison catches both ends: -1 and 101
    // give 9, 0 stays 0.
    g_OneKeyAutoCancelSecs = (unsigned)cancelSecs > 100 ? 9 : cancelSecs;
    const int moreDots = SystemInt("PriceMoreDots", 0, pszIni);
    g_PriceMoreDots = moreDots > 100 ? 0 : moreDots;
    const int guajiaDots = SystemInt("GuajiaMoreDots", 0, pszIni);
    g_GuajiaMoreDots = (guajiaDots < 0 || guajiaDots > 100) ? 0 : guajiaDots;
    const BYTE focus = (BYTE)SystemInt("WtFocus", 0, pszIni);
    g_OrderFocusField = focus >= 8 ? 0 : focus;
    g_DeclareRisk = (BYTE)SystemInt("DeclareRisk", 0, pszIni);
    const int recheckSecs = SystemInt("UnlistedRecheckSecs", 30, pszIni);
    g_UnlistedRecheckSecs = (unsigned)recheckSecs > 600 ? 30 : recheckSecs;
    char variety[100] = {};
    GetPrivateProfileString("System", "VaritySmlKbdDefault", "", variety, sizeof variety, pszIni);
    if (variety[0]) ParseKeypadDefaultVariety(variety, g_KeypadDefaultVariety);
}
