#pragma once
// Paths of the configuration and data files; start-up makes them absolute.
#include "platform/String.h"

extern CString g_MenuCfgPath;  // "Menu.Cfg": dynamic menus and the exchange list
