/*
 * Fills a settings page from the global trading options and, on OK, carries the edits back to the
 * globals, to TaBaseCfg.dat and to the [System] section of the trade INI. OnInitDialog copies the
 * globals into members before the base class fills the controls, DoDataExchange moves values
 * between members and controls, and OnOK runs the Store methods on the members. A failed write
 * leaves the global changed but is remembered, so OnApply can name the file and the next OnOK
 * tries again. The hot keys bypass this path: a typed digit goes straight into g_OnekeyHot.
 */
#include "trading/dialogs/TradeCfgBasePage.h"

#include <cstring>
#include <utility>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/InstrumentTables.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/book/TradeOptions.h"

namespace {

enum {
    IDC_SOUND_OFF = 1130,
    IDC_RISK_MARGIN = 1273,  // 1274: equity / margin
    IDC_PRICE_DIGITS = 1421,
    IDC_KEYPAD_VARIETY = 1422,
    IDC_GUAJIA_DOTS = 1423,
    IDC_AUTO_CANCEL = 1424,
    IDC_PRICE_DOTS = 1425,
    IDC_FIRST_HOT_KEY = 1426,  // ..1431, in the order of the one-click actions
    IDC_FONT_SIZE = 1432,
    IDC_FOCUS_FIELD = 1435,
};
enum { OPTION_RISK_FORMULA = 15, OPTION_FONT = TRADE_OPTION_LIST_FONT, OPTION_SIMPLEST = 26 };
constexpr int kHotKeyCount = 6;
// Option bytes that follow byte 26 whenever it changes; StoreOptions keeps the five consistent.
constexpr int kHiddenByOption26[] = {16, 23, 24, 25};
// The position in this table is the value saved as "WtFocus", and position i is paired with key
// '1' + i, so reordering the names would change the meaning of settings already stored.
const char* const kFocusFields[8] = {"手数", "价格", "合约", "下单按钮", "客户(多帐户批量)", "方式(多帐户批量)",
                                     "买卖", "开平仓"};

// The check box of an option byte: 1131.. for 0-14, 1146.. for 16-20, 1151.. for 22-26; 0 for
// the radio pair (15) and the font field (21).
int OptionCheckBox(int index) {
    // The skipped indexes leave no hole in the ids: 14 gives 1145, 16 gives 1146, 20 gives 1150,
    // 22 gives 1151 and 26 gives 1155.
    if (index < 15) return 1131 + index;
    if (index > 15 && index < 21) return 1146 + index - 16;
    if (index > 21) return 1151 + index - 22;
    return 0;
}

}  // namespace

IMPLEMENT_DYNCREATE(CTradeCfgBasePage, CPropertyPage)

BEGIN_MESSAGE_MAP(CTradeCfgBasePage, CPropertyPage)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_FIRST_HOT_KEY, IDC_FIRST_HOT_KEY + kHotKeyCount - 1, &CTradeCfgBasePage::OnHotKeyChange)
END_MESSAGE_MAP()

CTradeCfgBasePage::CTradeCfgBasePage() : CPropertyPage(1102u) {}

void CTradeCfgBasePage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // Indexes 15 and 21 yield id 0 and are passed over here; the radio pair and the font field
    // below carry them in members of their own.
    for (int i = 0; i < TRADE_BASE_OPTION_COUNT; ++i)
        if (int id = OptionCheckBox(i)) DDX_Check(pDX, id, m_nOptions[i]);
    DDX_Radio(pDX, IDC_RISK_MARGIN, m_nRiskFormula);
    DDX_Check(pDX, IDC_SOUND_OFF, m_nSoundOff);
    DDX_Text(pDX, IDC_KEYPAD_VARIETY, m_strVariety);
    DDX_Text(pDX, IDC_AUTO_CANCEL, m_nAutoCancelSecs);
    // Each range check directly follows the exchange of its own field, because a failing check
    // returns the focus to the control exchanged last.
    DDV_MinMaxInt(pDX, m_nAutoCancelSecs, 1, 100);
    DDX_Text(pDX, IDC_PRICE_DOTS, m_nPriceDots);
    DDV_MinMaxInt(pDX, m_nPriceDots, 0, 100);
    DDX_Text(pDX, IDC_GUAJIA_DOTS, m_nGuajiaDots);
    DDV_MinMaxInt(pDX, m_nGuajiaDots, 0, 100);
    DDX_Text(pDX, IDC_FONT_SIZE, m_nFontSize);
    DDV_MinMaxInt(pDX, m_nFontSize, 0, 2);
    DDX_Text(pDX, IDC_PRICE_DIGITS, m_nPriceDigits);
    DDV_MinMaxByte(pDX, m_nPriceDigits, 0, 255);
}

