#include "app/PageDescriptor.h"

#include <cstring>

void InitPageDescriptor(PageDescriptor* pd) {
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
