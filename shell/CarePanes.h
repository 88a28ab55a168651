#pragma once
// The three care panes of the status bar (关注品种): watched instruments whose price, change and a
// fourth value are always shown, configured in vmClient.cfg ([InitCarePz] the defaults,
// [CarePz] the user's).
#include "market/Instrument.h"
#include "platform/core/Rect.h"

class CDC;
class CInfoStatusBar;

enum { CARE_PANE_COUNT = 3, CARE_PANE_FIRST_ID = 59146 };

// Field ids of the panes besides 0 to 31 (quote word id + 1).
enum : BYTE {
    CARE_FIELD_LAST_PRICE = 7,
    CARE_FIELD_VOLUME = 8,
    CARE_FIELD_AMOUNT = 9,
    CARE_FIELD_BID = 10,
    CARE_FIELD_ASK = 16,
    CARE_FIELD_CHANGE = 42,          // last price minus reference
    CARE_FIELD_CHANGE_PERCENT = 43,  // in hundredths of a percent
};

// One care pane. Lives only in memory; the instrument and its quote are found by table index
// each time, since the tables may be replaced under the pane.
struct CarePaneRecord {
    char label[9];        // the key in the configuration, at most 8 characters
    CodeItem item;        // the watched instrument
    char text[60];        // marker byte (pane index + 4), then the text FormatCarePaneText built
    int32_t nIndex;       // of the record in its table (and of its quote), -1 none
    int16_t nDivisor;     // price divisor
    int16_t nDecimals;
    WORD nCounter;        // update counter of the quote when the text was built; 0 build always
    BYTE type;            // contract type byte (futures; 0 for stocks)
    BYTE fieldCount;      // 0: the pane is not configured
    BYTE fieldIds[4];
    BYTE formats[4];      // low nibble 1/8 plain, 2/4 signed; high nibble 1 rise/fall colour
    int16_t divisors[4];
    int16_t decimals[4];
};

extern CarePaneRecord g_CarePanes[CARE_PANE_COUNT];
extern CodeItem g_CarePaneDefaults[CARE_PANE_COUNT];  // the items of [InitCarePz]

// A pane as after a clear: nothing watched, no fields.
void ClearCarePane(CarePaneRecord& pane);

// Start-up: the panes from [InitCarePz], replaced by [CarePz] when that has as many keys.
void LoadCareInstruments();
// Exit: writes [CarePz] when a pane watches another instrument than its default.
void SaveCareInstruments();
// Re-resolves the stock panes (true) or the futures panes (false) and sets up their fields;
// 0 as soon as one pane's instrument is not found, else 1.
int RefreshCarePanes(bool stocks);

// The text of care pane `nPaneId` (59146 to 59148) handed to the bar with `nArg` as its update
// flag; 0 when the pane has no fields or no instrument, or a field is unknown.
int FormatCarePaneText(CInfoStatusBar* pBar, UINT nPaneId, int nUnused, int nArg);
// Draws a text FormatCarePaneText built: the label, then the values in their colours.
void DrawCarePaneText(CInfoStatusBar* pBar, CDC* pDC, const RECT& rect, const char* text);
