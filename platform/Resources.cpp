/*
 * Keeps one process-wide map from string id to text, with a mutex held over registration and
 * lookup.
 */
#include "platform/Resources.h"

#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct StringTables {
    std::mutex lock;
    std::unordered_map<UINT, const char*> byId;
};

// Built on first call, so tables can be registered from static constructors whatever their order.
StringTables& Strings() {
    static StringTables tables;
    return tables;
}

}  // namespace

void RegisterStringTable(const StringResource* table, size_t count) {
    auto& s = Strings();
    std::lock_guard<std::mutex> guard(s.lock);
    for (size_t i = 0; i < count; ++i) s.byId[table[i].id] = table[i].text;
}

const char* FindStringResource(UINT id) {
    auto& s = Strings();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.byId.find(id);
    return it == s.byId.end() ? nullptr : it->second;
}

}  // namespace platform