BOOL CTradeCfgBasePage::OnInitDialog() {
    // 1. The focus field's combo box answers the keys '1' to '8'.
    m_cbFocus.SubclassDlgItem(IDC_FOCUS_FIELD, this);
    m_cbFocus.m_nCtrlId = IDC_FOCUS_FIELD;
    for (int i = 0; i < 8; ++i) {
        m_cbFocus.AddString(kFocusFields[i]);
        m_cbFocus.m_HotKeys.Add((BYTE)('1' + i));
    }
    // Selected only after the eight names are in, since the index has to exist by then.
    m_cbFocus.SetCurSel(g_OrderFocusField);
    // 2. The option bytes; 15 is one of two formulas.
    if (g_TradeBaseOptions[OPTION_RISK_FORMULA] > 1) g_TradeBaseOptions[OPTION_RISK_FORMULA] = 1;
    // The correction above went into the global itself, so StoreOptions compares against the
    // corrected byte and does not take the correction for a change by the user.
    for (int i = 0; i < TRADE_BASE_OPTION_COUNT; ++i) m_nOptions[i] = g_TradeBaseOptions[i];
    m_nRiskFormula = g_TradeBaseOptions[OPTION_RISK_FORMULA];
    m_nSoundOff = g_SoundOff ? 1 : 0;
    // 3. Price digits and the keypad's default variety.
    m_nPriceDigits = g_PriceEditDigits;
    m_strVariety.Empty();
    // A zero first key byte means no default variety, and the field stays empty. The length is
    // capped at 2 because two letters may fill the array with no terminator.
    if (g_KeypadDefaultVariety.key[0]) m_strVariety = CString(g_KeypadDefaultVariety.letters, (int)strnlen(g_KeypadDefaultVariety.letters, 2));
    m_nGuajiaDots = g_GuajiaMoreDots;
    m_nPriceDots = g_PriceMoreDots;
    m_nAutoCancelSecs = g_OneKeyAutoCancelSecs;
    // 5. The list font is 0, 1 or 2.
    if (g_TradeBaseOptions[OPTION_FONT] > 2) g_TradeBaseOptions[OPTION_FONT] = 0;
    m_nOptions[OPTION_FONT] = g_TradeBaseOptions[OPTION_FONT];
    m_nFontSize = g_TradeBaseOptions[OPTION_FONT];
    // Has to come after the members are set, because it runs DoDataExchange towards the controls;
    // a member assigned later would not be shown.
    CPropertyPage::OnInitDialog();  // the controls from the values above
    // 4. One hot key character per field.
    m_bFillingHotKeys = true;
    // SetDlgItemText raises EN_CHANGE, so the flag keeps OnHotKeyChange quiet during the fill; a
    // padding space in g_OnekeyHot would otherwise bring up its warning. Mid gives an empty text
    // for positions beyond the end of the string.
    for (int i = 0; i < kHotKeyCount; ++i) {
        SendDlgItemMessage(IDC_FIRST_HOT_KEY + i, EM_LIMITTEXT, 1, 0);
        SetDlgItemText(IDC_FIRST_HOT_KEY + i, g_OnekeyHot.Mid(i, 1));
    }
    m_bFillingHotKeys = false;
    return TRUE;
}

