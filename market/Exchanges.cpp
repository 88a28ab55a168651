// The exchange list of the code lookup's scope menu, from Menu.Cfg.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "market/AppPaths.h"
#include "market/InstrumentLookup.h"
#include "platform/core/Ini.h"

namespace {

// Calls `take(key, value)` for every "key=value" line of a section.
template <class F>
void ForEachKey(const char* section, F take) {
    // The whole section has to fit these 32 KB; Windows cuts a longer one off, and its last
    // entries would then be missing.
    std::vector<char> buf(32 * 1024);
    DWORD n = GetPrivateProfileSection(section, buf.data(), (DWORD)buf.size(), g_MenuCfgPath);
    // The buffer holds zero-terminated entries one after another; an empty entry marks the end.
    for (const char* p = buf.data(); p < buf.data() + n && *p; p += strlen(p) + 1) {
        const char* eq = strchr(p, '=');
        if (!eq) continue;
        take(CString(p, (int)(eq - p)), eq + 1);
    }
}

void AddExchange(BYTE market, const CString& name) {
    ExchangeListItem item {};
    item.market = market;
    CopyGbk(item.name, sizeof item.name, name);
    g_ExchangeList.Add(item);
}

}  // namespace

int InitExchanges() {
    g_ExchangeList.RemoveAll();
    ForEachKey("Stock", [](const CString& key, const char* value) { AddExchange((BYTE)atoi(value), key); });
    // The code is the second word and is read as hexadecimal, unlike the decimal values of
    // "Stock": "SH 1F" gives 0x1F. A value without both parts is skipped.
    ForEachKey("交易所", [](const CString& key, const char* value) {
        char word[64];
        unsigned market = 0;
        if (sscanf(value, "%63s%x", word, &market) == 2) AddExchange((BYTE)market, key);
    });
    return 1;
}
