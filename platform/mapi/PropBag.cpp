// An object's properties in memory with their change record.
#include "mapi/PropBag.h"

#include <algorithm>

namespace tlv::mapi {

// Keeps property values as separately allocated deep copies, keyed by identifier, beside two sets
// recording what storage has yet to learn. Setting a value puts its identifier in the changed set
// and takes it out of the deleted one, deleting does the reverse, and loading touches neither. A
// provider reads both sets to persist them and then clears them; lookups return pointers that the
// bag still owns.
PropPtr CopyProp(const SPropValue& value)
{
    LPSPropValue p = nullptr;
    if (ScDupPropset(1, const_cast<LPSPropValue>(&value), nullptr, &p) != S_OK)
        return nullptr;
    return PropPtr(p);
}

TagArrayPtr MakeTagArray(const std::vector<ULONG>& tags)
{
    void* p = nullptr;
    if (MAPIAllocateBuffer(static_cast<ULONG>(CbNewSPropTagArray(tags.size())), &p) != S_OK)
        return nullptr;
    auto* a = static_cast<LPSPropTagArray>(p);
    a->cValues = static_cast<ULONG>(tags.size());
    std::copy(tags.begin(), tags.end(), a->aulPropTag);
    return TagArrayPtr(a);
}

HRESULT PropBag::Set(const SPropValue& value)
{
    // The copy is made before the bag is touched, so a failure leaves the old value and the change
    // record as they were.
    LPSPropValue p = nullptr;
    if (SCODE sc = ScDupPropset(1, const_cast<LPSPropValue>(&value), nullptr, &p); sc != S_OK)
        return sc;
    // The key drops the type, so 0x3001001F set after 0x3001001E replaces it instead of adding a
    // second entry.
    ULONG id = PROP_ID(value.ulPropTag);
    m_values[id] = PropPtr(p);
    m_changed.insert(id);
    m_deleted.erase(id);
    return S_OK;
}

HRESULT PropBag::Delete(ULONG ulPropTag)
{
    ULONG id = PROP_ID(ulPropTag);
    auto it = m_values.find(id);
    if (it == m_values.end())
        return MAPI_E_NOT_FOUND;
    // A typed tag that differs from the stored type counts as absent, and nothing is removed or
    // recorded.
    if (PROP_TYPE(ulPropTag) != PT_UNSPECIFIED && PROP_TYPE(ulPropTag) != PROP_TYPE(it->second->ulPropTag))
        return MAPI_E_NOT_FOUND;
    m_values.erase(it);
    m_changed.erase(id);
    m_deleted.insert(id);
    return S_OK;
}

HRESULT PropBag::Load(ULONG cValues, const SPropValue* lpProps)
{
    for (ULONG i = 0; i < cValues; ++i) {
        // A PT_ERROR entry holds an error code in place of a value, so there is nothing to keep.
        if (PROP_TYPE(lpProps[i].ulPropTag) == PT_ERROR)
            continue;
        PropPtr copy = CopyProp(lpProps[i]);
        if (!copy)
            return MAPI_E_NOT_ENOUGH_MEMORY;
        m_values[PROP_ID(lpProps[i].ulPropTag)] = std::move(copy);
    }
    return S_OK;
}

const SPropValue* PropBag::Find(ULONG ulPropTag) const
{
    auto it = m_values.find(PROP_ID(ulPropTag));
    if (it == m_values.end())
        return nullptr;
    if (PROP_TYPE(ulPropTag) != PT_UNSPECIFIED && PROP_TYPE(ulPropTag) != PROP_TYPE(it->second->ulPropTag))
        return nullptr;
    return it->second.get();
}

std::vector<ULONG> PropBag::Tags() const
{
    std::vector<ULONG> tags;
    tags.reserve(m_values.size());
    for (const auto& [id, value] : m_values)
        tags.push_back(value->ulPropTag);
    return tags;
}

void PropBag::Clear()
{
    // The identifiers must be taken before the map is emptied, or the deletions would go
    // unrecorded.
    for (const auto& [id, value] : m_values)
        m_deleted.insert(id);
    m_values.clear();
    m_changed.clear();
}

std::vector<ULONG> PropBag::ChangedTags() const
{
    std::vector<ULONG> tags;
    for (ULONG id : m_changed)
        if (auto it = m_values.find(id); it != m_values.end())
            tags.push_back(it->second->ulPropTag);
    return tags;
}

std::vector<ULONG> PropBag::DeletedIds() const
{
    return { m_deleted.begin(), m_deleted.end() };
}

void PropBag::ClearChanges()
{
    m_changed.clear();
    m_deleted.clear();
}

} // namespace tlv::mapi
