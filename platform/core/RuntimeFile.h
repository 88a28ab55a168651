#pragma once
// A file of the user's runtime folder, mapped shared into memory. The folder is in memory
// (tmpfs): a store into the mapping is the kernel's once made, so a kill of the program loses
// none of it, and no disk's writeback can hold the store up. A reboot empties the folder.
//
// The folder is $XDG_RUNTIME_DIR/lirano, else /dev/shm/lirano-<uid>, made with mode 0700; one
// that is a link, is another user's, lets others in or is not in memory is never used. Files are
// opened without following links and must be the user's own, private, with one name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Types.h"

class LIRANO_EXPORT CRuntimeFile {
public:
    CRuntimeFile() = default;
    ~CRuntimeFile();
    CRuntimeFile(const CRuntimeFile&) = delete;
    CRuntimeFile& operator=(const CRuntimeFile&) = delete;

    // Opens the file of the name (a safe file name), made nBytes long when it is not (new bytes
    // are zero), its memory taken at once, and holds it: a second open of it, in this process or
    // another, fails while this one lasts. False when there is no runtime folder, the file is not
    // one the user alone owns, or it is held.
    bool Open(const char* name, size_t nBytes);
    void Close();
    bool IsOpen() const { return m_pData != nullptr; }
    BYTE* Data() const { return m_pData; }
    size_t Size() const { return m_nSize; }
    // Copies bytes into the file at the offset; a file-op hook sees it as a write of the file.
    // False when they do not fit (or the hook fails it).
    bool Store(size_t at, const void* p, size_t n);
    // Removes the file of the name; true when it is gone.
    static bool Remove(const char* name);
    // The file of the name (its first nMost bytes at most), held or not; false when there is none
    // the user alone owns.
    static bool Read(const char* name, std::string& out, size_t nMost = SIZE_MAX);
    // The runtime folder's native path (made when missing); empty when there is none to use.
    static std::string Folder();

private:
    int m_fd { -1 };
    BYTE* m_pData { nullptr };
    size_t m_nSize { 0 };
    std::string m_strNative;   // the file's native path
    bool m_bWatched { false }; // a file-op hook watches it
};
