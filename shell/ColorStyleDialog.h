#pragma once
// The colour style dialog (241): every colour of the catalogue as a swatch row, changed by a
// double click through the colour chooser, and the four quote-table style settings. OK writes
// the colours that differ from their defaults and the changed settings into the colour file and
// applies them; the caller then refreshes the views.
#include <vector>

#include "framework/GridCtrl.h"
#include "market/ColorFile.h"
#include "platform/dialogs/Dialog.h"

// The colour file as the caption names it: its name alone in the program folder (appDir, with
// its trailing '\'), else its path with '/' separators.
CString ColorFileCaptionName(const CString& path, const CString& appDir);

class CColorStyleDialog : public CDialog {
public:
    CColorStyleDialog(const char* pszPath, CWnd* pParent = nullptr);

    // The colour shown in row `row` (the cross-hair as it shows over the background).
    COLORREF GetEditedColor(int row) const { return m_Edited[row]; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnGridDblClk(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    // The values to keep: the edited ones with the cross-hair turned back into its mask.
    std::vector<COLORREF> StoredValues() const;
    bool WriteSettings(bool bColorsChanged);

    CString m_strPath;
    // The catalogue (names, ids, defaults) and, parallel to it, the values in use when the dialog
    // opened and the values being edited, both as shown.
    std::vector<ColorCatalogueEntry> m_Catalogue;
    std::vector<COLORREF> m_AtOpen;
    std::vector<COLORREF> m_Edited;
    int m_nBackgroundPos { -1 };
    int m_nCrosshairPos { -1 };

    int m_bCompactStyle { 0 };  // 1132
    int m_bOddEvenBack { 0 };   // 1189
    int m_nRefreshWay { 0 };    // 1273..1275
    int m_nGridRaster { 0 };    // 1276..1279
    CGridCtrl m_Grid;           // 1167
};
