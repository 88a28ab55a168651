/*
 * Reads and edits INI files as lists of classified lines, so that lines an edit does not touch are
 * written back byte for byte. A read goes through Load, which answers from a cache while the
 * file's stamp is unchanged, then finds the section and key by folded name and copies the result
 * out. A write copies the cached document, edits the copy and hands it to Store, which replaces
 * both file and cache entry. One mutex covers each such sequence. The Profile functions at the end
 * do the same on one bound path.
 */
#include "platform/core/Ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/File.h"
#include "platform/core/Gbk.h"
#include "platform/core/detail/FileUtil.h"

namespace platform::detail {
namespace {

// Other is a line with text but no '=', outside the remaining kinds. Lookups pass over it; only
// GetPrivateProfileSection hands it out.
enum class LineKind : uint8_t { Other, Blank, Comment, Section, Key };

// One line of an INI file, kept byte for byte so that a write changes only the lines it means to.
struct IniLine {
    std::string text;  // without its line end
    std::string eol;   // "\r\n", "\n", or "" for a last line without one
    LineKind kind { LineKind::Other };
    std::string name;    // section or key name, trimmed, as written
    std::string folded;  // the name with ASCII letters folded, for matching
    // Offsets into text, not views: they stay right when the line is copied or moved, as for every
    // edit. They mean something only for a Key line, as Classify leaves them alone for other
    // kinds.
    size_t valueBegin { 0 };
    size_t valueEnd { 0 };

    std::string_view Value() const { return std::string_view(text).substr(valueBegin, valueEnd - valueBegin); }
};

struct IniDoc {
    std::vector<IniLine> lines;
};

// No '\n', as Parse splits there. '\r' counts because Parse moves only one into the line end: in
// "a=b\r\r\n" the other stays in text and is trimmed off the value.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Derives everything but text and eol from text, so it must run again after text changes. For "
// Port = 80 " the name is "Port" and the value spans 9 to 11. A ';' opens a comment only as the
// first non-blank character; later in the line it belongs to the name or value.
void Classify(IniLine& line) {
    const std::string& t = line.text;
    size_t b = 0, e = t.size();
    while (b < e && IsSpace(t[b])) ++b;
    while (e > b && IsSpace(t[e - 1])) --e;
    line.kind = LineKind::Other;
    line.name.clear();
    line.folded.clear();
    if (b == e) {
        line.kind = LineKind::Blank;
    } else if (t[b] == ';') {
        line.kind = LineKind::Comment;
    } else if (t[b] == '[') {
        // ']' can be the trail byte of a double-byte character.
        size_t close = e;
        for (size_t i = b + 1; i < e;) {
            size_t n = GbkCharLength(t, i);
            if (n == 1 && t[i] == ']') {
                close = i;
                break;
            }
            i += n;
        }
        line.kind = LineKind::Section;
        line.name = Trim(std::string_view(t).substr(b + 1, close - b - 1));
    } else {
        size_t eq = t.find('=', b);  // '=' is below every trail byte
        if (eq == std::string::npos || eq >= e) return;
        line.kind = LineKind::Key;
        line.name = Trim(std::string_view(t).substr(b, eq - b));
        size_t vb = eq + 1;
        while (vb < e && IsSpace(t[vb])) ++vb;
        line.valueBegin = vb;
        line.valueEnd = std::max(vb, e);
    }
    line.folded = GbkFoldCase(line.name);
}

// text and eol of all lines, joined in order, give data again; Serialize relies on this. A lone
// '\r' does not end a line, and a final '\n' adds no empty line after it.
IniDoc Parse(std::string_view data) {
    IniDoc doc;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t nl = data.find('\n', pos);
        IniLine line;
        if (nl == std::string_view::npos) {
            line.text = data.substr(pos);
            pos = data.size();
        } else {
            size_t end = nl;
            // The test against pos keeps an empty line from looking at the byte before its own
            // start.
            if (end > pos && data[end - 1] == '\r') --end;
            line.text = data.substr(pos, end - pos);
            line.eol = data.substr(end, nl + 1 - end);
            pos = nl + 1;
        }
        Classify(line);
        doc.lines.push_back(std::move(line));
    }
    return doc;
}

std::string Serialize(const IniDoc& doc) {
    std::string out;
    for (const IniLine& l : doc.lines) {
        out += l.text;
        out += l.eol;
    }
    return out;
}

// New lines end in "\r\n" even in a file that otherwise uses "\n".
IniLine MakeLine(std::string text) {
    IniLine line;
    line.text = std::move(text);
    line.eol = "\r\n";
    Classify(line);
    return line;
}

constexpr size_t npos = std::string::npos;

size_t FindSection(const IniDoc& doc, const std::string& folded, size_t from = 0) {
    for (size_t i = from; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind == LineKind::Section && doc.lines[i].folded == folded) return i;
    }
    return npos;
}

