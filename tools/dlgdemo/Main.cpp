// Review program: the gallery dialog with one control of each kind, and a property sheet, as
// real windows (for a look under a display, e.g. scripts/screenshot-dlgdemo).
#include "platform/core/EventLoop.h"
#include "tools/dlgdemo/Gallery.h"

int main() {
    platform::EnsureApplication();
    gallery::Register();

    gallery::CGalleryDlg dlg;
    dlg.m_bShowLog = true;
    if (!dlg.Create((UINT)gallery::kDialogId, nullptr)) return 1;
    dlg.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);

    gallery::CPageOne one;
    gallery::CPageTwo two;
    CPropertySheet sheet("Lirano交易师设置");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    if (sheet.Create(&dlg)) {
        CRect r;
        dlg.GetWindowRect(&r);
        sheet.SetWindowPos(nullptr, r.right + 20, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    dlg.SetActiveWindow();

    while (IsWindow(dlg.m_hWnd) && AfxPumpMessage()) {
    }
    return 0;
}
