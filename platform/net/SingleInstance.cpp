#include "platform/net/SingleInstance.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/EventLoop.h"

namespace platform {
namespace {

// Abstract socket names vanish with their process: no stale files after a crash.
sockaddr_un AddressFor(const char* name, socklen_t* length) {
    std::string id = "lirano-" + std::to_string(getuid()) + "-" + std::to_string(std::hash<std::string>()(name));
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    addr.sun_path[0] = '\0';
    std::memcpy(addr.sun_path + 1, id.data(), std::min(id.size(), sizeof addr.sun_path - 2));
    *length = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + std::min(id.size(), sizeof addr.sun_path - 2));
    return addr;
}

// The names claimed here, each with the process that holds it (a forked child holds none of
// its parent's) and the callback its claim runs now.
struct Claim {
    pid_t owner;
    std::shared_ptr<std::function<void()>> slot;
};
std::map<std::string, Claim>& Claims() {
    static std::map<std::string, Claim> claims;
    return claims;
}

bool AskRunningInstance(const sockaddr_un& addr, socklen_t length) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A connection is the request: the first instance activates when it accepts it.
    bool asked = connect(fd, (const sockaddr*)&addr, length) == 0;
    close(fd);
    return asked;
}

}  // namespace

bool ClaimSingleInstance(const char* name, std::function<void()> onActivate) {
    EnsureApplication();
    // This process is no other instance: a name it holds already is claimed again at once.
    auto held = Claims().find(name ? name : "");
    if (held != Claims().end() && held->second.owner == getpid()) {
        *held->second.slot = std::move(onActivate);
        return true;
    }
    socklen_t length = 0;
    sockaddr_un addr = AddressFor(name ? name : "", &length);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return true;  // nothing to hold the claim with: do not stop the program
    if (bind(fd, (const sockaddr*)&addr, length) != 0) {
        close(fd);
        return !AskRunningInstance(addr, length);
    }
    listen(fd, 4);
    auto slot = std::make_shared<std::function<void()>>(std::move(onActivate));
    Claims()[name ? name : ""] = Claim { getpid(), slot };
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);  // lives with the process
    QObject::connect(notifier, &QSocketNotifier::activated, [fd, slot]() {
        int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) return;
        close(peer);
        if (*slot) (*slot)();
    });
    return true;
}

}  // namespace platform
