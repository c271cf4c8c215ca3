// CObject: the root class record and the default validity check and dump.
#include "afx/Object.h"

#include "afx/DumpContext.h"

// Supplies the root class's defaults; IsKindOf and Dump both ask the virtual GetRuntimeClass, so
// in a derived class that overrides it they answer for that class without being overridden
// themselves.
CRuntimeClass CObject::classCObject = { "CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr };
static const AFX_CLASSINIT tlv_classinit_CObject(RUNTIME_CLASS(CObject));

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

void CObject::AssertValid() const { }

void CObject::Dump(CDumpContext& dc) const
{
    dc << "a " << GetRuntimeClass()->m_lpszClassName << " at " << static_cast<const void*>(this) << "\n";
}
