#pragma once
// Data packages of the after-hours download: bars merged into the bar files, trace blocks and
// text files, imported from the package files with a progress window kept alive between items.
#include <cstddef>

#include "platform/core/LargeBlock.h"
#include "platform/core/Types.h"

#pragma pack(push, 1)
// The head of a package: message type, kind word, 4 unread bytes, item count; items follow.
struct DataPackageHeader {
    WORD type;
    WORD kind;      // bit 15 set; bits 8..14 the kind; low byte the period or text file code
    BYTE unused[4];
    int16_t count;
};
// lParam of WM_FILE_TRANSFER: what a transfer or an import has done so far.
struct FileTransferProgress {
    BYTE unused[64];
    char text[32];  // the current instrument code (empty at the start)
    int32_t total;  // bytes of the item or package
    int32_t done;
};
#pragma pack(pop)
static_assert(sizeof(DataPackageHeader) == 10);
static_assert(offsetof(DataPackageHeader, count) == 8);
static_assert(sizeof(FileTransferProgress) == 104);
static_assert(offsetof(FileTransferProgress, text) == 64);
static_assert(offsetof(FileTransferProgress, total) == 96);

enum : WORD {
    PACKAGE_KIND_FLAG = 0x8000,
    PACKAGE_BARS = 1,
    PACKAGE_TRACE_BLOCKS = 2,
    PACKAGE_TEXT_FILE = 3,
};
inline int PackageKind(WORD kindWord) { return (kindWord >> 8) & 0x7F; }

// The imports answer 1 when the package was taken whole (or refused as malformed: nothing of
// it was written) and 0 when the user stopped it; items done stay written. A null progress
// window reports nothing.
int ImportDataPackage(const BYTE* package, int size, HWND hProgress);
int MergeBarsIntoFiles(const BYTE* package, int size, HWND hProgress, int kindWord);
// Imports every file matching the pattern ("phtemp\*.tmp") and deletes each one taken; a file
// that cannot be read, or whose import was stopped, stays for the next run.
void ImportDataPackageFiles(const char* pattern, HWND hProgress);

// Handles pending window messages; 0 when a quit is pending or the progress window is gone.
int KeepUiAlive(HWND hProgress);

// Creates or replaces a file with the bytes; a failure leaves the old file and is not reported.
void WriteWholeFile(const void* data, size_t length, const char* path);
// The same on a writer thread, so that the caller does not wait for the disk: the bytes are
// copied, and a later write of the same file takes the place of one not begun yet. A write that
// failed is tried once more by FinishFileWrites.
void WriteWholeFileLater(const void* data, size_t length, const char* path);
void WriteWholeFileLater(platform::CLargeBytes&& bytes, const char* path);  // the bytes taken over
// Returns when every write queued so far is done (before such a file is read, and at exit).
void FinishFileWrites();
