#include "pages/ReportPageView.h"

IMPLEMENT_DYNCREATE(CReportPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CSpecialReportPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CSpecialReportPageView11, CBasePageView)
