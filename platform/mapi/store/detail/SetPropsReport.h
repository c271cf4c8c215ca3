// SetProps for the store's objects: the base's problem array, and when the caller asked for none,
// a result that does not hide the failure (the status of a single failed value, else a warning).
#pragma once

#include "mapi/Mapi.h"

namespace tlv::mapi::store {

inline HRESULT SetPropsReporting(
    ::mapi::PropObject& object, ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems)
{
    LPSPropProblemArray problems = nullptr;
    HRESULT hr = object.SetPropsImpl(cValues, lpPropArray, &problems);
    if (FAILED(hr))
        return hr;
    if (lppProblems) {
        *lppProblems = problems;
        return hr;
    }
    if (problems && problems->cProblem)
        hr = cValues == 1 ? problems->aProblem[0].scode : MAPI_W_ERRORS_RETURNED;
    MAPIFreeBuffer(problems);
    return hr;
}

} // namespace tlv::mapi::store
