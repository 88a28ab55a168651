/*
 * Loads the login dialog's data from the trade INI into process-wide arrays and writes changes
 * back as accounts log in. LoadTradeLoginIni comes first: it clears everything, then reads the
 * brokers, whose positions serve as the broker index in the server, account and selection data. A
 * login then gets its account key from RememberLoginAccount or FindOrAddAccountKey, and
 * SaveLoginSelections stores the choices made. Loading reads the path it is given, while every
 * write goes to g_TradeIniPath. The two auth code functions convert between the plain text and the
 * scrambled, checksummed field of a broker line.
 */
#include "trading/book/TradeLoginIni.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "market/Utilities.h"
#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"
#include "trading/book/Crc.h"

// Table and names run in parallel: entry i of both is the broker with index i.
CArray<BrokerRecord> g_BrokerTable;
CStringArray g_BrokerNames;
CArray<TradeServerRecord> g_TradeServers;
// These three arrays describe one account per position, so entries must be added to and removed
// from all of them together.
CStringArray g_RememberedAccountIds;
CByteArray g_RememberedAccountBrokers;
CWordArray g_RememberedAccountKeys;
// The next unused account key. Loading sets it one above the largest key read.
WORD g_NextAccountKey = 1;
// Both selection arrays are indexed by broker: the server name and the account id last chosen
// there.
CStringArray g_ServerSelections;
CStringArray g_AccountSelections;
BYTE g_CurBrokerIndex = 0;
BYTE g_SavedBrokerIndex = 0;
// A second name for the same byte: a write through either is seen through both.
BYTE& g_DynamicPasswordOn = g_OncePassword;

const char* TradeBrokerName(int nIndex) {
    return nIndex >= 0 && nIndex < g_BrokerNames.GetSize() ? g_BrokerNames[nIndex].c_str() : "";
}

namespace {

constexpr int kAuthShift = 3;  // every character of the scrambled field is moved by it

// The whitespace-separated words of an INI value.
CStringArray SplitWords(const char* pszValue) {
    CStringArray words;
    const char* p = pszValue;
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
        // Blanks at the end of the value leave p at start, and this test keeps them from adding an
        // empty word.
        if (p > start) words.Add(CString(start, (int)(p - start)));
    }
    return words;
}

// A word into a fixed field: cut on a character boundary and terminated.
template <size_t N>
void PutField(char (&field)[N], const char* pszText) {
    // N - 1 leaves room for the terminator. Bytes after it keep their old content, which is why
    // the readers zero each record first.
    const size_t n = platform::GbkCutLength(std::string_view(pszText, std::strlen(pszText)), N - 1);
    std::memcpy(field, pszText, n);
    field[n] = 0;
}

bool ParseInt(const char* pszText, int base, long long& out) {
    char* end = nullptr;
    out = std::strtoll(pszText, &end, base);
    // The whole word must be a number: "12a" and an empty word fail. An overflowing number is
    // clamped by strtoll and still passes, so range checks are left to the caller.
    return end != pszText && *end == 0;
}

void LogSkipped(const char* pszSection, const char* pszKey) {
    CString line;
    line.Format("LrTrade.ini [%s] %s: unreadable line skipped", pszSection, pszKey);
    WriteLogLine((const char*)line);
}

// A broker line holds hex flags, the broker id, the scrambled auth code and a hex kind; only the
// flags are required.
void ReadBrokers(const char* pszIni) {
    CStringArray values;
    ReadIniSectionPairs("TradeBroke", g_BrokerNames, values, pszIni);
    g_BrokerTable.SetSize(g_BrokerNames.GetSize());
    for (int i = 0; i < values.GetSize(); ++i) {
        BrokerRecord& b = g_BrokerTable[i];
        std::memset(&b, 0, sizeof b);
        const CStringArray w = SplitWords(values[i]);
        long long flags = 0;
        if (w.GetSize() < 1 || !ParseInt(w[0], 16, flags)) {
            LogSkipped("TradeBroke", g_BrokerNames[i]);
            // The zeroed entry stays in the table. Removing it would shift the later brokers and
            // attach their servers and accounts to the wrong one.
            continue;
        }
        b.flags = (BYTE)flags;
        if (w.GetSize() >= 2) PutField(b.brokerId, w[1]);
        long long kind = 0;
        // The code is read only for kind 8 and a field longer than 16 characters. If its checksum
        // fails, UnscrambleAuthCode returns an empty text and authCode stays empty.
        if (w.GetSize() >= 4 && ParseInt(w[3], 16, kind) && kind == 8 && w[2].GetLength() > 16)
            PutField(b.authCode, UnscrambleAuthCode(w[2]));
    }
}