// One past the section's last line: the next header of any name, or the end of the document. Lines
// before the first header belong to no section, so no lookup reaches them.
size_t SectionEnd(const IniDoc& doc, size_t header) {
    for (size_t i = header + 1; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind == LineKind::Section) return i;
    }
    return doc.lines.size();
}

// The first key of the first section of that name wins, as on Windows.
const IniLine* FindIniKey(const IniDoc& doc, const std::string& sectionFolded, const std::string& keyFolded) {
    // The search stays in the first section of that name; a key found only in a later copy counts
    // as missing. The result points into doc and is good only as long as doc lives and is not
    // edited.
    size_t sec = FindSection(doc, sectionFolded);
    if (sec == npos) return nullptr;
    size_t end = SectionEnd(doc, sec);
    for (size_t i = sec + 1; i < end; ++i) {
        const IniLine& l = doc.lines[i];
        if (l.kind == LineKind::Key && l.folded == keyFolded) return &l;
    }
    return nullptr;
}

// A value in matching quotes loses them (the way to keep blanks at its ends).
std::string_view Unquote(std::string_view v) {
    // The length test keeps a lone quote from serving as both ends. Only one pair is removed.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

// A line break inside a value or name would split the line and could forge keys or sections.
std::string_view CutAtLineBreak(std::string_view s) {
    size_t cut = s.find_first_of("\r\n");
    return cut == std::string_view::npos ? s : s.substr(0, cut);
}

// Call this before adding a line after index. A last line "a=1" without a line end would otherwise
// join the new one as "a=1b=2".
void EnsureLineEnd(IniDoc& doc, size_t index) {
    if (index < doc.lines.size() && doc.lines[index].eol.empty()) doc.lines[index].eol = "\r\n";
}

// --- The cache of parsed files and the one lock over it -----------------------------------------

struct CacheEntry {
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime;
    std::shared_ptr<const IniDoc> doc;

    // Any difference makes Load read the file again, so edits by other programs are picked up
    // through the stamp.
    bool Matches(const struct stat& st) const {
        return dev == st.st_dev && ino == st.st_ino && size == st.st_size && mtime.tv_sec == st.st_mtim.tv_sec &&
               mtime.tv_nsec == st.st_mtim.tv_nsec;
    }
};

// Guards g_cache and g_profilePath. Load, Store and Remember take no lock themselves: the caller
// holds it, and a writer keeps it from Load to Store so that no other thread's edit falls between.
// It is not recursive, so code holding it must not call the public functions that lock.
std::mutex g_iniMutex;
std::unordered_map<std::string, CacheEntry> g_cache;
std::string g_profilePath;

constexpr size_t kMaxCachedFiles = 64;

void Remember(const std::string& native, const struct stat& st, std::shared_ptr<const IniDoc> doc) {
    // A new file that finds the cache full empties it; refreshing a file already in it does not.
    // Documents in use survive, as their readers hold a shared_ptr.
    if (g_cache.size() >= kMaxCachedFiles && !g_cache.count(native)) g_cache.clear();
    g_cache[native] = CacheEntry { st.st_dev, st.st_ino, st.st_size, st.st_mtim, std::move(doc) };
}

// The parsed file, or null when it does not exist (a missing file reads as empty).
std::shared_ptr<const IniDoc> Load(const std::string& native) {
    struct stat st;
    // Also null for an empty path or anything but a regular file. The old entry goes too, so a
    // deleted file does not live on in the cache.
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        g_cache.erase(native);
        return nullptr;
    }
    auto it = g_cache.find(native);
    if (it != g_cache.end() && it->second.Matches(st)) return it->second.doc;

    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The stamp is taken before reading: a change while we read shows as a newer stamp next time.
    if (fstat(fd, &st) != 0) {
        close(fd);
        return nullptr;
    }
    std::string data;
    ReadWholeFd(fd, data);  // a read error leaves what came, as a short file
    close(fd);
    auto doc = std::make_shared<const IniDoc>(Parse(data));
    Remember(native, st, doc);
    return doc;
}

