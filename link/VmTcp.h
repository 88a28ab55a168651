#pragma once
// The link library's interface: one framed TCP link per VMConnect to a market-data station,
// reported to an owner window as the registered message "VM Message" (WM_LINK_NOTIFY) with a
// VMNotify record in lParam.
//
// The records below live only in memory, so they hold native pointers; each record's size
// field is the sizeof of its kind's struct. A record and the data it points to belong to the
// library and are valid only while the message is handled.
#include "platform/core/Types.h"

// Connection handle: never dereferenced by callers, never reused by the library, so a stale
// handle is answered with VM_ERR_BAD_HANDLE and can still be compared.
typedef struct VMHANDLE__* VMHANDLE;

// Name of the registered window message that carries the notifications.
#define VM_MESSAGE_NAME "VM Message"
// wParam of the notification of a received alive byte (lParam 0); every record has wParam 0.
#define VM_ALIVE_WPARAM 168

// Last-error codes (VMGetLastError).
#define VM_OK 0
#define VM_ERR_FAILED 1
#define VM_ERR_BAD_HANDLE 2
#define VM_ERR_NO_ADDRESS 3
#define VM_ERR_NO_MEMORY 4
#define VM_ERR_UNSUPPORTED 5
#define VM_ERR_NOT_LOGGED_IN 6

// Notification kinds.
#define VMN_FAILED 1
#define VMN_CLOSED 2
#define VMN_CONNECTING 4
#define VMN_LOGGED_IN 8
#define VMN_DATA 16
#define VMN_SEND 32
#define VMN_ALL_CLOSED 64

// Events of VMN_DATA.
#define VMN_DATA_HEADER 1    // a frame header arrived: a payload begins
#define VMN_DATA_PART 2      // part of the payload arrived
#define VMN_DATA_COMPLETE 4  // the frame is complete
// Events of VMN_SEND.
#define VMN_SEND_QUEUED 1
#define VMN_SEND_PART 2
#define VMN_SEND_DONE 4
#define VMN_SEND_FAILED 8

#pragma pack(push, 1)

// Parameters of VMConnect.
struct VMConnectParams {
    const char* section;    // INI section of the station list ("行情主站")
    const char* protocol;   // "TCP/IP"; not read
    const char* user;       // NUL-terminated
    const char* password;   // NUL-terminated
    int16_t loginType;      // first byte of the login message
    HWND owner;             // receives the notifications
    VMHANDLE* outHandle;    // the new handle is stored here (null on failure)
    int32_t clientValue;    // sent at the end of the login message
};

// Filled by VMGetMyCaps.
struct VMCaps {
    const char* name;         // "VM TCPIP"
    const char* protocol;     // "TCP/IP"
    const char* description;  // "Internet TCP/IP"
    BYTE flags[5];            // 1, 1, 1, 0, 0
};

// The head every record begins with.
struct VMNotify {
    int32_t size;  // sizeof the kind's record
    int32_t kind;
    VMHANDLE connection;  // null for VMN_ALL_CLOSED
};

struct VMNotifyFailed {  // VMN_FAILED
    int32_t size;
    int32_t kind;
    VMHANDLE connection;
    BYTE duringLogin;    // the login message was sent and not yet answered
    const char* text;    // the station's refusal text (GBK), or null
};

struct VMNotifyClosed {  // VMN_CLOSED
    int32_t size;
    int32_t kind;
    VMHANDLE connection;
    int32_t byPeer;      // 1 the peer closed or the link failed, 0 closed by this side
};

struct VMNotifyLoggedIn {  // VMN_LOGGED_IN: the fields of the station's login reply
    int32_t size;
    int32_t kind;
    VMHANDLE connection;
    int32_t flags;          // reply bytes 1-2, unsigned
    int16_t serverId;       // bytes 3-4
    int32_t newestVersion;  // bytes 5-8, 0 when the reply is shorter
    int32_t minVersion;     // bytes 9-12, 0 when the reply is shorter
};

// VMN_DATA and VMN_SEND. For VMN_SEND, total and done both hold the frame length with its
// header and data points at the frame bytes.
struct VMNotifyData {
    int32_t size;
    int32_t kind;
    VMHANDLE connection;
    int32_t event;       // VMN_DATA_... or VMN_SEND_...
    BYTE reserved;       // always 0
    int32_t total;       // payload length
    int32_t done;        // payload bytes received so far
    const BYTE* data;    // payload buffer (complete at VMN_DATA_COMPLETE)
};

#pragma pack(pop)

static_assert(sizeof(VMNotify) == 16);
static_assert(offsetof(VMNotifyFailed, text) == 17);
static_assert(sizeof(VMNotifyClosed) == 20);
static_assert(sizeof(VMNotifyLoggedIn) == 30);
static_assert(offsetof(VMNotifyData, total) == 21);
static_assert(sizeof(VMNotifyData) == 37);

extern "C" {

// Keeps the profile INI and registers the notification message; 0 when the socket layer did
// not start. Connections of an earlier call are closed silently.
LIRANO_EXPORT int VMDllInit(const char* iniPath);
// 1 when the connect was started (notifications follow), 0 with the last error set.
LIRANO_EXPORT int VMConnect(VMConnectParams* params);
LIRANO_EXPORT int VMIsConnect(VMHANDLE connection);
LIRANO_EXPORT int VMDisconnect(VMHANDLE connection);
LIRANO_EXPORT int VMSendData(VMHANDLE connection, const void* data, int length);
LIRANO_EXPORT int VMSendFile();
LIRANO_EXPORT int VMGetLastError();
// Communication settings of the station list (section "行情主站"); 1 when ended with OK.
LIRANO_EXPORT int VMSetCommOptions(const char* section, HWND parent);
// Closes every connection, then sends VMN_ALL_CLOSED to owner when it is a window.
LIRANO_EXPORT int VMCloseAll(HWND owner);
LIRANO_EXPORT VMCaps* VMGetMyCaps(VMCaps* caps);
LIRANO_EXPORT void VMSendAliveSign();

}
