#include "framework/ChartPrimitives.h"

#include "platform/gdi/DC.h"

namespace {

int EvenAtOrBelow(int v) { return v - (v & 1); }  // two's complement: -3 gives -4

// From a through the point before b, every step-th pixel in the colour: one line of a pen that
// sets a pixel and skips step - 1, in TRANSPARENT mode and R2_COPYPEN as SetPixel paints, not a
// call a pixel. The DC's pen, modes and position are as they were.
void DottedLine(CDC* pDC, COLORREF colour, int step, CPoint a, CPoint b) {
    const LOGBRUSH brush { BS_SOLID, colour, 0 };
    const DWORD runs[2] = { 1, (DWORD)(step - 1) };
    CPen pen;
    if (step == 1 ? !pen.CreatePen(PS_SOLID, 1, colour) : !pen.CreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &brush, 2, runs))
        return;
    CPen* pOld = pDC->SelectObject(&pen);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const int nOldRop = pDC->SetROP2(R2_COPYPEN);
    const CPoint at = pDC->MoveTo(a);
    pDC->LineTo(b);
    pDC->MoveTo(at);
    pDC->SetROP2(nOldRop);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOld);
}

}  // namespace

// A scaled mapping (a printer's) puts the pixels at logical positions, as SetPixel does.
void PlotDottedHLine(CDC* pDC, COLORREF colour, int x1, int y, int x2, int step) {
    const int from = EvenAtOrBelow(x1);
    if (step < 1 || from > x2) return;
    if (pDC->GetMapMode() == MM_TEXT) DottedLine(pDC, colour, step, CPoint(from, y), CPoint(x2 + 1, y));
    else for (int x = from; x <= x2; x += step) pDC->SetPixel(x, y, colour);
}

void PlotDottedVLine(CDC* pDC, COLORREF colour, int x, int y1, int y2) {
    const int from = EvenAtOrBelow(y1);
    if (from > y2) return;
    if (pDC->GetMapMode() == MM_TEXT) DottedLine(pDC, colour, 2, CPoint(x, from), CPoint(x, y2 + 1));
    else for (int y = from; y <= y2; y += 2) pDC->SetPixel(x, y, colour);
}

void DrawRectOutline(CDC* pDC, int left, int top, int right, int bottom) {
    pDC->MoveTo(left, top);
    pDC->LineTo(right - 1, top);
    pDC->LineTo(right - 1, bottom - 1);
    pDC->LineTo(left, bottom - 1);
    pDC->LineTo(left, top);
}
