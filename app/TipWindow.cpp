// Placeholder of the tip window: created hidden at start-up, destroyed with the frame.
#include "app/TipWindow.h"

CTipWindow* g_pTipWindow = nullptr;
