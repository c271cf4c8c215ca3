// A RowSource whose rows live in memory, for small tables: the message-stores table, recipient and
// attachment tables of unsaved messages, address-book hierarchies.
#pragma once

#include "mapi/PropBag.h"
#include "mapi/RowSource.h"

#include <map>

namespace tlv::mapi {

class MemoryRowSource : public RowSource {
public:
    explicit MemoryRowSource(std::vector<ULONG> defaultColumns);

    // Adds a row with a deep copy of the values; keys grow from 1. Tables over the source see it at once.
    RowKey AddRow(ULONG cValues, const SPropValue* lpProps);
    // Replaces every value of a row. MAPI_E_NOT_FOUND for an unknown key.
    HRESULT ReplaceRow(RowKey key, ULONG cValues, const SPropValue* lpProps);
    // Sets some values of a row, keeping the others.
    HRESULT SetRowProps(RowKey key, ULONG cValues, const SPropValue* lpProps);
    HRESULT DeleteRow(RowKey key);
    void Clear();
    size_t RowCount() const { return m_rows.size(); }
    // The row's value with that tag, or null.
    const SPropValue* FindProp(RowKey key, ULONG ulPropTag) const;

    HRESULT GetAllKeys(std::vector<RowKey>& keys) override;
    HRESULT GetRowProps(
        RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps) override;
    void GetDefaultColumns(std::vector<ULONG>& tags) override;
    void GetAllColumns(std::vector<ULONG>& tags) override;

private:
    std::vector<ULONG> m_defaultColumns;
    std::map<RowKey, PropBag> m_rows;
    RowKey m_nextKey = 1;
};

} // namespace tlv::mapi
