#pragma once
// Starting other programs, and the folders the desktop keeps for the user. A program is started
// directly with its arguments, never through a shell, so no text of a setting is ever run as a
// command line.
#include <vector>

#include "platform/core/String.h"

// Shell folders of SHGetSpecialFolderPath.
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_COMMON_PROGRAMS 0x0017

// The user's desktop ($XDG_DESKTOP_DIR or ~/Desktop), the user's programs (~/.local/bin) and
// the programs of all users (/usr/local/bin), GBK with a trailing '\' left off as Windows does.
LIRANO_EXPORT BOOL SHGetSpecialFolderPath(HWND hwnd, char* path, int csidl, BOOL create);

namespace platform {

// Whether the path names a regular file that may be run.
LIRANO_EXPORT bool IsExecutableFile(const char* path);
// Starts the program (GBK path) with the arguments in the working folder (empty: the current
// one) and does not wait for it; false when it could not be started.
LIRANO_EXPORT bool StartProgram(const char* path, const std::vector<CString>& args, const char* workDir);
// Lets the owner run the file (a downloaded program, once it has been checked).
LIRANO_EXPORT bool MakeExecutable(const char* path);

}  // namespace platform
