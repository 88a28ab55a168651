/*
 * Keeps the watched instruments of the status bar, from the configuration file to the painted
 * text. LoadCareInstruments fills g_CarePanes, RefreshCarePanes ties each pane to a table row and
 * picks its fields, and FormatCarePaneText turns the row's quote into one string for the bar.
 * DrawCarePaneText takes that string apart again and finds the pane by the marker in its first
 * byte. Loading must come before refreshing, and refreshing before formatting, since a pane
 * without a row or fields gives no text.
 */
#include "shell/CarePanes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/ValueText.h"
#include "market/AppPaths.h"
#include "market/IniFile.h"
#include "market/InstrumentLookup.h"
#include "market/SysControl.h"
#include "market/Utilities.h"
#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"
#include "platform/gdi/DC.h"
#include "shell/StatusBar.h"

CarePaneRecord g_CarePanes[CARE_PANE_COUNT];
CodeItem g_CarePaneDefaults[CARE_PANE_COUNT];

namespace {

const char* const kInitSection = "InitCarePz";
const char* const kUserSection = "CarePz";
// One less than the size of CarePaneRecord::label, so its last byte stays zero.
constexpr int kMaxLabel = 8;

// Colour ids of the pane texts.
constexpr int kLabelColour = 0x20;
constexpr int kPlainColour = 0x08;
constexpr int kRiseColour = 0x10, kFlatColour = 0x11, kFallColour = 0x12;
constexpr int kValueGap = 5;

// The fields, formats, divisors and decimals of a pane set-up; 0 stands for the instrument's
// own price divisor or decimals.
struct PaneSetup {
    BYTE ids[4];
    BYTE formats[4];
    int16_t divisors[4];
    int16_t decimals[4];
};
// Read by column: the third is field 43 with divisor 100 and 2 decimals, so a value of 125 stands
// for 1.25 percent. Stock and index set-ups differ only in the fourth field, volume (8) against
// amount (9).
const PaneSetup kStockSetup = { { 7, 42, 43, 8 }, { 0x12, 0x11, 0x11, 0x48 }, { 0, 0, 100, 1 }, { 0, 0, 2, 0 } };
const PaneSetup kIndexSetup = { { 7, 42, 43, 9 }, { 0x12, 0x11, 0x11, 0x48 }, { 0, 0, 100, 1 }, { 0, 0, 2, 0 } };
const PaneSetup kFuturesSetup = { { 7, 42, 43, 8 }, { 0x14, 0x11, 0x11, 0x48 }, { 0, 0, 100, 1 }, { 0, 0, 2, 0 } };
// All four divisors are 0, so last price, change, bid and ask all use the instrument's own price
// divisor and decimals.
const PaneSetup kBidAskSetup = { { 7, 42, 10, 16 }, { 0x14, 0x11, 0x14, 0x14 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } };

// "%x%s%d": market byte, code (its first 6 characters), selector; the number of fields read.
int ParseCareValue(const CString& value, CodeItem& item) {
    unsigned market = 0;
    char code[64] = {};
    int selector = 0;
    int n = std::sscanf(value.c_str(), "%x%63s%d", &market, code, &selector);
    // Market and code are both needed; with less, the caller's item is left untouched.
    if (n < 2) return n;
    item = CodeItem {};
    item.key.market = (BYTE)market;
    // At most the size of the field is copied, so a full-length code has no terminating zero and
    // readers must limit its length.
    std::memcpy(item.key.code, code, strnlen(code, sizeof item.key.code));
    item.index = -1;
    // The selector may be missing: "10 600000" gives market 0x10, code 600000 and CODE_EXACT.
    item.selector = n >= 3 ? (BYTE)selector : (BYTE)CODE_EXACT;
    return n;
}

void SetLabel(CarePaneRecord& pane, const CString& key) {
    std::memset(pane.label, 0, sizeof pane.label);
    std::string cut = platform::GbkCut(key.c_str(), kMaxLabel);
    std::memcpy(pane.label, cut.data(), cut.size());
}

// Needs nDivisor and nDecimals of the pane to be set beforehand, as they are copied into the
// fields here.
void ApplySetup(CarePaneRecord& pane, const PaneSetup& setup) {
    for (int f = 0; f < 4; ++f) {
        pane.fieldIds[f] = setup.ids[f];
        pane.formats[f] = setup.formats[f];
        pane.divisors[f] = setup.divisors[f] ? setup.divisors[f] : pane.nDivisor;
        // The divisor decides for the decimals too, so a 0 in decimals beside a divisor of 1
        // really means no decimals, not the instrument's own.
        pane.decimals[f] = setup.divisors[f] ? setup.decimals[f] : pane.nDecimals;
    }
}

// The pane's record and quote words when its index still names a record of its key.
struct PaneQuote {
    const InstrumentRecord* record { nullptr };
    const int32_t* words { nullptr };
    int nWords { 0 };
};

// Looks the row up afresh on each call and returns an empty result when there is no index, no
// table or a row beyond its count. No pointer is kept in the pane, since the tables may be
// replaced.
PaneQuote FindPaneQuote(const CarePaneRecord& pane) {
    PaneQuote found;
    if (pane.nIndex < 0) return found;
    if (IsStockKey(&pane.item.key)) {
        if (!g_StockTable || !g_StockQuotes || pane.nIndex >= g_StockCount) return found;
        found = { &g_StockTable[pane.nIndex], g_StockQuotes[pane.nIndex].word, 31 };
    } else {
        if (!g_FuturesTable || !g_FuturesQuotes || pane.nIndex >= g_FuturesCount) return found;
        found = { &g_FuturesTable[pane.nIndex], g_FuturesQuotes[pane.nIndex].word, 32 };
    }
    // After a table has been replaced the same row may hold another instrument; its quote must not
    // appear under this pane's label.
    if (std::memcmp(&found.record->key, &pane.item.key, sizeof(InstrumentKey)) != 0) return {};
    return found;
}

// The value of a field; false for an unknown field id.
bool FieldValue(BYTE id, const PaneQuote& q, int32_t reference, int32_t& value) {
    // A last price of 0 means no trade yet; the change is then taken as 0 rather than as a fall by
    // the whole reference.
    const int32_t last = q.words[QUOTE_LAST_PRICE];
    // Station values: the change is taken wide.
    const int64_t change = last != 0 ? (int64_t)last - reference : 0;
    if (id < 32) {
        // Field id n is word n + 1, so with the 31 words of a stock quote id 29 is the highest
        // that can be read.
        if (id + 1 >= q.nWords) return false;
        value = q.words[id + 1];
    } else if (id == CARE_FIELD_CHANGE) {
        value = Clamp32(change);
    } else if (id == CARE_FIELD_CHANGE_PERCENT) {
        // Without a reference there is no ratio to show.
        value = reference != 0 ? Clamp32(std::llround((double)change * 10000.0 / reference)) : 0;
    } else {
        return false;
    }
    return true;
}

// A change field of a quote that has traded, against a reference: 0 there is a real value.
bool IsZeroChange(BYTE id, const PaneQuote& q, int32_t reference) {
    // Without a trade there is no change to state, so the caller keeps what FormatRatioText wrote.
    if (q.words[QUOTE_LAST_PRICE] == 0) return false;
    return id == CARE_FIELD_CHANGE || (id == CARE_FIELD_CHANGE_PERCENT && reference != 0);
}

}  // namespace

