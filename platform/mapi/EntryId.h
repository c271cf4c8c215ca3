// Entry identifiers as this subsystem makes them: 4 flag bytes, the 16-byte MAPIUID of the provider
// that made the identifier, then the provider's own bytes. The session routes by that MAPIUID.
#pragma once

#include "mapi/MapiCodes.h"
#include "mapi/MapiTypes.h"

#include <vector>

namespace tlv::mapi {

inline constexpr ULONG kEntryIdHeaderSize = 4 + sizeof(MAPIUID);

// out *lpcbEntryID, *lppEntryID: a new identifier (in a block linked to lpParent, or a new block
// when lpParent is NULL) of the flag bytes 0, uid and the cb bytes at pb.
HRESULT HrMakeEntryID(
    const MAPIUID& uid, const void* pb, ULONG cb, LPVOID lpParent, ULONG* lpcbEntryID, LPENTRYID* lppEntryID);
// The same identifier as bytes.
std::vector<BYTE> MakeEntryIDBytes(const MAPIUID& uid, const void* pb, ULONG cb);

// Splits an identifier. out *lpUid and the provider bytes (*lppb, *lpcb: inside lpEntryID).
// MAPI_E_INVALID_ENTRYID when lpEntryID is NULL or cbEntryID is shorter than the header.
HRESULT HrSplitEntryID(
    ULONG cbEntryID, const ENTRYID* lpEntryID, MAPIUID* lpUid, const BYTE** lppb, ULONG* lpcb);

// A new random MAPIUID (from the system's random source).
MAPIUID GenerateUid();

} // namespace tlv::mapi
