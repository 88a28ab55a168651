/*
 * Gives the program Windows-style file calls over POSIX. Paths arrive as GBK with '\' or '/', go
 * through NativePath to become UTF-8 names as they are spelled on disk, and go back through
 * ToProgramPath where a call reports a path. Whole-file replacement runs through WriteReplacement,
 * which fills and syncs a temporary file beside the target before a rename puts it in place. CFile
 * owns one descriptor, CStdioFile adds a read-ahead buffer over it, CFileFind walks a listing
 * taken in one go, and CFileMapping holds one mapped view. A test hook shared by the process can
 * refuse many of the changing operations through AllowFileOp.
 */
#include "platform/core/File.h"

#include <dirent.h>
#include <pwd.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/core/Gbk.h"
#include "platform/core/detail/FileUtil.h"

namespace platform::detail {
namespace {

// The tests' watch over the files of one folder (SetFileOpHook).
struct FileOpHook {
    // Guards folder and hook, which have to change together.
    std::mutex mtx;
    std::string folder;
    std::function<bool(FileOp, const std::string&)> hook;
    // Lets FileOpWatched and AllowFileOp return without taking the mutex while no hook is
    // installed.
    std::atomic<bool> bSet { false };
};

FileOpHook& TheFileOpHook() {
    static FileOpHook h;
    return h;
}

}  // namespace
}  // namespace platform::detail

