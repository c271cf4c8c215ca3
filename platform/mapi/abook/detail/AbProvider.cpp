// Entry identifiers every address-book provider owns and opens the same way: one-off addresses.
#include "mapi/abook/detail/AbProvider.h"

#include "mapi/abook/OneOff.h"
#include "mapi/abook/detail/AbObjects.h"
#include "mapi/abook/detail/AddressSyntax.h"
#include "mapi/abook/detail/NameResolver.h"
#include "mapi/abook/detail/PropConvert.h"

#include <cstring>

namespace tlv::mapi::abook {

namespace {

// Opens and compares entry identifiers on behalf of address-book providers. OpenEntry sends a
// one-off identifier to OpenOneOffEntry, which rebuilds the recipient from the identifier's own
// bytes, and any other to the provider's OpenOwnEntry; HandOut then supplies the interface the
// caller asked for. RecipientValuesOf and SessionLookup go the other way, reading an opened MAPI
// object back into plain property values.
bool SameUid(const MAPIUID& a, const Uid& b)
{
    return std::memcmp(a.ab, b.data(), b.size()) == 0;
}

} // namespace

bool CAbProvider::OwnsEntryUid(const MAPIUID& id) const
{
    // One-off identifiers belong to no single provider, so each one claims them besides its own.
    return SameUid(id, uid()) || SameUid(id, kOneOffUid);
}

HRESULT CAbProvider::OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
    ULONG* lpulObjType, LPUNKNOWN* lppUnk)
{
    if (!lppUnk || !lpulObjType)
        return MAPI_E_INVALID_PARAMETER;
    *lppUnk = nullptr;
    LPUNKNOWN lpObj = nullptr;
    HRESULT hr = IsOneOffEntryId(detail::Bytes(lpEntryID), cbEntryID)
        ? OpenOneOffEntry(cbEntryID, lpEntryID, lpulObjType, &lpObj)
        : OpenOwnEntry(cbEntryID, lpEntryID, ulFlags, lpulObjType, &lpObj);
    if (FAILED(hr))
        return hr;
    hr = HandOut(lpObj, lpInterface, lppUnk);
    // HandOut took a reference for the caller, so this drops the local one. If the interface was
    // refused, no reference from here is left behind.
    lpObj->Release();
    return hr;
}

HRESULT CAbProvider::CompareEntryIDs(
    ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2, ULONG, ULONG* lpulResult)
{
    return CompareAbEntryIds(cbEntryID1, lpEntryID1, cbEntryID2, lpEntryID2, lpulResult);
}

HRESULT OpenOneOffEntry(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG* lpulObjType, LPUNKNOWN* lppUnk)
{
    SOneOff o;
    if (!DecodeOneOffEntryId(detail::Bytes(lpEntryID), cbEntryID, o))
        return MAPI_E_INVALID_ENTRYID;
    std::vector<SPabProp> props = OneOffRecipientProps(o.strDisplayName, o.strAddrType, o.strAddress);
    if (props.empty())
        return MAPI_E_INVALID_ENTRYID;
    // The record key repeats the entry identifier found in the generated properties, not the bytes
    // the caller passed.
    props.push_back({ PR_RECORD_KEY,
        std::get<std::vector<std::uint8_t>>(detail::FindPabProp(props, PR_ENTRYID)->value) });
    CAbReadOnlyUser* lpUser = nullptr;
    if (HRESULT hr = CAbReadOnlyUser::Create(props, &lpUser); FAILED(hr))
        return hr;
    *lpulObjType = MAPI_MAILUSER;
    *lppUnk = static_cast<IMailUser*>(lpUser);
    return S_OK;
}

