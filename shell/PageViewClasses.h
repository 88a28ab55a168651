#pragma once
// The page-id table: which page view class shows a page.
#include "market/PageDescriptor.h"
#include "platform/core/Object.h"

// The view class of the page, null for an id that has no page.
const CRuntimeClass* PageIdToViewClass(const PageDescriptor* pd);
