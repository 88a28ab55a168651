/*
 * Keeps pointers to static resource tables and finds entries in them by number or, for images, by
 * name. Strings, menus, accelerators and tool bars go through the generic Add and Find, with one
 * table per struct type. Icons, cursors and bitmaps share one struct type, so they need three
 * tables of their own and the image versions of those functions. A mutex in the table covers
 * registration and lookup, but the pointer found is used after the lock is released, which works
 * because the entries are static.
 */
#include "platform/core/Resources.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/core/Messages.h"

namespace platform {
namespace {

template <class T>
struct Table {
    std::mutex lock;
    std::unordered_map<UINT, const T*> byId;
    std::unordered_map<std::string, const T*> byName;  // lower-case ASCII
};

// The table is built on first use, so a registration that runs during static initialisation
// elsewhere still finds it constructed.
template <class T>
Table<T>& TableOf() {
    static Table<T> table;
    return table;
}

// Applied both when a name is stored and when it is looked up, so "COMMHQ" and "CommHq" meet at
// the key "commhq". Null gives an empty string.
std::string Lower(const char* s) {
    std::string r(s ? s : "");
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return r;
}

template <class T>
void Add(Table<T>& t, const T* table, size_t count) {
    std::lock_guard<std::mutex> guard(t.lock);
    // Assignment replaces an earlier pointer: if id 100 is registered twice, the second entry is
    // the one found.
    for (size_t i = 0; i < count; ++i) t.byId[table[i].id] = &table[i];
}

template <class T>
const T* Find(Table<T>& t, UINT id) {
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byId.find(id);
    return it == t.byId.end() ? nullptr : it->second;
}

// Icons, cursors and bitmaps also by name; string tables keep their own map of texts.
Table<ImageResource>& Icons() {
    static Table<ImageResource> t;
    return t;
}
Table<ImageResource>& Cursors() {
    static Table<ImageResource> t;
    return t;
}
Table<ImageResource>& Bitmaps() {
    static Table<ImageResource> t;
    return t;
}

void AddImages(Table<ImageResource>& t, const ImageResource* table, size_t count) {
    std::lock_guard<std::mutex> guard(t.lock);
    for (size_t i = 0; i < count; ++i) {
        // An entry with a name is filed under the name alone; its id does not find it.
        if (table[i].name) t.byName[Lower(table[i].name)] = &table[i];
        else t.byId[table[i].id] = &table[i];
    }
}

const ImageResource* FindImage(Table<ImageResource>& t, LPCTSTR name) {
    std::lock_guard<std::mutex> guard(t.lock);
    // This test must come before the name is read as text, because a small number packed into the
    // pointer is not an address.
    if (IS_INTRESOURCE(name)) {
        auto it = t.byId.find((UINT)(ULONG_PTR)name);
        return it == t.byId.end() ? nullptr : it->second;
    }
    const char* s = name;
    if (s[0] == '#') {  // "#123" names a number, as Windows reads it
        // For "#123" the digits after the sign give id 123; text with no digits there gives 0.
        auto it = t.byId.find((UINT)strtoul(s + 1, nullptr, 10));
        return it == t.byId.end() ? nullptr : it->second;
    }
    auto it = t.byName.find(Lower(s));
    return it == t.byName.end() ? nullptr : it->second;
}

}  // namespace

void RegisterStringTable(const StringResource* table, size_t count) { Add(TableOf<StringResource>(), table, count); }

const char* FindStringResource(UINT id) {
    const StringResource* r = Find(TableOf<StringResource>(), id);
    if (r) return r->text;
    // The framework's own strings (as in the class library's resources), unless the program
    // has its own.
    static const StringResource kFramework[] = {
        {0xE001, "就绪"},  // AFX_IDS_IDLEMESSAGE
        {0xE700, "扩展"},  // ID_INDICATOR_EXT
        {0xE701, "大写"},  // ID_INDICATOR_CAPS
        {0xE702, "数字"},  // ID_INDICATOR_NUM
        {0xE703, "滚动"},  // ID_INDICATOR_SCRL
        {0xE704, "改写"},  // ID_INDICATOR_OVR
        {0xE705, "录制"},  // ID_INDICATOR_REC
    };
    // Reached only when no registered table has the id, so a program that registers 0xE001
    // replaces the text here.
    for (const StringResource& s : kFramework)
        if (s.id == id) return s.text;
    return nullptr;
}

void RegisterMenuTable(const MenuResource* table, size_t count) { Add(TableOf<MenuResource>(), table, count); }
const MenuResource* FindMenuResource(UINT id) { return Find(TableOf<MenuResource>(), id); }

void RegisterAcceleratorTable(const AcceleratorResource* table, size_t count) {
    Add(TableOf<AcceleratorResource>(), table, count);
}
const AcceleratorResource* FindAcceleratorResource(UINT id) { return Find(TableOf<AcceleratorResource>(), id); }

void RegisterIconTable(const ImageResource* table, size_t count) { AddImages(Icons(), table, count); }
// Null stops here, since FindImage would otherwise take it for the number 0.
const ImageResource* FindIconResource(LPCTSTR lpszName) { return lpszName ? FindImage(Icons(), lpszName) : nullptr; }
void RegisterCursorTable(const ImageResource* table, size_t count) { AddImages(Cursors(), table, count); }
const ImageResource* FindCursorResource(LPCTSTR lpszName) {
    return lpszName ? FindImage(Cursors(), lpszName) : nullptr;
}
void RegisterBitmapTable(const ImageResource* table, size_t count) { AddImages(Bitmaps(), table, count); }
const ImageResource* FindBitmapResource(LPCTSTR lpszName) {
    return lpszName ? FindImage(Bitmaps(), lpszName) : nullptr;
}

void RegisterToolBarTable(const ToolBarResource* table, size_t count) { Add(TableOf<ToolBarResource>(), table, count); }
const ToolBarResource* FindToolBarResource(UINT id) { return Find(TableOf<ToolBarResource>(), id); }

}  // namespace platform
