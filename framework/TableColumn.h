#pragma once
// The descriptor of a table column (or of a row of a transposed table): a plain packed record,
// copied freely between tables, and the owning array of them.
#include <cstddef>

#include "platform/core/Collections.h"
#include "platform/gdi/Gdi.h"

#pragma pack(push, 1)
struct CTableColumn {
    WORD m_wFlags;           // TCF_ bits; the low byte is a percentage or auto width
    int32_t m_nWidth;        // width (columns) or height (rows), set by layout
    int32_t m_nMinimum;      // measured minimum
    char m_szTitle[31];      // header title or row label
    LOGPEN m_GridPen;        // line right of the column or under the row; colour is a colour id
    int32_t m_nHeaderColor;  // colour id of the title
    int32_t m_nCellColor;    // colour id of the cells; -1 by the cell's sign character
    WORD m_wFormat;          // 0 left, DT_CENTER, DT_RIGHT
    int32_t m_nFieldId;      // value shown; -1 none
    int16_t m_nCodeIndex;    // transposed tables: which code of the list the row shows
    BYTE m_nAttribute;       // TCA_ bits

    // A zeroed record: percent width 0, header colour 1, cell colour 33.
    CTableColumn();
    static CTableColumn CTableColumnFromTitle(int width, const char* title, WORD flags, WORD format,
                                              int cellColor, int headerColor);
    static CTableColumn CTableColumnFromField(int fieldId, int headerColor, int width, const char* title,
                                              WORD flags, WORD format, int cellColor);
};
#pragma pack(pop)
static_assert(sizeof(CTableColumn) == 74);
static_assert(offsetof(CTableColumn, m_szTitle) == 10);
static_assert(offsetof(CTableColumn, m_GridPen) == 41);
static_assert(offsetof(CTableColumn, m_nCellColor) == 61);
static_assert(offsetof(CTableColumn, m_nFieldId) == 67);
static_assert(offsetof(CTableColumn, m_nAttribute) == 73);

enum : WORD {
    TCF_AUTO_WIDTH = 0x0080,
    TCF_FILL = 0x0100,
    TCF_SHOWN = 0x0200,
    TCF_PERCENT = 0x0400,
    TCF_EQUAL_SHARE = 0x0800,
    TCF_ARROW_MARK = 0x1000,
    TCF_SIGN_MARKER = 0x2000,
    TCF_PRICE_DECIMALS = 0x4000,
    TCF_KEEP_SIGN = 0x8000,
};
enum : BYTE {
    TCA_ARROW_FROM_QUOTE = 0x01,
    TCA_NO_HIGHLIGHT = 0x02,
    TCA_STRIP_PLUS = 0x04,
    TCA_SIGN_FROM_QUOTE = 0x08,
};

// An array that owns its columns. GetAt answers element 0 for an index out of range, so a
// table with one row record uses it for every row.
class CTableColumnArray : public CObject {
public:
    CTableColumnArray() = default;
    ~CTableColumnArray() override;
    CTableColumnArray(const CTableColumnArray&) = delete;
    CTableColumnArray& operator=(const CTableColumnArray&) = delete;

    int GetSize() const { return m_Columns.GetSize(); }
    CTableColumn* GetAt(int i) const { return m_Columns.IsEmpty() ? nullptr : m_Columns[i < 0 || i >= GetSize() ? 0 : i]; }
    int Add(CTableColumn* pColumn) { return m_Columns.Add(pColumn); }
    void DeleteAll();

private:
    CArray<CTableColumn*, CTableColumn*> m_Columns;
};
