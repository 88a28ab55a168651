#include "framework/ChartPrimitives.h"

#include "platform/gdi/DC.h"

namespace {

int EvenAtOrBelow(int v) { return v - (v & 1); }  // two's complement: -3 gives -4

}  // namespace

void PlotDottedHLine(CDC* pDC, COLORREF colour, int x1, int y, int x2, int step) {
    if (step < 1) return;
    for (int x = EvenAtOrBelow(x1); x <= x2; x += step) pDC->SetPixel(x, y, colour);
}

void PlotDottedVLine(CDC* pDC, COLORREF colour, int x, int y1, int y2) {
    for (int y = EvenAtOrBelow(y1); y <= y2; y += 2) pDC->SetPixel(x, y, colour);
}

void DrawRectOutline(CDC* pDC, int left, int top, int right, int bottom) {
    pDC->MoveTo(left, top);
    pDC->LineTo(right - 1, top);
    pDC->LineTo(right - 1, bottom - 1);
    pDC->LineTo(left, bottom - 1);
    pDC->LineTo(left, top);
}
