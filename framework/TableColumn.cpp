/*
 * Builds column records and frees them through the array that owns them. Both factories end in
 * CTableColumnFromField, which starts from the zeroed default record and sets only what it is
 * given.
 */
#include "framework/TableColumn.h"

#include <cstring>

#include "platform/core/Gbk.h"

CTableColumn::CTableColumn() {
    // Valid only while the record is plain data; a CString or virtual function added to it would
    // be wiped here.
    std::memset((void*)this, 0, sizeof *this);
    m_wFlags = TCF_PERCENT;
    m_nHeaderColor = 1;
    m_nCellColor = 33;
}

CTableColumn CTableColumn::CTableColumnFromTitle(int width, const char* title, WORD flags, WORD format,
                                                 int cellColor, int headerColor) {
    // The two factories take their arguments in different orders: the header colour is last above
    // but second here.
    return CTableColumnFromField(-1, headerColor, width, title, flags, format, cellColor);
}

CTableColumn CTableColumn::CTableColumnFromField(int fieldId, int headerColor, int width, const char* title,
                                                 WORD flags, WORD format, int cellColor) {
    CTableColumn c;  // zeroed: no minimum, code 0, no attribute, an empty title
    c.m_GridPen = LOGPEN { PS_NULL, { 1, 1 }, 1 };
    std::string cut = platform::GbkCut(title ? title : "", sizeof c.m_szTitle - 1);
    std::memcpy(c.m_szTitle, cut.data(), cut.size());
    c.m_nFieldId = fieldId;
    c.m_nHeaderColor = headerColor;
    c.m_nWidth = width;
    c.m_wFlags = flags;
    c.m_wFormat = format;
    c.m_nCellColor = cellColor;
    return c;
}

CTableColumnArray::~CTableColumnArray() { DeleteAll(); }

void CTableColumnArray::DeleteAll() {
    for (CTableColumn* p : m_Columns) delete p;
    m_Columns.RemoveAll();
}
