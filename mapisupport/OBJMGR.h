// The object lifetime manager: keeps the parent of a dependent MAPI object (a folder opened from
// its store) alive until the child's last reference goes, and reports at shut-down the objects
// still registered.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

// One registered object's record.
struct SManagedObject {
    IUnknown* m_punkParent = nullptr; // holds one reference taken at registration; may be null
    LPCSTR m_lpszFileName = nullptr; // source file of the registering call; may be null
    int m_nLine = 0; // source line of the registering call
};

// The registered objects: IUnknown* (by address) to the SManagedObject* the manager owns.
// Not locked: every caller is on the user-interface thread.
extern CMapPtrToPtr g_mpObjects;

// Registers punkObj with its parent punkObjParent (which gets one reference, unless null); callers
// pass their own __FILE__ and __LINE__. A record already under punkObj is replaced, and the
// reference its parent held is given back.
void MakeIndependentObject(IUnknown* punkObj, IUnknown* punkObjParent, LPCSTR lpszFileName, int nLine);

// Releases one reference of punk. When punk is registered and that was its last reference, also
// releases its parent the same way (so chains of managed parents unwind) and forgets the record.
// Relies on AddRef giving back the new reference count. A null punk does nothing.
void SafeReleaseObject(IUnknown* punk);

// Traces every record still registered ("WARNING: Managed objects remaining in pool:", then one
// line per object with its parent and, when known, where it was registered) and forgets them,
// without releasing the objects or their parents. The last step of shut-down.
void CheckForZombies();
