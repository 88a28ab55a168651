#pragma once
// The variety page of the trade settings (dialog 334): the order defaults of each variety of
// "FutVarityCli.dat", edited by a double click.
#include "platform/controls/ImageList.h"
#include "platform/controls/ListCtrl.h"
#include "platform/dialogs/PropertySheet.h"

struct FutVarityRecord;

class CTradePzCfgPage : public CPropertyPage {
    DECLARE_DYNCREATE(CTradePzCfgPage)
public:
    CTradePzCfgPage();

    CListCtrl m_ctlList;  // 1006

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDblClkList(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void ShowRecord(int nRow, const FutVarityRecord& record);

    CImageList m_imgRowHeight;  // 1 x 15 pixels: the rows' height
};

// Writes variety i of g_FutVarietyList to "FutVarityCli.dat": its 39 bytes in place when the
// file already holds the record, else the whole table (never a hole of zero records).
bool SaveFutVarietyRecord(int nIndex);