void ReadServers(const char* pszIni) {
    CStringArray keys, values;
    ReadIniSectionPairs("TradeServers", keys, values, pszIni);
    g_TradeServers.SetSize(keys.GetSize());
    for (int i = 0; i < keys.GetSize(); ++i) {
        TradeServerRecord& s = g_TradeServers[i];
        std::memset(&s, 0, sizeof s);
        PutField(s.name, keys[i]);
        const CStringArray w = SplitWords(values[i]);
        long long broker = 0, port = 0;
        if (w.GetSize() < 2 || !ParseInt(w[0], 10, broker) || broker < 0 || broker > 254) {
            // 0xFF marks an unreadable server, which is why a valid broker index ends at 254.
            s.brokerIndex = 0xFF;
            LogSkipped("TradeServers", keys[i]);
            continue;
        }
        s.brokerIndex = (BYTE)broker;
        // Two words are broker and address; five or more add a port and two hello texts.
        if (w.GetSize() == 2) {
            PutField(s.address, w[1]);
        } else if (w.GetSize() >= 5) {
            PutField(s.address, w[1]);
            // A port outside 1 to 65535 becomes 0, but the server is kept.
            s.port = ParseInt(w[2], 10, port) && port > 0 && port < 65536 ? (int32_t)port : 0;
            PutField(s.hello1, w[3]);
            PutField(s.hello2, w[4]);
        }
    }
}

void ReadRememberedAccounts(const char* pszIni) {
    CStringArray values;
    ReadIniSectionValues("TradeAccount", values, pszIni);
    int nLargest = 0;
    for (int i = 0; i < values.GetSize(); ++i) {
        const CStringArray w = SplitWords(values[i]);
        long long broker = 0, key = 0;
        // Keys stop at 0xFFFE so that the largest one plus 1 still fits a WORD. A rejected line
        // adds to none of the three arrays, which keeps them parallel.
        if (w.GetSize() < 3 || !ParseInt(w[1], 10, broker) || !ParseInt(w[2], 10, key) || broker < 0 || broker > 255 || key < 0
            || key > 0xFFFE) {
            LogSkipped("TradeAccount", values[i]);
            continue;
        }
        g_RememberedAccountIds.Add(CString(platform::GbkCut((const char*)w[0], 17).c_str()));
        g_RememberedAccountBrokers.Add((BYTE)broker);
        g_RememberedAccountKeys.Add((WORD)key);
        if (key > nLargest) nLargest = (int)key;
    }
    // Keys 3 and 7 make the next one 8; with no accounts it is 1.
    g_NextAccountKey = (WORD)(nLargest + 1);
}

// The broker index is part of the key, so the same id at two brokers has two lines: "1001_0" and
// "1001_2".
CString AccountIniKey(const char* pszAccountId, int nBrokerIndex) {
    CString key;
    key.Format("%s_%d", pszAccountId, nBrokerIndex);
    return key;
}

void WriteRememberedAccount(const char* pszAccountId, int nBrokerIndex, WORD nKey) {
    CString value;
    // The words must stay in the order ReadRememberedAccounts takes them: id, broker, key.
    value.Format("%s %d %d", pszAccountId, nBrokerIndex, (int)nKey);
    WritePrivateProfileString("TradeAccount", AccountIniKey(pszAccountId, nBrokerIndex), value, g_TradeIniPath);
}

void AppendRememberedAccount(BYTE nBrokerIndex, const char* pszAccountId, WORD nKey) {
    g_RememberedAccountIds.Add(pszAccountId);
    g_RememberedAccountBrokers.Add(nBrokerIndex);
    g_RememberedAccountKeys.Add(nKey);
    WriteRememberedAccount(pszAccountId, nBrokerIndex, nKey);
}

