// Messages 0x0C00 from the users: feedback is kept for the operator; a notice is passed on only
// when its sender is the privileged user, since the right to send one is the station's to check.
#include <cstring>

#include "tools/station/StationServer.h"

namespace {

constexpr WORD kFeedback = 0x0C00;
constexpr int kHeadSize = 12;  // {type, page id, requester, u16 target length, u16 text length}

WORD U16At(const BYTE* p) { return (WORD)(p[0] | p[1] << 8); }

void OnFeedback(CStationServer& server, CStationSession& session, const BYTE* p, int n) {
    if (n < kHeadSize + 1) return;
    const int u = U16At(p + 8), t = U16At(p + 10);
    if (n < kHeadSize + t + 1 + u || p[kHeadSize + t] != 0) return;  // the text ends with its zero
    StationFeedback message;
    message.strSender = session.Login().strUser;
    message.strText = CString((const char*)p + kHeadSize, t);
    message.strTarget = CString((const char*)p + kHeadSize + t + 1, u);
    message.bNotice = message.strSender == server.Config().strPrivilegedUser;
    message.bRefused = !message.bNotice && u > 0;
    server.Feedback().push_back(message);
    if (!message.bNotice) return;
    const std::vector<BYTE> reply = StationMessage(message.strText);
    for (int i = 0; i < server.SessionCount(); ++i) {
        CStationSession* pTo = server.Session(i);
        if (!pTo || !pTo->IsOpen() || !pTo->IsLoggedIn()) continue;
        if (u > 0 && pTo->Login().strUser != message.strTarget) continue;
        pTo->SendFrame(reply);
    }
}

}  // namespace

void RegisterFeedbackHandlers(CStationServer& server) {
    server.SetHandler(kFeedback, [&server](CStationSession& session, const BYTE* p, int n) {
        OnFeedback(server, session, p, n);
    });
}
