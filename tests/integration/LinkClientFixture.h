#pragma once
// The whole client in a fresh program folder, logging in to two paired station simulators on
// loopback (station 0 and its partner, station 1), on a fixed clock that the tests move.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/BasePageView.h"
#include "market/PageDescriptor.h"
#include "market/RequestHeader.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "shell/ClientApp.h"
#include "shell/MainFrame.h"
#include "tests/shell/ClientFolder.h"
#include "tools/station/StationServer.h"

// What the login dialog seam was asked and answers.
struct LoginSeam {
    static int calls;
    static CString answerUser;
    static CString answerPassword;
    static int answer;
    static CString askedUser, askedPassword;
    static int Run(CWnd*, const char* user, const char* password, LoginDialogResult& out) {
        ++calls;
        askedUser = user;
        askedPassword = password;
        out.strUser = answerUser;
        out.strPassword = answerPassword;
        return answer;
    }
};

// A draw object that writes down the replies its page view is offered.
class CReplyRecorder : public CDrawObj {
public:
    CReplyRecorder() : CDrawObj(CRect(0, 0, 0, 0)) {}
    void Draw(CDC*, const RECT*) override {}
    void OnLinkNotify(VMNotify* pNotify, CBasePageView*) override {
        const auto* pData = reinterpret_cast<const VMNotifyData*>(pNotify);
        if (pNotify->kind == VMN_DATA && pData->total >= 2) {
            WORD type;
            std::memcpy(&type, pData->data, 2);
            s_types.push_back(type);
        }
    }
    static std::vector<WORD> s_types;  // outlives the views
};

class LinkClientTest : public ClientFolder {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the client; with bLogIn waits until the frame is logged in to station `station`.
    CMainFrame* StartClient(bool bLogIn = true, int station = 0);
    bool Pump(const std::function<bool()>& done, int timeoutMs = 8000) { return platform::PumpUntil(done, timeoutMs); }
    void PumpFor(int ms);
    // Until the quotes that follow the login are in: the default instruments' after the stock
    // data and the answer to the care-quote request after the futures data.
    bool WaitForLoginQuotes();
    // One tick of the frame timer after moving the clock on.
    void TickAfter(int seconds);
    // The request types a station received after its logins.
    std::vector<WORD> RequestTypes(const CStationServer& station) const;
    // A page view of the frame's document, first among its views.
    CBasePageView* AddPageView();
    // The frame switches to the page, as a menu or a key does; its view, or null.
    CBasePageView* OpenPage(const PageDescriptor& pd) {
        m_pFrame->m_PendingPage = pd;
        if (m_pFrame->SwitchPage() != 1) return nullptr;
        return DYNAMIC_DOWNCAST(CBasePageView, m_pFrame->GetActiveView());
    }
    // The minute page of a code, as the keyboard or a menu opens it: the one-day page with its
    // side panel (分时走势), or the several-day one.
    CBasePageView* OpenMinutePage(const CodeItem& code, bool bOneDay = true);
    CBasePageView* OpenPage(uint16_t pageId, uint32_t subId, BYTE market) {
        PageDescriptor pd;
        InitPageDescriptor(&pd);
        pd.pageId = pageId;
        pd.subId = subId;
        pd.code.key.market = market;
        return OpenPage(pd);
    }

    CClientApp m_app;
    std::unique_ptr<CStationServer> m_station[2];
    CMainFrame* m_pFrame { nullptr };
    time_t m_tStart { 0 };
    // The day the stations and the client start on, 10:00 China time (a subclass may pick another
    // before SetUp); the stations list the contracts of the year from there.
    int m_nStartYear { 2026 }, m_nStartMonth { 3 }, m_nStartDay { 10 };
};

WORD TypeOf(const std::vector<BYTE>& payload);