// A digit becomes the action's hot key at once, also when the sheet is cancelled later.
void CTradeCfgBasePage::OnHotKeyChange(UINT nID) {
    if (m_bFillingHotKeys) return;
    const int index = (int)nID - IDC_FIRST_HOT_KEY;
    CString text;
    GetDlgItemText(nID, text);
    // Clearing a field keeps the old hot key. The test also protects the read of text[0] below.
    if (text.IsEmpty()) return;
    // The string is padded with spaces until the position exists: a 7 typed in the fourth field
    // (id 1429, index 3) of an empty string first makes four spaces, then replaces the last one.
    if (text[0] >= '0' && text[0] <= '9') {
        while (g_OnekeyHot.GetLength() <= index) g_OnekeyHot += ' ';
        g_OnekeyHot.SetAt(index, text[0]);
        return;
    }
    // Puts the previous character back; the flag stops this SetDlgItemText from entering the
    // handler again.
    m_bFillingHotKeys = true;
    SetDlgItemText(nID, g_OnekeyHot.Mid(index, 1));
    m_bFillingHotKeys = false;
    if (CWnd* pField = GetDlgItem(nID)) pField->SetFocus();
    AfxMessageBox("一键下单热键只能是数字键(0-9)", MB_OK | MB_ICONWARNING);
}

// OnOK returns nothing, so the outcome travels through m_strFailedFiles: cleared here, filled by
// NoteFailedWrite, tested afterwards. After a failure the new values are already in force in
// memory.
BOOL CTradeCfgBasePage::OnApply() {
    m_strFailedFiles.Empty();
    OnOK();
    if (m_strFailedFiles.IsEmpty()) return TRUE;
    AfxMessageBox("交易设置无法保存到 " + m_strFailedFiles + ", 请检查文件是否只读或磁盘已满", MB_OK | MB_ICONERROR);
    return FALSE;
}

// Expects the members to hold the field contents already, as nothing here calls UpdateData. Old
// failed keys are retried first: a retry after the Store methods could overwrite a newer value of
// the same key with the older one.
void CTradeCfgBasePage::OnOK() {
    RetryUnsavedKeys();
    StoreOptions();
    StorePriceDigits();
    StoreKeypadVariety();
    StoreOverPriceDots();
    StoreAutoCancelSecs();
    StoreFocusField();
    g_SoundOff = m_nSoundOff ? 1 : 0;  // the frame writes it at exit
    CPropertyPage::OnOK();
}

void CTradeCfgBasePage::StoreOptions() {
    BYTE options[TRADE_BASE_OPTION_COUNT];
    // Edits are made on a copy so that the old bytes remain available for the comparisons below.
    std::memcpy(options, g_TradeBaseOptions, sizeof options);
    if (m_nFontSize != options[OPTION_FONT]) options[OPTION_FONT] = (BYTE)m_nFontSize;
    options[OPTION_RISK_FORMULA] = (BYTE)(m_nRiskFormula > 0 ? 1 : 0);
    for (int i = 0; i < TRADE_BASE_OPTION_COUNT; ++i)
        if (OptionCheckBox(i)) options[i] = m_nOptions[i] ? 1 : 0;
    // "最简洁" switches the four hiding options together; one of them shown clears it.
    if (options[OPTION_SIMPLEST] != g_TradeBaseOptions[OPTION_SIMPLEST]) {
        // Ticking 26 sets 16, 23, 24 and 25 to 1 and unticking it sets them to 0, overriding what
        // their own boxes say.
        for (int i : kHiddenByOption26) options[i] = options[OPTION_SIMPLEST];
    } else {
        // Byte 26 did not change here, so the single boxes decide: with all five at 1, unticking
        // 23 alone also drops 26 to 0. Ticking all four by hand does not raise 26.
        for (int i : kHiddenByOption26)
            if (!options[i]) options[OPTION_SIMPLEST] = 0;
    }
    // Must be evaluated before the copy into the global, after which both arrays are equal.
    const bool changed = std::memcmp(options, g_TradeBaseOptions, sizeof options) != 0;
    std::memcpy(g_TradeBaseOptions, options, sizeof options);
    for (int i = 0; i < TRADE_BASE_OPTION_COUNT; ++i) m_nOptions[i] = options[i];
    if (changed) RaiseTradeGrowSteps();
    // After a failed write the global already holds the new bytes and shows no change, so only the
    // flag leads back to the file.
    if (!changed && !m_bOptionsUnsaved) return;
    const CString path = g_AppDir + "TaBaseCfg.dat";
    m_bOptionsUnsaved = !ReplaceFileContents(path, g_TradeBaseOptions, sizeof g_TradeBaseOptions);
    if (m_bOptionsUnsaved) NoteFailedWrite("TaBaseCfg.dat");
}