// The edited document goes into the cache without being parsed again, so its lines must already be
// classified as Parse would do it; MakeLine and SetValue see to that. When the write or the new
// stamp fails, the entry is dropped and the next Load reads the file.
bool Store(const std::string& native, IniDoc doc) {
    std::string data = Serialize(doc);
    if (!WriteFileAtomically(native, data)) {
        g_cache.erase(native);
        return false;
    }
    struct stat st;
    if (stat(native.c_str(), &st) == 0) Remember(native, st, std::make_shared<const IniDoc>(std::move(doc)));
    else g_cache.erase(native);
    return true;
}

// --- Copies into callers' buffers with the Windows return values ------------------------------

DWORD CopyValue(std::string_view v, char* out, DWORD size) {
    // Callers have ruled out size 0, which would wrap in size - 1. "abc" fits in 4 bytes and
    // returns 3; in 3 bytes it becomes "ab" and returns 2.
    if (v.size() < size) {
        std::memcpy(out, v.data(), v.size());
        out[v.size()] = '\0';
        return (DWORD)v.size();
    }
    // Cut to size - 1 bytes (never half a character); Windows reports size - 1.
    size_t n = GbkCutLength(v, size - 1);
    std::memcpy(out, v.data(), n);
    // Two double-byte characters in a buffer of 4 leave room for one: 2 bytes are copied, 2 are
    // zeroed, and the result is 3 although the text is 2 long.
    std::memset(out + n, 0, size - n);
    return size - 1;
}

// "a\0b\0\0": the count without the final NUL; cut to whole names and size - 2 when it does not fit.
DWORD CopyList(const std::vector<std::string>& items, char* out, DWORD size) {
    // One byte has no room for the two NULs of an empty list, and size - 2 below would wrap.
    if (size == 1) {
        out[0] = '\0';
        return 0;
    }
    size_t pos = 0;
    for (const std::string& s : items) {
        // Keeps one byte back for the final NUL. "ab" and "cde" take 3 + 4 bytes: size 8 holds
        // both and returns 7, while size 7 keeps only "ab" and returns 5.
        if (pos + s.size() + 1 > size - 1) {
            std::memset(out + pos, 0, size - pos);
            return size - 2;
        }
        std::memcpy(out + pos, s.data(), s.size());
        pos += s.size();
        out[pos++] = '\0';
    }
    out[pos] = '\0';
    // An empty list also ends in two NULs. After an item, its own NUL is the first of the two.
    if (pos == 0) out[1] = '\0';
    return (DWORD)pos;
}

std::vector<std::string> SectionNames(const IniDoc* doc) {
    std::vector<std::string> names, seen;
    if (!doc) return names;
    for (const IniLine& l : doc->lines) {
        // An empty name would be a bare NUL in CopyList's output and end the list early for its
        // reader.
        if (l.kind != LineKind::Section || l.name.empty()) continue;
        // Compared folded but returned as first written: "[Main]" and "[MAIN]" give one entry,
        // "Main".
        if (std::find(seen.begin(), seen.end(), l.folded) != seen.end()) continue;
        seen.push_back(l.folded);
        names.push_back(l.name);
    }
    return names;
}

// Lists the keys FindIniKey can reach, thus those of the first matching section only. An absent
// file or section gives an empty list.
std::vector<std::string> KeyNames(const IniDoc* doc, const std::string& sectionFolded) {
    std::vector<std::string> names, seen;
    if (!doc) return names;
    size_t sec = FindSection(*doc, sectionFolded);
    if (sec == npos) return names;
    size_t end = SectionEnd(*doc, sec);
    for (size_t i = sec + 1; i < end; ++i) {
        const IniLine& l = doc->lines[i];
        if (l.kind != LineKind::Key || l.name.empty()) continue;
        if (std::find(seen.begin(), seen.end(), l.folded) != seen.end()) continue;  // the first one is the key
        seen.push_back(l.folded);
        names.push_back(l.name);
    }
    return names;
}

// Brings a caller's name into the form Classify stores, trimmed and folded, so " Main " finds
// "[MAIN]". Null becomes an empty name.
std::string FoldName(const char* s) { return GbkFoldCase(Trim(s ? s : "")); }

