#pragma once
// The news state the shell touches: serials, the information viewer and the categories; the
// title store and the category of interest are in app/NewsTitles.h.
#include "app/NewsTitles.h"
#include "platform/core/Collections.h"
#include "platform/wm/Wnd.h"

extern DWORD g_NewsSerials[3];      // newest known, first and last received on this connection
extern CWnd* g_pInfoView;           // the information viewer
extern CArray<CWordArray*, CWordArray*> g_NewsCategoryTypes;  // type codes per news category
