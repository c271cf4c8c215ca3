// Entry identifiers of the store provider: 4 zero flag bytes, the store's 16-byte identifier (the
// MAPIUID the session routes by), a format version, the kind of object and its 64-bit row number.
// Decoding checks every byte, so a malformed or foreign identifier is refused, never followed.
#pragma once

#include "mapi/Provider.h"
#include "mapi/store/detail/StoreDb.h"

#include <string>

namespace tlv::mapi::store {

enum class EntryKind : BYTE { Store = 1, Folder = 2, Message = 3 };

inline constexpr ULONG kEntryIdSize = 4 + 16 + 1 + 1 + 8;

// The identifier's bytes.
std::string MakeEntryId(const StoreUid& store, EntryKind kind, ObjectId id);

// MAPI_E_INVALID_ENTRYID for a null pointer, a wrong size, flags, version or kind;
// MAPI_E_UNKNOWN_ENTRYID when the identifier is well formed but names another store.
SCODE ParseEntryId(ULONG cb, const ENTRYID* entry, const StoreUid& store, EntryKind& kind, ObjectId& id);

// Whether two identifiers of this store name the same object: sets *same to TRUE or FALSE and
// gives S_OK, or gives ParseEntryId's error for the first that does not decode (*same untouched).
SCODE CompareEntryIds(
    ULONG cb1, const ENTRYID* e1, ULONG cb2, const ENTRYID* e2, const StoreUid& store, ULONG* same);

// An entry identifier as a MAPIAllocateBuffer/More block: the count and the bytes.
SCODE CopyEntryId(const std::string& bytes, void* parent, ULONG* pcb, LPENTRYID* ppEntry);

} // namespace tlv::mapi::store
