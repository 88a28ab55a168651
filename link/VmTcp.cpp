// The exported operations, the connection registry, the last-error code and the library's
// start-up.
#include "link/VmTcp.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "link/CommSettingsDlg.h"
#include "link/VMConnection.h"
#include "platform/core/DataProtection.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/net/WinSock.h"
#include "platform/wm/Wnd.h"

namespace {

// Library-wide state; one instance in the process.
struct LinkLibrary {
    bool bSocketReady { false };
    CString strProfile;
    UINT nMessageId { 0 };
    int32_t nLastError { VM_OK };
    std::vector<std::unique_ptr<VMConnection>> registry;   // in connect order
    std::vector<std::unique_ptr<VMConnection>> forgotten;  // closing silently after a re-init
    uintptr_t nNextHandle { 0x10000 };

    // At unload nobody is left to read a report: close what is still open silently.
    ~LinkLibrary() {
        for (auto& p : registry) p->Forget();
        for (auto& p : forgotten) p->Forget();
    }
};

LinkLibrary& Lib() {
    static LinkLibrary lib;
    return lib;
}

const char kSocketInitFailed[] = "Windows 通信端口初始化失败。";

// The library's application object: starts the socket layer when the library is loaded.
class CVmTcpApp {
public:
    CVmTcpApp() {
        if (AfxSocketInit()) {
            Lib().bSocketReady = true;
            return;
        }
        ::MessageBox(nullptr, kSocketInitFailed, nullptr, MB_OK | MB_ICONHAND);
        Lib().bSocketReady = false;
    }
};

CVmTcpApp theApp;

VMConnection* Find(VMHANDLE hConnection) {
    for (auto& p : Lib().registry) {
        if (p->Handle() == hConnection) return p.get();
    }
    return nullptr;
}

// An export's connection; an unknown handle sets the last error.
VMConnection* FindOrFail(VMHANDLE hConnection) {
    VMConnection* p = Find(hConnection);
    Lib().nLastError = p ? VM_OK : VM_ERR_BAD_HANDLE;
    return p;
}

// Each call may close its connection and remove it from the registry: walks a copy of the
// handles and skips the ones gone meanwhile.
template <class Fn>
void ForEachConnection(Fn fn) {
    std::vector<VMHANDLE> handles;
    for (auto& p : Lib().registry) handles.push_back(p->Handle());
    for (VMHANDLE h : handles) {
        if (VMConnection* p = Find(h)) fn(p);
    }
}

bool Remove(std::vector<std::unique_ptr<VMConnection>>& list, VMConnection* pConnection) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == pConnection) {
            std::unique_ptr<VMConnection> gone = std::move(*it);
            list.erase(it);
            return true;  // destroyed here
        }
    }
    return false;
}

// Every connection's close handler: the handle is invalid once its close has been reported.
void OnConnectionClosed(VMConnection* pConnection) {
    if (!Remove(Lib().registry, pConnection)) Remove(Lib().forgotten, pConnection);
}

// The whole value: a value longer than a buffer is refused where it is used, never cut here.
CString ProfileString(const char* section, const char* key) {
    return GetPrivateProfileCString(section, key, "", Lib().strProfile);
}

int ProfileInt(const char* section, const char* key, int def) {
    return (int)GetPrivateProfileInt(section, key, def, Lib().strProfile);
}

// "PWD" of [ProxySet], unprotected. A value that does not unprotect is used as it stands; when
// it is an older clear value it is written back protected, so that it stays in the clear no
// longer. One protected for someone else is left alone.
CString ProxyPassword() {
    CString stored = ProfileString("ProxySet", "PWD");
    CString clear;
    if (platform::UnprotectSettingText(stored, clear)) return clear;
    if (!stored.IsEmpty() && !platform::IsProtectedSettingText(stored)) {
        CString sealed = platform::ProtectSettingText(stored);
        if (!sealed.IsEmpty()) WritePrivateProfileString("ProxySet", "PWD", sealed, Lib().strProfile);
    }
    return stored;
}

}  // namespace