// Leading decimal number, "0x" hexadecimal, an optional sign; junk after the digits ends it.
UINT ParseProfileInt(std::string_view v) {
    // Text without leading digits gives 0, not the caller's default. The arithmetic is modulo
    // 2^32: "4294967297" gives 1.
    size_t i = 0;
    while (i < v.size() && IsSpace(v[i])) ++i;  // blanks a quoted value kept
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    uint32_t result = 0;
    if (i + 1 < v.size() && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X')) {
        for (i += 2; i < v.size(); ++i) {
            char c = v[i];
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0) break;
            // "0x1F" runs 1, then 1 * 16 + 15 = 31.
            result = result * 16 + (uint32_t)d;
        }
    } else {
        for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) result = result * 10 + (uint32_t)(v[i] - '0');
    }
    // "-5" gives 4294967291, which a caller converting to int gets back as -5.
    return negative ? (UINT)(0u - result) : (UINT)result;
}

std::optional<std::string> ReadValue(const char* section, const char* key, const char* file) {
    std::shared_ptr<const IniDoc> doc = Load(NativePath(file));
    if (!doc) return std::nullopt;
    const IniLine* line = FindIniKey(*doc, FoldName(section), FoldName(key));
    if (!line) return std::nullopt;
    // Copied out because the line belongs to doc, which may go with this function's shared_ptr.
    return std::string(Unquote(line->Value()));
}

// Null counts as empty. The result is a view into def, so callers copy it while def is valid. Only
// spaces are dropped, not tabs.
std::string_view IniDefaultText(const char* def) {
    // Windows drops trailing blanks of the default.
    std::string_view d(def ? def : "");
    while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
    return d;
}

// --- Edits ---------------------------------------------------------------------------------

bool SetValue(IniDoc& doc, const char* section, const char* key, std::string_view value) {
    std::string secFolded = FoldName(section), keyFolded = FoldName(key);
    size_t sec = FindSection(doc, secFolded);
    if (sec == npos) {
        if (!doc.lines.empty()) EnsureLineEnd(doc, doc.lines.size() - 1);
        doc.lines.push_back(MakeLine("[" + std::string(section) + "]"));
        doc.lines.push_back(MakeLine(std::string(key) + "=" + std::string(value)));
        return true;
    }
    size_t end = SectionEnd(doc, sec);
    size_t lastKey = npos;
    for (size_t i = sec + 1; i < end; ++i) {
        IniLine& l = doc.lines[i];
        if (l.kind != LineKind::Key) continue;
        if (l.folded == keyFolded) {
            // Keeps the key's spelling and the blanks around '=', but not those after the old
            // value: "Port = 80  " set to 81 becomes "Port = 81".
            std::string text = l.text.substr(0, l.valueBegin) + std::string(value);
            if (text == l.text) return false;
            l.text = std::move(text);
            // The new value may differ in length, which makes the old valueEnd wrong.
            Classify(l);
            return true;
        }
        lastKey = i;
    }
    // A new key goes behind the section's last key, or behind the header if there is none. In
    // "[A]", "x=1", "", "[B]" it lands before the blank line, which keeps separating the sections.
    size_t after = lastKey == npos ? sec : lastKey;
    EnsureLineEnd(doc, after);
    doc.lines.insert(doc.lines.begin() + (ptrdiff_t)after + 1, MakeLine(std::string(key) + "=" + std::string(value)));
    return true;
}

bool DeleteKey(IniDoc& doc, const char* section, const char* key) {
    size_t sec = FindSection(doc, FoldName(section));
    if (sec == npos) return false;
    std::string keyFolded = FoldName(key);
    size_t end = SectionEnd(doc, sec);
    bool changed = false;
    // Runs backwards so that an erase does not move lines still to be visited. All copies of the
    // key in the section go; otherwise the next one would become its value.
    for (size_t i = end; i-- > sec + 1;) {
        const IniLine& l = doc.lines[i];
        if (l.kind == LineKind::Key && l.folded == keyFolded) {
            doc.lines.erase(doc.lines.begin() + (ptrdiff_t)i);
            changed = true;
        }
    }
    return changed;
}

// Every section of that name goes, so that no later copy of it shows through.
bool DeleteSection(IniDoc& doc, const char* section) {
    std::string folded = FoldName(section);
    bool changed = false;
    // After the erase, the line that followed the section sits at index sec, so the search goes on
    // from there and not from sec + 1.
    for (size_t sec = FindSection(doc, folded); sec != npos; sec = FindSection(doc, folded, sec)) {
        doc.lines.erase(doc.lines.begin() + (ptrdiff_t)sec, doc.lines.begin() + (ptrdiff_t)SectionEnd(doc, sec));
        changed = true;
    }
    return changed;
}

