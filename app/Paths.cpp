/*
 * Holds the menu configuration path, a bare file name until start-up replaces it.
 */
#include "app/Paths.h"

CString g_MenuCfgPath("Menu.Cfg");
