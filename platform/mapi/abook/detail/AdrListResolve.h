// Name resolution applied to address lists: the values of a resolved entry merged into an
// ADRENTRY (the caller's other values, PR_RECIPIENT_TYPE among them, kept), and the containers'
// ResolveNames over a list of candidates.
#pragma once

#include "mapi/Provider.h"
#include "mapi/abook/detail/NameResolver.h"

#include <vector>

namespace tlv::mapi::abook {

// Replaces entry's value block with one holding its values whose identifiers props does not
// carry, followed by props. The old block is freed.
HRESULT MergeIntoAdrEntry(ADRENTRY& entry, const std::vector<SPabProp>& props);
// The same, for values already in SPropValue form.
HRESULT MergeIntoAdrEntry(ADRENTRY& entry, ULONG cValues, const SPropValue* lpProps);

// The text resolution starts from: the entry's PR_DISPLAY_NAME, or null without one.
const char* AdrEntryName(const ADRENTRY& entry);
// Whether the entry already carries PR_ENTRYID (and is left as it is).
bool AdrEntryResolved(const ADRENTRY& entry);

// IABContainer::ResolveNames over candidates: each entry whose flag is MAPI_UNRESOLVED is resolved
// (MAPI_RESOLVED, values merged), found ambiguous (MAPI_AMBIGUOUS) or left unresolved.
HRESULT ResolveFlagged(
    const std::vector<SResolveCandidate>& candidates, LPADRLIST lpAdrList, LPFlagList lpFlagList);

} // namespace tlv::mapi::abook
