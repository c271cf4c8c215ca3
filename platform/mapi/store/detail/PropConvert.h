// Conversion between the subsystem's property values (SPropValue) and the values the store file
// holds: every single- and multi-valued type a store keeps, with UTF-16 text kept as UTF-8, and the
// checks that turn a wrong type, a null pointer or an oversized value into its status.
#pragma once

#include "mapi/Provider.h"
#include "mapi/detail/Sqlite.h"
#include "mapi/store/detail/StoredValue.h"

namespace tlv::mapi::store {

// Checks and converts one value to be stored. MAPI_E_INVALID_TYPE for types a store cannot keep
// (PT_OBJECT, PT_NULL, PT_ERROR, PT_UNSPECIFIED, unknown), MAPI_E_INVALID_PARAMETER for a null
// text or data pointer, MAPI_E_TOO_BIG past the store's limit.
SCODE ToStored(const SPropValue& value, DbProp& out);

// Fills `out` from a stored value; data blocks are allocated with MAPIAllocateMore on `parent`.
// A stored value whose bytes do not fit its type becomes PT_ERROR with MAPI_E_CORRUPT_STORE.
SCODE FromStored(const DbProp& prop, SPropValue& out, void* parent);

// The stored value asked for as `tag`: the same type, or text across PT_STRING8 and PT_UNICODE,
// or the stored type for PT_UNSPECIFIED. False when the types do not match.
bool StoredMatches(const DbProp& prop, ULONG tag, ULONG& resultTag);

// The values of bag as the store keeps them, in the bag's order: text as PT_STRING8, and values
// the store cannot keep left out.
DbPropList StoredList(const mapi::PropBag& bag);

// Writes the changes bag records while status holds: write(prop) for each changed value the store
// can keep, as it keeps it (text as PT_STRING8), then erase(tag) for each deleted identifier, each
// giving the status that follows. Returns the last status.
template<class Write, class Erase>
mapi::sqlite::DbStatus WriteBagChanges(
    const mapi::PropBag& bag, mapi::sqlite::DbStatus status, Write write, Erase erase)
{
    for (ULONG t : bag.ChangedTags()) {
        const SPropValue* v = bag.Find(t);
        DbProp p;
        if (!status || !v || ToStored(*v, p) != S_OK)
            continue;
        if (PROP_TYPE(p.tag) == PT_UNICODE)
            p.tag = CHANGE_PROP_TYPE(p.tag, PT_STRING8);
        status = write(p);
    }
    for (ULONG id : bag.DeletedIds())
        if (status)
            status = erase(PROP_TAG(PT_UNSPECIFIED, id));
    return status;
}

// Loads bag with the values of props (as stored: nothing recorded as changed), leaving out those
// whose bytes do not fit their type; fReplace first clears what the bag held.
HRESULT LoadStoredBag(mapi::PropBag& bag, const DbPropList& props, bool fReplace);

// Fills out from a stored property list: the value with tag's identifier and a matching type, or
// PT_ERROR with MAPI_E_NOT_FOUND.
void FillFromStored(const DbPropList& props, ULONG tag, void* parent, SPropValue& out);

std::string Utf16ToUtf8(const WCHAR* s);
std::u16string Utf8ToUtf16(std::string_view s);

} // namespace tlv::mapi::store