void ClearCarePane(CarePaneRecord& pane) {
    pane = CarePaneRecord {};
    // -1, because 0 would be a valid row of the tables.
    pane.item.index = -1;
    pane.nIndex = -1;
}

// Fills the panes in two passes, the defaults first and the user's choice over them. The defaults
// are also kept apart, for SaveCareInstruments to compare with.
void LoadCareInstruments() {
    for (int i = 0; i < CARE_PANE_COUNT; ++i) {
        ClearCarePane(g_CarePanes[i]);
        g_CarePaneDefaults[i] = CodeItem {};
        g_CarePaneDefaults[i].index = -1;
    }
    CStringArray keys, values;
    ReadIniSectionPairs(kInitSection, keys, values, g_ClientCfgPath);
    const int used = keys.GetSize() < CARE_PANE_COUNT ? keys.GetSize() : CARE_PANE_COUNT;
    // Without defaults nothing is configured, and the user's section is not read at all.
    if (used == 0) return;
    for (int i = 0; i < used; ++i) {
        SetLabel(g_CarePanes[i], keys[i]);
        CodeItem item {};
        // An unreadable default leaves the pane its label but no instrument.
        if (ParseCareValue(values[i], item) < 2) continue;
        g_CarePanes[i].item = item;
        g_CarePaneDefaults[i] = item;
    }

    CStringArray userKeys, userValues;
    ReadIniSectionPairs(kUserSection, userKeys, userValues, g_ClientCfgPath);
    // The two sections are matched by position, not by key, so a different number of keys makes
    // the user's section unusable as a whole.
    if (userKeys.GetSize() != used) return;
    for (int i = 0; i < used; ++i) {
        CodeItem item {};
        // Checked before the label is set, so an unreadable user entry leaves both label and
        // instrument of the default in place.
        if (ParseCareValue(userValues[i], item) < 2) continue;
        SetLabel(g_CarePanes[i], userKeys[i]);
        g_CarePanes[i].item = item;
    }
}

