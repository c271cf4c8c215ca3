// Merging resolved values into address entries and the containers' flagged resolution.
#include "mapi/abook/detail/AdrListResolve.h"

#include "mapi/abook/detail/PropConvert.h"

#include <set>

namespace tlv::mapi::abook {

HRESULT MergeIntoAdrEntry(ADRENTRY& entry, ULONG cValues, const SPropValue* lpProps)
{
    std::set<ULONG> ids;
    for (ULONG i = 0; i < cValues; ++i)
        ids.insert(PROP_ID(lpProps[i].ulPropTag));
    std::vector<SPropValue> merged;
    for (ULONG i = 0; i < entry.cValues && entry.rgPropVals; ++i)
        if (!ids.count(PROP_ID(entry.rgPropVals[i].ulPropTag)))
            merged.push_back(entry.rgPropVals[i]);
    merged.insert(merged.end(), lpProps, lpProps + cValues);
    LPSPropValue lpNew = nullptr;
    if (SCODE sc = ScDupPropset(static_cast<int>(merged.size()), merged.data(), nullptr, &lpNew); FAILED(sc))
        return sc;
    MAPIFreeBuffer(entry.rgPropVals);
    entry.rgPropVals = lpNew;
    entry.cValues = static_cast<ULONG>(merged.size());
    return S_OK;
}

HRESULT MergeIntoAdrEntry(ADRENTRY& entry, const std::vector<SPabProp>& props)
{
    ULONG c = 0;
    LPSPropValue lp = nullptr;
    if (HRESULT hr = detail::DupProps(props, &c, &lp); FAILED(hr))
        return hr;
    HRESULT hr = MergeIntoAdrEntry(entry, c, lp);
    MAPIFreeBuffer(lp);
    return hr;
}

const char* AdrEntryName(const ADRENTRY& entry)
{
    LPSPropValue p = PpropFindProp(entry.rgPropVals, entry.cValues, PR_DISPLAY_NAME);
    return p && p->Value.lpszA ? p->Value.lpszA : nullptr;
}

bool AdrEntryResolved(const ADRENTRY& entry)
{
    return PpropFindProp(entry.rgPropVals, entry.cValues, PR_ENTRYID) != nullptr;
}

HRESULT ResolveFlagged(
    const std::vector<SResolveCandidate>& candidates, LPADRLIST lpAdrList, LPFlagList lpFlagList)
{
    if (!lpAdrList || !lpFlagList || lpFlagList->cFlags != lpAdrList->cEntries)
        return MAPI_E_INVALID_PARAMETER;
    for (ULONG i = 0; i < lpAdrList->cEntries; ++i) {
        if (lpFlagList->ulFlag[i] != MAPI_UNRESOLVED)
            continue;
        const char* name = AdrEntryName(lpAdrList->aEntries[i]);
        if (!name)
            continue;
        SResolveOutcome out = ResolveText(name, candidates);
        if (out.status == ResolveStatus::Resolved) {
            if (HRESULT hr = MergeIntoAdrEntry(lpAdrList->aEntries[i], out.props); FAILED(hr))
                return hr;
            lpFlagList->ulFlag[i] = MAPI_RESOLVED;
        } else if (out.status == ResolveStatus::Ambiguous) {
            lpFlagList->ulFlag[i] = MAPI_AMBIGUOUS;
        }
    }
    return S_OK;
}

} // namespace tlv::mapi::abook