// Keeps the header line as written and replaces the body, comments included. It returns true even
// when the new text equals the old; the caller compares the documents.
bool ReplaceSection(IniDoc& doc, const char* section, const std::vector<std::string>& entries) {
    size_t sec = FindSection(doc, FoldName(section));
    if (sec == npos) {
        if (!doc.lines.empty()) EnsureLineEnd(doc, doc.lines.size() - 1);
        doc.lines.push_back(MakeLine("[" + std::string(section) + "]"));
        for (const std::string& e : entries) doc.lines.push_back(MakeLine(e));
        return true;
    }
    size_t end = SectionEnd(doc, sec);
    size_t bodyEnd = end;  // blank lines before the next section stay as they were
    while (bodyEnd > sec + 1 && doc.lines[bodyEnd - 1].kind == LineKind::Blank) --bodyEnd;
    doc.lines.erase(doc.lines.begin() + (ptrdiff_t)sec + 1, doc.lines.begin() + (ptrdiff_t)bodyEnd);
    // The header may have been the file's last line, without a line end.
    EnsureLineEnd(doc, sec);
    std::vector<IniLine> fresh;
    for (const std::string& e : entries) fresh.push_back(MakeLine(e));
    doc.lines.insert(doc.lines.begin() + (ptrdiff_t)sec + 1, fresh.begin(), fresh.end());
    return true;
}

// Whether a line built from the name reads back as that name. Names that fail are refused, where a
// value is merely cut at its line break.
bool IsWritableName(const char* s, bool isKey) {
    if (!s) return false;
    std::string_view v(s);
    if (v.find_first_of("\r\n") != std::string_view::npos) return false;
    if (isKey) {
        std::string_view t = Trim(v);
        // '=' would end the key early; a leading '[' or ';' would turn the line into a section or a comment.
        return v.find('=') == std::string_view::npos && !(!t.empty() && (t[0] == '[' || t[0] == ';'));
    }
    // Goes character by character because ']' may be a trail byte, which does not close the header
    // when read.
    for (size_t i = 0; i < v.size();) {
        size_t n = GbkCharLength(v, i);
        if (n == 1 && v[i] == ']') return false;
        // A lone lead byte at the end would take the closing ']' as its trail byte on reading.
        if (n == 1 && IsGbkLeadByte((unsigned char)v[i])) return false;
        i += n;
    }
    return true;
}

}  // namespace
}  // namespace platform::detail

using namespace platform::detail;

DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* out, DWORD size,
                              const char* file) {
    if (!out || size == 0) return 0;
    std::lock_guard lock(g_iniMutex);
    // A null section lists the sections, whatever key is; a null key lists that section's keys.
    // def plays no part in either.
    if (!section || !key) {
        std::shared_ptr<const IniDoc> doc = Load(platform::NativePath(file));
        return CopyList(!section ? SectionNames(doc.get()) : KeyNames(doc.get(), FoldName(section)), out, size);
    }
    std::optional<std::string> value = ReadValue(section, key, file);
    return CopyValue(value ? std::string_view(*value) : IniDefaultText(def), out, size);
}

CString GetPrivateProfileCString(const char* section, const char* key, const char* def, const char* file) {
    // There is no list form here: a null name gives the default.
    if (!section || !key) return CString(IniDefaultText(def));
    std::lock_guard lock(g_iniMutex);
    std::optional<std::string> value = ReadValue(section, key, file);
    return value ? CString(std::move(*value)) : CString(IniDefaultText(def));
}

UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
    if (!section || !key) return (UINT)def;
    std::lock_guard lock(g_iniMutex);
    std::optional<std::string> value = ReadValue(section, key, file);
    // A key with an empty value, quoted or not, counts as missing here, whereas text without
    // digits reads as 0.
    if (!value || value->empty()) return (UINT)def;
    return ParseProfileInt(*value);
}

DWORD GetPrivateProfileSection(const char* section, char* out, DWORD size, const char* file) {
    if (!out || size == 0) return 0;
    std::lock_guard lock(g_iniMutex);
    std::vector<std::string> entries;
    std::shared_ptr<const IniDoc> doc = section ? Load(platform::NativePath(file)) : nullptr;
    size_t sec = doc ? FindSection(*doc, FoldName(section)) : npos;
    if (sec != npos) {
        size_t end = SectionEnd(*doc, sec);
        for (size_t i = sec + 1; i < end; ++i) {
            const IniLine& l = doc->lines[i];
            // Blanks around '=' go but quotes stay, unlike in ReadValue: Port = "80" comes out as
            // Port="80". Repeated keys are all listed; comments and blank lines are left out.
            if (l.kind == LineKind::Key) entries.push_back(l.name + "=" + std::string(l.Value()));
            else if (l.kind == LineKind::Other) entries.emplace_back(Trim(l.text));
        }
    }
    return CopyList(entries, out, size);
}

