#pragma once
// The detail tables of one instrument: an index's day minute by minute or every five minutes
// (pages 48 and 49), a stock's deals (97) and its volume per price (98). Each page asks once,
// keeps a copy of the latest reply to rebuild its table without asking again, pages with the
// paging keys and follows the live quote between replies.
#include <memory>
#include <vector>

#include "framework/BasePageView.h"
#include "framework/DrawTable.h"

struct VMNotifyData;

// The trading-hours values of an instrument's market category that map minute indexes to times.
struct DetailSession {
    int morningOpen { 0 };     // minutes of the day
    int afternoonOpen { 0 };   // its first minute index (morning length + 1) ends at the open + 1
    int morningLength { 0 };   // minutes
    int TimeOfMinute(int m) const;  // minutes of the day
};

// The scale of the values: the instrument's reference price and its category's price format.
struct DetailScale {
    int32_t reference { 0 };
    int32_t divisor { 1 };
    int16_t decimals { 0 };
};

// A reply's items, checked against the bytes received: null with count 0 when the frame is
// not a complete reply of this type and sequence or its items do not fit.
struct DetailItems {
    const BYTE* pItems { nullptr };
    int nCount { 0 };
};
DetailItems ReplyItems(const VMNotify* pNotify, WORD nType, uint16_t nSeq, int nItemSize);

// Shared by the three tables: the instrument's session and scale, and filling rows by hand.
class CDetailTable : public CDrawTable {
    DECLARE_DYNAMIC(CDetailTable)
public:
    explicit CDetailTable(const RECT& rect) : CDrawTable(rect) {}

    DetailSession m_Session;
    int32_t m_nRunningVolume { 0 };  // cumulative volume of the last filled row

    // Reads the session and scale of the table's instrument; false when it is unknown.
    bool LoadScale(DetailScale* pScale);
    // The table holds at least n rows; its used rows become n.
    void GrowTo(int nRows);
    void SetText(int nColumn, int nRow, const char* pszText);
    // Shows the last page, lays the table out again and repaints it.
    void ShowLastPage(CBasePageView* pView);
    int LastPageStart() const;
    bool LastPageShown() const { return m_nFirstRow >= LastPageStart(); }
    // Page Up, Page Down, Home and End; false for other keys.
    bool PageByKey(UINT nChar, CBasePageView* pView);
};

// Reply 0x202: the index's day, one item per minute.
#pragma pack(push, 1)
struct IndexMinuteRecord {
    int32_t value;        // 0 = no value
    int32_t cumVolume;    // shown / 100
    int32_t cumAmount;
    int16_t advancing;
    int16_t declining;
};
struct DealRecord {
    uint16_t minute;      // bits 0-12 and 15; 0x2000 a sell, 0x4000 a buy
    int32_t price;        // 0 = no price
    int32_t cumVolume;
    int32_t bid;
    int32_t ask;
};
#pragma pack(pop)
static_assert(sizeof(IndexMinuteRecord) == 16);
static_assert(sizeof(DealRecord) == 18);

class CIndexDetailTable : public CDetailTable {
    DECLARE_DYNAMIC(CIndexDetailTable)
public:
    CIndexDetailTable(const RECT& rect, int nStep) : CDetailTable(rect), m_nStep(nStep) {}

    const int m_nStep;              // 1 (page 48) or 5 (page 49)
    int m_nLastRow { -1 };
    int32_t m_nRunningAmount { 0 };
    int32_t m_nIntervalAmount { 0 };
    int32_t m_nIntervalVolume { 0 };
    WORD m_nQuoteStamp { 0 };

    void Build(const char* pszName, CBasePageView* pView);
    void Fill(IndexMinuteRecord* pItems, int n, CBasePageView* pView);
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
    void Refresh(CBasePageView* pView) override;

private:
    int RowsFor(int nMinute) const;  // rows that show minute indexes 0 to nMinute
};

class CDealDetailTable : public CDetailTable {
    DECLARE_DYNAMIC(CDealDetailTable)
public:
    explicit CDealDetailTable(const RECT& rect) : CDetailTable(rect) {}

    void Build(CBasePageView* pView);
    void Fill(DealRecord* pItems, int n, CBasePageView* pView);
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
};

class CFenPriceTable : public CDetailTable {
    DECLARE_DYNAMIC(CFenPriceTable)
public:
    explicit CFenPriceTable(const RECT& rect) : CDetailTable(rect) {}

    struct PriceVolume {
        int32_t price;
        int32_t volume;
    };
    std::vector<PriceVolume> m_Pairs;  // highest price first
    WORD m_nQuoteStamp { 0 };

    void Build(CBasePageView* pView);
    // A full reply: the volumes per price of the day's deals, replacing what was there.
    void Merge(const DealRecord* pItems, int n, CBasePageView* pView);
    // Where the price is, or where it goes (found false).
    int FindPrice(int32_t price, bool* pFound) const;
    void AddVolume(int32_t price, int32_t volume);
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
    void Refresh(CBasePageView* pView) override;

private:
    void WriteRows(CBasePageView* pView);
};

// The three pages: one table filling the page and a copy of the latest reply.
class CDetailTablePageView : public CBasePageView {
    DECLARE_DYNAMIC(CDetailTablePageView)
public:
    CDetailTable* m_pTable { nullptr };  // owned through the draw list
    // The latest reply of the page's type: the notification record, its data pointing into
    // the copy's own bytes.
    std::vector<BYTE> m_SavedReply;
    CodeItem m_Code {};
    char m_szName[9] {};  // the instrument's 8-character name

    void OnInitialUpdate() override;
    int HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // The page's list request (its reply type, the instrument's key after the header).
    void RequestData() override;
    int Layout() override;

protected:
    afx_msg LRESULT OnDetailLinkNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    virtual WORD ReplyType() const = 0;
    virtual CString PageTitle(const InstrumentRecord& record) const = 0;
    virtual CDetailTable* MakeTable(const CRect& rect) = 0;
};

class CBigDealTablePageView : public CDetailTablePageView {
    DECLARE_DYNCREATE(CBigDealTablePageView)
protected:
    WORD ReplyType() const override { return 0x202; }
    CString PageTitle(const InstrumentRecord& record) const override;
    CDetailTable* MakeTable(const CRect& rect) override;
};

class CStockDealTablePageView : public CDetailTablePageView {
    DECLARE_DYNCREATE(CStockDealTablePageView)
protected:
    WORD ReplyType() const override { return 0x201; }
    CString PageTitle(const InstrumentRecord& record) const override;
    CDetailTable* MakeTable(const CRect& rect) override;
};

class CFenPriceTablePageView : public CDetailTablePageView {
    DECLARE_DYNCREATE(CFenPriceTablePageView)
protected:
    WORD ReplyType() const override { return 0x201; }
    CString PageTitle(const InstrumentRecord& record) const override;
    CDetailTable* MakeTable(const CRect& rect) override;
};
