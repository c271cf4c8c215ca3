// SetProps and GetProps with their per-property results looked at: a value the store did not keep
// (too big, a type it refuses) is an error the user is told about, never a silent gap.
#pragma once

#include "mapi/Provider.h"

#include <string>

namespace tlv::admin {

// The tag's name for the properties telvane-admin writes ("PR_BODY"), else its value in hex.
std::string PropTagName(ULONG ulPropTag);

// SetProps asking for the problem array. S_OK only when every value was stored; otherwise the
// failure (the first problem's status when the call itself succeeded) with out *problem naming
// each value that was not stored: "PR_BODY (MAPI_E_TOO_BIG)".
HRESULT HrSetPropsChecked(IMAPIProp* lpProp, ULONG cValues, LPSPropValue lpProps, std::string& problem);

// The values of a GetProps result that came back as errors other than MAPI_E_NOT_FOUND (a value
// the object has but could not give), as "PR_BODY (MAPI_E_NOT_ENOUGH_MEMORY)"; empty when none.
std::string UnreadableProps(const SPropValue* lpProps, ULONG cValues);

} // namespace tlv::admin