namespace platform {

namespace {

// '\' becomes '/' except where it is the trail byte of a double-byte character.
std::string ToSlashes(std::string_view gbk) {
    std::string out(gbk);
    for (size_t i = 0; i < out.size();) {
        size_t n = GbkCharLength(out, i);
        if (n == 1 && out[i] == '\\') out[i] = '/';
        i += n;
    }
    return out;
}

// The program's form of a native path: GBK with '\' separators.
std::string ToProgramPath(std::string_view native) {
    std::string out = Utf8ToGbk(native);
    // GBK and GB18030 bytes never hold 0x2F, so every '/' is a separator.
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

// lstat does not follow links, so a dangling link counts as present and NativePath keeps its name
// as written.
bool Exists(const std::string& native) {
    struct stat st;
    return lstat(native.c_str(), &st) == 0;
}

// Names on disk are UTF-8, whose multi-byte sequences hold no ASCII bytes, so folding ASCII
// letters byte by byte is safe here.
bool EqualsNoCaseUtf8(std::string_view a, std::string_view b) {
    // Folding ASCII letters leaves the byte count unchanged, so names of different length cannot
    // match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

// The entry of `dir` that equals `name` but for the case of ASCII letters; the smallest such
// name when several do, so the choice does not depend on the order of the folder.
std::string FindNoCase(const std::string& dir, std::string_view name) {
    // An empty dir stands for the current folder, which is what NativePath passes for the first
    // component of a relative path. A folder that cannot be opened gives the same empty answer as
    // no match.
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string best;
    while (dirent* e = readdir(d)) {
        std::string_view entry(e->d_name);
        // Bytes are compared, so capitals come first: with both "ReadMe" and "README" present, a
        // search for "readme" yields "README".
        if (EqualsNoCaseUtf8(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    closedir(d);
    return best;
}

// When found is false the other fields keep their zero defaults and mean nothing.
struct DirEntryInfo {
    bool found { false };
    bool isDir { false };
    ULONGLONG size { 0 };
    long long mtime { 0 };
};

DirEntryInfo StatEntry(const std::string& native) {
    DirEntryInfo info;
    struct stat st;
    // stat describes what a link points to; the lstat after it catches a dangling link, which is
    // then reported as an entry of its own that is not a folder.
    if (stat(native.c_str(), &st) != 0 && lstat(native.c_str(), &st) != 0) return info;
    info.found = true;
    info.isDir = S_ISDIR(st.st_mode);
    info.size = (ULONGLONG)st.st_size;
    info.mtime = (long long)st.st_mtime;
    return info;
}

// Copies a program-side string into a caller's buffer the Win32 way: the length without the
// terminator when it fits, else the size needed with the terminator (buffer untouched).
DWORD CopyOutPath(const std::string& s, char* buffer, DWORD size) {
    // For a 4-byte path, size 5 copies it and returns 4, while size 4 copies nothing and returns
    // 5. A null buffer asks for the needed size.
    if (!buffer || size < s.size() + 1) return (DWORD)s.size() + 1;
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return (DWORD)s.size();
}

// Index of the last separator ('\' or '/') of a GBK path, npos when none.
size_t LastSeparator(std::string_view gbk) {
    size_t last = std::string_view::npos;
    // The scan has to run forward from the start: looking at a byte from the end, one cannot tell
    // a real '\' from the second half of a double-byte character.
    for (size_t i = 0; i < gbk.size();) {
        size_t n = GbkCharLength(gbk, i);
        if (n == 1 && (gbk[i] == '\\' || gbk[i] == '/')) last = i;
        i += n;
    }
    return last;
}

}  // namespace

CString ShownPath(const char* path) { return CString(ToSlashes(path ? path : "")); }

// Turns a program path into the name on disk. The path as written is tried first, which spares the
// folder scans in the usual case. With data/conf.ini on disk, "Data\Conf.INI" comes back as
// "data/conf.ini". Null or empty input gives an empty string, which the callers here treat as
// failure.
std::string NativePath(const char* path) {
    if (!path || !*path) return {};
    std::string p = GbkToUtf8(ToSlashes(path));
    if (Exists(p)) return p;

    // Not there as written: walk it one component at a time, as Windows would find it.
    std::string out;
    size_t i = 0;
    if (p[0] == '/') {
        out = "/";
        i = 1;
    }
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string_view comp(p.data() + i, j - i);
        // Empty components, "." and ".." are copied without a lookup, since they have no spelling
        // to correct.
        if (!comp.empty() && comp != "." && comp != "..") {
            if (!Exists(out + std::string(comp))) {
                std::string found = FindNoCase(out, comp);
                // Folders found so far keep their spelling on disk, so a file about to be created
                // lands in the existing folder even when its case was written differently.
                if (found.empty()) return out + p.substr(i);  // the missing tail as written
                out += found;
            } else {
                out += comp;
            }
        } else {
            out += comp;
        }
        // A '/' is added just where the input had one, so a trailing separator survives and none
        // is invented.
        if (j < p.size()) out += '/';
        i = j + 1;
    }
    return out;
}

// Joins a relative path to the current folder: "./a.ini" in /srv becomes "/srv/a.ini". ".."
// components stay as they are, and when the current folder cannot be read the relative path is
// returned.
std::string AbsoluteNativePath(const char* path) {
    std::string native = NativePath(path);
    if (native.empty() || native[0] == '/') return native;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return native;
    std::string out = cwd;
    if (out.back() != '/') out += '/';
    // "./" at the start adds nothing to the name.
    size_t from = 0;
    while (native.compare(from, 2, "./") == 0) from += 2;
    return out + native.substr(from);
}

// lstat reports a link itself and not its target, so a link and the file it points to have
// different identities. On false, device and inode are left untouched.
bool FileIdentity(const char* path, uint64_t& device, uint64_t& inode) {
    const std::string native = NativePath(path);
    struct stat st;
    if (native.empty() || lstat(native.c_str(), &st) != 0) return false;
    device = (uint64_t)st.st_dev;
    inode = (uint64_t)st.st_ino;
    return true;
}

// Accepts a single name that can be appended to a folder without leaving it; the config file calls
// below depend on this check before they build a path.
bool IsSafeFileName(const char* name) {
    if (!name || !*name) return false;
    std::string_view s(name);
    if (s == "." || s == "..") return false;
    for (size_t i = 0; i < s.size();) {
        size_t n = GbkCharLength(s, i);
        unsigned char c = (unsigned char)s[i];
        // Tests apply to single-byte characters alone, because the second byte of a double-byte
        // character may have the value of '\' or '|' without being one.
        if (n == 1) {
            if (c < 0x20 || c == 0x7F) return false;
            // Separators, a drive's colon and the characters Windows never allows in a name
            // (wildcards among them, which would widen a file search).
            if (std::strchr("\\/:*?\"<>|", c)) return false;
        }
        i += n;
    }
    return true;
}

// Installs the hook, or removes it when given an empty function. The folder is compared as a plain
// leading string, so a trailing '/' is needed to confine it: "/tmp/a" also covers "/tmp/ab".
void SetFileOpHook(const std::string& nativeFolder, std::function<bool(FileOp, const std::string&)> hook) {
    detail::FileOpHook& h = detail::TheFileOpHook();
    std::lock_guard lock(h.mtx);
    h.folder = nativeFolder;
    h.hook = std::move(hook);
    // Stored after folder and hook are in place; the release pairs with the acquire loads in
    // FileOpWatched and AllowFileOp.
    h.bSet.store((bool)h.hook, std::memory_order_release);
}

// Reading does not create the config folder. out is cleared first, so a refused name or a file
// that cannot be opened leaves it empty.
bool ReadUserConfigFile(const char* name, std::string& out) {
    out.clear();
    if (!IsSafeFileName(name)) return false;
    return detail::ReadWholeFile(detail::UserConfigDir(false) + "/" + name, out);
}

// Creates the config folder when needed and leaves the file readable by its owner alone, whatever
// mode an older copy had.
bool WriteUserConfigFile(const char* name, std::string_view data) {
    if (!IsSafeFileName(name)) return false;
    return detail::WriteFileAtomically(detail::UserConfigDir(true) + "/" + name, data, 0600);
}

}  // namespace platform

using platform::NativePath;

// A mode of "rt" reaches fopen as "re". Line ends are not translated in either direction, so a
// file with "\r\n" shows the '\r' to the caller.
FILE* FileOpen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    std::string m;
    for (const char* p = mode; *p; ++p) {
        if (*p != 't') m += *p;  // Windows' text flag; line ends are the caller's business here
    }
    m += 'e';  // not inherited by programs we start
    std::string native = NativePath(path);
    if (native.empty()) return nullptr;
    return fopen(native.c_str(), m.c_str());
}

// Follows links, so a dangling link does not exist here although DeleteFile can still remove it.
BOOL PathFileExists(const char* path) {
    std::string native = NativePath(path);
    struct stat st;
    return !native.empty() && stat(native.c_str(), &st) == 0;
}

BOOL PathIsDirectory(const char* path) {
    std::string native = NativePath(path);
    struct stat st;
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

BOOL DeleteFile(const char* path) {
    std::string native = NativePath(path);
    struct stat st;
    // lstat looks at the link itself: a link to a folder may be deleted, while a real folder is
    // left to RemoveDirectory.
    if (native.empty() || lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return FALSE;
    // Asked after the checks, so the hook hears of a deletion just when one is about to be tried.
    if (!platform::detail::AllowFileOp(platform::FileOp::Delete, native)) return FALSE;
    return unlink(native.c_str()) == 0;
}

BOOL CopyFile(const char* from, const char* to, BOOL failIfExists) {
    std::string src = NativePath(from), dst = NativePath(to);
    if (src.empty() || dst.empty()) return FALSE;
    int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return FALSE;
    struct stat st, dstSt;
    // Folders, pipes and devices are refused; a read from a pipe could wait without end.
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return FALSE;
    }
    // Copying a file onto itself would truncate it before reading.
    if (stat(dst.c_str(), &dstSt) == 0 && dstSt.st_dev == st.st_dev && dstSt.st_ino == st.st_ino) {
        close(in);
        return FALSE;
    }
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    // Noted before the open, because afterwards the target exists in either case. It decides
    // whether a failed copy may be removed at the end.
    bool created = stat(dst.c_str(), &dstSt) != 0;
    int out = open(dst.c_str(), flags, st.st_mode & 0777);
    if (out < 0) {
        close(in);
        return FALSE;
    }
    std::vector<char> buf(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t r = read(in, buf.data(), buf.size());
        // A read broken off by a signal is repeated; 0 is the end of the file, and any other
        // negative result makes the copy fail.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) ok = false;
        if (r <= 0) break;
        if (!platform::detail::WriteAll(out, buf.data(), (size_t)r)) {
            ok = false;
            break;
        }
    }
    // Windows keeps the last-write time of the source on the copy.
    if (ok) {
        // Set after the last write, since a later write would move the modification time again. A
        // failure here does not fail the copy.
        struct timespec times[2] = { st.st_atim, st.st_mtim };
        futimens(out, times);
    }
    close(in);
    // close can report a write error that the kernel had put off, so its result counts toward
    // success.
    if (close(out) != 0) ok = false;
    if (!ok && created) unlink(dst.c_str());
    return ok;
}

BOOL MoveFile(const char* from, const char* to) {
    std::string src = NativePath(from), dst = NativePath(to);
    if (src.empty() || dst.empty()) return FALSE;
    if (!platform::detail::AllowFileOp(platform::FileOp::Rename, dst)) return FALSE;
    // The kernel checks for an existing target and renames in one step, so a target that is
    // already there is not replaced.
    if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without no-replace renames.
        struct stat st;
        // Plain rename would silently replace an existing target, so its presence is checked
        // first.
        if (lstat(dst.c_str(), &st) == 0) return FALSE;
        return rename(src.c_str(), dst.c_str()) == 0;
    }
    if (errno == EXDEV) {
        struct stat st;
        // EXDEV means the two paths lie on different file systems, where a move becomes copy and
        // delete. CopyFile carries over file contents alone, so folders and links are refused.
        if (lstat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
        // TRUE keeps the rule that a move does not overwrite. The source is deleted just when the
        // copy has succeeded.
        if (!CopyFile(from, to, TRUE)) return FALSE;
        return unlink(src.c_str()) == 0;
    }
    return FALSE;
}

// Replaces the whole file by way of a temporary one, keeping the permissions of an existing file.
// With length 0 data is not looked at and may be null; the result is an empty file.
BOOL ReplaceFileContents(const char* path, const void* data, size_t length) {
    std::string_view bytes(length ? (const char*)data : "", length);
    return platform::detail::WriteFileAtomically(NativePath(path), bytes) ? TRUE : FALSE;
}

// Same as ReplaceFileContents, but pause is called before each stretch of data and again before
// the sync and the rename, so a long write can be spread out.
BOOL ReplaceFileContentsPaced(const char* path, const void* data, size_t length, const std::function<void()>& pause) {
    std::string_view bytes(length ? (const char*)data : "", length);
    return platform::detail::WriteFileAtomically(NativePath(path), bytes, -1, &pause) ? TRUE : FALSE;
}

// Forces mode 0600 even when the file existed with wider permissions.
BOOL ReplacePrivateFileContents(const char* path, const void* data, size_t length) {
    std::string_view bytes(length ? (const char*)data : "", length);
    return platform::detail::WriteFileAtomically(NativePath(path), bytes, 0600) ? TRUE : FALSE;
}

// Makes a rename or creation in the folder durable; the replacing calls sync the file's contents
// but not the folder that holds its name. The folder of "a/b.ini" is "a", of "b.ini" ".", and of
// "/b.ini" "/".
BOOL FlushDirectoryOf(const char* path) {
    const std::string native = NativePath(path);
    if (native.empty()) return FALSE;
    const size_t slash = native.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
    // The '/' is added so that a hook folder written with a trailing '/' also matches the folder
    // itself.
    if (!platform::detail::AllowFileOp(platform::FileOp::SyncFolder, dir + "/")) return FALSE;
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FALSE;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok ? TRUE : FALSE;
}

// Makes one level only and fails when the name already exists; CreateDirectoryTree covers both
// cases.
BOOL CreateDirectory(const char* path, void* securityAttributes) {
    UNUSED_ALWAYS(securityAttributes);
    std::string native = NativePath(path);
    return !native.empty() && mkdir(native.c_str(), 0777) == 0;
}

BOOL RemoveDirectory(const char* path) {
    std::string native = NativePath(path);
    return !native.empty() && rmdir(native.c_str()) == 0;
}

BOOL CreateDirectoryTree(const char* path) {
    std::string native = NativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (native.empty()) return FALSE;
    // i runs up to and including the full length so that the last component is made too: "a/b"
    // makes "a" at i = 1 and "a/b" at i = 3.
    for (size_t i = 1; i <= native.size(); ++i) {
        if (i < native.size() && native[i] != '/') continue;
        std::string prefix = native.substr(0, i);
        // A doubled separator gives a prefix ending in '/', whose folder was already handled one
        // step earlier.
        if (prefix.back() == '/') continue;
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return FALSE;
    }
    // EEXIST above is also what a plain file of that name produces, so the end result is checked
    // to be a folder.
    return PathIsDirectory(path);
}

DWORD GetCurrentDirectory(DWORD size, char* buffer) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return 0;
    return platform::CopyOutPath(platform::ToProgramPath(cwd), buffer, size);
}

BOOL SetCurrentDirectory(const char* path) {
    std::string native = NativePath(path);
    return !native.empty() && chdir(native.c_str()) == 0;
}

DWORD GetTempPath(DWORD size, char* buffer) {
    const char* env = getenv("TMPDIR");
    // A relative TMPDIR is ignored, since its meaning would change with the current folder.
    std::string dir = (env && env[0] == '/') ? env : "/tmp";
    std::string s = platform::ToProgramPath(dir);
    // Callers may append a file name directly: "/var/tmp" is returned as "\var\tmp\".
    if (s.back() != '\\') s += '\\';
    return platform::CopyOutPath(s, buffer, size);
}

// Builds dir, prefix, four hex digits and ".TMP". With unique 0 it searches for a free number and
// leaves an empty file behind under that name; otherwise it just composes the name and touches no
// file. Returns the number used, and 0 for failure.
UINT GetTempFileName(const char* dir, const char* prefix, UINT unique, char* out) {
    if (!dir || !out) return 0;
    std::string base(dir);
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    base += platform::GbkCut(prefix ? prefix : "", 3);
    auto nameFor = [&](UINT n) {
        char hex[8];
        // Prefix "abc" with number 0x2A gives "abc002A.TMP"; just the low 16 bits of the number
        // take part.
        snprintf(hex, sizeof hex, "%.4X", n & 0xFFFF);
        return base + hex + ".TMP";
    };
    if (unique != 0) {
        std::string name = nameFor(unique);
        // out is taken to hold MAX_PATH bytes, so the name has to be shorter than that to leave
        // room for the terminator.
        if (name.size() >= MAX_PATH) return 0;
        std::memcpy(out, name.c_str(), name.size() + 1);
        return unique & 0xFFFF;
    }
    static std::atomic<UINT> counter { 0 };
    // The process id and the counter move the starting point, so processes and calls within the
    // same second tend not to try the same numbers.
    UINT start = ((UINT)getpid() * 31 + counter.fetch_add(1) * 7919u + (UINT)time(nullptr)) & 0xFFFF;
    for (UINT k = 0; k < 0x10000; ++k) {
        UINT n = (start + k) & 0xFFFF;
        // 0 is the failure result, so it cannot be handed out as a number.
        if (n == 0) continue;
        std::string name = nameFor(n);
        if (name.size() >= MAX_PATH) return 0;
        // O_EXCL makes testing and claiming the name one step: two callers cannot both get it. A
        // name already taken leads to the next number, while any other error, such as a missing
        // folder, ends the search.
        int fd = open(NativePath(name.c_str()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            std::memcpy(out, name.c_str(), name.size() + 1);
            return n;
        }
        if (errno != EEXIST) return 0;
    }
    return 0;
}

DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size) {
    UNUSED_ALWAYS(module);
    if (!buffer || size == 0) return 0;
    char exe[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length. The module
    // argument plays no part; the answer is the running executable.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return 0;
    std::string native(exe, (size_t)n);
    // An executable replaced while running (the updater does that) reads as "... (deleted)".
    static const std::string_view kDeleted = " (deleted)";
    if (native.size() > kDeleted.size() && native.ends_with(kDeleted)) native.resize(native.size() - kDeleted.size());
    std::string s = platform::ToProgramPath(native);
    // Strictly less, because the terminator needs one byte of the buffer.
    if (s.size() < size) {
        std::memcpy(buffer, s.c_str(), s.size() + 1);
        return (DWORD)s.size();
    }
    // Truncated, terminated, and the buffer size returned, as Windows does.
    size_t cut = platform::GbkCutLength(s, size - 1);
    std::memcpy(buffer, s.data(), cut);
    // The cut may fall short of size - 1 so as not to split a double-byte character; clearing the
    // rest terminates the text either way.
    std::memset(buffer + cut, 0, size - cut);
    return size;
}

// Returns -1 when there is nothing to measure, which keeps a missing file apart from an empty one.
LONGLONG GetFileSizeByName(const char* path) {
    std::string native = NativePath(path);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0) return -1;
    return (LONGLONG)st.st_size;
}

// Works in two rounds: first every new content is written and synced to its own temporary file,
// then the renames follow. A full disk or a refused write therefore shows up before any target has
// changed.
BOOL ReplaceFiles(const char* const* paths, const std::string_view* contents, int count) {
    std::vector<std::string> targets(count), tmps(count);
    int written = 0;
    for (; written < count; ++written) {
        std::string native = NativePath(paths[written]);
        // A failing WriteReplacement removes its own temporary file, so just the first `written`
        // entries need cleaning up below.
        if (!platform::detail::WriteReplacement(native, contents[written], -1, targets[written], tmps[written]))
            break;
    }
    bool ok = written == count;
    for (int i = 0; i < written; ++i) {
        // After the first failure no further target is replaced and the remaining temporary files
        // are deleted. Targets renamed before that keep their new contents.
        if (ok && platform::detail::AllowFileOp(platform::FileOp::Rename, targets[i]) && rename(tmps[i].c_str(), targets[i].c_str()) == 0)
            continue;
        ok = false;
        unlink(tmps[i].c_str());
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// CFile

CFile::CFile(const char* path, UINT flags) { Open(path, flags); }

CFile::~CFile() { CFile::Close(); }

// Closes the current file before anything else, so after a failed Open the object is closed and
// does not hold the earlier file.
BOOL CFile::Open(const char* path, UINT flags, void* error) {
    UNUSED_ALWAYS(error);
    Close();
    int access = (flags & modeReadWrite) ? O_RDWR : (flags & modeWrite) ? O_WRONLY : O_RDONLY;
    int oflags = access | O_CLOEXEC;
    if (flags & modeAppend) oflags |= O_APPEND;
    const UINT share = flags & 0x0070;
    // The lock is taken by an open that writes and denies other writers. flock is advisory: it
    // keeps out other opens that ask for the same lock, not programs that ignore it.
    const bool bLockWriters = access != O_RDONLY && (share == shareDenyWrite || share == shareExclusive);
    bool bTruncate = false;
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate)) {
            bTruncate = true;
            if (access == O_RDONLY) oflags = (oflags & ~O_ACCMODE) | O_RDWR;  // truncating needs write
        }
    }
    // A locked open truncates only after it holds the lock: another writer's file stays whole.
    if (bTruncate && !bLockWriters) oflags |= O_TRUNC;
    std::string native = NativePath(path);
    if (native.empty()) return FALSE;
    const bool bWatched = platform::detail::FileOpWatched(native);
    // The hook hears of a creation just when the file is not there yet; opening an existing file
    // is no Create.
    if (bWatched && (oflags & O_CREAT) && !PathFileExists(path) && !platform::detail::AllowFileOp(platform::FileOp::Create, native))
        return FALSE;
    // The mode matters for a file this open creates, and the umask still applies to it. An
    // existing file keeps its permissions.
    int fd = open(native.c_str(), oflags, (flags & modePrivate) ? 0600 : 0666);
    if (fd < 0) return FALSE;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return FALSE;
    }
    // LOCK_NB fails at once instead of waiting for the other holder. Truncation comes second in
    // the condition, so it runs with the lock already held.
    if (bLockWriters && (flock(fd, LOCK_EX | LOCK_NB) != 0 || (bTruncate && ftruncate(fd, 0) != 0))) {
        close(fd);
        return FALSE;
    }
    // The members are filled in after the last check that can fail, so no error path has to undo
    // them.
    m_fd = fd;
    m_hFile = fd;
    m_nOpenFlags = flags;
    m_strPath = path;
    // Settled once at open: Write, SetLength and Flush consult the hook through this name, and a
    // hook installed later does not affect a file that is already open.
    if (bWatched) m_strWatched = native;
    return TRUE;
}

void CFile::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_hFile = hFileNull;
    m_nOpenFlags = 0;
    m_strPath.Empty();
    m_strWatched.clear();
}

