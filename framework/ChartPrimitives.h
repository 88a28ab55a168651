#pragma once
// Pixel primitives the charts share: dotted grid lines and one-pixel outlines.
#include "platform/core/Types.h"

class CDC;

// Every step-th pixel from the even x at or left of x1 through x2.
void PlotDottedHLine(CDC* pDC, COLORREF colour, int x1, int y, int x2, int step);
// Every second pixel from the even y at or above y1 down through y2.
void PlotDottedVLine(CDC* pDC, COLORREF colour, int x, int y1, int y2);
// The one-pixel border of [left, right) x [top, bottom) with the current pen.
void DrawRectOutline(CDC* pDC, int left, int top, int right, int bottom);
