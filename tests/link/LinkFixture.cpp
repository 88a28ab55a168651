/*
 * Turns the link's notifications into a list of notes a test can query, and wraps set-up,
 * connecting and waiting around it. The registered message reaches the owner window, is copied
 * into a Note, stored, and then shown to the test's hook while the record itself is still at hand.
 * Waiting means pumping the event loop until a condition on those notes or on the station's log
 * holds. The ini file is written before the library is initialised from it, and the owner window
 * is created before Params reads its handle.
 */
#include "tests/link/LinkFixture.h"

#include <algorithm>

namespace {

Note Decode(WPARAM wParam, LPARAM lParam) {
    Note n;
    n.wParam = wParam;
    const auto* head = (const VMNotify*)lParam;
    // The wParam is already stored, so IsAlive still works on a note without a record; its other
    // fields keep their defaults.
    if (!head) return n;
    n.size = head->size;
    n.kind = head->kind;
    n.connection = head->connection;
    switch (head->kind) {
    case VMN_FAILED: {
        const auto* r = (const VMNotifyFailed*)lParam;
        n.duringLogin = r->duringLogin;
        n.hasText = r->text != nullptr;
        if (r->text) n.text = r->text;
        break;
    }
    case VMN_CLOSED:
        n.byPeer = ((const VMNotifyClosed*)lParam)->byPeer;
        break;
    case VMN_LOGGED_IN: {
        const auto* r = (const VMNotifyLoggedIn*)lParam;
        n.flags = r->flags;
        n.serverId = r->serverId;
        n.newestVersion = r->newestVersion;
        n.minVersion = r->minVersion;
        break;
    }
    case VMN_DATA:
    case VMN_SEND: {
        const auto* r = (const VMNotifyData*)lParam;
        n.event = r->event;
        n.total = r->total;
        n.done = r->done;
        // For VMN_DATA only the first done bytes are copied, for VMN_SEND the whole total. With
        // total 5000 and done 3000, a data note holds 3000 bytes and a send note 5000.
        int have = head->kind == VMN_DATA ? r->done : r->total;
        if (r->data && have > 0) n.data.assign(r->data, r->data + have);
        break;
    }
    default:
        break;
    }
    return n;
}

}  // namespace

bool COwnerWnd::Create() {
    m_nLinkMessage = ::RegisterWindowMessage(VM_MESSAGE_NAME);
    return CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
}

LRESULT COwnerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // RegisterWindowMessage returns 0 on failure, and 0 is also WM_NULL. Without the second test
    // such a message would be decoded as a notification.
    if (message == m_nLinkMessage && m_nLinkMessage != 0) {
        Note n = Decode(wParam, lParam);
        // Stored before the hook runs, so a hook that queries the owner finds this note too. The
        // hook gets the local copy, because a nested notification may make the vector reallocate.
        notes.push_back(n);
        // A hook may pump events and re-enter this method, so the outer record is put back
        // afterwards.
        const VMNotify* outer = current;
        current = (const VMNotify*)lParam;
        if (onNote) onNote(n);
        current = outer;
        return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int COwnerWnd::Count(int kind) const {
    return (int)std::count_if(notes.begin(), notes.end(), [&](const Note& n) { return n.kind == kind && !n.IsAlive(); });
}

int COwnerWnd::CountAlive() const {
    return (int)std::count_if(notes.begin(), notes.end(), [](const Note& n) { return n.IsAlive(); });
}

// An event of 0 matches any event. The pointer leads into notes and is invalid once another note
// is added or the list is cleared.
const Note* COwnerWnd::Find(int kind, int event) const {
    for (const Note& n : notes) {
        if (!n.IsAlive() && n.kind == kind && (event == 0 || n.event == event)) return &n;
    }
    return nullptr;
}

std::vector<Note> COwnerWnd::Of(int kind) const {
    std::vector<Note> out;
    for (const Note& n : notes) {
        if (!n.IsAlive() && n.kind == kind) out.push_back(n);
    }
    return out;
}

void LinkTest::SetUp() {
    platform::EnsureApplication();
    ASSERT_TRUE(station.Start(0));
    ini = dir / "vmClient.ini";
    WritePrivateProfileString("行情主站", "当前站", "0", ini.c_str());
    WriteStation(0, "127.0.0.1", station.Port());
    ASSERT_EQ(VMDllInit(ini.c_str()), 1);
    ASSERT_TRUE(owner.Create());
}

void LinkTest::TearDown() {
    owner.onNote = nullptr;  // it may hold what the test body kept on its stack
    // Closing and the last pump happen while the owner window still exists, since members are
    // destroyed only after TearDown.
    VMCloseAll(nullptr);
    platform::ProcessPendingEvents();
}

void LinkTest::WriteStation(int n, const char* address, UINT port) {
    CString key;
    key.Format("Address%d", n);
    WritePrivateProfileString("行情主站", key, address, ini.c_str());
    key.Format("Port%d", n);
    CString value;
    value.Format("%u", port);
    // A null value deletes the key, so port 0 also removes a port written earlier.
    WritePrivateProfileString("行情主站", key, port ? value.c_str() : nullptr, ini.c_str());
}

// The struct keeps the caller's pointers, so both strings must outlive the VMConnect call.
VMConnectParams LinkTest::Params(const char* user, const char* password) {
    VMConnectParams p {};
    p.section = "行情主站";
    p.protocol = "TCP/IP";
    p.user = user;
    p.password = password;
    p.loginType = 11;
    p.owner = owner.GetSafeHwnd();
    p.outHandle = &hLink;
    p.clientValue = 462;
    return p;
}

VMHANDLE LinkTest::Connect(const char* user, const char* password) {
    VMConnectParams p = Params(user, password);
    EXPECT_EQ(VMConnect(&p), 1);
    return hLink;
}

VMHANDLE LinkTest::ConnectAndLogIn() {
    VMHANDLE h = Connect();
    EXPECT_TRUE(Pump([&] { return owner.Count(VMN_LOGGED_IN) > 0; }));
    // The two ends learn of the login through separate events, so both are awaited.
    EXPECT_TRUE(PumpStation(StationLogEntry::kLogin, 1));
    return h;
}

bool LinkTest::Pump(const std::function<bool()>& done, int timeoutMs) {
    return platform::PumpUntil(done, timeoutMs);
}

void LinkTest::PumpFor(int ms) {
    // The condition is never true, so this runs for the full time; it gives unwanted notifications
    // a chance to show up.
    platform::PumpUntil([] { return false; }, ms);
}

bool LinkTest::PumpStation(StationLogEntry::Kind kind, int n, int timeoutMs) {
    return Pump([&] { return station.Count(kind) >= n; }, timeoutMs);
}

CStationSession& LinkTest::Session() {
    CStationSession* s = station.LastSession();
    EXPECT_NE(s, nullptr);
    return *s;
}

std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts) {
    std::vector<BYTE> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Bytes that never hold the alive byte or the frame mark, so that they stand for plain data.
std::vector<BYTE> Pattern(int n, int seed) {
    std::vector<BYTE> out((size_t)n);
    // Values stay within 0 to 239. Seed 1 gives 1, 8, 15 and so on; with seed 2, index 34 makes
    // 240 and wraps to 0.
    for (int i = 0; i < n; ++i) out[(size_t)i] = (BYTE)((i * 7 + seed) % 0xF0);
    return out;
}
