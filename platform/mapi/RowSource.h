// The provider side of a table: a RowSource names its rows by 64-bit keys and reads the values of
// one row for a set of columns on demand; the table engine keeps only the ordered keys, or none at
// all when the source answers the order from an index (RowOrder). Providers report changes through
// the Notify* calls, and every table over the source follows them.
#pragma once

#include "mapi/MapiCodes.h"
#include "mapi/MapiTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tlv::mapi {

using RowKey = std::uint64_t;
inline constexpr RowKey kNoRowKey = std::numeric_limits<RowKey>::max();

// A place in an order a source keeps: the row's key and its sort values in the source's own
// encoding. A mark stays meaningful after its row changes or goes: it still names the place where
// the row was, so seeking from it finds the rows around that place.
struct RowMark {
    RowKey key = kNoRowKey;
    std::string values;
};

enum class Direction { Forward, Backward };

// Every stride-th row of an order (positions 0, stride, 2 stride, ...), as of one version of the
// source's data.
struct PositionSamples {
    std::vector<RowMark> marks;
    std::int64_t version = 0;
};
// A job that reads PositionSamples; it gives up with MAPI_E_USER_CANCEL soon after *cancel is set.
using SampleJobFn = std::function<HRESULT(PositionSamples& out, const std::atomic<bool>& cancel)>;

// An order a source answers from an index (SQL): rows matching one restriction in one sort order,
// read a few at a time, so a table over it never holds all keys. Every call reads only the rows it
// returns, except AtPosition and CountBefore, which may walk the index up to the position.
class RowOrder {
public:
    RowOrder() = default;
    RowOrder(const RowOrder&) = delete;
    RowOrder& operator=(const RowOrder&) = delete;
    virtual ~RowOrder() = default;

    // out *pcRows: the number of rows (from counts the source keeps when it has them).
    virtual HRESULT Count(size_t* pcRows) = 0;
    // out marks: up to cRows rows after lpFrom (before it, backward), nearest first; lpFrom NULL: from
    // the first row (the last, backward). lpFrom need not be a present row.
    virtual HRESULT Next(const RowMark* lpFrom, Direction dir, size_t cRows, std::vector<RowMark>& marks) = 0;
    // out marks: up to cRows rows from position pos on.
    virtual HRESULT AtPosition(size_t pos, size_t cRows, std::vector<RowMark>& marks) = 0;
    // out *ppos: the number of rows that come before mark.
    virtual HRESULT CountBefore(const RowMark& mark, size_t* ppos) = 0;
    // out *pmark: the row's place by its current values; out *pfMember: whether it belongs to the order
    // (is in the folder and matches the restriction). A row that does not exist is no member.
    virtual HRESULT MarkOf(RowKey key, RowMark* pmark, bool* pfMember) = 0;
    // Negative, 0 or positive as a comes before, is, or comes after b.
    virtual int Compare(const RowMark& a, const RowMark& b) const = 0;
    // Whether the order is the source's whole set of rows (no restriction): then a row the source
    // reports deleted was a row of the order.
    virtual bool Unrestricted() const = 0;
    // A job that reads every stride-th row of the order once, on a connection of its own, so that
    // it can run on a thread other than the window's; empty when the source cannot. The job keeps
    // nothing of this object.
    virtual SampleJobFn SampleJob(size_t stride) const
    {
        (void)stride;
        return {};
    }
    // The version of the source's data whose changes the tables over it have been told of.
    virtual std::int64_t SeenVersion() const { return 0; }
};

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

    // out *lppOrder: an order over the rows matching lpRes (NULL: all) sorted by lpSort (NULL: natural
    // order), ordered exactly as GetOrderedKeys orders them. MAPI_E_NO_SUPPORT (the default) or
    // MAPI_E_TOO_COMPLEX when the source cannot answer that order from an index; the table then holds
    // the keys from GetOrderedKeys.
    virtual HRESULT OpenOrder(
        const SRestriction* lpRes, const SSortOrderSet* lpSort, std::unique_ptr<RowOrder>& lppOrder);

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
