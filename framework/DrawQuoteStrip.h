#pragma once
// One-row strips above the charts: the title strip with the instrument's name and code, and the
// quote strip of a named title quote set, which stands in for the right-hand panel while that
// is hidden.
#include "framework/DrawTable.h"

// Name and code of the shown instrument; filled by hand, so Refresh does nothing.
class CDrawTitleStrip : public CDrawTable {
    DECLARE_DYNCREATE(CDrawTitleStrip)
public:
    CDrawTitleStrip() { m_bFrozen = 1; }
    explicit CDrawTitleStrip(const RECT& rect);

    void Build(CBasePageView* pView);
    void BuildForCode(CBasePageView* pView, const CodeItem* pCode);
    void SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) override;

private:
    // Futures: the exchange instrument id, others the 6-character code; then the page's
    // continuous-contract suffix.
    CString CodeText(const InstrumentRecord* pRecord, int nIndex, CBasePageView* pView) const;
    void FitColumnsToTexts(CBasePageView* pView);
};

// Quote fields of one instrument in a row, from a title quote set of "TblCol.cfg" [标题行情].
class CDrawQuoteStrip : public CDrawTable {
    DECLARE_DYNCREATE(CDrawQuoteStrip)
public:
    CDrawQuoteStrip() : CDrawQuoteStrip(CRect(0, 0, 0, 0), 0) {}
    // Style 0 leads with the name column; 2 uses the large font.
    explicit CDrawQuoteStrip(const RECT& rect, BYTE nStyle = 0);

    BYTE m_bShown { 1 };
    BYTE m_nStyle { 0 };

    // A null name takes the first set; a name that is not there adds no fields.
    void BuildFromColumnSet(CBasePageView* pView, const char* pszName);
    void SetCode(const CodeItem* pCode, CBasePageView* pView);
    // The owner's title for the instrument in the name column (the quote refresh leaves it).
    void SetTitleText(const CString& strText, CBasePageView* pView);
    void SetShown(int bShown, CBasePageView* pView);
    void Draw(CDC* pDC, const RECT* pClip) override;
    int IsShown() override { return m_bShown; }
};
