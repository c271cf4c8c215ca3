// Making and checking the store provider's entry identifiers.
#include "mapi/store/detail/EntryIds.h"

#include <cstring>

namespace tlv::mapi::store {

namespace {
// Packs a store identifier, an object kind and a row number into a fixed 30-byte string and
// unpacks it again. MakeEntryId and ParseEntryId must agree on the offsets: 4 for the store, 20
// for the version, 21 for the kind and 22 for the number. CompareEntryIds sends both inputs
// through the parser, and CopyEntryId moves finished bytes into MAPI memory.
constexpr BYTE kVersion = 1;
}

std::string MakeEntryId(const StoreUid& store, EntryKind kind, ObjectId id)
{
    std::string out(kEntryIdSize, '\0');
    std::memcpy(out.data() + 4, store.data(), store.size());
    out[20] = static_cast<char>(kVersion);
    out[21] = static_cast<char>(kind);
    // Low byte first, whatever the host's byte order: 258 (0x102) is stored as 2, 1 and six zeros.
    for (int k = 0; k < 8; ++k)
        out[22 + k] = static_cast<char>((static_cast<std::uint64_t>(id) >> (8 * k)) & 0xFF);
    return out;
}

SCODE ParseEntryId(ULONG cb, const ENTRYID* entry, const StoreUid& store, EntryKind& kind, ObjectId& id)
{
    if (!entry || cb != kEntryIdSize)
        return MAPI_E_INVALID_ENTRYID;
    const BYTE* p = reinterpret_cast<const BYTE*>(entry);
    if (p[0] || p[1] || p[2] || p[3] || p[20] != kVersion)
        return MAPI_E_INVALID_ENTRYID;
    BYTE k = p[21];
    if (k < static_cast<BYTE>(EntryKind::Store) || k > static_cast<BYTE>(EntryKind::Message))
        return MAPI_E_INVALID_ENTRYID;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(p[22 + i]) << (8 * i);
    if (static_cast<ObjectId>(v) <= 0)
        return MAPI_E_INVALID_ENTRYID;
    // The outputs are set only after this last check, so a refused identifier leaves kind and id
    // as the caller had them.
    if (std::memcmp(p + 4, store.data(), store.size()) != 0)
        return MAPI_E_UNKNOWN_ENTRYID;
    kind = static_cast<EntryKind>(k);
    id = static_cast<ObjectId>(v);
    return S_OK;
}

SCODE CompareEntryIds(
    ULONG cb1, const ENTRYID* e1, ULONG cb2, const ENTRYID* e2, const StoreUid& store, ULONG* same)
{
    EntryKind k1 {}, k2 {};
    ObjectId i1 = 0, i2 = 0;
    SCODE sc = ParseEntryId(cb1, e1, store, k1, i1);
    if (sc == S_OK)
        sc = ParseEntryId(cb2, e2, store, k2, i2);
    if (sc != S_OK)
        return sc;
    *same = (k1 == k2 && i1 == i2) ? TRUE : FALSE;
    return S_OK;
}

SCODE CopyEntryId(const std::string& bytes, void* parent, ULONG* pcb, LPENTRYID* ppEntry)
{
    void* p = nullptr;
    // With a parent, the block is freed together with it; without one, the caller frees it with
    // MAPIFreeBuffer.
    SCODE sc = parent ? MAPIAllocateMore(static_cast<ULONG>(bytes.size()), parent, &p)
                      : MAPIAllocateBuffer(static_cast<ULONG>(bytes.size()), &p);
    if (sc != S_OK)
        return sc;
    std::memcpy(p, bytes.data(), bytes.size());
    *pcb = static_cast<ULONG>(bytes.size());
    *ppEntry = static_cast<LPENTRYID>(p);
    return S_OK;
}

} // namespace tlv::mapi::store