// Comes back short of count at the end of the file or on a read error; the two look the same to
// the caller.
UINT CFile::Read(void* buffer, UINT count) {
    if (m_fd < 0 || !buffer || count == 0) return 0;
    return (UINT)platform::detail::ReadFull(m_fd, (char*)buffer, count);
}

BOOL CFile::Write(const void* buffer, UINT count) {
    if (m_fd < 0) return FALSE;
    // Writing nothing succeeds even with a null buffer, and the hook is not asked.
    if (count == 0) return TRUE;
    if (!buffer) return FALSE;
    if (!m_strWatched.empty() && !platform::detail::AllowFileOp(platform::FileOp::Write, m_strWatched)) return FALSE;
    return platform::detail::WriteAll(m_fd, (const char*)buffer, count);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    if (m_fd < 0) return (ULONGLONG)-1;
    // Any value other than end or current counts from the beginning. All ones is the failure
    // result.
    int whence = from == end ? SEEK_END : from == current ? SEEK_CUR : SEEK_SET;
    off_t r = lseek(m_fd, (off_t)offset, whence);
    return r < 0 ? (ULONGLONG)-1 : (ULONGLONG)r;
}

ULONGLONG CFile::GetLength() const {
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0) return 0;
    return (ULONGLONG)st.st_size;
}

