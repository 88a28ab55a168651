#pragma once
// The login dialog (dialog 110 "登录"): the user id and password, the station list of the
// profile INI ([行情主站]) with the choice of a station, the communication settings of the link
// library, and the search for the fastest station by the UDP speed test on a worker thread.
//
// How the connect command uses it (the profile INI is the application's, SetProfileIniPath, and
// must be the file VMDllInit was given: the link library's station dialogs edit that one):
//     CLoginDialog dlg(user, savedPassword, this);
//     if (dlg.DoModal() != IDOK) return;            // Cancel: nothing was changed
//     dlg.m_strUser, dlg.m_strPassword              what was typed
//     dlg.GetStationIndex()                         the chosen station (-1 for none), the same
//                                                   as g_CurStationIndex; "当前站" is written
//                                                   when it differs from the one opened with
//     dlg.GetStationAddress(), dlg.GetStationPort() its "Address%d" and "Port%d"
//     dlg.m_bSettingsChanged                        the list was changed through "通讯设置"
// The dialog has no save-password control: the caller saves the password when it differs from
// the saved one.
#include <atomic>
#include <memory>
#include <vector>

#include "link/UdpTestSpeed.h"
#include "platform/core/Collections.h"
#include "platform/dialogs/Controls.h"

class CInitProgressDlg;

#ifndef WM_SPEEDTEST_DONE
#define WM_SPEEDTEST_DONE (WM_USER + 123)  // wParam 1 finished (or stopped), 0 failed
#endif

// The station chosen in the login dialog (0 until then); the link client's reconnect moves it
// to a partner station.
extern int g_CurStationIndex;

// The speed test's state, shared by the dialog and its worker.
enum : BYTE {
    SPEEDTEST_IDLE = 0,
    SPEEDTEST_STARTING = 1,
    SPEEDTEST_RUNNING = 2,
    SPEEDTEST_STOP = 4,  // asked by OK or Cancel; the worker ends at its next pass
};
extern std::atomic<BYTE> g_SpeedTestState;

// The station the speed test's results choose: among the stations that answered and are not
// full (limit 0 or above the load), the fastest average, or within 5 % of it the least loaded;
// ties keep the earlier station. -1 when none answered.
int PickFastestStation(const ST_TestSpeedResult* pResults, int nCount);

class CLoginDialog : public CDialog {
public:
    CLoginDialog(const char* pszUser, const char* pszPassword, CWnd* pParent = nullptr);
    ~CLoginDialog() override;

    CString m_strUser;      // edit 1007
    CString m_strPassword;  // edit 1008
    BOOL m_bSettingsChanged { FALSE };
    // The speed test's local UDP port; 0 takes any free one (tests run side by side).
    UINT m_nSpeedTestPort { SPEEDTEST_LOCAL_PORT };

    // After IDOK: the chosen station's number (-1 none), address and TCP port (empty and 0 when
    // none was chosen).
    int GetStationIndex() const { return m_nChosenStation; }
    CString GetStationAddress() const;
    UINT GetStationPort() const;

    // 1 when the worker was started, 0 while a test runs.
    BOOL StartFindFastestStation();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

private:
    void FillStationList();
    void TakeStationChoice();
    void OnCommSettings();
    void OnProxy();
    void OnDisclaimer();
    void OnSpeedTestDone(BOOL bFinished);
    void ChooseFastestStation();
    // The worker: probes every station once per pass; talks to windows only by posting.
    void RunSpeedTest(CUdpTestSpeed* pTest, HWND hDialog, HWND hProgress);
    void SendProbe(CUdpTestSpeed* pTest, int nIndex, int nPass);

    CListBox m_StationList;  // 1006
    int m_nInitialStation { -1 };
    int m_nChosenStation { -1 };
    // The station list's addresses and ports by number, and the results of the speed test: read
    // by the worker and re-made by the GUI thread, both under the speed test's Lock().
    CStringArray m_StationAddress;
    CArray<int, int> m_StationPort;
    unsigned m_nListGeneration { 0 };  // counts refills: a probe read before one is not sent
    std::vector<ST_TestSpeedResult> m_Results;
    ST_TestSpeedResult* m_pResults { nullptr };
    int m_nResultCount { 0 };
    std::unique_ptr<CInitProgressDlg> m_pProgress;
    std::unique_ptr<CUdpTestSpeed> m_pSpeedTest;  // last: its worker reads the members above
    HWND m_hUserEdit { nullptr };
    HWND m_hPasswordEdit { nullptr };
};
