// An object's properties in memory: deep copies of the values, one per property identifier, with
// the identifiers changed or deleted since the last save, for providers to persist.
#pragma once

#include "mapi/Memory.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tlv::mapi {

// A value owned in a MAPIAllocateBuffer block of its own.
struct BufferDeleter {
    void operator()(void* p) const { MAPIFreeBuffer(p); }
};
using PropPtr = std::unique_ptr<SPropValue, BufferDeleter>;
// out: a deep copy of value, or null when memory runs out.
PropPtr CopyProp(const SPropValue& value);
using TagArrayPtr = std::unique_ptr<SPropTagArray, BufferDeleter>;
// out: tags as a tag array in a block of its own, or null when memory runs out.
TagArrayPtr MakeTagArray(const std::vector<ULONG>& tags);

class PropBag {
public:
    // Stores a deep copy of value, replacing any value with the same identifier, and records the
    // change. MAPI_E_NOT_ENOUGH_MEMORY when the copy fails, MAPI_E_INVALID_PARAMETER for a value
    // whose data pointers are missing.
    HRESULT Set(const SPropValue& value);
    // Removes the property with the identifier of ulPropTag and records it; MAPI_E_NOT_FOUND if absent.
    HRESULT Delete(ULONG ulPropTag);
    // Stores values as they are in storage: nothing is recorded as changed.
    HRESULT Load(ULONG cValues, const SPropValue* lpProps);
    // The value with the identifier of ulPropTag, or null. The type must match unless ulPropTag's
    // type is PT_UNSPECIFIED.
    const SPropValue* Find(ULONG ulPropTag) const;
    // The tags present, ordered by identifier.
    std::vector<ULONG> Tags() const;
    size_t Count() const { return m_values.size(); }
    void Clear();

    bool IsDirty() const { return !m_changed.empty() || !m_deleted.empty(); }
    // Tags of the values set since the last ClearChanges (still present), ordered by identifier.
    std::vector<ULONG> ChangedTags() const;
    // Identifiers deleted since the last ClearChanges and not set again.
    std::vector<ULONG> DeletedIds() const;
    void ClearChanges();

private:
    std::map<ULONG, PropPtr> m_values; // by property identifier
    std::set<ULONG> m_changed;
    std::set<ULONG> m_deleted;
};

} // namespace tlv::mapi
