// Making and splitting entry identifiers: 4 flag bytes, the provider's MAPIUID, the provider's bytes.
#include "mapi/EntryId.h"

#include "mapi/Memory.h"

#include <cstring>
#include <random>

namespace tlv::mapi {

HRESULT HrMakeEntryID(
    const MAPIUID& uid, const void* pb, ULONG cb, LPVOID lpParent, ULONG* lpcbEntryID, LPENTRYID* lppEntryID)
{
    // A null pb is accepted only with cb 0. The upper bound on cb keeps the 32-bit sum below from
    // wrapping to a block smaller than the bytes copied into it.
    if (!lpcbEntryID || !lppEntryID || (cb && !pb) || cb > 0xFFFFFFFFu - kEntryIdHeaderSize)
        return MAPI_E_INVALID_PARAMETER;
    *lppEntryID = nullptr;
    ULONG total = kEntryIdHeaderSize + cb;
    void* p = nullptr;
    // A block linked to lpParent is freed along with it; one made without a parent is the caller's
    // to free with MAPIFreeBuffer.
    SCODE sc = lpParent ? MAPIAllocateMore(total, lpParent, &p) : MAPIAllocateBuffer(total, &p);
    if (sc != S_OK)
        return sc;
    auto* bytes = static_cast<BYTE*>(p);
    std::memset(bytes, 0, 4);
    std::memcpy(bytes + 4, uid.ab, sizeof(uid.ab));
    if (cb)
        std::memcpy(bytes + kEntryIdHeaderSize, pb, cb);
    *lpcbEntryID = total;
    *lppEntryID = static_cast<LPENTRYID>(p);
    return S_OK;
}

std::vector<BYTE> MakeEntryIDBytes(const MAPIUID& uid, const void* pb, ULONG cb)
{
    // The zero fill also supplies the 4 flag bytes, so only the uid and provider bytes are copied.
    std::vector<BYTE> out(kEntryIdHeaderSize + cb, 0);
    std::memcpy(out.data() + 4, uid.ab, sizeof(uid.ab));
    if (cb)
        std::memcpy(out.data() + kEntryIdHeaderSize, pb, cb);
    return out;
}

HRESULT HrSplitEntryID(
    ULONG cbEntryID, const ENTRYID* lpEntryID, MAPIUID* lpUid, const BYTE** lppb, ULONG* lpcb)
{
    if (!lpEntryID || cbEntryID < kEntryIdHeaderSize)
        return MAPI_E_INVALID_ENTRYID;
    const auto* bytes = reinterpret_cast<const BYTE*>(lpEntryID);
    if (lpUid)
        std::memcpy(lpUid->ab, bytes + 4, sizeof(lpUid->ab));
    // Points into the caller's identifier, so it is valid only as long as that is. A 24-byte
    // identifier gives 4 provider bytes; a 20-byte one gives none.
    if (lppb)
        *lppb = bytes + kEntryIdHeaderSize;
    if (lpcb)
        *lpcb = cbEntryID - kEntryIdHeaderSize;
    return S_OK;
}

MAPIUID GenerateUid()
{
    static std::random_device device;
    MAPIUID uid;
    // Four draws of 4 bytes fill the 16.
    for (int i = 0; i < 16; i += 4) {
        unsigned v = device();
        std::memcpy(uid.ab + i, &v, 4);
    }
    return uid;
}

} // namespace tlv::mapi
