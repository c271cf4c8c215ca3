// The object lifetime manager's map of dependent MAPI objects and its register, release and
// shut-down report.
#include "mapisupport/OBJMGR.h"

CMapPtrToPtr g_mpObjects;

namespace {

SManagedObject* LookupRecord(IUnknown* punk)
{
    void* pvRecord = nullptr;
    if (!g_mpObjects.Lookup(punk, pvRecord))
        return nullptr;
    return static_cast<SManagedObject*>(pvRecord);
}

// The trace shows addresses as 32-bit numbers, the low half of a 64-bit address.
[[maybe_unused]] ULONG TraceAddress(const void* pv)
{
    return static_cast<ULONG>(reinterpret_cast<UINT_PTR>(pv));
}

} // namespace

void MakeIndependentObject(IUnknown* punkObj, IUnknown* punkObjParent, LPCSTR lpszFileName, int nLine)
{
    ASSERT(punkObj);
    auto* pRecord = new SManagedObject;
    pRecord->m_punkParent = punkObjParent;
    pRecord->m_lpszFileName = lpszFileName;
    pRecord->m_nLine = nLine;
    if (punkObjParent)
        punkObjParent->AddRef();

    SManagedObject* pOldRecord = LookupRecord(punkObj);
    g_mpObjects.SetAt(punkObj, pRecord);
    // The replaced record's parent reference would otherwise never be given back. The new parent's
    // reference is already taken, so a re-registration under the same parent keeps it alive.
    if (pOldRecord) {
        IUnknown* punkOldParent = pOldRecord->m_punkParent;
        delete pOldRecord;
        if (punkOldParent)
            SafeReleaseObject(punkOldParent);
    }
}

void SafeReleaseObject(IUnknown* punk)
{
    if (!punk)
        return;
    SManagedObject* pRecord = LookupRecord(punk);
    if (!pRecord) {
        punk->Release();
        return;
    }

    const LONG cRemaining = static_cast<LONG>(punk->AddRef()) - 2;
    punk->Release();
    punk->Release();
    if (cRemaining != 0)
        return;

    IUnknown* punkParent = pRecord->m_punkParent;
    g_mpObjects.RemoveKey(punk);
    delete pRecord;
    if (punkParent)
        SafeReleaseObject(punkParent);
}

void CheckForZombies()
{
    if (g_mpObjects.IsEmpty())
        return;

    TRACE("WARNING: Managed objects remaining in pool:\n");
    POSITION pos = g_mpObjects.GetStartPosition();
    while (pos) {
        void* pvObject = nullptr;
        void* pvRecord = nullptr;
        g_mpObjects.GetNextAssoc(pos, pvObject, pvRecord);
        auto* pRecord = static_cast<SManagedObject*>(pvRecord);
        TRACE(
            "Object @%08lX with parent @%08lX", TraceAddress(pvObject), TraceAddress(pRecord->m_punkParent));
        if (pRecord->m_lpszFileName)
            TRACE(", allocated at file %Fs(%d)", pRecord->m_lpszFileName, pRecord->m_nLine);
        TRACE("\n");
        g_mpObjects.RemoveKey(pvObject);
        delete pRecord;
    }
}
