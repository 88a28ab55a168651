/*
 * Keeps links that are being discarded alive until their posted close report has been handled. Add
 * marks and detaches a link before closing it, so the report already carries slot 0xFFFF; Release
 * then deletes it by its address.
 */
#include "trading/gateway/GatewayLinkBin.h"

#include <algorithm>

void CGatewayLinkBin::Add(std::unique_ptr<CGatewayLink> pLink) {
    if (!pLink) return;
    pLink->m_bClosing = 1;
    pLink->m_nAccountSlot = 0xFFFF;
    pLink->OnClose();
    m_Links.push_back(std::move(pLink));
}

bool CGatewayLinkBin::Release(CGatewayLink* pLink) {
    auto it = std::find_if(m_Links.begin(), m_Links.end(), [&](const auto& p) { return p.get() == pLink; });
    if (it == m_Links.end()) return false;
    m_Links.erase(it);
    return true;
}
