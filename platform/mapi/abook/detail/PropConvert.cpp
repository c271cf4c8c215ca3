// SPabProp to SPropValue and back, and the column filling of the address book's row sources.
#include "mapi/abook/detail/PropConvert.h"

#include "mapi/detail/PropTypes.h"
#include "mapi/detail/ValueCopy.h"

#include <cstring>

namespace tlv::mapi::abook::detail {

HRESULT ToPropValue(const SPabProp& p, LPVOID lpParent, LPSPropValue lpProp)
{
    lpProp->ulPropTag = p.ulPropTag;
    lpProp->dwAlignPad = 0;
    switch (PROP_TYPE(p.ulPropTag)) {
    case PT_LONG:
    case PT_BOOLEAN:
    case PT_I8:
    case PT_SYSTIME:
        mapi::detail::FindPropType(PROP_TYPE(p.ulPropTag))
            ->fromInt(&lpProp->Value, std::get<std::int64_t>(p.value));
        return S_OK;
    case PT_STRING8:
        return mapi::detail::CopyTextMore(std::get<std::string>(p.value), lpParent, &lpProp->Value.lpszA);
    case PT_BINARY: {
        const auto& b = std::get<std::vector<std::uint8_t>>(p.value);
        return mapi::detail::CopyBytesMore(b.data(), b.size(), lpParent, lpProp->Value.bin);
    }
    default:
        lpProp->ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(p.ulPropTag));
        lpProp->Value.err = MAPI_E_NOT_FOUND;
        return S_OK;
    }
}

bool FromPropValue(const SPropValue& v, SPabProp& out)
{
    out.ulPropTag = v.ulPropTag;
    switch (PROP_TYPE(v.ulPropTag)) {
    case PT_LONG:
    case PT_BOOLEAN:
    case PT_I8:
    case PT_SYSTIME:
        out.value = mapi::detail::FindPropType(PROP_TYPE(v.ulPropTag))->toInt(&v.Value);
        return true;
    case PT_STRING8:
        if (!v.Value.lpszA)
            return false;
        out.value = std::string(v.Value.lpszA);
        return true;
    case PT_BINARY:
        if (!v.Value.bin.lpb && v.Value.bin.cb)
            return false;
        out.value = std::vector<std::uint8_t>(v.Value.bin.lpb, v.Value.bin.lpb + v.Value.bin.cb);
        return true;
    default:
        return false;
    }
}

const SPabProp* FindPabProp(const std::vector<SPabProp>& props, ULONG ulPropTag)
{
    for (const SPabProp& p : props) {
        if (PROP_ID(p.ulPropTag) != PROP_ID(ulPropTag))
            continue;
        // With 0x3001001E stored, a request for 0x30010000 or 0x3001001E finds it; 0x3001001F does
        // not, and the search goes on.
        if (PROP_TYPE(ulPropTag) == PT_UNSPECIFIED || PROP_TYPE(ulPropTag) == PROP_TYPE(p.ulPropTag))
            return &p;
    }
    return nullptr;
}

HRESULT FillColumns(
    const std::vector<SPabProp>& props, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps)
{
    for (ULONG i = 0; i < cols.cValues; ++i) {
        const SPabProp* p = FindPabProp(props, cols.aulPropTag[i]);
        if (!p) {
            // The slot is filled even without a value, so lpProps[i] still answers column i: a
            // missing 0x3001001E comes back as 0x3001000A.
            lpProps[i].ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(cols.aulPropTag[i]));
            lpProps[i].dwAlignPad = 0;
            lpProps[i].Value.err = MAPI_E_NOT_FOUND;
            continue;
        }
        if (HRESULT hr = ToPropValue(*p, lpParent, &lpProps[i]); FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT DupProps(const std::vector<SPabProp>& props, ULONG* lpcValues, LPSPropValue* lppProps)
{
    LPVOID pv = nullptr;
    // An empty list still gets room for one value, so the caller receives a real block to free
    // along with a count of 0.
    ULONG cb = static_cast<ULONG>(sizeof(SPropValue) * (props.empty() ? 1 : props.size()));
    if (SCODE sc = MAPIAllocateBuffer(cb, &pv); FAILED(sc))
        return sc;
    auto* lpProps = static_cast<LPSPropValue>(pv);
    for (std::size_t i = 0; i < props.size(); ++i)
        if (HRESULT hr = ToPropValue(props[i], pv, &lpProps[i]); FAILED(hr)) {
            // This also frees the text and bytes linked so far; the outputs have not been touched
            // yet.
            MAPIFreeBuffer(pv);
            return hr;
        }
    *lpcValues = static_cast<ULONG>(props.size());
    *lppProps = lpProps;
    return S_OK;
}

namespace {

// Hands props to use as a property array that is freed after.
template<typename Use> HRESULT WithPropArray(const std::vector<SPabProp>& props, Use use)
{
    ULONG c = 0;
    LPSPropValue lp = nullptr;
    if (HRESULT hr = DupProps(props, &c, &lp); FAILED(hr))
        return hr;
    HRESULT hr = use(c, lp);
    MAPIFreeBuffer(lp);
    return hr;
}

} // namespace

HRESULT AddRow(mapi::MemoryRowSource& source, const std::vector<SPabProp>& props)
{
    return WithPropArray(props, [&](ULONG c, LPSPropValue lp) -> HRESULT {
        source.AddRow(c, lp);
        return S_OK;
    });
}

HRESULT LoadBag(mapi::PropBag& bag, const std::vector<SPabProp>& props)
{
    return WithPropArray(props, [&](ULONG c, LPSPropValue lp) {
        bag.Clear();
        return bag.Load(c, lp);
    });
}

HRESULT DupEntryId(const std::vector<std::uint8_t>& id, ULONG* lpcbEntryID, LPENTRYID* lppEntryID)
{
    if (!lpcbEntryID || !lppEntryID)
        return MAPI_E_INVALID_PARAMETER;
    LPVOID pv = nullptr;
    if (SCODE sc = MAPIAllocateBuffer(static_cast<ULONG>(id.size()), &pv); FAILED(sc))
        return sc;
    std::memcpy(pv, id.data(), id.size());
    *lpcbEntryID = static_cast<ULONG>(id.size());
    *lppEntryID = static_cast<LPENTRYID>(pv);
    return S_OK;
}

} // namespace tlv::mapi::abook::detail
