// Run-time class information of the class library: one CRuntimeClass record per class with its
// name, size, schema, base class and factory, plus the macros that declare and define the records.
#pragma once

#include "win/Win32.h"

class CObject;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; // 0xFFFF for classes that are not serializable
    CObject* (*m_pfnCreateObject)(); // null for classes that cannot be created dynamically
    CRuntimeClass* m_pBaseClass; // null only for CObject

    // A new object of this class, or null when the class has no factory. The caller owns it.
    CObject* CreateObject() const;
    // TRUE when this class is pBaseClass or derives from it through any number of levels.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // The registered class with this exact name, or null.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
    // A new object of the registered class with this name, or null when there is no such class
    // or it cannot be created dynamically. The caller owns it.
    static CObject* CreateObject(LPCSTR lpszClassName);
};

// Adds a class record to the registry that FromName searches; one static instance per class,
// made by the IMPLEMENT_ macros.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static CRuntimeClass class##class_name;                                                                  \
    virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                                 \
    CRuntimeClass class_name::class##class_name                                                              \
        = { #class_name, int(sizeof(class_name)), wSchema, pfnNew, RUNTIME_CLASS(base_class_name) };         \
    static const AFX_CLASSINIT tlv_classinit_##class_name(RUNTIME_CLASS(class_name));                        \
    CRuntimeClass* class_name::GetRuntimeClass() const                                                       \
    {                                                                                                        \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject()                                                                      \
    {                                                                                                        \
        return new class_name;                                                                               \
    }                                                                                                        \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)
