// Property comparison and restriction evaluation shared by the table engine and the providers:
// the order tables sort by, and the meaning of each restriction kind on one row's values.
#pragma once

#include "mapi/MapiCodes.h"
#include "mapi/MapiTypes.h"

#include <vector>

namespace tlv::mapi {

// Orders two values for sorting and for relational restrictions: negative, 0 or positive. Values of
// different types order by type. Strings order case-insensitively (ASCII letters folded), then by
// bytes, so only identical strings are equal; binaries by bytes, then length; booleans false first.
int CompareProps(const SPropValue& a, const SPropValue& b);

// Evaluates lpRes against a row given as values looked up by tag (a value with PT_ERROR counts as
// absent). out *pfMatch. MAPI_E_TOO_COMPLEX for RES_SUBRESTRICTION, which only a source can evaluate;
// MAPI_E_INVALID_PARAMETER for a malformed restriction (null parts, unknown kind, nesting deeper
// than 64).
HRESULT EvaluateRestriction(
    const SRestriction* lpRes, ULONG cValues, const SPropValue* lpProps, bool* pfMatch);

// Adds to tags every property tag that evaluating lpRes reads.
void CollectRestrictionTags(const SRestriction* lpRes, std::vector<ULONG>& tags);

// S_OK when lpRes is well formed (see EvaluateRestriction).
HRESULT ValidateRestriction(const SRestriction* lpRes);

// out *lppRes: a deep copy of lpRes in blocks linked to lpParent (a new block when lpParent is NULL).
SCODE ScDupRestriction(const SRestriction* lpRes, LPVOID lpParent, LPSRestriction* lppRes);

} // namespace tlv::mapi
