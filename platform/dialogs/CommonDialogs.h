#pragma once
// The system's common dialogs: open and save file (CFileDialog), colour (CColorDialog) and font
// (CFontDialog), shown with Qt's own dialogs. Their records (m_ofn, m_cc, m_cf) carry the
// starting values and the answer, as on Windows; tests answer through the modal dialog hook
// (platform/dialogs/Dialog.h) instead of a person.
#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/gdi/Gdi.h"

class LIRANO_EXPORT CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd);
    void OnOK() override;
    void OnCancel() override;

protected:
    HWND OwnerWindow();  // what the modal dialog's owner would be
    INT_PTR RunHook();   // the hook's answer (IDCANCEL unless it ended the dialog)
};

// ---- Open and save -------------------------------------------------------------------------

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_SHOWHELP 0x00000010u
#define OFN_ENABLEHOOK 0x00000020u
#define OFN_NOVALIDATE 0x00000100u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_EXTENSIONDIFFERENT 0x00000400u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_NOTESTFILECREATE 0x00010000u
#define OFN_EXPLORER 0x00080000u
#define OFN_NODEREFERENCELINKS 0x00100000u
#define OFN_LONGNAMES 0x00200000u
#define OFN_ENABLESIZING 0x00800000u

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;       // pairs of description and patterns, each ending in '\0'; "\0\0" ends
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;       // 1-based
    LPSTR lpstrFile;          // in: the starting name; out: the chosen path (GBK)
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;         // of the file name in lpstrFile
    WORD nFileExtension;      // of the extension (after the dot); 0 without one
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
typedef OPENFILENAME OPENFILENAMEA;

class LIRANO_EXPORT CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter as the class library takes it: "屏幕文件 (*.scr)|*.scr|所有文件 (*.*)|*.*||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);

    OPENFILENAME m_ofn {};

    // IDOK with the path in m_ofn.lpstrFile (the default extension added to a name without
    // one), or IDCANCEL.
    INT_PTR DoModal() override;

    CString GetPathName() const;   // GBK
    CString GetFileName() const;   // with the extension
    CString GetFileExt() const;    // without the dot
    CString GetFileTitle() const;  // without the extension
    BOOL GetReadOnlyPref() const;
    POSITION GetStartPosition() const;  // OFN_ALLOWMULTISELECT: the chosen files one by one
    CString GetNextPathName(POSITION& pos) const;

protected:
    BOOL m_bOpenFileDialog;
    std::string m_strFilter;  // '|' turned into '\0'
    CString m_strDefExt;
    char m_szFileTitle[64] {};
    char m_szFileName[MAX_PATH * 4] {};

private:
    void FinishAnswer();
};

namespace platform {

// One choice of a file dialog's filter: its description and its patterns ("*.scr").
struct FileFilter {
    CString description;
    std::vector<CString> patterns;
};
// "desc|pat1;pat2|desc2|pat3||" (or the "\0"-separated form of m_ofn when nul is true).
LIRANO_EXPORT std::vector<FileFilter> SplitFileFilter(const char* filter, bool nulSeparated = false);

}  // namespace platform

// ---- Colour --------------------------------------------------------------------------------

#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u
#define CC_PREVENTFULLOPEN 0x00000004u
#define CC_SHOWHELP 0x00000008u
#define CC_SOLIDCOLOR 0x00000080u
#define CC_ANYCOLOR 0x00000100u

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;  // 16 colours
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};

class LIRANO_EXPORT CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    CHOOSECOLOR m_cc {};

    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    static COLORREF* GetSavedCustomColors();  // the 16 custom colours the dialogs share
};

// ---- Font ----------------------------------------------------------------------------------

#define CF_SCREENFONTS 0x00000001u
#define CF_PRINTERFONTS 0x00000002u
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004u
#define CF_INITTOLOGFONTSTRUCT 0x00000040u
#define CF_USESTYLE 0x00000080u
#define CF_EFFECTS 0x00000100u
#define CF_APPLY 0x00000200u
#define CF_ANSIONLY 0x00000400u
#define CF_NOVECTORFONTS 0x00000800u
#define CF_NOSIMULATIONS 0x00001000u
#define CF_LIMITSIZE 0x00002000u
#define CF_FIXEDPITCHONLY 0x00004000u
#define CF_FORCEFONTEXIST 0x00010000u
#define CF_SCALABLEONLY 0x00020000u
#define CF_TTONLY 0x00040000u
#define CF_NOFACESEL 0x00080000u
#define CF_NOSTYLESEL 0x00100000u
#define CF_NOSIZESEL 0x00200000u

struct CHOOSEFONT {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LPLOGFONT lpLogFont;
    INT iPointSize;      // tenths of a point
    DWORD Flags;
    COLORREF rgbColors;  // with CF_EFFECTS
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
    HINSTANCE hInstance;
    LPSTR lpszStyle;
    WORD nFontType;
    INT nSizeMin;
    INT nSizeMax;
};

class LIRANO_EXPORT CFontDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFontDialog)
public:
    explicit CFontDialog(LPLOGFONT lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);

    CHOOSEFONT m_cf {};
    LOGFONT m_lf {};  // the answer (and the start with CF_INITTOLOGFONTSTRUCT)

    INT_PTR DoModal() override;
    void GetCurrentFont(LPLOGFONT lplf);
    CString GetFaceName() const;
    int GetSize() const;  // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return (int)m_lf.lfWeight; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }
};
