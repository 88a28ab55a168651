#pragma once
// CObject and run-time classes: a class registered with DECLARE_DYNCREATE/IMPLEMENT_DYNCREATE
// can be created from its CRuntimeClass (views from a page-id table, draw objects from files).
#include "platform/core/Types.h"

class CObject;
class CArchive;

struct LIRANO_EXPORT CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;  // null for a class without dynamic creation
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    static const CRuntimeClass* FromName(const char* className);  // registered classes only
};

// Registers a run-time class by name (done by IMPLEMENT_DYNAMIC and relatives).
struct LIRANO_EXPORT AFX_CLASSINIT {
    explicit AFX_CLASSINIT(const CRuntimeClass* cls);
};

class LIRANO_EXPORT CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    BOOL IsKindOf(const CRuntimeClass* cls) const;
    BOOL IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)

// The object as `cls` when it is one (its run-time class derives from cls's), else null.
template <class T>
inline T* AfxDynamicDownCast(CObject* p) {
    return p && p->IsKindOf(T::GetThisClass()) ? static_cast<T*>(p) : nullptr;
}
template <class T>
inline const T* AfxDynamicDownCast(const CObject* p) {
    return p && p->IsKindOf(T::GetThisClass()) ? static_cast<const T*>(p) : nullptr;
}
#define DYNAMIC_DOWNCAST(cls, pObject) (AfxDynamicDownCast<cls>(pObject))
// The caller knows the object is a `cls`; unchecked, as MFC's release build.
#define STATIC_DOWNCAST(cls, pObject) (static_cast<cls*>(pObject))

#define DECLARE_DYNAMIC(cls)                                      \
public:                                                           \
    static const CRuntimeClass class##cls;                        \
    static const CRuntimeClass* GetThisClass() { return &class##cls; } \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls) \
    DECLARE_DYNAMIC(cls)       \
    static CObject* CreateObject();

// Serial classes are read back by class name (CArchive::ReadObject; `ar >> pObject`).
#define DECLARE_SERIAL(cls)  \
    DECLARE_DYNCREATE(cls)   \
    friend CArchive& operator>>(CArchive& ar, cls*& pOb);

#define LIRANO_IMPLEMENT_RUNTIMECLASS(cls, base, schema, create)                      \
    const CRuntimeClass cls::class##cls = {#cls, (int)sizeof(cls), schema, create,   \
                                           RUNTIME_CLASS(base)};                     \
    static const AFX_CLASSINIT _init_##cls(&cls::class##cls);                        \
    const CRuntimeClass* cls::GetRuntimeClass() const { return RUNTIME_CLASS(cls); }

#define IMPLEMENT_DYNAMIC(cls, base) LIRANO_IMPLEMENT_RUNTIMECLASS(cls, base, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(cls, base)                            \
    CObject* cls::CreateObject() { return new cls; }              \
    LIRANO_IMPLEMENT_RUNTIMECLASS(cls, base, 0xFFFF, cls::CreateObject)

// The .cpp that uses it includes platform/core/Archive.h.
#define IMPLEMENT_SERIAL(cls, base, schema)                                   \
    CObject* cls::CreateObject() { return new cls; }                          \
    LIRANO_IMPLEMENT_RUNTIMECLASS(cls, base, schema, cls::CreateObject)       \
    CArchive& operator>>(CArchive& ar, cls*& pOb) {                           \
        pOb = static_cast<cls*>(ar.ReadObject(RUNTIME_CLASS(cls)));           \
        return ar;                                                            \
    }
