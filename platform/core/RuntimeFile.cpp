/*
 * Maps a private, memory-backed file so that its contents outlive the process. Names become paths
 * through PathOf, which asks Folder for a usable directory on each call, so the folder's checks
 * are repeated for Open, Read and Remove. Open checks the file, locks it, sizes it and maps it,
 * and fills the members only once all of that has succeeded. Store then copies into the mapping,
 * and Close gives up both the mapping and the lock.
 */
#include "platform/core/RuntimeFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/File.h"
#include "platform/core/detail/FileUtil.h"

namespace {

bool IsMemoryFolder(const std::string& dir) {
    struct statfs s;
    return statfs(dir.c_str(), &s) == 0 && (s.f_type == TMPFS_MAGIC || s.f_type == RAMFS_MAGIC);
}

// Not a link, the user's, and nothing for anyone else.
bool IsOwnPrivateFolder(const std::string& dir) {
    // lstat looks at the link itself, so a link fails the directory test. The mask 077 covers
    // group and others: 0700 passes, while 0750 leaves 050 and fails.
    struct stat st;
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool MakeOwnFolder(const std::string& dir) {
    // An existing folder is accepted at this point, but it must still pass the same ownership and
    // mode test as a new one.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsOwnPrivateFolder(dir);
}

// A regular file of the user's alone, under one name: nobody else can have put it there or
// read it, and no hard link makes it another file of theirs.
bool IsOwnPrivateFile(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 && st.st_nlink == 1;
}

std::string PathOf(const char* name) {
    if (!platform::IsSafeFileName(name)) return {};
    const std::string dir = CRuntimeFile::Folder();
    return dir.empty() ? std::string() : dir + "/" + name;
}

}  // namespace

CRuntimeFile::~CRuntimeFile() { Close(); }

std::string CRuntimeFile::Folder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/' && IsOwnPrivateFolder(xdg) && IsMemoryFolder(xdg)) {
        const std::string dir = std::string(xdg) + "/lirano";
        if (MakeOwnFolder(dir)) return dir;
    }
    // /dev/shm is shared by all users, so the user id in the name keeps their folders apart and
    // MakeOwnFolder refuses one that someone else made first.
    const std::string dir = "/dev/shm/lirano-" + std::to_string((unsigned)geteuid());
    if (IsMemoryFolder("/dev/shm") && MakeOwnFolder(dir)) return dir;
    return {};
}

bool CRuntimeFile::Open(const char* name, size_t nBytes) {
    // Lets go of the previous file first; its lock would otherwise make reopening the same name on
    // this object fail.
    Close();
    const std::string native = PathOf(name);
    if (native.empty() || nBytes == 0) return false;
    const bool bWatched = platform::detail::FileOpWatched(native);
    struct stat st;
    // A watched file that does not exist yet is announced as a creation before open can make it.
    if (bWatched && lstat(native.c_str(), &st) != 0 && !platform::detail::AllowFileOp(platform::FileOp::Create, native)) return false;
    const int fd = open(native.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The checks use the descriptor, not the path, so they apply to the very file that was opened.
    // The size is read again under the lock, when no other holder can be growing it.
    if (!IsOwnPrivateFile(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    // Never shortened: what a killed run left is read whatever its size. The memory is taken
    // now, so that no store later waits for a page or meets a full folder.
    size_t nSize = std::max(nBytes, (size_t)st.st_size);
    bool ok = (size_t)st.st_size >= nSize || ftruncate(fd, (off_t)nSize) == 0;
    // A file system without fallocate is tolerated; other errors, such as a full folder, fail the
    // open.
    ok = ok && (fallocate(fd, 0, 0, (off_t)nSize) == 0 || errno == EOPNOTSUPP);
    void* p = ok ? mmap(nullptr, nSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0) : MAP_FAILED;
    if (p == MAP_FAILED) {
        close(fd);
        return false;
    }
    m_fd = fd;
    m_pData = (BYTE*)p;
    m_nSize = nSize;
    m_strNative = native;
    m_bWatched = bWatched;
    return true;
}

void CRuntimeFile::Close() {
    if (m_pData) munmap(m_pData, m_nSize);
    // Closing the descriptor also drops the flock. Resetting the members makes a second Close,
    // such as the destructor's, harmless.
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_pData = nullptr;
    m_nSize = 0;
    m_strNative.clear();
    m_bWatched = false;
}

bool CRuntimeFile::Store(size_t at, const void* p, size_t n) {
    // Written as a subtraction so that a huge n cannot wrap at + n. With 100 bytes and at = 90, n
    // = 10 fits and n = 11 is refused.
    if (!m_pData || at > m_nSize || n > m_nSize - at) return false;
    if (m_bWatched && !platform::detail::AllowFileOp(platform::FileOp::Write, m_strNative)) return false;
    std::memcpy(m_pData + at, p, n);
    return true;
}

bool CRuntimeFile::Remove(const char* name) {
    const std::string native = PathOf(name);
    if (native.empty()) return false;
    struct stat st;
    if (lstat(native.c_str(), &st) != 0) return true;
    if (!platform::detail::AllowFileOp(platform::FileOp::Delete, native)) return false;
    return unlink(native.c_str()) == 0;
}

bool CRuntimeFile::Read(const char* name, std::string& out, size_t nMost) {
    out.clear();
    const std::string native = PathOf(name);
    if (native.empty()) return false;
    // No lock is taken, so a file that another CRuntimeFile holds can still be read.
    const int fd = open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = IsOwnPrivateFile(fd) && fstat(fd, &st) == 0;
    if (ok) {
        out.resize(std::min((size_t)st.st_size, nMost));
        // The second resize trims the text to the number of bytes ReadFull reports.
        out.resize(platform::detail::ReadFull(fd, out.data(), out.size()));
    }
    close(fd);
    if (!ok) out.clear();
    return ok;
}
