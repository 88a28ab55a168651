/*
 * Chooses the runtime class of the view for a page descriptor. The page id alone decides, except
 * that 96 also looks at the composite flag and 272 at the sub-id. The result is class information,
 * not a view, so creating the object is left to the caller.
 */
#include "shell/PageViewClasses.h"

#include "analysis/TechAnalisysPageView.h"
#include "pages/DadanView.h"
#include "pages/DetailTables.h"
#include "pages/IndexPages.h"
#include "pages/MinutePages.h"
#include "pages/NewsPageView.h"
#include "pages/ReportPageView.h"
#include "shell/BlankView.h"

const CRuntimeClass* PageIdToViewClass(const PageDescriptor* pd) {
    // The descriptor is read at once, so pd must not be null.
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
    // 0x8060 is 0x8000 + 96 and 0x8063 is 0x8000 + 99: the id must keep its high bit, or it would
    // match the cases for 96 and 99.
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