// Compares only the instrument keys: a pane differing from its default in label or selector alone
// causes no write.
void SaveCareInstruments() {
    bool changed = false;
    for (int i = 0; i < CARE_PANE_COUNT; ++i)
        changed |= std::memcmp(&g_CarePanes[i].item.key, &g_CarePaneDefaults[i].key, sizeof(InstrumentKey)) != 0;
    if (!changed) return;
    // A null key drops the whole section, as in the Windows profile calls, so old labels don't
    // remain and upset the key count tested at loading.
    WriteIniString(kUserSection, nullptr, nullptr, g_ClientCfgPath);
    for (const CarePaneRecord& pane : g_CarePanes) {
        CString value;
        // The same order as ParseCareValue reads, with the market in hex. The precision of 6 also
        // stops at the end of a code that has no terminating zero.
        value.Format("%2x %.6s %2d", pane.item.key.market, pane.item.key.code, pane.item.selector);
        WriteIniString(kUserSection, pane.label, value, g_ClientCfgPath);
    }
}

int RefreshCarePanes(bool stocks) {
    for (CarePaneRecord& pane : g_CarePanes) {
        // Set for panes of the other kind too; until their own pass finds a row,
        // FormatCarePaneText turns them away for want of a quote.
        pane.fieldCount = 4;
        // An unconfigured pane counts as a stock pane, so a stock pass ends at it.
        if (IsStockKey(&pane.item.key) != stocks) continue;
        if (stocks) {
            InstrumentRecord* record = FindInstrument(&pane.item, false);
            if (!record) return 0;
            // The row number is kept instead of the pointer; the same row is used in the quote
            // table.
            pane.nIndex = (int32_t)(record - g_StockTable);
            pane.nDivisor = GetStockPriceDivisor(pane.item.key.market);
            pane.nDecimals = (int16_t)GetStockPriceDecimals(&pane.item.key);
            pane.type = 0;
            // A market byte with low nibble 0 takes the index set-up: 0x10 shows the amount, 0x11
            // the volume.
            ApplySetup(pane, (pane.item.key.market & 0x0F) != 0 ? kStockSetup : kIndexSetup);
        } else {
            // Comes before the lookup, which works on the item as this call leaves it.
            ResolveContinuousContract(&pane.item);
            InstrumentRecord* record = FindInstrument(&pane.item, false);
            if (!record) return 0;
            pane.nIndex = (int32_t)(record - g_FuturesTable);
            const FuturesContractRecord& contract = g_FuturesContracts[pane.nIndex];
            pane.nDecimals = contract.decimals;
            pane.nDivisor = (int16_t)GetPriceDivisor(contract.decimals);
            pane.type = contract.type;
            if (pane.type & CONTRACT_BID_ASK) {
                ApplySetup(pane, kBidAskSetup);
            } else {
                ApplySetup(pane, kFuturesSetup);
                // The volume is the last field of this set-up, so a count of 3 leaves out just
                // that one.
                if (pane.type & CONTRACT_NO_VOLUME) pane.fieldCount = 3;
            }
        }
        // Makes the next FormatCarePaneText build the text anew, even if the quote has not
        // changed, because the fields or the row may have.
        pane.text[0] = 0;
        pane.nCounter = 0;
    }
    return 1;
}

