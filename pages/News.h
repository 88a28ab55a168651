#pragma once
// The news state the shell touches: serials, the title store, the information viewer and the
// categories of interest.
#include "platform/Collections.h"
#include "platform/Wnd.h"

extern DWORD g_NewsSerials[3];      // newest known, first and last received on this connection
extern BYTE* g_NewsTitles;          // 103-byte title records; null before the store exists
extern int g_NewsTitleCount;
extern CWnd* g_pInfoView;           // the information viewer
extern int16_t g_NewsCareType;      // the category of interest, 0 none
extern CArray<CWordArray*, CWordArray*> g_NewsCategoryTypes;  // type codes per news category
