// CObject, the root of the class library's classes: run-time class tests, validity checks and
// dumps to a CDumpContext.
#pragma once

#include "afx/RuntimeClass.h"
#include "ole/NonCopyable.h"

class CDumpContext;

class CObject : private tlv::NonCopyable {
public:
    static CRuntimeClass classCObject;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;

    // TRUE when this object's class is pClass or derives from it.
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    // Checks the object's invariants with ASSERT; derived classes call their base's version first.
    virtual void AssertValid() const;
    // Writes a description of the object; the base writes "a <class name> at $<address>".
    virtual void Dump(CDumpContext& dc) const;

protected:
    CObject() = default;
};

// MFC programs write `new` as DEBUG_NEW to record the allocation site; this build has no
// recording heap, so it is a plain new.
#define DEBUG_NEW new