extern "C" {

int VMDllInit(const char* iniPath) {
    LinkLibrary& lib = Lib();
    if (!lib.bSocketReady) {
        lib.nLastError = VM_OK;
        return 0;
    }
    lib.nMessageId = ::RegisterWindowMessage(VM_MESSAGE_NAME);
    // Connections of an earlier start close without reports: their owner has started over.
    std::vector<std::unique_ptr<VMConnection>> old;
    old.swap(lib.registry);
    for (auto& p : old) {
        if (p->Forget()) {
            p.reset();
        } else {
            lib.forgotten.push_back(std::move(p));  // its notification is still running
        }
    }
    lib.strProfile = iniPath;
    lib.nLastError = VM_OK;
    return 1;
}

int VMConnect(VMConnectParams* params) {
    LinkLibrary& lib = Lib();
    lib.nLastError = VM_OK;
    if (!params) {
        lib.nLastError = VM_ERR_FAILED;
        return 0;
    }
    if (params->outHandle) *params->outHandle = nullptr;
    const char* section = params->section ? params->section : "";

    int n = ProfileInt(section, "当前站", 0);
    CString key;
    key.Format("Address%d", n);
    CString address = ProfileString(section, key);
    if (address.IsEmpty()) {
        lib.nLastError = VM_ERR_NO_ADDRESS;
        return 0;
    }
    key.Format("Port%d", n);
    UINT port = (UINT)ProfileInt(section, key, 8000);

    VMHANDLE hConnection = (VMHANDLE)lib.nNextHandle++;
    std::unique_ptr<VMConnection> pNew(new (std::nothrow)
                                           VMConnection(params->owner, lib.nMessageId, OnConnectionClosed, hConnection));
    if (!pNew) {
        lib.nLastError = VM_ERR_NO_MEMORY;
        return 0;
    }
    VMConnection* pConnection = pNew.get();
    pConnection->SetClientValue(params->clientValue);
    if (params->outHandle) *params->outHandle = hConnection;
    lib.registry.push_back(std::move(pNew));

    int used = ProfileInt("ProxySet", "Used", 0);
    CString proxyAddress = ProfileString("ProxySet", "Address");
    int proxyPort = ProfileInt("ProxySet", "port", 0);
    CString proxyUser = ProfileString("ProxySet", "ID");
    CString proxyPassword = ProxyPassword();

    int started;
    if (used != 0) {
        started = pConnection->ConnectViaProxy(address, port, params->user, params->password, params->loginType,
                                               proxyAddress, (UINT)proxyPort, used, proxyUser, proxyPassword);
    } else {
        started = pConnection->ConnectDirect(address, port, params->user, params->password, params->loginType);
    }
    if (started) {
        lib.nLastError = VM_OK;  // the connection may be gone already: it reported that itself
        return 1;
    }
    // Not started: its socket exists, so destroying it posts VMN_FAILED.
    if (params->outHandle) *params->outHandle = nullptr;
    Remove(lib.registry, pConnection);
    lib.nLastError = VM_ERR_FAILED;
    return 0;
}

int VMIsConnect(VMHANDLE connection) {
    VMConnection* p = FindOrFail(connection);
    return p && p->IsLoggedIn() ? 1 : 0;
}

int VMDisconnect(VMHANDLE connection) {
    VMConnection* p = FindOrFail(connection);
    if (!p) return 0;
    p->CloseLocally();  // reported later; the object may be gone now
    return 1;
}

int VMSendData(VMHANDLE connection, const void* data, int length) {
    VMConnection* p = FindOrFail(connection);
    if (!p) return 0;
    if (!p->IsLoggedIn()) {
        Lib().nLastError = VM_ERR_NOT_LOGGED_IN;
        return 0;
    }
    if (!p->QueueFrame(data, length)) {
        Lib().nLastError = VM_ERR_FAILED;
        return 0;
    }
    Lib().nLastError = VM_OK;
    return 1;
}

int VMSendFile() {
    Lib().nLastError = VM_ERR_UNSUPPORTED;
    return 0;
}

int VMGetLastError() { return Lib().nLastError; }

int VMSetCommOptions(const char* section, HWND parent) {
    Lib().nLastError = VM_OK;
    if (!section || std::strcmp(section, "行情主站") != 0) return 0;
    CCommSettingsDlg dlg(section, Lib().strProfile, CWnd::FromHandle(parent));
    INT_PTR result = dlg.DoModal();
    Lib().nLastError = VM_OK;
    return result == IDOK ? 1 : 0;
}

int VMCloseAll(HWND owner) {
    LinkLibrary& lib = Lib();
    lib.nLastError = VM_OK;
    ForEachConnection([](VMConnection* p) { p->CloseLocally(); });
    if (!::IsWindow(owner)) return 0;
    VMNotify rec { (int32_t)sizeof(VMNotify), VMN_ALL_CLOSED, nullptr };
    return (int)::SendMessage(owner, lib.nMessageId, 0, (LPARAM)&rec);
}

VMCaps* VMGetMyCaps(VMCaps* caps) {
    Lib().nLastError = VM_OK;
    if (!caps) return nullptr;
    caps->name = "VM TCPIP";
    caps->protocol = "TCP/IP";
    caps->description = "Internet TCP/IP";
    const BYTE flags[5] = { 1, 1, 1, 0, 0 };
    for (int i = 0; i < 5; ++i) caps->flags[i] = flags[i];
    return caps;
}

void VMSendAliveSign() {
    ForEachConnection([](VMConnection* p) { p->SendAliveSign(); });
}

}  // extern "C"