BOOL CFile::SetLength(ULONGLONG length) {
    if (m_fd < 0) return FALSE;
    if (!m_strWatched.empty() && !platform::detail::AllowFileOp(platform::FileOp::Truncate, m_strWatched)) return FALSE;
    return ftruncate(m_fd, (off_t)length) == 0;
}

ULONGLONG CFile::GetPosition() const {
    if (m_fd < 0) return 0;
    off_t r = lseek(m_fd, 0, SEEK_CUR);
    return r < 0 ? 0 : (ULONGLONG)r;
}

// Writes go straight to the kernel; flushing means to the disk, as on Windows.
void CFile::Flush() {
    if (m_fd < 0) return;
    if (!m_strWatched.empty() && !platform::detail::AllowFileOp(platform::FileOp::Sync, m_strWatched)) return;
    fdatasync(m_fd);
}

CString CFile::GetFileName() const {
    size_t sep = platform::LastSeparator(m_strPath.view());
    // Without a separator the whole path is the name; "\dir\a.txt" gives "a.txt".
    return sep == std::string::npos ? m_strPath : m_strPath.Mid((int)sep + 1);
}

BOOL CFile::Rename(const char* from, const char* to) { return MoveFile(from, to); }

// ---------------------------------------------------------------------------------------------
// CStdioFile

