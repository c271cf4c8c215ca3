// The property interfaces: IMAPIProgress, IMAPIProp (the base of every object with properties)
// and IMAPIContainer (an object with a contents table and a hierarchy table).
#pragma once

#include "mapi/MapiCodes.h"
#include "mapi/MapiFlags.h"
#include "mapi/MapiGuids.h"
#include "mapi/MapiTypes.h"

struct IMAPIProgress : IUnknown {
    STDMETHOD(Progress)(ULONG ulValue, ULONG ulCount, ULONG ulTotal) PURE;
    STDMETHOD(GetFlags)(ULONG* lpulFlags) PURE;
    STDMETHOD(GetMax)(ULONG* lpulMax) PURE;
    STDMETHOD(GetMin)(ULONG* lpulMin) PURE;
    STDMETHOD(SetLimits)(ULONG* lpulMin, ULONG* lpulMax, ULONG* lpulFlags) PURE;

protected:
    ~IMAPIProgress() = default;
};

struct IMAPIProp : IUnknown {
    // out *lppMAPIError: a MAPIAllocateBuffer block describing the last failure with result hResult,
    // or NULL when there is nothing to say. The caller frees it.
    STDMETHOD(GetLastError)(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) PURE;
    // Makes the changes permanent; KEEP_OPEN_READONLY / KEEP_OPEN_READWRITE keep the object usable.
    STDMETHOD(SaveChanges)(ULONG ulFlags) PURE;
    // lpPropTagArray NULL asks for every property. out *lpcValues, *lppPropArray: one value per asked
    // tag (a MAPIAllocateBuffer block); an absent property comes back as PT_ERROR with
    // MAPI_E_NOT_FOUND and the call returns MAPI_W_ERRORS_RETURNED. A PT_UNSPECIFIED tag gets the
    // stored type.
    STDMETHOD(GetProps)
    (LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues, LPSPropValue* lppPropArray) PURE;
    // out *lppPropTagArray: the tags of every property present (a MAPIAllocateBuffer block).
    STDMETHOD(GetPropList)(ULONG ulFlags, LPSPropTagArray* lppPropTagArray) PURE;
    // out *lppUnk: the property opened as the interface lpiid (IID_IStream, IID_IMessage, ...).
    STDMETHOD(OpenProperty)
    (ULONG ulPropTag, LPCIID lpiid, ULONG ulInterfaceOptions, ULONG ulFlags, LPUNKNOWN* lppUnk) PURE;
    // out *lppProblems (optional): NULL when every value was set, else the values that failed.
    STDMETHOD(SetProps)(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems) PURE;
    STDMETHOD(DeleteProps)(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems) PURE;
    STDMETHOD(CopyTo)
    (ULONG ciidExclude, LPCIID rgiidExclude, LPSPropTagArray lpExcludeProps, ULONG_PTR ulUIParam,
        LPMAPIPROGRESS lpProgress, LPCIID lpInterface, LPVOID lpDestObj, ULONG ulFlags,
        LPSPropProblemArray* lppProblems) PURE;
    STDMETHOD(CopyProps)
    (LPSPropTagArray lpIncludeProps, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, LPCIID lpInterface,
        LPVOID lpDestObj, ULONG ulFlags, LPSPropProblemArray* lppProblems) PURE;
    STDMETHOD(GetNamesFromIDs)
    (LPSPropTagArray* lppPropTags, LPGUID lpPropSetGuid, ULONG ulFlags, ULONG* lpcPropNames,
        LPMAPINAMEID** lpppPropNames) PURE;
    STDMETHOD(GetIDsFromNames)
    (ULONG cPropNames, LPMAPINAMEID* lppPropNames, ULONG ulFlags, LPSPropTagArray* lppPropTags) PURE;

protected:
    ~IMAPIProp() = default;
};

struct IMAPIContainer : IMAPIProp {
    // out *lppTable: a new table of the container's entries.
    STDMETHOD(GetContentsTable)(ULONG ulFlags, LPMAPITABLE* lppTable) PURE;
    // out *lppTable: a new table of the subcontainers (CONVENIENT_DEPTH: all levels, with PR_DEPTH).
    STDMETHOD(GetHierarchyTable)(ULONG ulFlags, LPMAPITABLE* lppTable) PURE;
    // cbEntryID 0 opens the container itself. out *lpulObjType: MAPI_FOLDER, MAPI_MESSAGE, ...
    STDMETHOD(OpenEntry)
    (ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags, ULONG* lpulObjType,
        LPUNKNOWN* lppUnk) PURE;
    STDMETHOD(SetSearchCriteria)
    (LPSRestriction lpRestriction, LPENTRYLIST lpContainerList, ULONG ulSearchFlags) PURE;
    STDMETHOD(GetSearchCriteria)
    (ULONG ulFlags, LPSRestriction* lppRestriction, LPENTRYLIST* lppContainerList,
        ULONG* lpulSearchState) PURE;

protected:
    ~IMAPIContainer() = default;
};
