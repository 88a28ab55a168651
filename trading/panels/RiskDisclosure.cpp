/*
 * Loads the risk text from a file into one modeless viewer and places it beside the order panel.
 * The first show reads the file, creates the viewer and streams RTF into its edit control through
 * ReadText; later shows only move and reveal the window held in g_RiskDisclosureWnd. Hiding leaves
 * that window in existence, so showing it again needs no second read.
 */
#include "trading/panels/RiskDisclosure.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/RichTextViewer.h"
#include "platform/core/File.h"
#include "platform/dialogs/MessageBox.h"

CRichTextViewer* g_RiskDisclosureWnd = nullptr;

namespace {

constexpr BYTE kBesideOrderPanel = 5;
// The text is read whole; a file beyond this is not a disclosure text and is refused.
constexpr long kMaxDisclosureBytes = 4L << 20;

struct TextStream {
    const std::vector<char>* text;
    size_t at;
};

// The rich edit control calls this repeatedly until it gets 0 bytes. With 10000 characters left
// and 4096 asked for each time, the calls give 4096, 4096, 1808 and then 0.
DWORD ReadText(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) {
    auto* s = reinterpret_cast<TextStream*>(cookie);
    const size_t left = s->text->size() - 1 - s->at;  // the terminator stays behind
    const size_t n = left < (size_t)cb ? left : (size_t)cb;
    std::memcpy(buffer, s->text->data() + s->at, n);
    s->at += n;
    *pcb = (LONG)n;
    return 0;
}

}  // namespace

void ShowRiskDisclosure() {
    // 1.
    if (g_RiskDisclosureWnd && ::IsWindow(g_RiskDisclosureWnd->GetSafeHwnd())) {
        CRect r;
        g_RiskDisclosureWnd->GetWindowRect(&r);
        if (r.left != g_OrderPanelRect.right + 1 || r.top != g_OrderPanelRect.top)
            g_RiskDisclosureWnd->SetWindowPos(nullptr, g_OrderPanelRect.right + 1, g_OrderPanelRect.top, 0, 0,
                                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Shown without activation, so the keyboard focus stays where the user is typing.
        g_RiskDisclosureWnd->ShowWindow(SW_SHOWNOACTIVATE);
        return;
    }
    // 2.
    CFile file;
    if (!file.Open("DeclareRisk.rtf", CFile::modeRead | CFile::shareDenyNone)) {
        AfxMessageBox("打开文件失败!", MB_OK);
        return;
    }
    const ULONGLONG length = file.GetLength();
    if (length > (ULONGLONG)kMaxDisclosureBytes) {
        AfxMessageBox("没有足够的内存!", MB_OK);
        file.Close();
        return;
    }
    std::vector<char> text((size_t)length + 1, 0);
    const UINT got = file.Read(text.data(), (UINT)length);
    file.Close();
    text[got] = 0;
    // 3.
    // The file is RTF: the viewer is made empty and the text streamed in with its formatting.
    const bool bRtf = std::strncmp(text.data(), "{\\rtf", 5) == 0;
    auto* pViewer = new CRichTextViewer("风险揭示", bRtf ? "" : text.data(), kBesideOrderPanel, nullptr);
    if (!pViewer->CreateModeless(&g_RiskDisclosureWnd)) {
        delete pViewer;
        return;
    }
    g_RiskDisclosureWnd = pViewer;
    if (bRtf) {
        // Cut to the bytes really read plus the terminator, because ReadText takes size() - 1 as
        // the text's length.
        text.resize(got + 1);
        TextStream stream {&text, 0};
        EDITSTREAM es {reinterpret_cast<DWORD_PTR>(&stream), 0, ReadText};
        pViewer->m_Edit.StreamIn(SF_RTF, es);
    }
}

void HideRiskDisclosure() {
    if (g_RiskDisclosureWnd && ::IsWindow(g_RiskDisclosureWnd->GetSafeHwnd()) && g_RiskDisclosureWnd->IsWindowVisible())
        g_RiskDisclosureWnd->ShowWindow(SW_HIDE);
}