void CStdioFile::DropReadAhead() {
    // The kernel's offset stands at the end of what was read ahead, not where the caller has got
    // to. With 8192 bytes read and 100 used, it is moved back by 8092 before the buffer is thrown
    // away.
    size_t ahead = m_buffer.size() - m_bufferPos;
    if (ahead > 0 && m_fd >= 0) lseek(m_fd, -(off_t)ahead, SEEK_CUR);
    m_buffer.clear();
    m_bufferPos = 0;
}

// Returns one line without its end, collecting pieces when a line spans several buffer fills.
// "a\r\nb" gives "a", then "b", then FALSE. A read error ends the text just as the end of the file
// does.
BOOL CStdioFile::ReadString(CString& line) {
    line.Empty();
    if (m_fd < 0) return FALSE;
    std::string text;
    bool any = false;
    for (;;) {
        if (m_bufferPos >= m_buffer.size()) {
            m_buffer.resize(8192);
            m_bufferPos = 0;
            ssize_t r;
            do {
                r = read(m_fd, m_buffer.data(), m_buffer.size());
            } while (r < 0 && errno == EINTR);
            m_buffer.resize(r > 0 ? (size_t)r : 0);
            if (r <= 0) break;
        }
        // Tells an empty line from no line: it stays false just when the very first read finds
        // nothing.
        any = true;
        const char* begin = m_buffer.data() + m_bufferPos;
        const char* nl = (const char*)std::memchr(begin, '\n', m_buffer.size() - m_bufferPos);
        if (nl) {
            text.append(begin, nl);
            m_bufferPos = (size_t)(nl - m_buffer.data()) + 1;
            // Checked on the collected line rather than the buffer, so a "\r\n" split between two
            // fills is still removed whole.
            if (!text.empty() && text.back() == '\r') text.pop_back();
            line = CString(std::move(text));
            return TRUE;
        }
        text.append(begin, m_buffer.size() - m_bufferPos);
        m_bufferPos = m_buffer.size();
    }
    // The last line without a line end.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    line = CString(std::move(text));
    return any;
}

