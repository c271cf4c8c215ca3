// The provider side of a table: a RowSource names its rows by 64-bit keys and reads the values of
// one row for a set of columns on demand; the table engine keeps only the ordered keys. Providers
// report changes through the Notify* calls, and every table over the source follows them.
#pragma once

#include "mapi/MapiCodes.h"
#include "mapi/MapiTypes.h"

#include <cstdint>
#include <vector>

namespace tlv::mapi {

using RowKey = std::uint64_t;

// What a source tells the tables over it; the table engine implements it.
class RowSourceListener {
public:
    virtual void OnRowAdded(RowKey key) = 0;
    virtual void OnRowModified(RowKey key) = 0;
    virtual void OnRowDeleted(RowKey key) = 0;
    // Everything may have changed: the table rebuilds its index and reports TABLE_CHANGED.
    virtual void OnReload() = 0;

protected:
    ~RowSourceListener() = default;
};

class RowSource {
public:
    RowSource() = default;
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;
    virtual ~RowSource() = default;

    // The keys of every row, in the source's natural order.
    virtual HRESULT GetAllKeys(std::vector<RowKey>& keys) = 0;

    // Fills lpProps[i] for each tag of cols: the row's value (data in blocks linked to lpParent), or
    // PT_ERROR with MAPI_E_NOT_FOUND when the row lacks it. A PT_UNSPECIFIED tag gets the stored type.
    // MAPI_E_NOT_FOUND when the row no longer exists. PR_INSTANCE_KEY is the table's own: whatever the
    // source puts in its slot is replaced.
    virtual HRESULT GetRowProps(RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps)
        = 0;

    // out keys: the rows matching lpRes (NULL: all) in the order lpSort (NULL: natural order). Rows
    // with equal sort values are ordered by ascending key. The default reads the restriction's and
    // sort order's columns of every row through GetRowProps; a source that can do better (SQL)
    // overrides it and must order the same way (strings: CompareProps). MAPI_E_TOO_COMPLEX for a
    // restriction the source cannot evaluate.
    virtual HRESULT GetOrderedKeys(
        const SRestriction* lpRes, const SSortOrderSet* lpSort, std::vector<RowKey>& keys);

    // out *pfMatch: does the row match lpRes? The default reads the restriction's columns through
    // GetRowProps and evaluates them; a source that can evaluate more (RES_SUBRESTRICTION) overrides it.
    // MAPI_E_NOT_FOUND when the row no longer exists.
    virtual HRESULT MatchRow(RowKey key, const SRestriction* lpRes, bool* pfMatch);

    // The columns of a new table, and every column QueryColumns(TBL_ALL_COLUMNS) lists (default: the same).
    virtual void GetDefaultColumns(std::vector<ULONG>& tags) = 0;
    virtual void GetAllColumns(std::vector<ULONG>& tags);

    // Providers call these after a change; each table over the source updates its index at once and
    // queues the notification for the pump.
    void NotifyRowAdded(RowKey key);
    void NotifyRowModified(RowKey key);
    void NotifyRowDeleted(RowKey key);
    void NotifyReload();

    void AddListener(RowSourceListener* listener);
    void RemoveListener(RowSourceListener* listener);

private:
    std::vector<RowSourceListener*> m_listeners;
};

} // namespace tlv::mapi