// Gives the position shared by the three account arrays, or -1. Id and broker must both match.
int FindRemembered(BYTE nBrokerIndex, const char* pszAccountId) {
    for (int i = 0; i < g_RememberedAccountIds.GetSize(); ++i)
        if (g_RememberedAccountBrokers[i] == nBrokerIndex && g_RememberedAccountIds[i] == pszAccountId) return i;
    return -1;
}

CString DecimalKey(int n) {
    CString s;
    s.Format("%d", n);
    return s;
}

}  // namespace

int LoadTradeLoginIni(const char* pszIniPath) {
    g_BrokerTable.RemoveAll();
    g_BrokerNames.RemoveAll();
    g_TradeServers.RemoveAll();
    g_RememberedAccountIds.RemoveAll();
    g_RememberedAccountBrokers.RemoveAll();
    g_RememberedAccountKeys.RemoveAll();
    g_ServerSelections.RemoveAll();
    g_AccountSelections.RemoveAll();
    g_NextAccountKey = 1;
    g_CurBrokerIndex = g_SavedBrokerIndex = 0;
    // 1., 6.
    ReadBrokers(pszIniPath);
    const int nBrokers = g_BrokerTable.GetSize();
    // Without brokers there is nothing to index the rest by, so all of it stays cleared.
    if (nBrokers == 0) return 0;
    // 2.
    char buf[128];
    for (int i = 0; i < nBrokers; ++i) {
        GetPrivateProfileString("TaSvrSel", DecimalKey(i), "", buf, sizeof buf, pszIniPath);
        g_ServerSelections.Add(CString(platform::GbkCut(buf, 19).c_str()));
        GetPrivateProfileString("TaAccountSel", DecimalKey(i), "", buf, sizeof buf, pszIniPath);
        g_AccountSelections.Add(CString(platform::GbkCut(buf, 17).c_str()));
    }
    // 3.
    ReadRememberedAccounts(pszIniPath);
    // 4. A broker index past the table (its count included) starts on the first broker.
    const int nCur = (int)GetPrivateProfileInt("System", "CurBroker", 0, pszIniPath);
    g_CurBrokerIndex = g_SavedBrokerIndex = (BYTE)(nCur < 0 || nCur >= nBrokers ? 0 : nCur);
    // 5.
    ReadServers(pszIniPath);
    return nBrokers;
}

// Unlike RememberLoginAccount it has no mode: an account not yet known is always stored and
// written.
WORD FindOrAddAccountKey(BYTE nBrokerIndex, const char* pszAccountId) {
    const int i = FindRemembered(nBrokerIndex, pszAccountId);
    if (i >= 0) return g_RememberedAccountKeys[i];
    const WORD nKey = g_NextAccountKey++;
    AppendRememberedAccount(nBrokerIndex, pszAccountId, nKey);
    return nKey;
}

WORD RememberLoginAccount(BYTE nBrokerIndex, const char* pszAccountId, int nMode) {
    // e. Never written, but a key of its own: two such logins must not share a flow folder.
    if (nMode != REMEMBER_ALL && nMode != REMEMBER_ONE) return g_NextAccountKey++;
    // d.
    const int found = FindRemembered(nBrokerIndex, pszAccountId);
    // A known account keeps its key in both modes, and neither the arrays nor the INI change.
    if (found >= 0) return g_RememberedAccountKeys[found];
    const WORD nKey = g_NextAccountKey++;
    int first = -1;
    for (int i = 0; i < g_RememberedAccountIds.GetSize() && first < 0; ++i)
        if (g_RememberedAccountBrokers[i] == nBrokerIndex) first = i;
    // REMEMBER_ONE has no entry to replace when the broker has none yet, so it appends as
    // REMEMBER_ALL does.
    if (nMode == REMEMBER_ALL || first < 0) {
        AppendRememberedAccount(nBrokerIndex, pszAccountId, nKey);
        return nKey;
    }
    // A null value deletes the INI line. This must come before the id is overwritten, because the
    // line's key is made from the old id.
    WritePrivateProfileString("TradeAccount", AccountIniKey(g_RememberedAccountIds[first], nBrokerIndex), nullptr, g_TradeIniPath);
    g_RememberedAccountIds[first] = pszAccountId;
    g_RememberedAccountKeys[first] = nKey;
    WriteRememberedAccount(pszAccountId, nBrokerIndex, nKey);
    // Running backwards keeps RemoveAt from shifting entries not yet visited. With the broker at
    // positions 0, 2 and 4, position 0 is reused, then 4 and 2 are removed.
    for (int i = g_RememberedAccountIds.GetSize() - 1; i > first; --i) {
        if (g_RememberedAccountBrokers[i] != nBrokerIndex) continue;
        WritePrivateProfileString("TradeAccount", AccountIniKey(g_RememberedAccountIds[i], nBrokerIndex), nullptr, g_TradeIniPath);
        g_RememberedAccountIds.RemoveAt(i);
        g_RememberedAccountBrokers.RemoveAt(i);
        g_RememberedAccountKeys.RemoveAt(i);
    }
    return nKey;
}