void CTradeCfgBasePage::StorePriceDigits() {
    // The field accepts 0 to 255, but 10 and above are ignored here and the old digit count stays.
    if (m_nPriceDigits == g_PriceEditDigits || m_nPriceDigits >= 10) return;
    g_PriceEditDigits = m_nPriceDigits;
    CString text;
    text.Format("%d", g_PriceEditDigits);
    WriteSystemKey("PriceMaskDigtals", text);
}

// Looks the typed letters up in the variety table, case-sensitively, and stores the first match.
// An empty, longer or unknown text leaves the default as it was. There is no comparison with the
// old default, so a match is written at each OK.
void CTradeCfgBasePage::StoreKeypadVariety() {
    const int length = m_strVariety.GetLength();
    if (length < 1 || length > 2) return;
    CInstrumentTablesReadLock lock;
    for (int i = 0; i < g_FutVarietyList.GetSize(); ++i) {
        const FutVarityRecord& v = g_FutVarietyList[i];
        if (v.letters[0] != m_strVariety[0]) continue;
        // For a single letter the second must be the terminator, so "m" does not match a variety
        // "ma".
        if (v.letters[1] != (length == 2 ? m_strVariety[1] : '\0')) continue;
        std::memcpy(g_KeypadDefaultVariety.key, v.key, sizeof v.key);
        std::memcpy(g_KeypadDefaultVariety.letters, v.letters, sizeof v.letters);
        CString text;
        // The first key byte is written in hex, so '3' becomes 33; the precisions bound the reads
        // of key and letters, which need no terminator.
        text.Format("%x %.3s %.2s", v.key[0], (const char*)v.key + 1, v.letters);
        WriteSystemKey("VaritySmlKbdDefault", text);
        return;
    }
}

void CTradeCfgBasePage::StoreOverPriceDots() {
    CString text;
    if (m_nGuajiaDots != g_GuajiaMoreDots) {
        g_GuajiaMoreDots = m_nGuajiaDots;
        text.Format("%d", g_GuajiaMoreDots);
        WriteSystemKey("GuajiaMoreDots", text);
    }
    if (m_nPriceDots != g_PriceMoreDots) {
        g_PriceMoreDots = m_nPriceDots;
        text.Format("%d", g_PriceMoreDots);
        WriteSystemKey("PriceMoreDots", text);
    }
}

// Written whenever it changed: the field already keeps it inside 1..100.
void CTradeCfgBasePage::StoreAutoCancelSecs() {
    if (m_nAutoCancelSecs == g_OneKeyAutoCancelSecs) return;
    g_OneKeyAutoCancelSecs = m_nAutoCancelSecs;
    CString text;
    text.Format("%d", g_OneKeyAutoCancelSecs);
    WriteSystemKey("OnekeyWtAutoDelSecs", text);
}

void CTradeCfgBasePage::StoreFocusField() {
    const int selected = m_cbFocus.GetCurSel();
    // GetCurSel gives -1 when nothing is selected; the accepted range 0..7 also fits the BYTE.
    if (selected < 0 || selected > 7 || selected == g_OrderFocusField) return;
    g_OrderFocusField = (BYTE)selected;
    CString text;
    text.Format("%d", selected);
    WriteSystemKey("WtFocus", text);
}

void CTradeCfgBasePage::WriteSystemKey(const char* pszKey, const char* pszValue) {
    if (WritePrivateProfileString("System", pszKey, pszValue, g_TradeIniPath)) return;
    // The pair is copied into CStrings because pszValue may point into a caller's local text.
    m_unsavedKeys.emplace_back(pszKey, pszValue);
    NoteFailedWrite(g_TradeIniPath);
}

void CTradeCfgBasePage::RetryUnsavedKeys() {
    // The list is moved out first because WriteSystemKey appends to m_unsavedKeys when it fails
    // again, which would invalidate an iteration over that same vector. Order is kept, so the
    // latest value of a key is written last.
    auto keys = std::move(m_unsavedKeys);
    m_unsavedKeys.clear();
    for (const auto& [key, value] : keys) WriteSystemKey(key, value);
}

void CTradeCfgBasePage::NoteFailedWrite(const char* pszFile) {
    // Several failed keys of the INI name the file just once.
    if (m_strFailedFiles.Find(pszFile) >= 0) return;
    if (!m_strFailedFiles.IsEmpty()) m_strFailedFiles += ", ";
    m_strFailedFiles += pszFile;
}