DWORD GetPrivateProfileSectionNames(char* out, DWORD size, const char* file) {
    if (!out || size == 0) return 0;
    std::lock_guard lock(g_iniMutex);
    std::shared_ptr<const IniDoc> doc = Load(platform::NativePath(file));
    return CopyList(SectionNames(doc.get()), out, size);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
    if (!file || !section) return FALSE;  // Windows: all three null only flushes, and says FALSE
    if (!IsWritableName(section, false) || (key && !IsWritableName(key, true))) return FALSE;
    std::lock_guard lock(g_iniMutex);
    std::string native = platform::NativePath(file);
    std::shared_ptr<const IniDoc> loaded = Load(native);
    if (!loaded && (!key || !value)) return TRUE;  // nothing to delete, and no file to create for it
    // Edits a copy, since the loaded document is const and shared with the cache.
    IniDoc doc = loaded ? *loaded : IniDoc();
    bool changed = !key ? DeleteSection(doc, section)
                 : !value ? DeleteKey(doc, section, key)
                          : SetValue(doc, section, key, CutAtLineBreak(value));
    // An edit that changes nothing succeeds without touching the file.
    if (!changed && loaded) return TRUE;
    return Store(native, std::move(doc));
}

BOOL WritePrivateProfileSection(const char* section, const char* keyValues, const char* file) {
    if (!file || !section || !IsWritableName(section, false)) return FALSE;
    std::lock_guard lock(g_iniMutex);
    std::string native = platform::NativePath(file);
    std::shared_ptr<const IniDoc> loaded = Load(native);
    if (!loaded && !keyValues) return TRUE;
    IniDoc doc = loaded ? *loaded : IniDoc();
    bool changed;
    if (!keyValues) {
        changed = DeleteSection(doc, section);
    } else {
        std::vector<std::string> entries;
        // Each step passes one string and its NUL; the empty string behind the last entry ends the
        // loop. A list that is empty from the start leaves the section with its header and no
        // entries.
        for (const char* p = keyValues; *p; p += std::strlen(p) + 1) {
            std::string_view e = CutAtLineBreak(p);
            if (!e.empty()) entries.emplace_back(e);
        }
        changed = ReplaceSection(doc, section, entries);
    }
    if (!changed && loaded) return TRUE;
    // ReplaceSection reports a change even for equal text, so the bytes decide whether to write.
    if (loaded && Serialize(doc) == Serialize(*loaded)) return TRUE;
    return Store(native, std::move(doc));
}

void SetProfileIniPath(const char* path) {
    std::lock_guard lock(g_iniMutex);
    // Null unbinds the profile: reads then give their defaults and writes fail.
    g_profilePath = path ? path : "";
}

const char* GetProfileIniPath() { return g_profilePath.c_str(); }

namespace {

// Copies the path and lets go of the lock before returning, because the functions that receive the
// path lock the same mutex.
std::string BoundProfile() {
    std::lock_guard lock(g_iniMutex);
    return g_profilePath;
}

}  // namespace

CString ProfileGetString(const char* section, const char* key, const char* def) {
    std::string path = BoundProfile();
    if (path.empty()) return CString(IniDefaultText(def));
    return GetPrivateProfileCString(section, key, def, path.c_str());
}

UINT ProfileGetInt(const char* section, const char* key, int def) {
    std::string path = BoundProfile();
    if (path.empty()) return (UINT)def;
    return GetPrivateProfileInt(section, key, def, path.c_str());
}

BOOL ProfileWriteString(const char* section, const char* key, const char* value) {
    std::string path = BoundProfile();
    if (path.empty()) return FALSE;
    return WritePrivateProfileString(section, key, value, path.c_str());
}

BOOL ProfileWriteInt(const char* section, const char* key, int value) {
    char text[16];
    // The longest int, -2147483648, takes 11 characters and a NUL, so 16 bytes hold any value.
    // ParseProfileInt reads the sign back.
    snprintf(text, sizeof text, "%d", value);
    return ProfileWriteString(section, key, text);
}