HRESULT CompareAbEntryIds(ULONG cbEntryID1, const ENTRYID* lpEntryID1, ULONG cbEntryID2,
    const ENTRYID* lpEntryID2, ULONG* lpulResult)
{
    if (!lpulResult || !lpEntryID1 || !lpEntryID2)
        return MAPI_E_INVALID_PARAMETER;
    const auto* pb1 = detail::Bytes(lpEntryID1);
    const auto* pb2 = detail::Bytes(lpEntryID2);
    // One-off addresses match on type and address without regard to case; the display name does
    // not count. A one-off against an ordinary identifier leaves fA or fB false, so the result is
    // 0 with S_OK.
    if (IsOneOffEntryId(pb1, cbEntryID1) || IsOneOffEntryId(pb2, cbEntryID2)) {
        SOneOff a, b;
        bool fA = DecodeOneOffEntryId(pb1, cbEntryID1, a), fB = DecodeOneOffEntryId(pb2, cbEntryID2, b);
        // Failing to decode is an error only for an identifier that claims to be a one-off; for an
        // ordinary one it is expected.
        if ((IsOneOffEntryId(pb1, cbEntryID1) && !fA) || (IsOneOffEntryId(pb2, cbEntryID2) && !fB))
            return MAPI_E_INVALID_ENTRYID;
        *lpulResult = fA && fB && EqualsNoCase(a.strAddrType, b.strAddrType)
            && EqualsNoCase(a.strAddress, b.strAddress);
        return S_OK;
    }
    if (cbEntryID1 < mapi::kEntryIdHeaderSize || cbEntryID2 < mapi::kEntryIdHeaderSize)
        return MAPI_E_INVALID_ENTRYID;
    *lpulResult = SameEntryId(pb1, cbEntryID1, pb2, cbEntryID2);
    return S_OK;
}

std::vector<SPabProp> RecipientValuesOf(IMAPIProp* lpProp)
{
    std::vector<SPabProp> out;
    SizedSPropTagArray(6, tags) = { 6,
        { PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_OBJECT_TYPE, PR_DISPLAY_TYPE, PR_SEARCH_KEY } };
    ULONG c = 0;
    LPSPropValue lpv = nullptr;
    if (FAILED(lpProp->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, &lpv)))
        return out;
    for (ULONG i = 0; i < c; ++i) {
        SPabProp p;
        // GetProps can succeed and still mark single properties as PT_ERROR, so absent ones are
        // skipped and the result may hold fewer than six values.
        if (PROP_TYPE(lpv[i].ulPropTag) != PT_ERROR && detail::FromPropValue(lpv[i], p))
            out.push_back(std::move(p));
    }
    MAPIFreeBuffer(lpv);
    return out;
}

PeerLookup SessionLookup(IMAPISession* lpSession)
{
    // The session pointer is captured without a reference, so the session must outlive the
    // returned function. A null session or a failed open gives an empty list.
    return [lpSession](const std::uint8_t* pb, std::size_t cb) {
        // OpenEntry takes a non-const identifier, hence the copy.
        std::vector<std::uint8_t> id(pb, pb + cb);
        ULONG ulType = 0;
        LPUNKNOWN lpUnk = nullptr;
        if (!lpSession
            || FAILED(lpSession->OpenEntry(static_cast<ULONG>(cb), reinterpret_cast<LPENTRYID>(id.data()),
                &IID_IMAPIProp, 0, &ulType, &lpUnk)))
            return std::vector<SPabProp> {};
        // The cast holds because IID_IMAPIProp was the interface requested above.
        auto out = RecipientValuesOf(reinterpret_cast<IMAPIProp*>(lpUnk));
        lpUnk->Release();
        return out;
    };
}

HRESULT HandOut(IUnknown* lpObject, LPCIID lpInterface, LPUNKNOWN* lppUnk)
{
    if (!lpInterface) {
        // QueryInterface adds a reference itself, so this path adds one to match; either way the
        // caller owns what it receives.
        lpObject->AddRef();
        *lppUnk = lpObject;
        return S_OK;
    }
    return lpObject->QueryInterface(*lpInterface, reinterpret_cast<void**>(lppUnk));
}

} // namespace tlv::mapi::abook
