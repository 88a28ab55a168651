#pragma once
// Display settings the frame reads at start-up and the pages and lists lay themselves out by.

extern int g_RowGap;  // vmClient.cfg [Setup] "行间隔": extra pixels between lines, 0 to 20
