// CGridCell: the text of one cell and how each display mode of the grid colours and draws it.
#include "framework/GridCell.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "framework/GridCtrl.h"
#include "market/NewsTitles.h"
#include "market/SysControl.h"
#include "platform/core/Clock.h"
#include "platform/core/MemoryPoison.h"

IMPLEMENT_DYNCREATE(CGridCell, CObject)

namespace {

// Free slots in a list through their first bytes; blocks stay for the next rows, for the life
// of the process (grids that outlive static destruction still give their slots back). Under
// AddressSanitizer a free slot is poisoned, so that a use after its delete is still caught.
// The rows' text arrays come from these: a list holds tens of thousands of rows.
class CSlotBlocks {
public:
    explicit CSlotBlocks(size_t bytes) : m_nSlotBytes(RoundUp(bytes)) {}

    // Grows by a block only when the list is empty. The slot is unpoisoned before its next link is
    // read, because that link lies in the poisoned bytes.
    void* Take() {
        if (!m_pFree && !Grow()) throw std::bad_alloc();
        Slot* slot = m_pFree;
        platform::UnpoisonMemory(slot, m_nSlotBytes);
        m_pFree = slot->next;
        return slot;
    }
    // The link is written before the slot is poisoned. The slot goes to the head of the list, so
    // the last one given back is the first taken again.
    void Give(void* p) {
        auto* slot = static_cast<Slot*>(p);
        slot->next = m_pFree;
        m_pFree = slot;
        platform::PoisonMemory(slot, m_nSlotBytes);
    }

