// The table engine: an ordered index of row keys over a RowSource, with a cursor, bookmarks that
// follow their rows, columns, sorting, restriction and table notifications. Values are read from
// the source only for the rows a call returns or a change needs to place. When the source answers
// the order from an index (RowSource::OpenOrder), the table holds no keys: its cursor and bookmarks
// are marks in that order and a window of rows near the cursor is all it keeps.
#include "mapi/Table.h"

#include "mapi/ComObject.h"
#include "mapi/Memory.h"
#include "mapi/Notify.h"
#include "mapi/PropBag.h"
#include "mapi/Restriction.h"
#include "mapi/detail/KeyIndex.h"
#include "mapi/detail/PagedOrder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>

namespace tlv::mapi {
namespace {

// This key stands for no row at all: it is the key of the end mark, the saved position of a
// bookmark past the last row in Reorder, and the prior of a first row. A source must not give it
// to a real row.
constexpr RowKey kNoKey = kNoRowKey;

// A cursor or bookmark over an indexed order: the mark of its row (the end mark past the last row)
// and, while it is known, its position.
struct Place {
    // The key inside is what Reorder carries over to a new order. A default-constructed mark
    // serves as the end mark, which is why Reorder resets a place with {} to mean past the last
    // row.
    RowMark mark;
    // Empty means not known yet; PlacePos then works it out from the mark and stores it here.
    // ShiftPlaces keeps a known value right as rows come and go.
    std::optional<size_t> pos;
};

// The table works in one of two modes, chosen by Reorder: positions in m_index, or places in
// m_paged. The mode can change with each sort, restriction or reload, so a method that touches the
// cursor, a bookmark or the count has to test m_paged first. The class takes no lock of its own,
// so calls and the source's reports must not overlap.
class Table final : public UnknownT<IMAPITable>, public RowSourceListener {
public:
    // The source gets a plain pointer to the table, not a reference, so the destructor has to take
    // it back. The table has no rows until Init has succeeded.
    explicit Table(std::shared_ptr<RowSource> source)
        : m_source(std::move(source))
    {
        m_source->GetDefaultColumns(m_columns);
        m_source->AddListener(this);
    }
    // The source is shared and may outlive the table, so the listener goes first; a report
    // arriving later would reach a destroyed object.
    ~Table() override
    {
        m_source->RemoveListener(this);
        MAPIFreeBuffer(m_restriction);
    }

    // Loads the natural, unrestricted order. It is separate from the constructor because reading
    // the source can fail and HrCreateTable has to pass that result on.
    HRESULT Init() { return Reorder(nullptr, nullptr, Keep::None); }
    // False at once when the table holds keys, since there is then no paged order to wait for.
    bool WaitForPositionIndex() { return m_paged && m_paged->WaitForPositionIndex(); }

