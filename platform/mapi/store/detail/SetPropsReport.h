// SetProps for the store's objects: the base's problem array, and when the caller asked for none,
// a result that does not hide the failure (the status of a single failed value, else a warning).
#pragma once

#include "mapi/Provider.h"

#include <cstdio>
#include <string>

namespace tlv::mapi::store {

inline HRESULT SetPropsReporting(
    mapi::PropObject& object, ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems)
{
    LPSPropProblemArray problems = nullptr;
    HRESULT hr = object.SetPropsImpl(cValues, lpPropArray, &problems);
    if (FAILED(hr))
        return hr;
    // A value beyond the store's limit is also told in words, for GetLastError(MAPI_E_TOO_BIG).
    for (ULONG i = 0; problems && i < problems->cProblem; ++i) {
        if (problems->aProblem[i].scode == MAPI_E_TOO_BIG) {
            char tag[16];
            std::snprintf(tag, sizeof tag, "0x%08X", static_cast<unsigned>(problems->aProblem[i].ulPropTag));
            object.SetLastError(MAPI_E_TOO_BIG,
                std::string("The value of property ") + tag
                    + " is larger than the store keeps in one property (512 MiB); larger data goes into an "
                      "attachment through its stream.");
            break;
        }
    }
    return mapi::HandOutProblems(hr, cValues, problems, lppProblems);
}

// The result of a change that is written through at once: the change's failure, else the write's,
// else the change's own result (warnings included).
template<class Write> HRESULT WrittenThrough(HRESULT hr, Write write)
{
    if (FAILED(hr))
        return hr;
    HRESULT saved = write();
    return FAILED(saved) ? saved : hr;
}

} // namespace tlv::mapi::store
