// Placeholder for the screen files until they are merged: the screen in use and its save.
#include "app/MainFrame.h"

BYTE g_LoadingScreen = 0;
CString g_ScreenFileName;

int CMainFrame::SaveScreen(const char*) { return 0; }