    // Rounds up to a multiple of the strictest alignment, so that slots laid end to end in a block
    // are all aligned. With an alignment of 16, 24 bytes become 32.
    static constexpr size_t RoundUp(size_t bytes) {
        return (bytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    }

private:
    struct Slot {
        Slot* next;
    };
    static constexpr size_t kBlockBytes = 64 << 10;

    // The block is recorded before any of its slots join the list, so when push_back fails it can
    // be freed with nothing pointing into it. False makes Take throw bad_alloc.
    bool Grow() {
        void* block = std::malloc(kBlockBytes);
        if (!block) return false;
        try {
            m_Blocks.push_back(block);
        } catch (const std::bad_alloc&) {
            std::free(block);
            return false;
        }
        // Handed out from the start of the block, so that its pages are touched in order.
        auto* bytes = static_cast<char*>(block);
        // Starts at the end of the last whole slot and walks down, which leaves the first slot at
        // the head of the list. With 48-byte slots, 1365 fit, at starts at 65520 and the last 16
        // bytes of the block stay unused.
        for (size_t at = kBlockBytes / m_nSlotBytes * m_nSlotBytes; at > 0;) {
            at -= m_nSlotBytes;
            Give(bytes + at);
        }
        return true;
    }

    const size_t m_nSlotBytes;
    Slot* m_pFree { nullptr };
    std::vector<void*> m_Blocks;
};

// Text arrays of rows up to this many columns come from blocks, one set per width.
constexpr size_t kPooledRowTexts = 16;

// The array is indexed by n without a check, so callers must keep n within kPooledRowTexts. Each
// set is made on first use and never deleted. Nothing here locks, so calls must not overlap
// between threads.
CSlotBlocks& RowTextBlocks(size_t n) {
    static CSlotBlocks* blocks[kPooledRowTexts + 1] = {};
    if (!blocks[n]) blocks[n] = new CSlotBlocks(n * sizeof(CString));
    return *blocks[n];
}

constexpr int kMeasureFontId = 25;

// The colours of the coded-colour column type, by the code character.
COLORREF CodedColour(char code, COLORREF other) {
    switch (code) {
    case '1': return RGB(0xFF, 0, 0);
    case '2': return RGB(0, 0, 0xFF);
    case '4': return RGB(0, 0, 0);
    case '5': return RGB(0, 0x80, 0xC0);
    case '6': return RGB(0, 0x40, 0x80);
    case '7': return RGB(0x80, 0x80, 0);
    default: return other;
    }
}

// Cell rectangles include their right and bottom pixels, while FillSolidRect leaves them out,
// hence the added 1. A cell from 10 to 19 is filled 10 pixels wide.
void FillInclusive(CDC* pDC, const CRect& rect, COLORREF colour) {
    CRect r(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    pDC->FillSolidRect(&r, colour);
}

// The triangle is h wide and h high, against the right edge. With rect.bottom 20 and h 8,
// ascending puts the base at 18 and the apex at 10, pointing up; descending swaps the two.
void DrawSortArrow(CDC* pDC, const CRect& rect, int h, bool ascending) {
    int left = rect.right - h;
    int mid = rect.right - h / 2;
    int base = ascending ? rect.bottom - 2 : rect.bottom - h - 2;
    int apex = ascending ? rect.bottom - h - 2 : rect.bottom - 2;
    auto outline = [&](int dx, int dy, COLORREF colour) {
        CPen pen(PS_SOLID, 1, colour);
        CPen* old = pDC->SelectObject(&pen);
        pDC->MoveTo(left + dx, base + dy);
        pDC->LineTo(mid + dx, apex + dy);
        pDC->LineTo(rect.right + dx, base + dy);
        pDC->LineTo(left + dx, base + dy);
        // The old pen must be back in the DC before the local pen is destroyed at the end of the
        // lambda.
        pDC->SelectObject(old);
    };
    // The highlight goes first, one pixel down and right, so that the shadow outline lies on top
    // where they cross.
    outline(1, 1, GetSysColor(COLOR_3DHIGHLIGHT));
    outline(0, 0, GetSysColor(COLOR_3DSHADOW));
}

}  // namespace

// The same n must be passed to FreeGridRowTexts, since it alone tells pooled arrays from heap
// ones. A row without columns still gets a heap allocation, with room for one string.
CString* AllocateGridRowTexts(size_t n) {
    void* p = n == 0 || n > kPooledRowTexts ? ::operator new(std::max<size_t>(n, 1) * sizeof(CString))
                                            : RowTextBlocks(n).Take();
    auto* texts = static_cast<CString*>(p);
    for (size_t i = 0; i < n; ++i) new (texts + i) CString();  // empty strings do not throw
    return texts;
}

// n decides both how many strings are destroyed and where the memory goes back, so a different n
// would put the slot into the wrong list. Null is accepted.
void FreeGridRowTexts(CString* p, size_t n) {
    if (!p) return;
    for (size_t i = 0; i < n; ++i) p[i].~CString();
    if (n == 0 || n > kPooledRowTexts) {
        ::operator delete(p);
        return;
    }
    RowTextBlocks(n).Give(p);
}

// Null text is stored as an empty string. m_pText itself is not checked here or in the other text
// methods, so it must point to a string before they are called.
void CGridCell::SetText(const char* text) { *m_pText = text ? text : ""; }
void CGridCell::SetText(const CString& text) { *m_pText = text; }
const char* CGridCell::GetText() const { return m_pText->c_str(); }
void CGridCell::Reset() { m_pText->Empty(); }

BOOL CGridCell::GetTextRect(LPRECT) { return TRUE; }
BOOL CGridCell::GetTipTextRect(LPRECT rect) { return GetTextRect(rect); }

void CGridCell::OnMouseOver() {}
void CGridCell::OnClickDown(CPoint) {}
void CGridCell::OnRClick(CPoint) {}
void CGridCell::OnDblClick(CPoint) {}

BOOL CGridCell::OnSetCursor() {
    SetGridCursor(GRID_CURSOR_ARROW);
    return TRUE;
}

// Toggles a check cell below the fixed rows. Only the first character changes: '0' becomes '1' and
// anything else becomes '0'. An empty text is left alone, so such a cell cannot be ticked by a
// click.
void CGridCell::OnClick(CPoint, int row, int col, const CRect& rect, CGridCtrl* pGrid) {
    if (!pGrid || row < pGrid->m_nFixedRows) return;
    const GridColumnRecord* c = pGrid->GetColumnRecord(col);
    CString& text = *m_pText;
    if (!c || c->type != GRID_COL_CHECK || text.IsEmpty()) return;
    text.SetAt(0, text[0] == '0' ? '1' : '0');
    CRect r(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    pGrid->InvalidateRect(&r, TRUE);
}

// Works in stages: the mode picks text, text colour T and background F, then come selection,
// raised frame, sort arrow and finally the text or check box. FALSE means nothing was drawn, as
// for an inverted rectangle, an unknown row or column, or a missing news title.
BOOL CGridCell::Draw(CGridCtrl* pGrid, CDC* pDC, int row, int col, CRect rect, BOOL bEraseBk) {
    if (!pGrid || !pDC || rect.right < rect.left || rect.bottom < rect.top) return FALSE;
    const GridColumnRecord* C = pGrid->GetColumnRecord(col);
    if (!pGrid->GetRowRecord(row) || !C) return FALSE;
    const GridRowRecord look = pGrid->GetRowLook(row);
    const GridRowRecord* R = &look;

    const char* text = m_pText->c_str();
    // Declared out here because text may point into it until DrawText at the end.
    CString newsText;
    COLORREF T = 0, F = 0;
    BOOL fill = bEraseBk;
    BYTE mode = pGrid->m_nMode;
    if (mode == GRID_MODE_NEWS) {
        const NewsTitleRecord* title = pGrid->FindNewsTitle(R->key);
        if (!title) return FALSE;
        T = pGrid->m_crNewsText;
        F = pGrid->m_crBackground;
        fill = TRUE;
        // The first match wins: flag 2 over flag 4, and both over the watched category.
        if (title->flags & 2) T = pGrid->m_crNewsFlag2;
        else if (title->flags & 4) T = pGrid->m_crNewsFlag4;
        else if (g_NewsCareType != 0 && IsNewsTypeInCategory(title->type, (WORD)g_NewsCareType)) T = pGrid->m_crNewsWatched;
        if (col == 0) newsText = CTime((time_t)title->time).Format("%m-%d %H:%M");
        else newsText = CString(title->title, (int)strnlen(title->title, sizeof title->title));
        text = newsText.c_str();
    } else if (mode == GRID_MODE_SWATCH && col == 0) {
        // The row key is itself the colour shown. The text takes its inverse to stay apart from
        // it: key 0x0000FF gives text 0xFFFF00.
        F = R->key;
        T = R->key ^ 0xFFFFFF;
        fill = TRUE;
    } else if (mode == GRID_MODE_QUOTE) {
        if (row == 0) {
            T = GetColor(5);
            F = GetColor(1);
            fill = TRUE;
        } else {
            // The leading sign only chooses the colour and is not drawn: "+1.5" appears as "1.5"
            // in colour 0x10. Here fill keeps the value of bEraseBk, unlike in the header row.
            if (C->type == GRID_COL_SIGNED && (text[0] == '+' || text[0] == '-')) {
                T = GetColor(text[0] == '+' ? 0x10 : 0x12);
                ++text;
            } else if (C->type == GRID_COL_SIGNED) {
                T = GetColor(0x11);
            } else {
                T = GetColor(col == 1 ? 0x16 : 0x11);
            }
            F = GetColor(1);
        }
    } else if (mode == GRID_MODE_TYPED) {
        if (row == 0) {
            F = pGrid->m_crFixedBk;
            T = pGrid->m_crText;
        } else {
            T = pGrid->m_crText;
            // The first character is a colour code and is skipped when drawing, even when
            // CodedColour does not know it and falls back to the normal text colour.
            if (C->type == GRID_COL_CODED && text[0]) {
                T = CodedColour(text[0], pGrid->m_crText);
                ++text;
            }
            F = pGrid->m_crTextBk;
        }
        fill = TRUE;
    } else {
        // Zero means the default colour; other values count from 1 into a colour range, so
        // textColour 1 gives index 0x120 and backColour 1 gives 0x220. A row with its own back
        // colour is filled only if bEraseBk asks for it.
        T = GetColor(R->textColour == 0 ? 0x100 : 0x11F + R->textColour);
        if (R->backColour != 0) {
            F = GetColor(0x21F + R->backColour);
        } else {
            F = pGrid->m_crBackground;
            fill = TRUE;
        }
    }

    // From here on there must be no return before RestoreDC, which puts back the font, text colour
    // and background mode together.
    int saved = pDC->SaveDC();
    pDC->SetBkMode(TRANSPARENT);

    // Selection.
    if ((R->flags & ROW_SELECTED) && col >= pGrid->m_nFirstSelColumn) {
        if (mode == GRID_MODE_QUOTE) {
            F = GetColor(0x111);
        } else if (mode == GRID_MODE_TYPED) {
            F = F - 0x50;
        } else {
            T = GetSysColor(COLOR_HIGHLIGHTTEXT);
            F = GetSysColor(COLOR_HIGHLIGHT);
        }
        FillInclusive(pDC, rect, F);
    } else if (fill) {
        FillInclusive(pDC, rect, F);
    }
    pDC->SetTextColor(T);

    // Raised header cells.
    if (((R->flags & ROW_RAISED) || (C->flags & COL_RAISED)) && pGrid->GetGridLines() != 0) {
        CCellID focus = pGrid->GetFocusCell();
        // In plain mode the headers of the focused row and column are drawn sunken. The focus
        // column is a display position, so it is turned into a storage column before it is
        // compared with col.
        bool sunken = mode == GRID_MODE_PLAIN && pGrid->m_bTrackFocusCell && focus.row >= 0 && focus.col >= 0 &&
                      (row == focus.row || col == pGrid->StorageColumn(focus.col));
        if (sunken) {
            CRect r(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
            pDC->DrawEdge(&r, BDR_SUNKENINNER, BF_RECT);
        } else {
            CPen light(PS_SOLID, 1, GetSysColor(COLOR_3DHIGHLIGHT));
            CPen dark(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
            CPen* old = pDC->SelectObject(&light);
            pDC->MoveTo(rect.right, rect.top);
            pDC->LineTo(rect.left, rect.top);
            pDC->LineTo(rect.left, rect.bottom);
            pDC->SelectObject(&dark);
            pDC->MoveTo(rect.right, rect.top);
            pDC->LineTo(rect.right, rect.bottom);
            pDC->LineTo(rect.left, rect.bottom);
            pDC->SelectObject(old);
        }
        // Keeps the arrow and text inside the frame just drawn.
        rect.DeflateRect(1, 1);
    }

    if (CFont* font = pGrid->GetGridFont()) pDC->SelectObject(font);
    rect.DeflateRect(2, 2);
    // After the inset, right and bottom move out by one because the drawing calls below exclude
    // those edges.
    rect.right++;
    rect.bottom++;

    // Sort arrow in the header of the sort column.
    if (row == 0 && col == pGrid->GetSortColumn()) {
        // The arrow size follows the font height: an "M" 16 high gives 12, and in a rectangle only
        // 10 high it drops to 6. The arrow is left out if it does not fit; otherwise its width is
        // taken from the text.
        int h = pDC->GetTextExtent("M", 1).cy - 4;
        if (h >= rect.Height()) h = rect.Height() - 4;
        if (h > 0 && rect.left + h < rect.right) {
            DrawSortArrow(pDC, rect, h, pGrid->GetSortAscending() != FALSE);
            rect.right -= h;
        }
    }

    if (C->type == GRID_COL_CHECK && row >= pGrid->m_nFixedRows) {
        pDC->DrawFrameControl(&rect, DFC_BUTTON, DFCS_BUTTONCHECK | (text[0] == '1' ? DFCS_CHECKED : 0));
    } else {
        pDC->DrawText(text, -1, &rect, C->format);
    }
    pDC->RestoreDC(saved);
    return TRUE;
}

// Measures the given text plus a margin. Empty text returns the cell's present column width and
// row height instead, so an empty cell asks for no change. A DC is borrowed from the grid only
// when the caller passes none.
CSize CGridCell::GetTextExtent(CGridCtrl* pGrid, int row, int col, const char* text, CDC* pDC) {
    if (!pGrid) return CSize();
    if (!text || !text[0]) return CSize(pGrid->GetColumnWidth(pGrid->DisplayColumn(col)), pGrid->GetRowHeight(row));
    bool ownDC = pDC == nullptr;
    if (ownDC && !(pDC = pGrid->GetDC())) return CSize();
    CFont* font = GetFont(kMeasureFontId);
    CFont* old = font ? pDC->SelectObject(font) : nullptr;
    const GridColumnRecord* C = pGrid->GetColumnRecord(col);
    UINT format = C ? C->format : 0;
    CSize size;
    // Wrapping counts only without DT_SINGLELINE; with both flags set the text is measured as one
    // line.
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        // The widest line decides the width; DrawText gives the height of the wrapped text.
        int widest = 0;
        const char* line = text;
        for (;;) {
            const char* end = strchr(line, '\n');
            int len = end ? (int)(end - line) : (int)strlen(line);
            widest = std::max<int>(widest, pDC->GetTextExtent(line, len).cx);
            if (!end) break;
            line = end + 1;
        }
        // The extra pixel keeps the widest line from being wrapped by DrawText, which then sets
        // the rectangle's height.
        CRect r(0, 0, widest + 1, 0);
        pDC->DrawText(text, -1, &r, format | DT_CALCRECT);
        size = CSize(widest, r.Height());
    } else {
        size = pDC->GetTextExtent(text, (int)strlen(text));
    }
    if (old) pDC->SelectObject(old);
    if (ownDC) pGrid->ReleaseDC(pDC);
    // Room for the 2 pixels Draw leaves on each side: a text of 30 by 12 needs 34 by 16.
    return CSize(size.cx + 4, size.cy + 4);
}

// Adds one pixel each way for a raised row or column. A null grid gives an empty size, as neither
// record is looked up then.
CSize CGridCell::GetCellExtent(CGridCtrl* pGrid, int row, int col, CDC* pDC) {
    CSize size = GetTextExtent(pGrid, row, col, GetText(), pDC);
    const GridRowRecord* R = pGrid ? pGrid->GetRowRecord(row) : nullptr;
    const GridColumnRecord* C = pGrid ? pGrid->GetColumnRecord(col) : nullptr;
    if ((R && (R->flags & ROW_RAISED)) || (C && (C->flags & COL_RAISED))) {
        size.cx += 1;
        size.cy += 1;
    }
    return size;
}
