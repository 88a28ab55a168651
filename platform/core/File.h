#pragma once
// Files and paths with Windows semantics over POSIX. Paths keep the system's texts
// ("data\Qh\", GBK names): '\' becomes '/', a name not found as written is looked up
// case-insensitively one component at a time, and names reach the disk as UTF-8.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/String.h"

namespace platform {

// The native (UTF-8, '/'-separated) path for a path as the program writes it. Existing
// components are matched case-insensitively (ASCII letters) when not found as written; the
// missing tail is kept as written. "..\" and absolute paths are kept.
LIRANO_EXPORT std::string NativePath(const char* path);

// The native path made absolute against the current folder: the same file's name whatever
// folder is current later.
LIRANO_EXPORT std::string AbsoluteNativePath(const char* path);
// The device and inode of the file (not of a link to it); false when there is none.
LIRANO_EXPORT bool FileIdentity(const char* path, uint64_t& device, uint64_t& inode);

// A path as a user of this system reads it: '/' between folders where the program writes '\'.
LIRANO_EXPORT CString ShownPath(const char* path);

// A file name taken from outside input (a code, a formula name, a key in a reply) that may be
// joined to a folder: no separators, no "..", no control characters, not empty, not absolute.
LIRANO_EXPORT bool IsSafeFileName(const char* name);

// A small file of the user's own in the configuration folder ($XDG_CONFIG_HOME/lirano), named
// by a safe file name: read whole, or replaced whole with mode 0600 (the folder is made when
// missing). False when it cannot be read or written.
LIRANO_EXPORT bool ReadUserConfigFile(const char* name, std::string& out);
LIRANO_EXPORT bool WriteUserConfigFile(const char* name, std::string_view data);

// Tests: the changes the disk sees of the files under one folder, each told before it is made,
// so that a test can stop the program at any one of them or make it fail as a full disk does.
enum class FileOp { Create, Write, Sync, Truncate, Rename, Delete, SyncFolder };
// The hook gets the change and the native path of the file it changes (a temporary file's, a
// rename's target, a synced folder's); false makes the change fail. An empty hook ends it.
LIRANO_EXPORT void SetFileOpHook(const std::string& nativeFolder, std::function<bool(FileOp, const std::string&)> hook);

}  // namespace platform

// C stdio through the path rules above ("rb", "r+b", "wb", ...).
LIRANO_EXPORT FILE* FileOpen(const char* path, const char* mode);

LIRANO_EXPORT BOOL PathFileExists(const char* path);  // file or folder
LIRANO_EXPORT BOOL PathIsDirectory(const char* path);
LIRANO_EXPORT BOOL DeleteFile(const char* path);
LIRANO_EXPORT BOOL CopyFile(const char* from, const char* to, BOOL failIfExists);
LIRANO_EXPORT BOOL MoveFile(const char* from, const char* to);  // fails when `to` exists
LIRANO_EXPORT BOOL CreateDirectory(const char* path, void* securityAttributes = nullptr);
LIRANO_EXPORT BOOL RemoveDirectory(const char* path);
// Creates every missing folder of the path (a trailing name without separator is a folder too).
LIRANO_EXPORT BOOL CreateDirectoryTree(const char* path);
LIRANO_EXPORT DWORD GetCurrentDirectory(DWORD size, char* buffer);  // GBK, no trailing '\'
LIRANO_EXPORT BOOL SetCurrentDirectory(const char* path);
LIRANO_EXPORT DWORD GetTempPath(DWORD size, char* buffer);          // ends with '\'
LIRANO_EXPORT UINT GetTempFileName(const char* dir, const char* prefix, UINT unique, char* out);
// The executable's full path, GBK, with '\' separators as the program splits it.
LIRANO_EXPORT DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size);
LIRANO_EXPORT LONGLONG GetFileSizeByName(const char* path);  // -1 when missing
// Creates or replaces a file with the bytes through a temporary file in its folder and a
// rename, so that a crash leaves the old content or the new, never half of it.
LIRANO_EXPORT BOOL ReplaceFileContents(const char* path, const void* data, size_t length);
// The same for a file readable and writable by its user only (mode 0600).
LIRANO_EXPORT BOOL ReplacePrivateFileContents(const char* path, const void* data, size_t length);
// ReplaceFileContents a stretch at a time, each stretch on its way to the disk before the next,
// with pause called before each stretch, the flush and the rename: a large file then never holds
// the disk for long against a small one that must be on it at once (pause waits for that one).
LIRANO_EXPORT BOOL ReplaceFileContentsPaced(const char* path, const void* data, size_t length, const std::function<void()>& pause);
// Flushes the entries of the folder that holds the file to disk: a file renamed into it or
// removed from it stays so after a power loss, which the file's own flush does not promise.
LIRANO_EXPORT BOOL FlushDirectoryOf(const char* path);
// Replaces whole files together: each content goes to a temporary file beside its file first,
// and only when all were written are they renamed over the files, so a failed write leaves
// every file as it was. Missing files are created (their folders must exist).
LIRANO_EXPORT BOOL ReplaceFiles(const char* const* paths, const std::string_view* contents, int count);

