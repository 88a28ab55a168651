/*
 * Keeps a table from class name to run-time class, filled by AFX_CLASSINIT constructors and
 * searched by FromName under one lock, and answers kind questions by walking the m_pBaseClass
 * chain from an object's run-time class.
 */
#include "platform/core/Object.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform::detail {
namespace {

struct ClassRegistry {
    std::mutex lock;
    std::unordered_map<std::string, const CRuntimeClass*> byName;
};

ClassRegistry& Registry() {
    // Built on first use, because AFX_CLASSINIT objects in other source files may run before the
    // statics of this one are initialised.
    static ClassRegistry registry;
    return registry;
}

}  // namespace
}  // namespace platform::detail

const CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* cls) {
    auto& r = platform::detail::Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.byName[cls->m_lpszClassName] = cls;
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // The walk starts at the class itself, so a class counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == base) return TRUE;
    }
    return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* className) {
    auto& r = platform::detail::Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byName.find(className ? className : "");
    return it == r.byName.end() ? nullptr : it->second;
}

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
