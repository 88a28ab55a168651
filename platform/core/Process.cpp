/*
 * Finds the user's folders and starts programs through POSIX calls. Paths and arguments arrive as
 * GBK and are converted before the system sees them; folder paths are converted back to GBK on the
 * way out. Nothing is remembered between calls, so each one reads the environment or the file
 * system again.
 */
#include "platform/core/Process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/core/File.h"
#include "platform/core/Gbk.h"

extern char** environ;

namespace {

std::string HomeDir() {
    const char* home = getenv("HOME");
    return home && *home ? home : "/";
}

// The desktop folder the user's desktop names in user-dirs.dirs, else ~/Desktop.
std::string DesktopDir() {
    std::string home = HomeDir();
    const char* config = getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as if it were unset.
    std::string dirs = (config && *config == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    if (FILE* f = fopen(dirs.c_str(), "r")) {
        char line[1024];
        std::string found;
        while (fgets(line, sizeof line, f)) {
            const char* key = "XDG_DESKTOP_DIR=\"";
            if (strncmp(line, key, strlen(key)) != 0) continue;
            std::string value(line + strlen(key));
            size_t end = value.find('"');
            if (end == std::string::npos) continue;
            value.resize(end);
            // With HOME=/home/user, the value "$HOME/Desk" becomes /home/user/Desk. Only an
            // absolute result is kept, and a later valid line replaces an earlier one.
            if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
            if (!value.empty() && value[0] == '/') found = value;
        }
        fclose(f);
        if (!found.empty()) return found;
    }
    return home + "/Desktop";
}

}  // namespace

BOOL SHGetSpecialFolderPath(HWND, char* path, int csidl, BOOL create) {
    if (!path) return FALSE;
    std::string dir;
    switch (csidl) {
    case CSIDL_DESKTOPDIRECTORY: dir = DesktopDir(); break;
    case CSIDL_PROGRAMS: dir = HomeDir() + "/.local/bin"; break;
    case CSIDL_COMMON_PROGRAMS: dir = "/usr/local/bin"; break;
    default: return FALSE;
    }
    std::string gbk = platform::Utf8ToGbk(dir);
    // The limit counts GBK bytes and leaves room for the terminating zero, so the caller's buffer
    // must hold MAX_PATH bytes. On FALSE it stays untouched.
    if (gbk.size() >= MAX_PATH) return FALSE;
    if (create) CreateDirectoryTree(gbk.c_str());
    memcpy(path, gbk.c_str(), gbk.size() + 1);
    return TRUE;
}

namespace platform {

bool IsExecutableFile(const char* path) {
    std::string native = NativePath(path);
    struct stat st;
    // The regular-file test is needed because access with X_OK also succeeds on folders that may
    // be entered.
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(native.c_str(), X_OK) == 0;
}

bool StartProgram(const char* path, const std::vector<CString>& args, const char* workDir) {
    std::string program = NativePath(path);
    if (program.empty()) return false;
    std::vector<std::string> argStrings { program };
    for (const CString& a : args) argStrings.push_back(GbkToUtf8(a.view()));
    // argv holds pointers into argStrings, so it is filled only after that vector is complete; a
    // later push_back could move the strings.
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string dir = workDir && *workDir ? NativePath(workDir) : std::string();
    // The folder changes in the child only; this process keeps its own.
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // Nobody waits for the program; this keeps it from lingering as a zombie when it ends.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool MakeExecutable(const char* path) {
    std::string native = NativePath(path);
    struct stat st {};
    if (native.empty() || ::stat(native.c_str(), &st) != 0) return false;
    // Adds the owner's bit to the present mode: 0644 becomes 0744.
    return ::chmod(native.c_str(), st.st_mode | S_IXUSR) == 0;
}

}  // namespace platform