// Outside binary mode a lone '\n' is written as "\r\n", while an existing "\r\n" is left as it is:
// "a\nb\r\n" becomes "a\r\nb\r\n".
void CStdioFile::WriteString(const char* text) {
    if (!text) return;
    if (m_nOpenFlags & typeBinary) {
        Write(text, (UINT)std::strlen(text));
        return;
    }
    std::string out;
    for (const char* p = text; *p; ++p) {
        // The test for the first character comes before p[-1], which would otherwise read in front
        // of the string.
        if (*p == '\n' && (p == text || p[-1] != '\r')) out += '\r';
        out += *p;
    }
    Write(out.data(), (UINT)out.size());
}

void CStdioFile::Close() {
    m_buffer.clear();
    m_bufferPos = 0;
    CFile::Close();
}

// Bytes that ReadString took ahead have to be given back first, or this read would skip them.
UINT CStdioFile::Read(void* buffer, UINT count) {
    DropReadAhead();
    return CFile::Read(buffer, count);
}

// Without the step back the data would land after the read-ahead, and later lines would come from
// a buffer that no longer matches the file.
BOOL CStdioFile::Write(const void* buffer, UINT count) {
    DropReadAhead();
    return CFile::Write(buffer, count);
}

// A relative move has to start from the caller's position: 10 forward from 100 is 110, not 8202 as
// it would be from the kernel's offset of 8192.
ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
    DropReadAhead();
    return CFile::Seek(offset, from);
}

// The buffer may hold bytes from beyond the new end, so it is dropped before the length changes.
BOOL CStdioFile::SetLength(ULONGLONG length) {
    DropReadAhead();
    return CFile::SetLength(length);
}

// Computes the caller's position without giving up the buffer: offset 8192 with 8092 bytes unread
// is position 100.
ULONGLONG CStdioFile::GetPosition() const {
    return CFile::GetPosition() - (ULONGLONG)(m_buffer.size() - m_bufferPos);
}

// ---------------------------------------------------------------------------------------------
// CFileFind

struct CFileFind::Impl {
    struct Entry {
        std::string name;  // GBK
        ULONGLONG size;
        bool isDir;
        long long mtime;
    };
    std::string root;  // the pattern's folder as the program wrote it, with its separator
    std::vector<Entry> entries;
    // -1 until the first FindNextFile, so the getters return empty values right after FindFile.
    int index { -1 };

    const Entry* Current() const {
        return index >= 0 && index < (int)entries.size() ? &entries[(size_t)index] : nullptr;
    }
};

