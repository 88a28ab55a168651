#include "app/FrameSettings.h"

int g_RowGap = 0;
