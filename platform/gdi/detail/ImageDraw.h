#pragma once
// Inside the platform only: pictures of icons, cursors and tool bar strips, and drawing them
// into device contexts.
#include <QCursor>
#include <QImage>

#include "platform/gdi/DC.h"
#include "platform/core/Resources.h"

namespace platform::detail {

// A picture drawn as rows of palette characters (transparent where a character has no colour).
QImage ImageFromRows(const char* const* rows, int width, int height, const ImagePaletteEntry* palette,
                     size_t paletteCount);

// Blends an image over the DC at a logical point, in cx x cy device pixels (0: its own size);
// disabled draws its shape embossed in grey, as disabled tool bar buttons look.
bool DrawImage(CDC* pDC, int x, int y, const QImage& image, int cx = 0, int cy = 0, bool disabled = false);

QImage IconImage(HICON hIcon);  // null image for an unknown handle
QCursor CursorOf(HCURSOR hCursor);
HICON IconFromImage(const QImage& image, bool shared);

}  // namespace platform::detail
