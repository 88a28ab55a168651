/*
 * Hands out ids from one counter and keeps the objects in a hash map shared by registering,
 * revoking and lookup. The map does not own the objects, so each must be revoked before it is
 * destroyed.
 */
#include "framework/Requesters.h"

#include <unordered_map>

namespace {

struct RequesterTable {
    std::unordered_map<DWORD, CObject*> live;
    DWORD next { 1 };
};

RequesterTable& Table() {
    static RequesterTable table;
    return table;
}

}  // namespace

DWORD RegisterRequester(CObject* pRequester) {
    RequesterTable& t = Table();
    DWORD id = t.next;
    while (id == 0 || t.live.count(id)) ++id;  // after a wrap, skip the ids still in use
    t.next = id + 1;
    t.live[id] = pRequester;
    return id;
}

void RevokeRequester(DWORD id) {
    Table().live.erase(id);
}

CObject* FindRequester(DWORD id) {
    if (id == 0) return nullptr;
    const auto& live = Table().live;
    const auto it = live.find(id);
    return it == live.end() ? nullptr : it->second;
}
