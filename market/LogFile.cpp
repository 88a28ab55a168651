// Unique file names, quiet deletion, whole-file reads and the time-stamped log files.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Gbk.h"

CString g_LogPath("log.txt");

namespace {

char g_UniqueNameBuf[128];
unsigned g_nUniqueNameCounter = 0;

std::mutex& LogLock() {
    static std::mutex lock;
    return lock;
}

// "MM-DD hh:mm:ss, " of the current local time.
std::string Stamp() {
    struct tm t {};
    platform::LocalTime(platform::Now(), &t);
    char buf[32];
    snprintf(buf, sizeof buf, "%.2d-%.2d %.2d:%.2d:%.2d, ", t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
             t.tm_sec);
    return buf;
}

// The whole line in one write, so that lines of several threads never mix.
void AppendLine(const char* path, const std::string& line) {
    std::lock_guard<std::mutex> guard(LogLock());
    FILE* f = FileOpen(path, "ab");
    if (!f) return;
    fwrite(line.data(), 1, line.size(), f);
    fclose(f);
}

}  // namespace

char* UniqueFileName(const char* folder, const char* prefix, const char* extension) {
    if (!folder) return nullptr;
    if (!prefix) prefix = "";
    if (!extension) extension = "";
    std::string_view dir(folder);
    // An empty folder means the current one: no "\" that would make the name absolute.
    bool needSep = !dir.empty() && dir.back() != '/' &&
                   (dir.back() != '\\' || platform::GbkIsTrailByte(dir, dir.size() - 1));
    for (;;) {
        unsigned n = g_nUniqueNameCounter++;
        int len = snprintf(g_UniqueNameBuf, sizeof g_UniqueNameBuf, "%s%s%s%u%s%s", folder, needSep ? "\\" : "",
                           prefix, n, *extension ? "." : "", extension);
        if (len < 0 || len >= (int)sizeof g_UniqueNameBuf) return nullptr;  // never a cut name
        if (!PathFileExists(g_UniqueNameBuf)) return g_UniqueNameBuf;
    }
}

void DeleteFileQuiet(const char* path) {
    if (path) DeleteFile(path);
}

bool ReadFileBytes(const char* path, std::string& out, size_t limit) {
    out.clear();
    FILE* f = FileOpen(path, "rb");
    if (!f) return false;
    char chunk[65536];
    for (size_t n; out.size() <= limit && (n = fread(chunk, 1, sizeof chunk, f)) > 0;) out.append(chunk, n);
    // A file that opens but cannot be read (a folder, an I/O error) is no file of that content.
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

void AppendLogLine(const char* path, const void* data, int length) {
    if (!path) return;
    std::string line = Stamp();
    if (length > 0 && data) {
        const BYTE* p = (const BYTE*)data;
        unsigned type = length >= 2 ? (unsigned)(p[0] | p[1] << 8) : p[0];
        char head[40];
        snprintf(head, sizeof head, "AskType:%x, Code:", type);
        line += head;
        line.append((const char*)data, (size_t)(length < LOG_MAX_RAW_BYTES ? length : LOG_MAX_RAW_BYTES));
    } else if (data) {
        line += (const char*)data;
    }
    line += "\r\n";
    AppendLine(path, line);
}

void WriteLogLine(const void* data, int length) { AppendLogLine(g_LogPath, data, length); }

void LogBinaryLine(const void* data, int length) {
    std::string line = Stamp();
    line += "BinCode:";
    if (data) {
        size_t n = length > 0 ? (size_t)length : strnlen((const char*)data, LOG_MAX_RAW_BYTES);
        line.append((const char*)data, n < LOG_MAX_RAW_BYTES ? n : (size_t)LOG_MAX_RAW_BYTES);
    }
    line += ":\r\n";
    AppendLine(g_LogPath, line);
}