    // IMAPITable
    STDMETHODIMP GetLastError(HRESULT, ULONG, LPMAPIERROR* lppMAPIError) override
    {
        if (!lppMAPIError)
            return MAPI_E_INVALID_PARAMETER;
        *lppMAPIError = nullptr;
        // No error text is kept, so the answer is success with a null pointer, whatever result the
        // caller asks about.
        return S_OK;
    }
    STDMETHODIMP Advise(ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink, ULONG* lpulConnection) override
    {
        return m_advise.Advise(ulEventMask, lpAdviseSink, lpulConnection);
    }
    STDMETHODIMP Unadvise(ULONG ulConnection) override { return m_advise.Unadvise(ulConnection); }
    STDMETHODIMP GetStatus(ULONG* lpulTableStatus, ULONG* lpulTableType) override
    {
        // Sorting, restricting and reloading finish inside their own calls, so there is no state
        // other than complete to report.
        if (!lpulTableStatus || !lpulTableType)
            return MAPI_E_INVALID_PARAMETER;
        *lpulTableStatus = TBLSTAT_COMPLETE;
        *lpulTableType = TBLTYPE_DYNAMIC;
        return S_OK;
    }
    STDMETHODIMP SetColumns(LPSPropTagArray lpPropTagArray, ULONG) override
    {
        if (!lpPropTagArray || lpPropTagArray->cValues == 0)
            return MAPI_E_INVALID_PARAMETER;
        // The new set applies from the next read on, and also to the row values sent with added
        // and modified notifications. Rows already handed out keep their old columns.
        m_columns.assign(lpPropTagArray->aulPropTag, lpPropTagArray->aulPropTag + lpPropTagArray->cValues);
        return S_OK;
    }
    STDMETHODIMP QueryColumns(ULONG ulFlags, LPSPropTagArray* lpPropTagArray) override
    {
        if (!lpPropTagArray)
            return MAPI_E_INVALID_PARAMETER;
        *lpPropTagArray = nullptr;
        std::vector<ULONG> tags = m_columns;
        if (ulFlags & TBL_ALL_COLUMNS) {
            // The instance key is made by ReadRow rather than taken from the source, so it is
            // added here when the source does not list it.
            m_source->GetAllColumns(tags);
            if (std::find(tags.begin(), tags.end(), PR_INSTANCE_KEY) == tags.end())
                tags.push_back(PR_INSTANCE_KEY);
        }
        TagArrayPtr a = MakeTagArray(tags);
        if (!a)
            return MAPI_E_NOT_ENOUGH_MEMORY;
        *lpPropTagArray = a.release();
        return S_OK;
    }
    STDMETHODIMP GetRowCount(ULONG, ULONG* lpulCount) override
    {
        if (!lpulCount)
            return MAPI_E_INVALID_PARAMETER;
        // This is 0 while an order is paged, because Reorder clears m_index then; the paged count
        // replaces it.
        size_t count = m_index.size();
        if (m_paged)
            if (HRESULT hr = m_paged->Count(&count); FAILED(hr))
                return hr;
        *lpulCount = static_cast<ULONG>(count);
        return S_OK;
    }
    STDMETHODIMP SeekRow(BOOKMARK bkOrigin, LONG lRowCount, LONG* lplRowsSought) override
    {
        // Cleared first, so a call that fails on a bad bookmark reports no movement.
        if (lplRowsSought)
            *lplRowsSought = 0;
        if (m_paged)
            return PagedSeekRow(bkOrigin, lRowCount, lplRowsSought);
        size_t start = 0;
        if (HRESULT hr = Position(bkOrigin, &start); hr != S_OK)
            return hr;
        const long long size = static_cast<long long>(m_index.size());
        // Added in 64 bits, so that a large lRowCount cannot overflow before the range check. With
        // 10 rows, a start of 8 and a move of 5 the target is 13; it is pulled back to row 9, 1
        // row is reported as sought and the result is MAPI_E_NOT_FOUND.
        long long target = static_cast<long long>(start) + lRowCount;
        HRESULT hr = S_OK;
        // The cursor may rest past the last row only where it already was (a move of 0 rows).
        if (target < 0) {
            target = 0;
            hr = MAPI_E_NOT_FOUND;
        } else if (target > size || (target == size && lRowCount != 0)) {
            target = size > 0 ? size - 1 : 0;
            hr = MAPI_E_NOT_FOUND;
        }
        // The cursor moves even when the result is MAPI_E_NOT_FOUND: it then rests on the first or
        // last row, whichever the move ran into.
        m_cursor = static_cast<size_t>(target);
        if (lplRowsSought)
            *lplRowsSought = static_cast<LONG>(target - static_cast<long long>(start));
        return hr;
    }
    STDMETHODIMP SeekRowApprox(ULONG ulNumerator, ULONG ulDenominator) override
    {
        if (ulDenominator == 0)
            return MAPI_E_INVALID_PARAMETER;
        if (m_paged) {
            size_t count = 0;
            if (HRESULT hr = m_paged->Count(&count); FAILED(hr))
                return hr;
            // The product is formed in 64 bits because two 32-bit values can overflow it. The
            // division rounds down: 3/4 of 10 rows gives position 7. A fraction of 1 or more means
            // past the last row.
            size_t pos = ulNumerator >= ulDenominator
                ? count
                : static_cast<size_t>(static_cast<unsigned long long>(ulNumerator) * count / ulDenominator);
            return PlaceAt(pos, m_place);
        }
        if (ulNumerator >= ulDenominator)
            m_cursor = m_index.size();
        else
            m_cursor = static_cast<size_t>(
                static_cast<unsigned long long>(ulNumerator) * m_index.size() / ulDenominator);
        return S_OK;
    }
    STDMETHODIMP QueryPosition(ULONG* lpulRow, ULONG* lpulNumerator, ULONG* lpulDenominator) override
    {
        if (!lpulRow || !lpulNumerator || !lpulDenominator)
            return MAPI_E_INVALID_PARAMETER;
        if (m_paged) {
            size_t pos = 0, count = 0;
            // May have to ask the order for the position, for instance after ForgetPositions; the
            // answer stays in m_place, so asking again is cheap.
            if (HRESULT hr = PlacePos(m_place, &pos); FAILED(hr))
                return hr;
            if (HRESULT hr = m_paged->Count(&count); FAILED(hr))
                return hr;
            *lpulRow = static_cast<ULONG>(pos);
            *lpulNumerator = static_cast<ULONG>(pos);
            *lpulDenominator = static_cast<ULONG>(count == 0 ? 1 : count);
            return S_OK;
        }
        *lpulRow = static_cast<ULONG>(m_cursor);
        *lpulNumerator = static_cast<ULONG>(m_cursor);
        *lpulDenominator = static_cast<ULONG>(m_index.empty() ? 1 : m_index.size());
        return S_OK;
    }
    STDMETHODIMP FindRow(LPSRestriction lpRestriction, BOOKMARK bkOrigin, ULONG ulFlags) override
    {
        if (HRESULT hr = ValidateRestriction(lpRestriction); hr != S_OK)
            return hr;
        if (m_paged)
            return PagedFindRow(lpRestriction, bkOrigin, (ulFlags & DIR_BACKWARD) != 0);
        size_t start = 0;
        if (HRESULT hr = Position(bkOrigin, &start); hr != S_OK)
            return hr;
        // With 5 rows, a backward search from BOOKMARK_END starts with i = 5 and looks at row 4
        // first. From BOOKMARK_BEGINNING it looks at nothing and gives MAPI_E_NOT_FOUND.
        const bool backward = (ulFlags & DIR_BACKWARD) != 0;
        // Forward searches start on the origin row, backward ones on the row before it.
        for (size_t i = start; backward ? i > 0 : i < m_index.size(); backward ? --i : ++i) {
            size_t pos = backward ? i - 1 : i;
            bool match = false;
            HRESULT hr = m_source->MatchRow(m_index.At(pos), lpRestriction, &match);
            // A row that has left the source but is still in the index cannot match, and must not
            // end the search for the others.
            if (hr == MAPI_E_NOT_FOUND)
                continue;
            if (FAILED(hr))
                return hr;
            if (match) {
                // The cursor moves on a hit alone; a search that fails or finds nothing leaves it
                // where it was.
                m_cursor = pos;
                return S_OK;
            }
        }
        return MAPI_E_NOT_FOUND;
    }
    STDMETHODIMP Restrict(LPSRestriction lpRestriction, ULONG) override
    {
        // The table needs its own copy, as it goes on testing changed rows against the restriction
        // after the caller has freed his. A null restriction leaves copy null, which shows every
        // row again.
        LPSRestriction copy = nullptr;
        if (lpRestriction) {
            if (HRESULT hr = ValidateRestriction(lpRestriction); hr != S_OK)
                return hr;
            if (SCODE sc = ScDupRestriction(lpRestriction, nullptr, &copy); sc != S_OK)
                return sc;
        }
        // The present sort order is kept. The old restriction is replaced only after this
        // succeeds, so on failure the table still shows its former rows and m_restriction still
        // agrees with them.
        if (HRESULT hr = Reorder(copy, SortOrder(), Keep::Bookmarks); FAILED(hr)) {
            MAPIFreeBuffer(copy);
            return hr;
        }
        MAPIFreeBuffer(m_restriction);
        m_restriction = copy;
        NotifySimple(TABLE_RESTRICT_DONE);
        return S_OK;
    }
    STDMETHODIMP CreateBookmark(BOOKMARK* lpbkPosition) override
    {
        if (!lpbkPosition)
            return MAPI_E_INVALID_PARAMETER;
        // Numbers are handed out by counting up and a freed one is not given out again, so a stale
        // bookmark is not mistaken for a newer one.
        BOOKMARK bk = m_nextBookmark++;
        if (m_paged)
            m_places[bk] = m_place;
        else
            m_bookmarks[bk] = m_cursor;
        *lpbkPosition = bk;
        return S_OK;
    }
    STDMETHODIMP FreeBookmark(BOOKMARK bkPosition) override
    {
        // The predefined bookmarks are not stored in either map, so freeing one does nothing and
        // succeeds.
        if (bkPosition <= BOOKMARK_END)
            return S_OK;
        return (m_paged ? m_places.erase(bkPosition) : m_bookmarks.erase(bkPosition))
            ? S_OK
            : MAPI_E_INVALID_BOOKMARK;
    }
    STDMETHODIMP SortTable(LPSSortOrderSet lpSortCriteria, ULONG) override
    {
        if (!lpSortCriteria)
            return MAPI_E_INVALID_PARAMETER;
        // Grouped rows are not supported, and the whole sort is refused before anything changes.
        if (lpSortCriteria->cCategories > 0)
            return MAPI_E_TOO_COMPLEX;
        for (ULONG i = 0; i < lpSortCriteria->cSorts; ++i) {
            const SSortOrder& s = lpSortCriteria->aSort[i];
            if (s.ulOrder != TABLE_SORT_ASCEND && s.ulOrder != TABLE_SORT_DESCEND)
                return MAPI_E_TOO_COMPLEX;
            // A sort on a multi-valued instance would show one row several times, but the index
            // holds each key once.
            if (PROP_TYPE(s.ulPropTag) & MV_INSTANCE)
                return MAPI_E_TOO_COMPLEX;
        }
        // Kept as raw bytes because the structure has a variable-length tail; SortOrder casts them
        // back.
        std::vector<BYTE> sort(CbSSortOrderSet(lpSortCriteria));
        std::memcpy(sort.data(), lpSortCriteria, sort.size());
        if (HRESULT hr
            = Reorder(m_restriction, reinterpret_cast<const SSortOrderSet*>(sort.data()), Keep::Bookmarks);
            FAILED(hr))
            return hr;
        // Stored after Reorder has succeeded, so that PlaceOf and QuerySortOrder do not use an
        // order the index does not have.
        m_sort = std::move(sort);
        NotifySimple(TABLE_SORT_DONE);
        return S_OK;
    }
    STDMETHODIMP QuerySortOrder(LPSSortOrderSet* lppSortCriteria) override
    {
        if (!lppSortCriteria)
            return MAPI_E_INVALID_PARAMETER;
        *lppSortCriteria = nullptr;
        // In the natural order the caller gets a zeroed set with no sort columns rather than a
        // null pointer. He frees the block with MAPIFreeBuffer.
        size_t cb = m_sort.empty() ? CbNewSSortOrderSet(0) : m_sort.size();
        void* p = nullptr;
        if (SCODE sc = MAPIAllocateBuffer(static_cast<ULONG>(cb), &p); sc != S_OK)
            return sc;
        std::memset(p, 0, cb);
        if (!m_sort.empty())
            std::memcpy(p, m_sort.data(), cb);
        *lppSortCriteria = static_cast<LPSSortOrderSet>(p);
        return S_OK;
    }
    STDMETHODIMP QueryRows(LONG lRowCount, ULONG ulFlags, LPSRowSet* lppRows) override
    {
        if (!lppRows)
            return MAPI_E_INVALID_PARAMETER;
        *lppRows = nullptr;
        if (m_paged)
            return PagedQueryRows(lRowCount, ulFlags, lppRows);
        size_t first = m_cursor, count = 0;
        if (lRowCount > 0) {
            // The cursor is capped at the row count first, since the unsigned subtraction would
            // otherwise wrap to a huge number.
            count = std::min<size_t>(
                static_cast<size_t>(lRowCount), m_index.size() - std::min(m_cursor, m_index.size()));
        } else if (lRowCount < 0) {
            // Widened before the sign is turned, as the lowest LONG has no positive counterpart in
            // 32 bits. With the cursor on 10, a count of -4 reads rows 6 to 9 in table order and
            // leaves the cursor on 6.
            size_t want = static_cast<size_t>(-static_cast<long long>(lRowCount));
            count = std::min(want, m_cursor);
            first = m_cursor - count;
        }
        LPSRowSet rows = nullptr;
        std::vector<RowKey> keys;
        m_index.Range(first, count, keys);
        if (HRESULT hr = ReadRows(keys.data(), keys.size(), &rows); FAILED(hr))
            return hr;
        // Advances by the keys covered, not by the rows returned, so that rows skipped by ReadRows
        // are passed and not met again.
        if (!(ulFlags & TBL_NOADVANCE))
            m_cursor = lRowCount >= 0 ? first + count : first;
        *lppRows = rows;
        return S_OK;
    }
    // out *lppRows: the rows of keys that still exist, with the table's columns.
    HRESULT ReadRows(const RowKey* keys, size_t count, LPSRowSet* lppRows)
    {
        *lppRows = nullptr;
        LPSRowSet rows = nullptr;
        if (SCODE sc
            = MAPIAllocateBuffer(static_cast<ULONG>(CbNewSRowSet(count)), reinterpret_cast<void**>(&rows));
            sc != S_OK)
            return sc;
        // The count grows only as rows are filled in, so FreeProws after a failure sees complete
        // rows alone.
        rows->cRows = 0;
        auto cols = ColumnArray();
        if (!cols) {
            MAPIFreeBuffer(rows);
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        for (size_t i = 0; i < count; ++i) {
            LPSPropValue props = nullptr;
            HRESULT hr = ReadRow(keys[i], *cols, &props);
            if (hr == MAPI_E_NOT_FOUND)
                continue; // gone from the source; its deletion report is on its way
            if (FAILED(hr)) {
                FreeProws(rows);
                return hr;
            }
            // Taken after the read has succeeded, so a skipped row leaves no gap and cRows may end
            // up below count.
            SRow& row = rows->aRow[rows->cRows++];
            row.ulAdrEntryPad = 0;
            row.cValues = cols->cValues;
            row.lpProps = props;
        }
        *lppRows = rows;
        return S_OK;
    }
    STDMETHODIMP Abort() override { return S_OK; }
    // SortTable refuses categories, so there are no headings to expand or collapse; this holds for
    // the collapse-state calls below as well.
    STDMETHODIMP ExpandRow(ULONG, LPBYTE, ULONG, ULONG, LPSRowSet*, ULONG*) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP CollapseRow(ULONG, LPBYTE, ULONG, ULONG*) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP WaitForCompletion(ULONG, ULONG, ULONG* lpulTableStatus) override
    {
        // Nothing runs in the background that a caller would have to wait for here, so the timeout
        // is ignored.
        if (lpulTableStatus)
            *lpulTableStatus = TBLSTAT_COMPLETE;
        return S_OK;
    }
    STDMETHODIMP GetCollapseState(ULONG, ULONG, LPBYTE, ULONG*, LPBYTE*) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP SetCollapseState(ULONG, ULONG, LPBYTE, BOOKMARK*) override { return MAPI_E_NO_SUPPORT; }

    // RowSourceListener
    void OnRowAdded(RowKey key) override
    {
        if (m_paged) {
            PagedRowChanged(key, Change::Added);
            return;
        }
        // A key must not be in the index twice, so a repeated report is handled as a change. The
        // two methods call each other but cannot loop: OnRowModified comes back here only for a
        // key that is not in the index.
        if (Find(key) != npos) {
            OnRowModified(key);
            return;
        }
        if (!Matches(key))
            return;
        size_t pos = 0;
        // Fails for instance when the row has already left the source again; it then stays out of
        // the index and is not reported.
        if (FAILED(PlaceOf(key, &pos)))
            return;
        Insert(pos, key);
        NotifyRow(TABLE_ROW_ADDED, key, PriorKey(pos));
    }
    void OnRowModified(RowKey key) override
    {
        if (m_paged) {
            PagedRowChanged(key, Change::Modified);
            return;
        }
        size_t old = Find(key);
        bool match = Matches(key);
        // With a restriction a changed value can bring a row into the table or take it out. Sinks
        // then see an addition or a deletion, not a modification.
        if (old == npos) {
            if (match)
                OnRowAdded(key);
            return;
        }
        if (!match) {
            Erase(old);
            NotifyDeleted(key);
            return;
        }
        // Take the row out, find where its new values belong, and put it back; bookmarks and the
        // cursor on it go with it.
        std::vector<BOOKMARK> onRow;
        for (auto& [bk, pos] : m_bookmarks)
            if (pos == old)
                onRow.push_back(bk);
        // Noted before the row moves, because old no longer identifies it afterwards.
        bool cursorOnRow = m_cursor == old;
        // The row comes out before PlaceOf runs, because the binary search would otherwise meet
        // the row itself at its old place with its new values and be misled.
        m_index.Erase(old);
        // Without a sort order, or when the new place cannot be found, the row goes back where it
        // was.
        size_t pos = old;
        if (!m_sort.empty() && FAILED(PlaceOf(key, &pos)))
            pos = old;
        m_index.Insert(pos, key);
        // Only what lies between the old and the new place moves, by one. In A B C D, moving B
        // from 1 to 3 gives A C D B, and a bookmark on D goes from 3 to 2; moving D from 3 to 0
        // takes a bookmark on B from 1 to 2. Positions equal to old are left alone here and set to
        // pos below.
        auto shift = [&](size_t& p) {
            if (p > old && p <= pos)
                --p;
            else if (p < old && p >= pos)
                ++p;
        };
        for (auto& [bk, p] : m_bookmarks)
            shift(p);
        shift(m_cursor);
        for (BOOKMARK bk : onRow)
            m_bookmarks[bk] = pos;
        if (cursorOnRow)
            m_cursor = pos;
        NotifyRow(TABLE_ROW_MODIFIED, key, PriorKey(pos));
    }
    void OnRowDeleted(RowKey key) override
    {
        if (m_paged) {
            PagedRowChanged(key, Change::Deleted);
            return;
        }
        size_t pos = Find(key);
        // Rows hidden by the restriction are not in the index, so their deletion is not reported.
        if (pos == npos)
            return;
        Erase(pos);
        NotifyDeleted(key);
    }
    void OnReload() override
    {
        // If this fails the table keeps its present rows and sends nothing. On success one
        // TABLE_CHANGED stands for all the changes, so sinks have to read the rows again.
        if (FAILED(Reorder(m_restriction, SortOrder(), Keep::CursorAndBookmarks)))
            return;
        NotifySimple(TABLE_CHANGED);
    }

protected:
    bool SupportsInterface(REFIID riid) const override
    {
        return IsEqualIID(riid, IID_IMAPITable) || UnknownT::SupportsInterface(riid);
    }

private:
    static constexpr size_t npos = detail::KeyIndex::npos;

    const SSortOrderSet* SortOrder() const
    {
        // The pointer refers into m_sort and is good only until m_sort is next replaced.
        return m_sort.empty() ? nullptr : reinterpret_cast<const SSortOrderSet*>(m_sort.data());
    }

    // Turns a bookmark into a row position from 0 to the row count, the count meaning past the
    // last row. It is for the key index only; PagedPosition does the same for a paged order.
    HRESULT Position(BOOKMARK bk, size_t* pos) const
    {
        switch (bk) {
        case BOOKMARK_BEGINNING:
            *pos = 0;
            return S_OK;
        case BOOKMARK_CURRENT:
            *pos = std::min(m_cursor, m_index.size());
            return S_OK;
        case BOOKMARK_END:
            *pos = m_index.size();
            return S_OK;
        default: {
            auto it = m_bookmarks.find(bk);
            if (it == m_bookmarks.end())
                return MAPI_E_INVALID_BOOKMARK;
            *pos = std::min(it->second, m_index.size());
            return S_OK;
        }
        }
    }

    size_t Find(RowKey key) const { return m_index.Find(key); }

    bool Matches(RowKey key)
    {
        if (!m_restriction)
            return true;
        bool match = false;
        // A row that cannot be tested counts as not matching, so it is kept out or taken out of
        // the table.
        return SUCCEEDED(m_source->MatchRow(key, m_restriction, &match)) && match;
    }

    TagArrayPtr ColumnArray() const { return MakeTagArray(m_columns); }

    // out *lppProps: the row's values for cols in a new block, with the table's PR_INSTANCE_KEY.
    HRESULT ReadRow(RowKey key, const SPropTagArray& cols, LPSPropValue* lppProps)
    {
        *lppProps = nullptr;
        void* block = nullptr;
        // At least one value is allocated, so a request for no columns still gets a block that can
        // be freed.
        ULONG cb = static_cast<ULONG>(std::max<size_t>(cols.cValues, 1) * sizeof(SPropValue));
        if (SCODE sc = MAPIAllocateBuffer(cb, &block); sc != S_OK)
            return sc;
        auto* props = static_cast<LPSPropValue>(block);
        std::memset(props, 0, cb);
        HRESULT hr = m_source->GetRowProps(key, cols, block, props);
        if (FAILED(hr)) {
            MAPIFreeBuffer(block);
            return hr;
        }
        // Runs after GetRowProps so that the table's value replaces whatever the source put there.
        // Comparing by property id fills the column even if it was asked for with another type.
        for (ULONG i = 0; i < cols.cValues; ++i) {
            if (PROP_ID(cols.aulPropTag[i]) != PROP_ID(PR_INSTANCE_KEY))
                continue;
            if (HRESULT h = InstanceKeyValue(key, block, &props[i]); FAILED(h)) {
                MAPIFreeBuffer(block);
                return h;
            }
        }
        *lppProps = props;
        return S_OK;
    }

    static HRESULT InstanceKeyValue(RowKey key, LPVOID parent, LPSPropValue out)
    {
        void* p = nullptr;
        // Allocated as part of the row's block, so that the one MAPIFreeBuffer on the row frees
        // the key as well.
        if (SCODE sc = MAPIAllocateMore(8, parent, &p); sc != S_OK)
            return sc;
        BYTE ab[8];
        InstanceKeyBytes(key, ab);
        std::memcpy(p, ab, 8);
        out->ulPropTag = PR_INSTANCE_KEY;
        out->dwAlignPad = 0;
        out->Value.bin.cb = 8;
        out->Value.bin.lpb = static_cast<LPBYTE>(p);
        return S_OK;
    }

    // Where key belongs in the index: after every row that sorts before it (ties by key). Without a
    // sort order new rows go last.
    HRESULT PlaceOf(RowKey key, size_t* pos)
    {
        const SSortOrderSet* sort = SortOrder();
        if (!sort || sort->cSorts == 0) {
            *pos = m_index.size();
            return S_OK;
        }
        std::vector<ULONG> tags(sort->cSorts);
        for (ULONG i = 0; i < sort->cSorts; ++i)
            tags[i] = sort->aSort[i].ulPropTag;
        auto cols = MakeTagArray(tags);
        if (!cols)
            return MAPI_E_NOT_ENOUGH_MEMORY;
        LPSPropValue mine = nullptr;
        if (HRESULT hr = ReadRow(key, *cols, &mine); FAILED(hr))
            return hr;
        // The search keeps every row before lo sorting ahead of key and every row from hi on
        // behind it. It reads one row from the source per step. For values 10, 20, 20, 30 with
        // keys 1, 2, 5, 3, a new row with value 20 and key 4 is compared with key 5 (hi = 2), then
        // with key 2 (lo = 2), and goes to position 2.
        size_t lo = 0, hi = m_index.size();
        HRESULT hr = S_OK;
        while (lo < hi) {
            size_t mid = lo + (hi - lo) / 2;
            LPSPropValue theirs = nullptr;
            const RowKey theirKey = m_index.At(mid);
            hr = ReadRow(theirKey, *cols, &theirs);
            if (FAILED(hr))
                break;
            int c = 0;
            for (ULONG s = 0; s < sort->cSorts && c == 0; ++s) {
                c = CompareProps(theirs[s], mine[s]);
                // Only the column comparison is reversed; ties are settled by ascending key in
                // both directions.
                if (sort->aSort[s].ulOrder == TABLE_SORT_DESCEND)
                    c = -c;
            }
            // Keys are unique, so c is not 0 after this and the place is definite. The search
            // relies on the source putting equal rows in ascending key order as well when it
            // delivers the whole order.
            if (c == 0)
                c = theirKey < key ? -1 : 1;
            MAPIFreeBuffer(theirs);
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        MAPIFreeBuffer(mine);
        *pos = lo;
        // If a compared row has vanished from the source, the search stops and the place narrowed
        // down so far is used. Other failures go to the caller, who must then ignore *pos.
        return hr == MAPI_E_NOT_FOUND ? S_OK : hr;
    }

    // A bookmark or the cursor at or after an inserted row moves with its row.
    void Insert(size_t pos, RowKey key)
    {
        // The index and the positions have to change together. A position past the last row is
        // moved too, so it still means the end after a row is appended.
        m_index.Insert(pos, key);
        for (auto& [bk, p] : m_bookmarks)
            if (p >= pos)
                ++p;
        if (m_cursor >= pos)
            ++m_cursor;
    }

    // The bookmark stays on its row; deleting that row moves it to the next one, as callers re-seek from it.
    void Erase(size_t pos)
    {
        m_index.Erase(pos);
        // A position equal to pos is left alone, and now names the row that followed the deleted
        // one, or the end if there was none.
        for (auto& [bk, p] : m_bookmarks)
            if (p > pos)
                --p;
        if (m_cursor > pos)
            --m_cursor;
    }

    // Reorder tests for CursorAndBookmarks alone: with the other two values the cursor goes to the
    // first row. Bookmarks are carried over in every case; for None there are simply none yet, as
    // Init is its only user.
    enum class Keep { None, Bookmarks, CursorAndBookmarks };

    // New order after a sort, restriction or reload, from the source's index when it has one, else
    // as keys: the cursor goes to the first row (or, on a reload, stays on its row), bookmarks stay
    // on their rows where those rows are still present (else the first row; past the end stays so).
    HRESULT Reorder(const SRestriction* lpRes, const SSortOrderSet* lpSort, Keep keep)
    {
        // Positions mean nothing in another order, so each one is first turned into the key of its
        // row, with kNoKey for the end.
        std::map<BOOKMARK, RowKey> marked;
        RowKey cursorKey = kNoKey;
        if (m_paged) {
            for (auto& [bk, place] : m_places)
                marked[bk] = place.mark.key;
            cursorKey = m_place.mark.key;
        } else {
            auto keyAt = [&](size_t p) { return p < m_index.size() ? m_index.At(p) : kNoKey; };
            for (auto& [bk, p] : m_bookmarks)
                marked[bk] = keyAt(p);
            cursorKey = keyAt(m_cursor);
        }
        std::unique_ptr<RowOrder> order;
        HRESULT hr = m_source->OpenOrder(lpRes, lpSort, order);
        // Success without an order is treated like a source that has no index for it: the table
        // falls back to keys.
        if (SUCCEEDED(hr) && order) {
            auto paged = std::make_unique<detail::PagedOrder>(std::move(order));
            // Works on the new order while the old one is still in place. The position is left
            // unknown for a row that is found, so many bookmarks do not cost a position lookup
            // each.
            auto relocate = [&](RowKey k, Place& out) -> HRESULT {
                out = {};
                if (k == kNoKey)
                    return S_OK;
                bool member = false;
                RowMark mark;
                if (HRESULT h = paged->order().MarkOf(k, &mark, &member); FAILED(h))
                    return h;
                if (member) {
                    out.mark = std::move(mark);
                    return S_OK;
                }
                // The row is not in the new order, so the place goes to the first row; in an empty
                // order MarkAt gives the end mark.
                out.pos = 0;
                return paged->MarkAt(0, &out.mark);
            };
            // Places are built in locals, so a failure on any of them returns with the table
            // unchanged.
            std::map<BOOKMARK, Place> places;
            for (auto& [bk, k] : marked)
                if (HRESULT h = relocate(k, places[bk]); FAILED(h))
                    return h;
            Place cursor;
            cursor.pos = 0;
            if (HRESULT h = keep == Keep::CursorAndBookmarks ? relocate(cursorKey, cursor)
                                                             : paged->MarkAt(0, &cursor.mark);
                FAILED(h))
                return h;
            // Everything that can return an error is done, so the new order, places and cursor are
            // put in together. The key index is emptied, because only one of the two modes may
            // hold rows.
            m_paged = std::move(paged);
            m_places = std::move(places);
            m_place = std::move(cursor);
            m_index.Clear();
            m_bookmarks.clear();
            m_cursor = 0;
            return S_OK;
        }
        // These two results mean that the source has no index for this order or restriction, so
        // the keys are read instead. Any other failure is returned with the table unchanged.
        if (hr != MAPI_E_NO_SUPPORT && hr != MAPI_E_TOO_COMPLEX && FAILED(hr))
            return hr;
        std::vector<RowKey> keys;
        // Read before any member is changed, so a failure here leaves the old order in use.
        if (HRESULT h = m_source->GetOrderedKeys(lpRes, lpSort, keys); FAILED(h))
            return h;
        const bool keepCursor = keep == Keep::CursorAndBookmarks;
        m_paged.reset();
        m_places.clear();
        m_place = {};
        m_bookmarks.clear();
        for (auto& [bk, k] : marked)
            m_bookmarks[bk] = 0;
        m_index.Assign(keys);
        keys = {};
        // The end stays the end even if the number of rows has changed; a row that is no longer
        // present gives position 0.
        auto relocate = [&](RowKey k) {
            if (k == kNoKey)
                return m_index.size();
            size_t pos = m_index.Find(k);
            return pos == npos ? size_t(0) : pos;
        };
        for (auto& [bk, k] : marked)
            m_bookmarks[bk] = relocate(k);
        m_cursor = keepCursor ? relocate(cursorKey) : 0;
        return S_OK;
    }

    // The indexed-order path ---------------------------------------------------------------------

    // out *ppos: where a place is, kept with it once known.
    HRESULT PlacePos(Place& place, size_t* ppos)
    {
        // The position is worked out on demand, because an order knows its rows by mark and
        // finding a position can mean asking it.
        if (!place.pos) {
            size_t pos = 0;
            if (HRESULT hr = m_paged->PositionOf(place.mark, &pos); FAILED(hr))
                return hr;
            place.pos = pos;
        }
        *ppos = *place.pos;
        return S_OK;
    }

    // Puts place on the row at pos (the end past the last row).
    HRESULT PlaceAt(size_t pos, Place& place)
    {
        RowMark mark;
        if (HRESULT hr = m_paged->MarkAt(pos, &mark); FAILED(hr))
            return hr;
        // Beyond the last row the position is cut to the row count: asking for 13 of 10 rows gives
        // the end mark with position 10. PagedSeekRow depends on this to learn the count.
        if (mark.key == kNoKey) {
            size_t count = 0;
            if (HRESULT hr = m_paged->Count(&count); FAILED(hr))
                return hr;
            pos = std::min(pos, count);
        }
        // Set after the last possible failure, so place keeps its old row when the call fails.
        place.mark = std::move(mark);
        place.pos = pos;
        return S_OK;
    }

    // Gives null for the beginning and the end, which have no stored place, so the caller has to
    // tell those two apart by bk. Otherwise the pointer leads to m_place or into m_places, and a
    // position found through it stays cached there.
    HRESULT BookmarkPlace(BOOKMARK bk, Place** pplace)
    {
        switch (bk) {
        case BOOKMARK_BEGINNING:
        case BOOKMARK_END:
            *pplace = nullptr;
            return S_OK;
        case BOOKMARK_CURRENT:
            *pplace = &m_place;
            return S_OK;
        default: {
            auto it = m_places.find(bk);
            if (it == m_places.end())
                return MAPI_E_INVALID_BOOKMARK;
            *pplace = &it->second;
            return S_OK;
        }
        }
    }

    HRESULT PagedPosition(BOOKMARK bk, size_t* ppos)
    {
        Place* place = nullptr;
        if (HRESULT hr = BookmarkPlace(bk, &place); FAILED(hr))
            return hr;
        if (place)
            return PlacePos(*place, ppos);
        if (bk == BOOKMARK_BEGINNING) {
            *ppos = 0;
            return S_OK;
        }
        // The end is one past the last row, so its position equals the row count.
        return m_paged->Count(ppos);
    }

    HRESULT PagedSeekRow(BOOKMARK bkOrigin, LONG lRowCount, LONG* lplRowsSought)
    {
        size_t start = 0;
        if (HRESULT hr = PagedPosition(bkOrigin, &start); hr != S_OK)
            return hr;
        long long target = static_cast<long long>(start) + lRowCount;
        HRESULT result = S_OK;
        // The move is tried on a local place, so the cursor stays put if reading the order fails.
        Place place;
        if (target < 0) {
            target = 0;
            result = MAPI_E_NOT_FOUND;
        }
        if (HRESULT hr = PlaceAt(static_cast<size_t>(target), place); FAILED(hr))
            return hr;
        // The cursor may rest past the last row only where it already was (a move of 0 rows).
        if (place.mark.key == kNoKey && lRowCount != 0) {
            // PlaceAt has cut the position to the row count, so this is the number of rows. An
            // empty table stays at position 0 on the end mark.
            size_t count = *place.pos;
            if (HRESULT hr = PlaceAt(count > 0 ? count - 1 : 0, place); FAILED(hr))
                return hr;
            result = MAPI_E_NOT_FOUND;
        }
        m_place = std::move(place);
        if (lplRowsSought)
            *lplRowsSought
                = static_cast<LONG>(static_cast<long long>(*m_place.pos) - static_cast<long long>(start));
        return result;
    }

    HRESULT PagedQueryRows(LONG lRowCount, ULONG ulFlags, LPSRowSet* lppRows)
    {
        size_t at = 0;
        if (HRESULT hr = PlacePos(m_place, &at); FAILED(hr))
            return hr;
        size_t first = at, want = 0;
        if (lRowCount > 0) {
            // Not cut to the rows left, which would need the count; MarksAt may return fewer marks
            // than asked for, and the code below goes by marks.size().
            want = static_cast<size_t>(lRowCount);
        } else if (lRowCount < 0) {
            want = std::min(static_cast<size_t>(-static_cast<long long>(lRowCount)), at);
            first = at - want;
        }
        std::vector<RowMark> marks;
        if (HRESULT hr = m_paged->MarksAt(first, want, marks); FAILED(hr))
            return hr;
        std::vector<RowKey> keys;
        keys.reserve(marks.size());
        for (const RowMark& m : marks)
            keys.push_back(m.key);
        LPSRowSet rows = nullptr;
        if (HRESULT hr = ReadRows(keys.data(), keys.size(), &rows); FAILED(hr))
            return hr;
        if (!(ulFlags & TBL_NOADVANCE)) {
            // Done before *lppRows is set, so that a failure can free the rows and the caller
            // never gets both an error and a row set.
            if (HRESULT hr = PlaceAt(lRowCount >= 0 ? first + marks.size() : first, m_place); FAILED(hr)) {
                FreeProws(rows);
                return hr;
            }
        }
        *lppRows = rows;
        return S_OK;
    }

    // The restriction is tested against the source row by row, as in FindRow, but the marks are
    // read in chunks so that a search does not load the whole order. The cursor changes only on a
    // hit.
    HRESULT PagedFindRow(LPSRestriction lpRestriction, BOOKMARK bkOrigin, bool backward)
    {
        size_t start = 0;
        if (HRESULT hr = PagedPosition(bkOrigin, &start); hr != S_OK)
            return hr;
        // Forward searches start on the origin row, backward ones on the row before it.
        constexpr size_t kChunk = 128;
        std::vector<RowMark> marks;
        for (size_t at = start;;) {
            size_t first = at;
            size_t n = kChunk;
            if (backward) {
                if (at == 0)
                    return MAPI_E_NOT_FOUND;
                // Backward chunks end just before at. From position 300 the first covers rows 172
                // to 299, the next 44 to 171, the last 0 to 43, each scanned from its end, so the
                // nearest match wins.
                n = std::min(kChunk, at);
                first = at - n;
            }
            if (HRESULT hr = m_paged->MarksAt(first, n, marks); FAILED(hr))
                return hr;
            if (marks.empty())
                return MAPI_E_NOT_FOUND;
            for (size_t j = 0; j < marks.size(); ++j) {
                size_t i = backward ? marks.size() - 1 - j : j;
                bool match = false;
                HRESULT hr = m_source->MatchRow(marks[i].key, lpRestriction, &match);
                if (hr == MAPI_E_NOT_FOUND)
                    continue;
                if (FAILED(hr))
                    return hr;
                if (match) {
                    m_place.mark = marks[i];
                    // Both parts of the place are known here, so the next QueryPosition needs no
                    // lookup.
                    m_place.pos = first + i;
                    return S_OK;
                }
            }
            // A short chunk means that the end was reached. If the row count is an exact multiple
            // of the chunk size, the next read comes back empty and ends the search instead.
            if (!backward && marks.size() < n)
                return MAPI_E_NOT_FOUND;
            at = backward ? first : first + marks.size();
        }
    }

    enum class Change { Added, Modified, Deleted };

    // Every place not on key moves as a row with mark joins or leaves the order before it.
    void ShiftPlaces(const RowMark& mark, RowKey key, int delta)
    {
        // Positions that are not known need no change. Places on the row itself are left out, as
        // PagedRowChanged gives them the row's new mark afterwards. The end mark lies behind every
        // row, so its position always moves.
        auto shift = [&](Place& p) {
            if (!p.pos || p.mark.key == key)
                return;
            if (p.mark.key == kNoKey || m_paged->order().Compare(mark, p.mark) < 0)
                *p.pos = static_cast<size_t>(static_cast<long long>(*p.pos) + delta);
        };
        shift(m_place);
        for (auto& [bk, p] : m_places)
            shift(p);
    }

    // The marks stay, so the cursor and bookmarks keep their rows; only the numbers are worked out
    // again when needed.
    void ForgetPositions()
    {
        m_place.pos.reset();
        for (auto& [bk, p] : m_places)
            p.pos.reset();
    }

    // The last mark the table knows for key: from the window, the cursor or a bookmark.
    std::optional<RowMark> KnownMark(RowKey key) const
    {
        // The order can give only the row's present mark, so the former one has to come from what
        // the table still holds.
        if (const RowMark* m = m_paged->FindInWindow(key))
            return *m;
        if (m_place.mark.key == key)
            return m_place.mark;
        for (auto& [bk, p] : m_places)
            if (p.mark.key == key)
                return p.mark;
        return std::nullopt;
    }

    // A change the source reports: the window, the count and the places follow it, and the
    // notification goes out. A row whose old place the table never saw (outside the window, no
    // bookmark on it) cannot be placed: the window and the positions are read afresh when next needed.
    void PagedRowChanged(RowKey key, Change change)
    {
        // Looked up before anything changes, because the steps below alter the window that it may
        // come from.
        std::optional<RowMark> old = KnownMark(key);
        RowMark now;
        bool member = false;
        if (change != Change::Deleted && FAILED(m_paged->order().MarkOf(key, &now, &member)))
            member = false;
        // An added row that the table already knows has to be taken out of its old place first, or
        // it would be counted twice.
        if (change == Change::Added && old)
            change = Change::Modified;
        // The new row does not pass the restriction, so nothing in the table changes.
        if (change == Change::Added && !member)
            return;
        if (old) {
            // The old place is removed before the new one is entered, as two separate steps of -1
            // and +1. A place between the two shifts by one, and one that lies before or behind
            // both ends up unchanged.
            m_paged->Erased(*old);
            ShiftPlaces(*old, key, -1);
        } else if (change != Change::Added) {
            // FIXME: an order cannot tell where an unseen row was, so a change outside the window
            // costs a fresh count and window read at the next call that needs them.
            m_paged->Forget(true);
            ForgetPositions();
        }
        if (!member) {
            NotifyDeleted(key);
            return;
        }
        // Names the row before the changed one for the notification; kNoKey means that the row is
        // first or that the one before it could not be found.
        RowKey prior = kNoKey;
        if (old || change == Change::Added) {
            if (FAILED(m_paged->Inserted(now, &prior)))
                prior = kNoKey;
            ShiftPlaces(now, key, +1);
        } else {
            // The window and count were just dropped, and whether the row is new to the order is
            // unknown, so it is not entered with Inserted. One step backward from its mark finds
            // the row before it.
            std::vector<RowMark> before;
            if (SUCCEEDED(m_paged->order().Next(&now, Direction::Backward, 1, before)) && !before.empty())
                prior = before.front().key;
        }
        // Places on the row go with it.
        auto follow = [&](Place& p) {
            if (p.mark.key == key) {
                p.mark = now;
                // ShiftPlaces left this place out, so its number may belong to the old location;
                // it is found again from the new mark.
                p.pos.reset();
            }
        };
        follow(m_place);
        for (auto& [bk, p] : m_places)
            follow(p);
        NotifyRow(change == Change::Added ? TABLE_ROW_ADDED : TABLE_ROW_MODIFIED, key, prior);
    }

    void NotifySimple(ULONG ulTableEvent)
    {
        // Without sinks there is nobody to tell, so the work of building a notification is saved.
        if (m_advise.Empty())
            return;
        NOTIFICATION n {};
        n.ulEventType = fnevTableModified;
        n.info.tab.ulTableEvent = ulTableEvent;
        // PR_NULL in both properties says that the event concerns the whole table and not one row.
        n.info.tab.propIndex.ulPropTag = PR_NULL;
        n.info.tab.propPrior.ulPropTag = PR_NULL;
        m_advise.Notify(n);
    }

    void NotifyDeleted(RowKey key)
    {
        if (m_advise.Empty())
            return;
        // The notification points into this local array, so the pointer is good only while Notify
        // runs. The row's values are left out because the row may no longer be readable; sinks
        // identify it by its instance key.
        BYTE ab[8];
        InstanceKeyBytes(key, ab);
        NOTIFICATION n {};
        n.ulEventType = fnevTableModified;
        n.info.tab.ulTableEvent = TABLE_ROW_DELETED;
        n.info.tab.propIndex.ulPropTag = PR_INSTANCE_KEY;
        n.info.tab.propIndex.Value.bin = { 8, ab };
        n.info.tab.propPrior.ulPropTag = PR_NULL;
        m_advise.Notify(n);
    }

    // Asked after the row at pos has been put in, which does not change the row at pos - 1.
    RowKey PriorKey(size_t pos) const { return pos > 0 ? m_index.At(pos - 1) : kNoKey; }

    // A row added or modified: its instance key, the one of the row before it (prior, kNoKey for
    // none), and its values.
    void NotifyRow(ULONG ulTableEvent, RowKey key, RowKey prior)
    {
        // Tested first, because the row's values are read from the source just for the
        // notification.
        if (m_advise.Empty())
            return;
        auto cols = ColumnArray();
        if (!cols)
            return;
        LPSPropValue props = nullptr;
        if (FAILED(ReadRow(key, *cols, &props)))
            return;
        BYTE ab[8], abPrior[8];
        InstanceKeyBytes(key, ab);
        NOTIFICATION n {};
        n.ulEventType = fnevTableModified;
        n.info.tab.ulTableEvent = ulTableEvent;
        n.info.tab.propIndex.ulPropTag = PR_INSTANCE_KEY;
        n.info.tab.propIndex.Value.bin = { 8, ab };
        if (prior != kNoKey) {
            // abPrior is filled only in this branch; without a prior row it stays unset and
            // nothing points to it.
            InstanceKeyBytes(prior, abPrior);
            n.info.tab.propPrior.ulPropTag = PR_INSTANCE_KEY;
            n.info.tab.propPrior.Value.bin = { 8, abPrior };
        } else {
            n.info.tab.propPrior.ulPropTag = PR_NULL;
        }
        n.info.tab.row.cValues = cols->cValues;
        n.info.tab.row.lpProps = props;
        m_advise.Notify(n);
        // The notification borrowed props and the two key arrays, so AdviseList must not keep
        // those pointers once Notify has returned.
        MAPIFreeBuffer(props);
    }

    // Declared before m_paged and so destroyed after it: an open order goes away while the table
    // still holds its source.
    std::shared_ptr<RowSource> m_source;
    std::vector<ULONG> m_columns;
    detail::KeyIndex m_index;
    // From 0 to m_index.size(), the latter meaning past the last row.
    size_t m_cursor = 0;
    std::vector<BYTE> m_sort; // an SSortOrderSet, empty for the natural order
    // A copy made by Restrict and owned by the table; null shows all rows.
    LPSRestriction m_restriction = nullptr;
    // Row positions with the same range as m_cursor. Insert, Erase and OnRowModified have to
    // adjust them whenever the index changes.
    std::map<BOOKMARK, size_t> m_bookmarks;
    // Set while the source keeps the order: then m_index, m_cursor and m_bookmarks are unused.
    std::unique_ptr<detail::PagedOrder> m_paged;
    Place m_place;
    std::map<BOOKMARK, Place> m_places;
    // Starts behind the predefined bookmarks, which lets FreeBookmark tell the two kinds apart by
    // value.
    BOOKMARK m_nextBookmark = BOOKMARK_END + 1;
    AdviseList m_advise;
};

} // namespace

void InstanceKeyBytes(RowKey key, BYTE (&ab)[8])
{
    // Lowest byte first, whatever the machine's byte order: key 258 gives 02 01 and six zero
    // bytes. Rows and notifications both use this form, so a sink can match an event to a row by
    // comparing bytes.
    for (int i = 0; i < 8; ++i)
        ab[i] = static_cast<BYTE>(key >> (8 * i));
}

HRESULT HrWaitForPositionIndex(LPMAPITABLE lpTable, bool* pfReady)
{
    if (!pfReady)
        return MAPI_E_INVALID_PARAMETER;
    // A null pointer or a table of another class gives null here, and with it *pfReady = false and
    // MAPI_E_INVALID_PARAMETER.
    auto* table = dynamic_cast<Table*>(lpTable);
    *pfReady = table && table->WaitForPositionIndex();
    return table ? S_OK : MAPI_E_INVALID_PARAMETER;
}

HRESULT HrCreateTable(std::shared_ptr<RowSource> source, LPMAPITABLE* lppTable)
{
    if (!source || !lppTable)
        return MAPI_E_INVALID_PARAMETER;
    *lppTable = nullptr;
    auto* table = new Table(std::move(source));
    if (HRESULT hr = table->Init(); FAILED(hr)) {
        // The table is reference-counted, so it is given up with Release and not deleted.
        // *lppTable is still null at this point.
        table->Release();
        return hr;
    }
    *lppTable = table;
    return S_OK;
}

} // namespace tlv::mapi
