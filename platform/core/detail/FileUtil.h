#pragma once
// Whole-file helpers shared by the INI functions, the registry file and other per-user files.
#include <string>
#include <string_view>

#include "platform/core/File.h"

namespace platform::detail {

// Whether the file-op hook watches the file of the native path.
bool FileOpWatched(const std::string& nativePath);
// Tells the hook of a change about to be made to a watched file; false when it is to fail.
bool AllowFileOp(FileOp op, const std::string& nativePath);

// write() and read() until all n bytes went (false on an error) or came (fewer at the end or on
// an error), across interruptions and short transfers.
bool WriteAll(int fd, const char* p, size_t n);
size_t ReadFull(int fd, char* p, size_t n);

// Reads a whole file (native path); false when it cannot be opened or read.
bool ReadWholeFile(const std::string& nativePath, std::string& out);
// The same from an open descriptor, up to its end; false on a read error (out keeps what came).
bool ReadWholeFd(int fd, std::string& out);

// Replaces a file with `data` through a temporary file in the same folder and a rename, so a
// crash leaves either the old or the new file. mode < 0 keeps the mode of an existing file
// (new files get 0666 less the umask); mode >= 0 forces it. A symbolic link is written through.
// With pause, the content goes in stretches, each on its way to the disk before the next, and
// pause is called before each stretch, the flush and the rename.
bool WriteFileAtomically(const std::string& nativePath, std::string_view data, int mode = -1,
                         const std::function<void()>* pPause = nullptr);
// The first half of that: the new content in a temporary file beside the target (`tmp`), to be
// renamed over `target` (the file a symbolic link names); false (and no temporary) on failure.
bool WriteReplacement(const std::string& nativePath, std::string_view data, int mode, std::string& target,
                      std::string& tmp, const std::function<void()>* pPause = nullptr);

// $XDG_CONFIG_HOME/lirano (default ~/.config/lirano), created with mode 0700 when `create`.
std::string UserConfigDir(bool create);

// ASCII letters folded to lower case, double-byte GBK characters untouched (a trail byte may
// be an ASCII letter).
std::string GbkFoldCase(std::string_view gbk);

}  // namespace platform::detail
