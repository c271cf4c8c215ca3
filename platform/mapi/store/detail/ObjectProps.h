// Computed properties of the store's folders and stored messages, shared by the objects and by the
// hierarchy and contents tables so both give the same values: identifiers, keys, object types,
// counts, depth and times, and small helpers that fill one SPropValue.
#pragma once

#include "mapi/store/detail/StoreContext.h"

#include <string_view>
#include <vector>

namespace tlv::mapi::store {

SCODE SetBinaryProp(SPropValue& v, ULONG tag, std::string_view bytes, void* parent);
SCODE SetStringProp(
    SPropValue& v, ULONG tag, std::string_view text, void* parent); // PT_STRING8 or PT_UNICODE
void SetLongProp(SPropValue& v, ULONG tag, LONG value);
void SetBoolProp(SPropValue& v, ULONG tag, bool value);
void SetTimeProp(SPropValue& v, ULONG tag, std::int64_t ticks);

// The 8 bytes of an object number, least significant first (PR_INSTANCE_KEY of objects).
std::string ObjectKeyBytes(ObjectId id);

// A folder's computed property (PR_ENTRYID, PR_PARENT_ENTRYID, PR_RECORD_KEY, PR_INSTANCE_KEY,
// PR_OBJECT_TYPE, PR_DISPLAY_NAME, PR_FOLDER_TYPE, PR_CONTENT_COUNT, PR_CONTENT_UNREAD,
// PR_SUBFOLDERS, PR_DEPTH, PR_CREATION_TIME, PR_LAST_MODIFICATION_TIME, PR_STORE_ENTRYID,
// PR_STORE_RECORD_KEY, PR_ACCESS): S_OK with out filled, MAPI_E_NOT_FOUND when tag is none of
// them. depth is the folder's PR_DEPTH in the caller's terms.
HRESULT FolderComputedProp(
    StoreContext& ctx, const FolderRecord& folder, int depth, ULONG tag, void* parent, SPropValue& out);
std::vector<ULONG> FolderComputedTags();
bool IsFolderComputed(ULONG tag);

// The same for a stored message given its row values (which must hold PR_MESSAGE_FLAGS and
// PR_HASATTACH): PR_ENTRYID, PR_PARENT_ENTRYID, PR_RECORD_KEY, PR_OBJECT_TYPE, PR_MESSAGE_FLAGS with
// MSGFLAG_HASATTACH, PR_STORE_ENTRYID, PR_STORE_RECORD_KEY, PR_MESSAGE_CLASS defaulting to "IPM.Note".
HRESULT MessageComputedProp(StoreContext& ctx, ObjectId id, ObjectId folder, const DbPropList& row, ULONG tag,
    void* parent, SPropValue& out);
// True for the identifiers among these that a message never stores (a save refuses them), so a
// row read need not look for a stored value: PR_ENTRYID, PR_PARENT_ENTRYID, PR_RECORD_KEY,
// PR_INSTANCE_KEY, PR_OBJECT_TYPE, PR_STORE_ENTRYID, PR_STORE_RECORD_KEY.
bool IsMessageIdentityTag(ULONG tag);

} // namespace tlv::mapi::store
