// A row source over rows kept in memory.
#include "mapi/MemoryRowSource.h"

#include <algorithm>

namespace tlv::mapi {

// Keeps table rows as property bags in a map from row key to values and answers column requests
// from it. Each change reaches the map first and is announced through the inherited Notify calls
// afterwards, so a listener that reads back finds the new state. Keys come from a counter that
// only grows, so the key of a deleted row is not given out again.
MemoryRowSource::MemoryRowSource(std::vector<ULONG> defaultColumns)
    : m_defaultColumns(std::move(defaultColumns))
{
}

RowKey MemoryRowSource::AddRow(ULONG cValues, const SPropValue* lpProps)
{
    RowKey key = m_nextKey++;
    m_rows[key].Load(cValues, lpProps);
    NotifyRowAdded(key);
    return key;
}

HRESULT MemoryRowSource::ReplaceRow(RowKey key, ULONG cValues, const SPropValue* lpProps)
{
    auto it = m_rows.find(key);
    if (it == m_rows.end())
        return MAPI_E_NOT_FOUND;
    // Loading into a separate bag leaves the row with its old values when the load fails.
    PropBag bag;
    if (HRESULT hr = bag.Load(cValues, lpProps); FAILED(hr))
        return hr;
    it->second = std::move(bag);
    NotifyRowModified(key);
    return S_OK;
}

HRESULT MemoryRowSource::SetRowProps(RowKey key, ULONG cValues, const SPropValue* lpProps)
{
    auto it = m_rows.find(key);
    if (it == m_rows.end())
        return MAPI_E_NOT_FOUND;
    if (HRESULT hr = it->second.Load(cValues, lpProps); FAILED(hr))
        return hr;
    NotifyRowModified(key);
    return S_OK;
}

HRESULT MemoryRowSource::DeleteRow(RowKey key)
{
    if (m_rows.erase(key) == 0)
        return MAPI_E_NOT_FOUND;
    NotifyRowDeleted(key);
    return S_OK;
}

void MemoryRowSource::Clear()
{
    // One reload notice stands for all the deletions; m_nextKey keeps its value.
    m_rows.clear();
    NotifyReload();
}

const SPropValue* MemoryRowSource::FindProp(RowKey key, ULONG ulPropTag) const
{
    auto it = m_rows.find(key);
    return it == m_rows.end() ? nullptr : it->second.Find(ulPropTag);
}

HRESULT MemoryRowSource::GetAllKeys(std::vector<RowKey>& keys)
{
    keys.clear();
    keys.reserve(m_rows.size());
    for (const auto& [key, row] : m_rows)
        keys.push_back(key);
    return S_OK;
}

HRESULT MemoryRowSource::GetRowProps(
    RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps)
{
    auto it = m_rows.find(key);
    if (it == m_rows.end())
        return MAPI_E_NOT_FOUND;
    for (ULONG i = 0; i < cols.cValues; ++i) {
        ULONG tag = cols.aulPropTag[i];
        const SPropValue* v = it->second.Find(tag);
        SCODE sc = v ? PropCopyMore(&lpProps[i], const_cast<LPSPropValue>(v), lpParent) : MAPI_E_NOT_FOUND;
        if (sc != S_OK) {
            // Only lack of memory ends the call. Any other failure turns the column into a
            // PT_ERROR value, so lpProps[i] still answers cols.aulPropTag[i].
            if (sc == MAPI_E_NOT_ENOUGH_MEMORY)
                return sc;
            lpProps[i] = {};
            lpProps[i].ulPropTag = CHANGE_PROP_TYPE(tag, PT_ERROR);
            lpProps[i].Value.err = MAPI_E_NOT_FOUND;
        }
    }
    return S_OK;
}

void MemoryRowSource::GetDefaultColumns(std::vector<ULONG>& tags)
{
    tags = m_defaultColumns;
}

void MemoryRowSource::GetAllColumns(std::vector<ULONG>& tags)
{
    tags = m_defaultColumns;
    // Defaults keep their place and unseen tags follow in key order: defaults A, B and a row with
    // B, C give A, B, C.
    for (const auto& [key, row] : m_rows)
        for (ULONG t : row.Tags())
            if (std::find(tags.begin(), tags.end(), t) == tags.end())
                tags.push_back(t);
}

} // namespace tlv::mapi
