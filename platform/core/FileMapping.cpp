// Named file mappings over a file of the user's folder that is unlinked once open, mapped with
// mmap. Handles and views are looked up in one table under a mutex.
#include "platform/core/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/LastError.h"
#include "platform/core/detail/FileUtil.h"

namespace {

// CreateFileMapping makes a sized file and returns a number as its handle, MapViewOfFile turns
// that number into an address, and UnmapViewOfFile and CloseHandle undo the two. Handle entries
// and view entries share ownership of a Mapping, so its descriptor is closed when the last of them
// is erased, in whichever order that happens. Failures are reported through SetLastError.
struct Mapping {
    ~Mapping() {
        if (fd >= 0) close(fd);
    }
    int fd { -1 };
    size_t size { 0 };
    bool writable { false };
    std::string name;  // empty for an unnamed mapping
};

struct View {
    std::shared_ptr<Mapping> mapping;
    size_t length;
};

struct MappingTable {
    std::mutex lock;
    std::map<uintptr_t, std::shared_ptr<Mapping>> handles;
    std::map<const void*, View> views;
    // Handles are table keys, not pointers. The number is raised by 4 before use, so the first
    // handle is 0x4D500004.
    uintptr_t nextHandle { 0x4D500000 };
    unsigned nextFile { 0 };
};

MappingTable& Mappings() {
    static MappingTable table;
    return table;
}

DWORD ErrorFromErrno(int err) {
    if (err == ENOMEM || err == ENOSPC || err == EFBIG) return ERROR_NOT_ENOUGH_MEMORY;
    return ERROR_ACCESS_DENIED;
}

}  // namespace

HANDLE CreateFileMapping(HANDLE hFile, void*, DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                         LPCTSTR lpName) {
    // The cast comes before the shift because a 32-bit value cannot be shifted by 32. High 1 and
    // low 0 give 4294967296.
    const uint64_t size = (uint64_t)dwMaximumSizeHigh << 32 | dwMaximumSizeLow;
    if (hFile != INVALID_HANDLE_VALUE || size == 0 || (flProtect != PAGE_READWRITE && flProtect != PAGE_READONLY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    MappingTable& t = Mappings();
    std::lock_guard<std::mutex> guard(t.lock);
    std::string name = lpName ? lpName : "";
    if (!name.empty()) {
        // A match returns the existing mapping with its own size and protection; those asked for
        // here are ignored. Names are found through handles alone, so once the last handle is
        // closed the same name makes new memory, even while old views remain.
        for (const auto& [h, m] : t.handles) {
            if (m->name != name) continue;
            const uintptr_t id = t.nextHandle += 4;
            t.handles[id] = m;
            SetLastError(ERROR_ALREADY_EXISTS);
            return reinterpret_cast<HANDLE>(id);
        }
    }

    // A file name of this process alone; it is gone from the folder before anyone could use it.
    const std::string dir = platform::detail::UserConfigDir(true);
    const std::string path = dir + "/.mapping-" + std::to_string(getpid()) + "-" + std::to_string(t.nextFile++);
    auto m = std::make_shared<Mapping>();
    m->fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m->fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    unlink(path.c_str());
    // Growing the empty file fills it with zero bytes, so a new mapping reads as zeros. On failure
    // the descriptor is closed as m goes out of scope.
    if (ftruncate(m->fd, (off_t)size) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    m->size = (size_t)size;
    m->writable = flProtect == PAGE_READWRITE;
    m->name = name;
    const uintptr_t id = t.nextHandle += 4;
    t.handles[id] = m;
    // Clearing the error lets the caller tell a new mapping from an existing one, since both
    // return a valid handle.
    SetLastError(0);
    return reinterpret_cast<HANDLE>(id);
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     size_t dwNumberOfBytesToMap) {
    MappingTable& t = Mappings();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.handles.find(reinterpret_cast<uintptr_t>(hFileMappingObject));
    if (it == t.handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const std::shared_ptr<Mapping>& m = it->second;
    const uint64_t offset = (uint64_t)dwFileOffsetHigh << 32 | dwFileOffsetLow;
    const bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
    const long page = sysconf(_SC_PAGESIZE);
    // The offset is checked first so that the subtraction cannot wrap. With size 10000, page size
    // 4096 and offset 8192, 1808 bytes remain: a count of 2000 is refused and a count of 0 maps
    // all 1808.
    if (offset >= m->size || (page > 0 && offset % (uint64_t)page != 0) || (write && !m->writable)
        || dwNumberOfBytesToMap > m->size - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : (size_t)(m->size - offset);
    // MAP_SHARED makes writes through one view visible in the other views of the same mapping.
    void* p = mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, m->fd, (off_t)offset);
    if (p == MAP_FAILED) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    t.views[p] = View { m, length };
    return p;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
    MappingTable& t = Mappings();
    std::lock_guard<std::mutex> guard(t.lock);
    // Only the exact address MapViewOfFile returned is found, not one inside the view.
    auto it = t.views.find(lpBaseAddress);
    if (it == t.views.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    munmap(const_cast<void*>(lpBaseAddress), it->second.length);
    t.views.erase(it);
    return TRUE;
}

BOOL CloseHandle(HANDLE hObject) {
    MappingTable& t = Mappings();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.handles.erase(reinterpret_cast<uintptr_t>(hObject)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