// MFC CFile over a POSIX descriptor.
class LIRANO_EXPORT CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        // Ours: a file this open creates is readable and writable by the user alone.
        modePrivate = 0x10000,
        // Ours: every write lands at the end of the file, after what other opens wrote too.
        modeAppend = 0x20000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Check m_hFile (or IsOpen) for failure. A write open with shareDenyWrite or shareExclusive
    // takes an exclusive advisory lock and fails while another open holds one; it truncates
    // only once the lock is held.
    CFile(const char* path, UINT flags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(const char* path, UINT flags, void* error = nullptr);
    virtual void Close();
    void Abort() { Close(); }
    bool IsOpen() const { return m_fd >= 0; }

    virtual UINT Read(void* buffer, UINT count);
    virtual BOOL Write(const void* buffer, UINT count);  // FALSE when not all bytes were written
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual BOOL SetLength(ULONGLONG length);
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    CString GetFilePath() const { return m_strPath; }
    CString GetFileName() const;

    static BOOL Remove(const char* path) { return DeleteFile(path); }
    static BOOL Rename(const char* from, const char* to);

    static constexpr intptr_t hFileNull = -1;
    intptr_t m_hFile { hFileNull };

protected:
    int m_fd { -1 };
    UINT m_nOpenFlags { 0 };
    CString m_strPath;
    std::string m_strWatched;  // the native path while a file-op hook watches the file
};

// Text file with line reads ("\r\n" and "\n" both end a line; the end is not kept). Unless
// opened with typeBinary, WriteString writes "\n" as "\r\n" as a Windows text file has it.
class LIRANO_EXPORT CStdioFile : public CFile {
public:
    CStdioFile() = default;
    CStdioFile(const char* path, UINT flags) : CFile(path, flags) {}
    BOOL ReadString(CString& line);  // FALSE at the end of the file
    void WriteString(const char* text);

    // Lines are read ahead; these give back what was read ahead before they act.
    void Close() override;
    UINT Read(void* buffer, UINT count) override;
    BOOL Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    BOOL SetLength(ULONGLONG length) override;
    ULONGLONG GetPosition() const override;

private:
    void DropReadAhead();

    std::string m_buffer;
    size_t m_bufferPos { 0 };
};

// Walks the files of a folder matching a pattern with '*' and '?' (case-insensitive).
class LIRANO_EXPORT CFileFind {
public:
    CFileFind();
    ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    BOOL FindFile(const char* pattern = nullptr);  // "dir\*.dat"; null means "*.*" here
    BOOL FindNextFile();                           // FALSE when the found file is the last
    void Close();
    CString GetFileName() const;   // GBK
    CString GetFilePath() const;   // the pattern's folder + name, as the program wrote it
    CString GetFileTitle() const;  // name without extension
    ULONGLONG GetLength() const;
    BOOL IsDirectory() const;
    BOOL IsDots() const;
    long long GetLastWriteTime() const;  // seconds since 1970

private:
    struct Impl;
    Impl* m_pImpl;
};

// A file mapped into memory (read-only or shared read-write); the view stays valid until
// Close or destruction.
class LIRANO_EXPORT CFileMapping {
public:
    CFileMapping() = default;
    ~CFileMapping() { Close(); }
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;

    // Maps `size` bytes from `offset` (size 0: to the end). A writable mapping of a file
    // shorter than offset + size extends the file first. Returns the view or null.
    void* Open(const char* path, bool writable, size_t offset = 0, size_t size = 0);
    void Close();
    void* View() const { return m_pView; }
    size_t Size() const { return m_nSize; }
    BOOL Flush();

private:
    void* m_pView { nullptr };
    void* m_pBase { nullptr };
    size_t m_nSize { 0 };
    size_t m_nMapped { 0 };
};
