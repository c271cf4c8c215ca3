// Result codes: HRESULT and SCODE with their severity, facility and code fields, the tests by
// sign, and the generic codes every interface may give back.
#pragma once

#include "ole/OleTypes.h"

using HRESULT = LONG;
using SCODE = LONG;

#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1
#define FACILITY_NULL 0
#define FACILITY_RPC 1
#define FACILITY_DISPATCH 2
#define FACILITY_STORAGE 3
#define FACILITY_ITF 4
#define FACILITY_WIN32 7

// Zero and positive results (warnings) count as success.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define HR_SUCCEEDED(hr) SUCCEEDED(hr)
#define HR_FAILED(hr) FAILED(hr)

#define MAKE_SCODE(sev, fac, code)                                                                           \
    ((SCODE)((((ULONG)(sev)) << 31) | (((ULONG)(fac)) << 16) | ((ULONG)(code))))
#define MAKE_HRESULT(sev, fac, code) ((HRESULT)MAKE_SCODE(sev, fac, code))
#define SCODE_CODE(sc) ((sc)&0xFFFF)
#define SCODE_FACILITY(sc) (((sc) >> 16) & 0x1FFF)
#define SCODE_SEVERITY(sc) ((((ULONG)(sc)) >> 31) & 0x1)
#define HRESULT_CODE(hr) SCODE_CODE(hr)
#define HRESULT_FACILITY(hr) SCODE_FACILITY(hr)
#define HRESULT_SEVERITY(hr) SCODE_SEVERITY(hr)

inline SCODE GetScode(HRESULT hr)
{
    return hr;
}
inline HRESULT ResultFromScode(SCODE sc)
{
    return sc;
}

#define S_OK ((HRESULT)0x00000000L)
#define S_FALSE ((HRESULT)0x00000001L)
#define NOERROR S_OK
// The generic codes keep their original 0x8000xxxx values, which the status-name tables and stored
// traces use; they differ from the values later OLE versions gave them.
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#define E_NOTIMPL ((HRESULT)0x80000001L)
#define E_OUTOFMEMORY ((HRESULT)0x80000002L)
#define E_INVALIDARG ((HRESULT)0x80000003L)
#define E_NOINTERFACE ((HRESULT)0x80000004L)
#define E_POINTER ((HRESULT)0x80000005L)
#define E_HANDLE ((HRESULT)0x80000006L)
#define E_ABORT ((HRESULT)0x80000007L)
#define E_FAIL ((HRESULT)0x80000008L)
#define E_ACCESSDENIED ((HRESULT)0x80000009L)
