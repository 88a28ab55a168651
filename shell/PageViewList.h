#pragma once
// The page views of the frame's document, held by handle: a view that goes away while the
// caller walks them is passed over.
#include <vector>

#include "platform/core/Types.h"

class CBasePageView;
class CDocument;

std::vector<HWND> PageViewHandles(CDocument* pDoc);
CBasePageView* PageViewFromHandle(HWND h);  // null for a handle that is no longer a page view