int FormatCarePaneText(CInfoStatusBar* pBar, UINT nPaneId, int, int nArg) {
    const int n = (int)nPaneId - CARE_PANE_FIRST_ID;
    if (n < 0 || n >= CARE_PANE_COUNT) return 0;
    CarePaneRecord& pane = g_CarePanes[n];
    if (pane.fieldCount == 0) return 0;
    const PaneQuote q = FindPaneQuote(pane);
    if (!q.record) return 0;

    const WORD counter = (WORD)(q.words[QUOTE_STAMP] & 0xFFFF);
    // The text is rebuilt only when the quote's counter has moved, when the counter is 0 or when
    // there is no text yet; otherwise the stored one is handed to the bar again.
    if (pane.nCounter == 0 || pane.nCounter != counter || pane.text[0] == 0) {
        const BYTE market = pane.item.key.market;
        // Markets 0x30 to 0x3F take the reference from the quote, others from the instrument
        // record.
        const int32_t reference = market >= '0' && market <= '?' ? q.words[QUOTE_REF_PRICE] : q.record->refPrice;
        CString text;
        // Pane 0 gets byte 4, pane 1 byte 5. The marker is never 0, so a first byte of 0 can stand
        // for a text not built.
        text += (char)(n + 4);
        text += CString(pane.label, (int)strnlen(pane.label, sizeof pane.label));
        for (int f = 0; f < pane.fieldCount && f < 4; ++f) {
            int32_t value = 0;
            // Leaves before pane.text is touched, so the previous text and counter stay as they
            // were.
            if (!FieldValue(pane.fieldIds[f], q, reference, value)) return 0;
            char buf[VALUE_TEXT_SIZE] = {};
            // The low nibble picks the form: 0x48 gives 8, a plain number, and 0x12 gives 2, a
            // number signed by its relation to the reference.
            switch (pane.formats[f] & 0x0F) {
            case 1:
            case 8:
                FormatRatioText(value, pane.divisors[f], pane.decimals[f], buf);
                // A change that rounds to nothing is one of 0, not a missing value.
                if (value == 0 && IsZeroChange(pane.fieldIds[f], q, reference))
                    std::snprintf(buf, sizeof buf, "%.*f", std::clamp<int>(pane.decimals[f], 0, 8), 0.0);
                break;
            case 2:
            case 4:
                FormatSignedRatioText(value, reference, pane.divisors[f], pane.decimals[f], buf);
                break;
            default:
                break;
            }
            text += ";";
            text += buf;
            if (pane.fieldIds[f] == CARE_FIELD_CHANGE_PERCENT) text += "%";
        }
        // One byte is left for the final zero, which the copy below takes along.
        std::string cut = platform::GbkCut(text.c_str(), sizeof pane.text - 1);
        std::memcpy(pane.text, cut.c_str(), cut.size() + 1);
        pane.nCounter = counter;
    }
    // Looked up last, so the text is built and stored even when the bar has no such pane.
    const int index = pBar ? pBar->CommandToIndex(nPaneId) : -1;
    if (index < 0) return 0;
    pBar->SetPaneText(index, pane.text, nArg);
    return 1;
}

void DrawCarePaneText(CInfoStatusBar* pBar, CDC* pDC, const RECT& rect, const char* text) {
    // Undoes the marker: byte 5 is pane 1. An empty text gives -4 and is rejected.
    const int n = (BYTE)text[0] - 4;
    if (n < 0 || n >= CARE_PANE_COUNT) return;
    const CarePaneRecord& pane = g_CarePanes[n];
    if (pane.fieldCount == 0) return;

    // The label, then one value per field.
    char copy[60] = {};
    std::strncpy(copy, text + 1, sizeof copy - 1);
    const char* parts[5] = {};
    int nParts = 0;
    // Splits the copy in place by writing zeros over the semicolons: at most five parts, the label
    // and four values.
    for (char* p = copy; p && nParts < 5;) {
        parts[nParts++] = p;
        p = std::strchr(p, ';');
        if (p) *p++ = 0;
    }

    const COLORREF oldColour = pDC->GetTextColor();
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    CFont* pOldFont = pDC->SelectObject(pBar->BarFont());
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;
    int x = rect.left;
    // Each call moves x on by the width drawn, so the parts must be drawn from left to right.
    auto draw = [&](const char* s, int colourId) {
        pDC->SetTextColor(GetColor(colourId));
        CRect r(x, rect.top, rect.right, rect.bottom);
        pDC->DrawText(s, (int)std::strlen(s), &r, format);
        x += pDC->GetTextExtent(s, (int)std::strlen(s)).cx;
    };

    draw(parts[0], kLabelColour);
    // The sign of the first value, the last price, sets the colour for every field with high
    // nibble 1.
    const char sign = nParts > 1 ? parts[1][0] : ' ';
    const int riseFall = sign == '+' ? kRiseColour : sign == '-' ? kFallColour : kFlatColour;
    for (int f = 0; f < pane.fieldCount && f + 1 < nParts; ++f) {
        const char* value = parts[f + 1];
        if (f == 0 && *value) ++value;  // the sign only picks the colour
        const BYTE id = pane.fieldIds[f];
        // Bid and ask are signed by the same formatter as the last price; their sign is not shown
        // either.
        if ((id == CARE_FIELD_BID || id == CARE_FIELD_ASK) && (*value == '+' || *value == '-')) ++value;
        const int colour = (pane.formats[f] >> 4) == 1 ? riseFall : kPlainColour;
        if (id == CARE_FIELD_ASK) {
            draw("/", kPlainColour);  // bid/ask read as one
        } else {
            x += kValueGap;
        }
        draw(value, colour);
    }
    // The device context is the caller's, so font, background mode and text colour are put back.
    pDC->SelectObject(pOldFont);
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldColour);
}
