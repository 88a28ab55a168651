/*
 * Turns a page descriptor into decisions: which group of pages it belongs to, which view class
 * shows it and which page id suits its instrument. NormalizePageId rewrites the id in place from
 * the market byte, while PageIdToViewClass takes the id as it finds it, so a changed instrument
 * needs normalizing before the lookup. The two main index codes are shared state that IsOtherIndex
 * compares against.
 */
#include "app/PageDescriptor.h"

#include <cstring>

#include "analysis/TechAnalisysPageView.h"
#include "app/BlankView.h"
#include "pages/DadanView.h"
#include "pages/DetailTables.h"
#include "pages/IndexPages.h"
#include "pages/MinutePages.h"
#include "pages/NewsPageView.h"
#include "pages/ReportPageView.h"

void InitPageDescriptor(PageDescriptor* pd) {
    // The fill comes first, as it would wipe the non-zero defaults set below.
    std::memset(pd, 0, sizeof(*pd));
    pd->pageId = 1;
    pd->code.index = -1;
    pd->viewOption = -1;
}

int IsInstrumentPage(const PageDescriptor* pd) {
    const int id = pd->pageId;
    if ((id >= 16 && id <= 23) || (id >= 29 && id <= 36)) return 1;
    switch (id) {
    case 39: case 47: case 96: case 99: case 611: case 0x8060: case 0x8063:
        return 1;
    default:
        return 0;
    }
}

int IsListPage(const PageDescriptor* pd) {
    return pd->pageId == 64 || pd->pageId == 114;
}

int IsNonReportPage(const PageDescriptor* pd) {
    if (pd->pageId == 114) return 0;
    if (pd->pageId == 272 && pd->subId != 330) return 0;
    return 1;
}

CString g_ShMainIndexCode = "0A0001";
CString g_SzMainIndexCode = "399001";

// Null for an id without a view, so callers must check the result. Ids 96 and 272 each stand for
// two views, told apart by flags and subId.
const CRuntimeClass* PageIdToViewClass(const PageDescriptor* pd) {
    switch (pd->pageId) {
    case 2:
        return RUNTIME_CLASS(CBlankView);
    case 96:
        return pd->flags & PAGE_COMPOSITE ? RUNTIME_CLASS(CStockAnalisysPageView) : RUNTIME_CLASS(CTechZoushiView);
    case 99:
        return RUNTIME_CLASS(CTechAnalisysPageView);
    case 114:
        return RUNTIME_CLASS(CReportPageView);
    case 272:
        return pd->subId == 330 ? RUNTIME_CLASS(CSpecialReportPageView11) : RUNTIME_CLASS(CSpecialReportPageView);
    case 611:
        return RUNTIME_CLASS(CBigTechAnalisysPageView);
    case 0x8060:
        return RUNTIME_CLASS(CQhTickPageView);
    case 0x8063:
        return RUNTIME_CLASS(CQhTechAnalisysPageView);
    case 0x8065:
        return RUNTIME_CLASS(CQhTechCompView);
    case 144:
        return RUNTIME_CLASS(CNewsPageView);
    case 16: case 17: case 18: case 20: case 29: case 30: case 31: case 33: case 39:
        return RUNTIME_CLASS(CDaPanPageView);
    case 19: case 32:
        return RUNTIME_CLASS(CLeadPageView);
    case 21: case 22: case 23: case 34: case 35: case 36:
        return RUNTIME_CLASS(CDaPanADMPageView);
    case 48: case 49:
        return RUNTIME_CLASS(CBigDealTablePageView);
    case 64:
        return RUNTIME_CLASS(CDadanView);
    case 97:
        return RUNTIME_CLASS(CStockDealTablePageView);
    case 98:
        return RUNTIME_CLASS(CFenPriceTablePageView);
    case 47:
        return RUNTIME_CLASS(CBigMainIndexPageView);
    default:
        return nullptr;
    }
}

int IsOtherIndex(InstrumentKey key) {
    const CString& mainIndex = (key.market >> 4) == 1 ? g_ShMainIndexCode : g_SzMainIndexCode;
    // The key's code may fill its array without a terminator; the extra zero byte ends the string
    // for Find.
    char code[sizeof key.code + 1] = {};
    std::memcpy(code, key.code, sizeof key.code);
    return mainIndex.Find(code) >= 0 ? 0 : 1;
}

// Markets from 0x30 ('0') up count as futures; below that a low nibble of 0 means an index. Page
// 99 with market 0x10 becomes 611, and page 96 becomes 20, or 33 when the high nibble is not 1. A
// main index on pages 16 to 39 keeps its id.
void NormalizePageId(PageDescriptor* pd) {
    const BYTE market = pd->code.key.market;
    const bool futures = market >= '0';
    const bool index = !futures && (market & 0x0F) == 0;
    const int id = pd->pageId;
    if (id == 99 || id == 611 || id == 0x8063) {
        pd->pageId = futures ? 0x8063 : index ? 611 : 99;
    } else if (id == 96) {
        if (index) pd->pageId = (market >> 4) == 1 ? 20 : 33;
    } else if (id >= 16 && id <= 39) {
        if (futures) {
            pd->pageId = 96;
            pd->subId = 0x30;
        } else if (!index) {
            pd->pageId = 96;
        } else if (IsOtherIndex(pd->code.key)) {
            pd->pageId = 39;
        }
    }
}