namespace {

// '*' any run of characters, '?' one character; ASCII letters match either case and a
// double-byte character counts as one.
bool WildcardMatch(std::string_view pat, std::string_view name) {
    // Matches greedily and remembers the latest '*' in starP, with starN as the end of what it has
    // swallowed. On a mismatch that '*' takes one more character and matching resumes behind it.
    // "*b" against "abb" first pairs the middle 'b', finds the pattern used up, and then succeeds
    // with the last one. Earlier stars need no second try, since the latest one can absorb the
    // difference.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; };
    while (n < name.size()) {
        size_t nl = platform::GbkCharLength(name, n);
        if (p < pat.size() && pat[p] == '*') {
            starP = p++;
            starN = n;
            continue;
        }
        if (p < pat.size()) {
            size_t pl = platform::GbkCharLength(pat, p);
            bool same = pat[p] == '?' ||
                        (pl == nl && (pl == 2 ? pat.substr(p, 2) == name.substr(n, 2)
                                              : lower((unsigned char)pat[p]) == lower((unsigned char)name[n])));
            if (same) {
                // '?' is one byte in the pattern but may stand for a two-byte character in the
                // name, so the two positions advance by different amounts.
                p += pat[p] == '?' ? 1 : pl;
                n += nl;
                continue;
            }
        }
        if (starP == std::string_view::npos) return false;
        p = starP + 1;
        starN += platform::GbkCharLength(name, starN);
        n = starN;
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

// Windows lets "x.*" match "x" (the extension may be empty), so "*.*" matches every name.
bool NameMatches(std::string_view pat, std::string_view name) {
    if (WildcardMatch(pat, name)) return true;
    return pat.size() >= 2 && pat.ends_with(".*") && WildcardMatch(pat.substr(0, pat.size() - 2), name);
}

}  // namespace

CFileFind::CFileFind() : m_pImpl(new Impl) {}

CFileFind::~CFileFind() { delete m_pImpl; }

void CFileFind::Close() {
    m_pImpl->entries.clear();
    m_pImpl->root.clear();
    m_pImpl->index = -1;
}

// Reads the whole folder at once, so later changes on disk do not disturb the walk. TRUE means
// something matched, but no entry is current until FindNextFile is called. A null pattern lists
// everything, and a pattern ending in a separator has no name part and fails.
BOOL CFileFind::FindFile(const char* pattern) {
    Close();
    std::string pat = pattern ? pattern : "*.*";
    size_t sep = platform::LastSeparator(pat);
    // Kept as the caller wrote it so that GetFilePath answers in the same form; the corrected
    // native folder is used just for reading.
    std::string root = sep == std::string::npos ? std::string() : pat.substr(0, sep + 1);
    std::string namePattern = sep == std::string::npos ? pat : pat.substr(sep + 1);
    if (namePattern.empty()) return FALSE;

    std::string dir = root.empty() ? std::string(".") : NativePath(root.c_str());
    DIR* d = opendir(dir.c_str());
    if (!d) return FALSE;
    if (dir.back() != '/') dir += '/';
    while (dirent* e = readdir(d)) {
        std::string name = platform::Utf8ToGbk(e->d_name);
        if (!NameMatches(namePattern, name)) continue;
        platform::DirEntryInfo info = platform::StatEntry(dir + e->d_name);
        // An entry may vanish between the listing and this look at it; it is then left out.
        if (!info.found) continue;
        m_pImpl->entries.push_back({ std::move(name), info.size, info.isDir, info.mtime });
    }
    closedir(d);
    // A stable order, close to what an NTFS folder lists.
    std::sort(m_pImpl->entries.begin(), m_pImpl->entries.end(), [](const Impl::Entry& a, const Impl::Entry& b) {
        // Names equal but for case fall back to their bytes, so the order does not depend on how
        // the folder was read.
        std::string fa = platform::detail::GbkFoldCase(a.name), fb = platform::detail::GbkFoldCase(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    m_pImpl->root = root;
    return !m_pImpl->entries.empty();
}

// Steps to the next entry and tells whether another one follows it, so the last entry arrives
// together with FALSE and still has to be used. With two entries the first call returns TRUE and
// the second FALSE. A further call stays on the last entry.
BOOL CFileFind::FindNextFile() {
    int count = (int)m_pImpl->entries.size();
    if (m_pImpl->index + 1 >= count) return FALSE;
    ++m_pImpl->index;
    return m_pImpl->index + 1 < count;
}

CString CFileFind::GetFileName() const {
    const Impl::Entry* e = m_pImpl->Current();
    return e ? CString(e->name) : CString();
}

CString CFileFind::GetFilePath() const {
    const Impl::Entry* e = m_pImpl->Current();
    return e ? CString(m_pImpl->root + e->name) : CString();
}

// Cuts at the last dot: "a.tar.gz" gives "a.tar".
CString CFileFind::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

ULONGLONG CFileFind::GetLength() const {
    const Impl::Entry* e = m_pImpl->Current();
    return e ? e->size : 0;
}

BOOL CFileFind::IsDirectory() const {
    const Impl::Entry* e = m_pImpl->Current();
    return e && e->isDir;
}

BOOL CFileFind::IsDots() const {
    const Impl::Entry* e = m_pImpl->Current();
    return e && e->isDir && (e->name == "." || e->name == "..");
}

long long CFileFind::GetLastWriteTime() const {
    const Impl::Entry* e = m_pImpl->Current();
    return e ? e->mtime : 0;
}

// ---------------------------------------------------------------------------------------------
// CFileMapping

void* CFileMapping::Open(const char* path, bool writable, size_t offset, size_t size) {
    // An earlier view ends here, even if the new open fails; pointers into it must not be used
    // afterwards.
    Close();
    std::string native = NativePath(path);
    if (native.empty()) return nullptr;
    int fd = open(native.c_str(), (writable ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    size_t fileSize = (size_t)st.st_size;
    // Size 0 asks for the rest of the file: 1000 bytes with offset 200 map 800. An offset at or
    // past the end leaves nothing, and that is refused because mmap does not accept a length of
    // zero.
    if (size == 0) size = fileSize > offset ? fileSize - offset : 0;
    if (size == 0 || offset + size < offset) {
        close(fd);
        return nullptr;
    }
    // Touching mapped pages past the end of a file raises SIGBUS, so a writable file is extended
    // to cover the view and a read-only request is refused.
    if (offset + size > fileSize) {
        if (!writable || ftruncate(fd, (off_t)(offset + size)) != 0) {
            close(fd);
            return nullptr;
        }
    }
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    // mmap needs an offset on a page boundary. With 4096-byte pages, offset 5000 and size 100
    // start at 4096 and map 1004 bytes, and the view begins 904 bytes in.
    size_t start = offset / page * page;
    size_t mapped = size + (offset - start);
    void* base = mmap(nullptr, mapped, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, (off_t)start);
    close(fd);  // the mapping keeps the file
    if (base == MAP_FAILED) return nullptr;
    m_pBase = base;
    m_nMapped = mapped;
    m_pView = (char*)base + (offset - start);
    m_nSize = size;
    return m_pView;
}

void CFileMapping::Close() {
    // Unmapping takes the page-aligned base and the full mapped length, not the view and size the
    // caller sees.
    if (m_pBase) munmap(m_pBase, m_nMapped);
    m_pBase = nullptr;
    m_pView = nullptr;
    m_nSize = 0;
    m_nMapped = 0;
}

// Waits until changed pages have been written. The base is used because msync also requires a
// page-aligned address.
BOOL CFileMapping::Flush() {
    if (!m_pBase) return FALSE;
    return msync(m_pBase, m_nMapped, MS_SYNC) == 0;
}

// ---------------------------------------------------------------------------------------------
// Shared whole-file helpers

namespace platform::detail {

bool FileOpWatched(const std::string& nativePath) {
    FileOpHook& h = TheFileOpHook();
    if (!h.bSet.load(std::memory_order_acquire)) return false;
    std::lock_guard lock(h.mtx);
    return h.hook && nativePath.compare(0, h.folder.size(), h.folder) == 0;
}

bool AllowFileOp(FileOp op, const std::string& nativePath) {
    FileOpHook& h = TheFileOpHook();
    if (!h.bSet.load(std::memory_order_acquire)) return true;
    std::function<bool(FileOp, const std::string&)> hook;
    {
        std::lock_guard lock(h.mtx);
        if (!h.hook || nativePath.compare(0, h.folder.size(), h.folder) != 0) return true;
        // Copied so that it runs after the lock is released: a hook that itself uses these file
        // calls or SetFileOpHook would otherwise block on the mutex.
        hook = h.hook;
    }
    return hook(op, nativePath);
}

// write may take less than it is given: if 4 of 10 bytes go out, the loop continues with the other
// 6. On false, part of the data may already be in the file.
bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= (size_t)w;
    }
    return true;
}

// Reads on after short reads until n bytes are there, the file ends or an error occurs, and
// returns the bytes obtained.
size_t ReadFull(int fd, char* p, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = read(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (r == 0) break;
        done += (size_t)r;
    }
    return done;
}

// Reads until the end is reported instead of relying on a file size. On failure out keeps what had
// arrived before the error.
bool ReadWholeFd(int fd, std::string& out) {
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) return true;
        out.append(buf, (size_t)r);
    }
}

bool ReadWholeFile(const std::string& nativePath, std::string& out) {
    out.clear();
    int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ReadWholeFd(fd, out);
    close(fd);
    return ok;
}

// Writes data to a temporary file ready to be renamed over target. On true the caller has to
// rename or delete tmp; on false no temporary file is left. A mode of 0 or more is set exactly,
// while a negative one keeps the permissions of an existing file and leaves a new one to the
// umask.
bool WriteReplacement(const std::string& nativePath, std::string_view data, int mode, std::string& target,
                      std::string& tmp, const std::function<void()>* pPause) {
    if (nativePath.empty()) return false;
    target = nativePath;
    // Resolves links so that the later rename replaces the file a link points to and the link
    // itself stays. For a file that does not exist yet the path is used as given.
    if (char* real = realpath(nativePath.c_str(), nullptr)) {
        target = real;
        free(real);
    }
    struct stat st;
    bool existed = stat(target.c_str(), &st) == 0;
    if (existed && !S_ISREG(st.st_mode)) return false;

    size_t slash = target.rfind('/');
    // The temporary file shares the target's folder because rename does not work across file
    // systems.
    std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    static std::atomic<unsigned> counter { 0 };
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[48];
        // The process id separates processes and the counter separates calls, as in
        // ".a.ini.123.0.tmp". A leftover of that name gives EEXIST, and the next number is tried.
        snprintf(suffix, sizeof suffix, ".%d.%u.tmp", (int)getpid(), counter.fetch_add(1));
        tmp = dir + "." + name + suffix;
        // 0666 lets the umask decide for a new file, as for any file the program creates.
        if (!AllowFileOp(FileOp::Create, tmp)) return false;
        // When a mode is requested the file starts at 0600, so a private content is not readable
        // by others before fchmod runs.
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode >= 0 ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = true;
    // fchmod is not subject to the umask, so the requested bits arrive unchanged.
    if (mode >= 0) ok = fchmod(fd, (mode_t)mode) == 0;
    else if (existed) ok = fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && AllowFileOp(FileOp::Write, tmp);
    if (pPause) {
        // A stretch at a time, each written out before the next is given to the kernel.
        constexpr size_t kStretch = 256 * 1024;
        // 600 KiB go out as 256, 256 and 88 KiB with a pause before each, and one more pause comes
        // before the final sync.
        for (size_t at = 0; ok && at < data.size(); at += kStretch) {
            (*pPause)();
            const size_t n = std::min(kStretch, data.size() - at);
            ok = platform::detail::WriteAll(fd, data.data() + at, n) &&
                 sync_file_range(fd, (off_t)at, (off_t)n, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0;
        }
        if (ok) (*pPause)();
    } else {
        ok = ok && platform::detail::WriteAll(fd, data.data(), data.size());
    }
    // Synced before any rename, so that after a crash the target's name does not lead to contents
    // that had not reached the disk.
    ok = ok && AllowFileOp(FileOp::Sync, tmp) && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (!ok) unlink(tmp.c_str());
    return ok;
}

// The rename switches from old to new contents in one step, so a reader finds one or the other but
// no mixture. If it is refused or fails, the temporary file goes and the old file stays as it was.
bool WriteFileAtomically(const std::string& nativePath, std::string_view data, int mode, const std::function<void()>* pPause) {
    std::string target, tmp;
    if (!WriteReplacement(nativePath, data, mode, target, tmp, pPause)) return false;
    if (pPause) (*pPause)();
    if (AllowFileOp(FileOp::Rename, target) && rename(tmp.c_str(), target.c_str()) == 0) return true;
    unlink(tmp.c_str());
    return false;
}

std::string UserConfigDir(bool create) {
    std::string base;
    const char* xdg = getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored; HOME comes next, then the home folder from the user
    // database. HOME=/srv/u gives /srv/u/.config/lirano.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw && pw->pw_dir ? pw->pw_dir : "/";
        }
        base = std::string(home) + "/.config";
    }
    std::string dir = base + "/lirano";
    if (create) {
        // The results are not checked: the folders usually exist already, and a real failure shows
        // when the file inside is opened.
        mkdir(base.c_str(), 0700);
        mkdir(dir.c_str(), 0700);
    }
    return dir;
}

std::string GbkFoldCase(std::string_view gbk) {
    std::string out(gbk);
    for (size_t i = 0; i < out.size();) {
        size_t n = GbkCharLength(out, i);
        // The second byte of a double-byte character can lie in the range 'A' to 'Z'; changing it
        // would turn the character into another one, so just single-byte letters are folded.
        if (n == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = (char)(out[i] + 32);
        i += n;
    }
    return out;
}

}  // namespace platform::detail