void SaveLoginSelections(BYTE nBrokerIndex, int nServerIndex, const char* pszAccountId, bool bHadAccounts) {
    if (nBrokerIndex >= g_BrokerTable.GetSize()) return;
    // a.
    if (nBrokerIndex != g_SavedBrokerIndex)
        WritePrivateProfileString("System", "CurBroker", DecimalKey(nBrokerIndex), g_TradeIniPath);
    // b.
    while (g_ServerSelections.GetSize() <= nBrokerIndex) g_ServerSelections.Add("");
    while (g_AccountSelections.GetSize() <= nBrokerIndex) g_AccountSelections.Add("");
    // A server index outside the list leaves the stored server choice as it was.
    if (nServerIndex >= 0 && nServerIndex < g_TradeServers.GetSize()) {
        const char* name = g_TradeServers[nServerIndex].name;
        if (g_ServerSelections[nBrokerIndex] != name) {
            g_ServerSelections[nBrokerIndex] = name;
            WritePrivateProfileString("TaSvrSel", DecimalKey(nBrokerIndex), name, g_TradeIniPath);
        }
    }
    // c.
    if (!bHadAccounts && g_AccountSelections[nBrokerIndex] != pszAccountId) {
        g_AccountSelections[nBrokerIndex] = pszAccountId;
        WritePrivateProfileString("TaAccountSel", DecimalKey(nBrokerIndex), pszAccountId, g_TradeIniPath);
    }
}

CString UnscrambleAuthCode(const char* pszField) {
    const size_t n = std::strlen(pszField);
    // The first 16 characters mix eight of the text with eight check digits; a field with nothing
    // beyond them is refused.
    if (n <= 16) return CString();
    std::string plain(pszField, n);
    for (char& c : plain) c = (char)(c - kAuthShift);
    std::string text, check;
    // Even positions go to the text and odd ones to the check, so "A0B1" splits into "AB" and
    // "01".
    for (size_t i = 0; i < 16; ++i) (i % 2 == 0 ? text : check) += plain[i];
    text += plain.substr(16);
    char* end = nullptr;
    const unsigned long value = std::strtoul(check.c_str(), &end, 16);
    // strtoul stops at the first character that isn't a hex digit, so an end short of the eighth
    // means a damaged field.
    if (end != check.c_str() + check.size()) return CString();
    if ((DWORD)value != CrcUpdate(text.data(), (int)text.size())) return CString();
    return CString(text.c_str());
}

CString ScrambleAuthCode(const char* pszText) {
    const std::string text(pszText);
    // The mixing below takes eight characters of the text, so a shorter one gives an empty result.
    if (text.size() < 8) return CString();
    char check[9];
    // Padding with zeros keeps the check at eight digits even for a small checksum.
    std::snprintf(check, sizeof check, "%08X", (unsigned)CrcUpdate(text.data(), (int)text.size()));
    std::string field;
    // The text "ABCDEFGHIJ" with check "0123ABCD" becomes "A0B1C2D3EAFBGCHDIJ"; the shift by 3
    // then turns its start "A0B1" into "D3E4".
    for (size_t i = 0; i < 8; ++i) {
        field += text[i];
        field += check[i];
    }
    field += text.substr(8);
    for (char& c : field) c = (char)(c + kAuthShift);
    return CString(field.c_str());
}
