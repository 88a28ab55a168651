#pragma once
// The 20-byte descriptor that chooses a page view and what it shows, and the page-id groups
// that page switching, key navigation and the page views test.
#include <cstddef>

#include "market/Instrument.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

#pragma pack(push, 1)
struct PageDescriptor {
    uint16_t pageId;     // selects the view class
    BYTE flags;          // PAGE_NOT_LINKED
    BYTE spare;
    uint32_t subId;      // meaning by page kind (period, list kind, ranking, category)
    CodeItem code;       // list pages use the first bytes as category and menu key
    int16_t viewOption;  // column-header set of report pages, side-panel state of chart pages
};
#pragma pack(pop)
static_assert(sizeof(PageDescriptor) == 20);
static_assert(offsetof(PageDescriptor, subId) == 4);
static_assert(offsetof(PageDescriptor, code) == 8);
static_assert(offsetof(PageDescriptor, viewOption) == 18);

enum : BYTE {
    PAGE_NOT_LINKED = 0x01,  // the pane does not follow window linkage
    PAGE_COMPOSITE = 0x02,   // page 96 is the one-day composite page, not the multi-day chart
};

// Side-panel states kept in the view option of chart pages.
enum : int16_t {
    SIDE_PANEL_UNDECIDED = -1,
    SIDE_PANEL_SHOWN = -2,
    SIDE_PANEL_HIDDEN = -3,
};

// Page id 1, no flags, sub id 0, key zero, cached index -1, view option -1.
void InitPageDescriptor(PageDescriptor* pd);

int IsInstrumentPage(const PageDescriptor* pd);
int IsListPage(const PageDescriptor* pd);
// 0 for the report pages (the quote list 114, the rankings 272 other than sub id 330).
int IsNonReportPage(const PageDescriptor* pd);

// The page id (and sub id) an instrument page has for the market of its key: a chart of a
// futures contract is the futures chart, an index's minute page its index page, and so on.
void NormalizePageId(PageDescriptor* pd);
// 1 unless the key is its market's main index ("0A0001" Shanghai, "399001" Shenzhen).
int IsOtherIndex(InstrumentKey key);

extern CString g_ShMainIndexCode;
extern CString g_SzMainIndexCode;
