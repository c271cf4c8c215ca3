// The table engine: an ordered index of row keys over a RowSource, with a cursor, bookmarks that
// follow their rows, columns, sorting, restriction and table notifications. Values are read from
// the source only for the rows a call returns or a change needs to place.
#include "mapi/Table.h"

#include "mapi/ComObject.h"
#include "mapi/Memory.h"
#include "mapi/Notify.h"
#include "mapi/PropBag.h"
#include "mapi/Restriction.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

namespace tlv::mapi {
namespace {

constexpr RowKey kNoKey = std::numeric_limits<RowKey>::max();

class Table final : public UnknownT<IMAPITable>, public RowSourceListener {
public:
    explicit Table(std::shared_ptr<RowSource> source)
        : m_source(std::move(source))
    {
        m_source->GetDefaultColumns(m_columns);
        m_source->AddListener(this);
    }
    ~Table() override
    {
        m_source->RemoveListener(this);
        MAPIFreeBuffer(m_restriction);
    }

    HRESULT Init() { return m_source->GetOrderedKeys(nullptr, nullptr, m_index); }

    // IMAPITable
    STDMETHODIMP GetLastError(HRESULT, ULONG, LPMAPIERROR* lppMAPIError) override
    {
        if (!lppMAPIError)
            return MAPI_E_INVALID_PARAMETER;
        *lppMAPIError = nullptr;
        return S_OK;
    }
    STDMETHODIMP Advise(ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink, ULONG* lpulConnection) override
    {
        return m_advise.Advise(ulEventMask, lpAdviseSink, lpulConnection);
    }
    STDMETHODIMP Unadvise(ULONG ulConnection) override { return m_advise.Unadvise(ulConnection); }
    STDMETHODIMP GetStatus(ULONG* lpulTableStatus, ULONG* lpulTableType) override
    {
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
        *lpulCount = static_cast<ULONG>(m_index.size());
        return S_OK;
    }
    STDMETHODIMP SeekRow(BOOKMARK bkOrigin, LONG lRowCount, LONG* lplRowsSought) override
    {
        if (lplRowsSought)
            *lplRowsSought = 0;
        size_t start = 0;
        if (HRESULT hr = Position(bkOrigin, &start); hr != S_OK)
            return hr;
        const long long size = static_cast<long long>(m_index.size());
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
        m_cursor = static_cast<size_t>(target);
        if (lplRowsSought)
            *lplRowsSought = static_cast<LONG>(target - static_cast<long long>(start));
        return hr;
    }
    STDMETHODIMP SeekRowApprox(ULONG ulNumerator, ULONG ulDenominator) override
    {
        if (ulDenominator == 0)
            return MAPI_E_INVALID_PARAMETER;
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
        *lpulRow = static_cast<ULONG>(m_cursor);
        *lpulNumerator = static_cast<ULONG>(m_cursor);
        *lpulDenominator = static_cast<ULONG>(m_index.empty() ? 1 : m_index.size());
        return S_OK;
    }
    STDMETHODIMP FindRow(LPSRestriction lpRestriction, BOOKMARK bkOrigin, ULONG ulFlags) override
    {
        if (HRESULT hr = ValidateRestriction(lpRestriction); hr != S_OK)
            return hr;
        size_t start = 0;
        if (HRESULT hr = Position(bkOrigin, &start); hr != S_OK)
            return hr;
        const bool backward = (ulFlags & DIR_BACKWARD) != 0;
        // Forward searches start on the origin row, backward ones on the row before it.
        for (size_t i = start; backward ? i > 0 : i < m_index.size(); backward ? --i : ++i) {
            size_t pos = backward ? i - 1 : i;
            bool match = false;
            HRESULT hr = m_source->MatchRow(m_index[pos], lpRestriction, &match);
            if (hr == MAPI_E_NOT_FOUND)
                continue;
            if (FAILED(hr))
                return hr;
            if (match) {
                m_cursor = pos;
                return S_OK;
            }
        }
        return MAPI_E_NOT_FOUND;
    }
    STDMETHODIMP Restrict(LPSRestriction lpRestriction, ULONG) override
    {
        LPSRestriction copy = nullptr;
        if (lpRestriction) {
            if (HRESULT hr = ValidateRestriction(lpRestriction); hr != S_OK)
                return hr;
            if (SCODE sc = ScDupRestriction(lpRestriction, nullptr, &copy); sc != S_OK)
                return sc;
        }
        std::vector<RowKey> keys;
        if (HRESULT hr = m_source->GetOrderedKeys(copy, SortOrder(), keys); FAILED(hr)) {
            MAPIFreeBuffer(copy);
            return hr;
        }
        MAPIFreeBuffer(m_restriction);
        m_restriction = copy;
        ReplaceIndex(std::move(keys), false);
        NotifySimple(TABLE_RESTRICT_DONE);
        return S_OK;
    }
    STDMETHODIMP CreateBookmark(BOOKMARK* lpbkPosition) override
    {
        if (!lpbkPosition)
            return MAPI_E_INVALID_PARAMETER;
        BOOKMARK bk = m_nextBookmark++;
        m_bookmarks[bk] = m_cursor;
        *lpbkPosition = bk;
        return S_OK;
    }
    STDMETHODIMP FreeBookmark(BOOKMARK bkPosition) override
    {
        if (bkPosition <= BOOKMARK_END)
            return S_OK;
        return m_bookmarks.erase(bkPosition) ? S_OK : MAPI_E_INVALID_BOOKMARK;
    }
    STDMETHODIMP SortTable(LPSSortOrderSet lpSortCriteria, ULONG) override
    {
        if (!lpSortCriteria)
            return MAPI_E_INVALID_PARAMETER;
        if (lpSortCriteria->cCategories > 0)
            return MAPI_E_TOO_COMPLEX;
        for (ULONG i = 0; i < lpSortCriteria->cSorts; ++i) {
            const SSortOrder& s = lpSortCriteria->aSort[i];
            if (s.ulOrder != TABLE_SORT_ASCEND && s.ulOrder != TABLE_SORT_DESCEND)
                return MAPI_E_TOO_COMPLEX;
            if (PROP_TYPE(s.ulPropTag) & MV_INSTANCE)
                return MAPI_E_TOO_COMPLEX;
        }
        std::vector<BYTE> sort(CbSSortOrderSet(lpSortCriteria));
        std::memcpy(sort.data(), lpSortCriteria, sort.size());
        std::vector<RowKey> keys;
        if (HRESULT hr = m_source->GetOrderedKeys(
                m_restriction, reinterpret_cast<const SSortOrderSet*>(sort.data()), keys);
            FAILED(hr))
            return hr;
        m_sort = std::move(sort);
        ReplaceIndex(std::move(keys), false);
        NotifySimple(TABLE_SORT_DONE);
        return S_OK;
    }
    STDMETHODIMP QuerySortOrder(LPSSortOrderSet* lppSortCriteria) override
    {
        if (!lppSortCriteria)
            return MAPI_E_INVALID_PARAMETER;
        *lppSortCriteria = nullptr;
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
        size_t first = m_cursor, count = 0;
        if (lRowCount > 0) {
            count = std::min<size_t>(
                static_cast<size_t>(lRowCount), m_index.size() - std::min(m_cursor, m_index.size()));
        } else if (lRowCount < 0) {
            size_t want = static_cast<size_t>(-static_cast<long long>(lRowCount));
            count = std::min(want, m_cursor);
            first = m_cursor - count;
        }
        LPSRowSet rows = nullptr;
        if (SCODE sc
            = MAPIAllocateBuffer(static_cast<ULONG>(CbNewSRowSet(count)), reinterpret_cast<void**>(&rows));
            sc != S_OK)
            return sc;
        rows->cRows = 0;
        auto cols = ColumnArray();
        if (!cols) {
            MAPIFreeBuffer(rows);
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        for (size_t i = 0; i < count; ++i) {
            LPSPropValue props = nullptr;
            HRESULT hr = ReadRow(m_index[first + i], *cols, &props);
            if (hr == MAPI_E_NOT_FOUND)
                continue; // gone from the source; its deletion report is on its way
            if (FAILED(hr)) {
                FreeProws(rows);
                return hr;
            }
            SRow& row = rows->aRow[rows->cRows++];
            row.ulAdrEntryPad = 0;
            row.cValues = cols->cValues;
            row.lpProps = props;
        }
        if (!(ulFlags & TBL_NOADVANCE))
            m_cursor = lRowCount >= 0 ? first + count : first;
        *lppRows = rows;
        return S_OK;
    }
    STDMETHODIMP Abort() override { return S_OK; }
    STDMETHODIMP ExpandRow(ULONG, LPBYTE, ULONG, ULONG, LPSRowSet*, ULONG*) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP CollapseRow(ULONG, LPBYTE, ULONG, ULONG*) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP WaitForCompletion(ULONG, ULONG, ULONG* lpulTableStatus) override
    {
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
        if (Find(key) != npos) {
            OnRowModified(key);
            return;
        }
        if (!Matches(key))
            return;
        size_t pos = 0;
        if (FAILED(PlaceOf(key, &pos)))
            return;
        Insert(pos, key);
        NotifyRow(TABLE_ROW_ADDED, key, pos);
    }
    void OnRowModified(RowKey key) override
    {
        size_t old = Find(key);
        bool match = Matches(key);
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
        bool cursorOnRow = m_cursor == old;
        m_index.erase(m_index.begin() + static_cast<std::ptrdiff_t>(old));
        size_t pos = old;
        if (!m_sort.empty() && FAILED(PlaceOf(key, &pos)))
            pos = old;
        m_index.insert(m_index.begin() + static_cast<std::ptrdiff_t>(pos), key);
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
        NotifyRow(TABLE_ROW_MODIFIED, key, pos);
    }
    void OnRowDeleted(RowKey key) override
    {
        size_t pos = Find(key);
        if (pos == npos)
            return;
        Erase(pos);
        NotifyDeleted(key);
    }
    void OnReload() override
    {
        std::vector<RowKey> keys;
        if (FAILED(m_source->GetOrderedKeys(m_restriction, SortOrder(), keys)))
            return;
        ReplaceIndex(std::move(keys), true);
        NotifySimple(TABLE_CHANGED);
    }

protected:
    bool SupportsInterface(REFIID riid) const override
    {
        return IsEqualIID(riid, IID_IMAPITable) || UnknownT::SupportsInterface(riid);
    }

private:
    static constexpr size_t npos = static_cast<size_t>(-1);

    const SSortOrderSet* SortOrder() const
    {
        return m_sort.empty() ? nullptr : reinterpret_cast<const SSortOrderSet*>(m_sort.data());
    }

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

    size_t Find(RowKey key) const
    {
        auto it = std::find(m_index.begin(), m_index.end(), key);
        return it == m_index.end() ? npos : static_cast<size_t>(it - m_index.begin());
    }

    bool Matches(RowKey key)
    {
        if (!m_restriction)
            return true;
        bool match = false;
        return SUCCEEDED(m_source->MatchRow(key, m_restriction, &match)) && match;
    }

    TagArrayPtr ColumnArray() const { return MakeTagArray(m_columns); }

    // out *lppProps: the row's values for cols in a new block, with the table's PR_INSTANCE_KEY.
    HRESULT ReadRow(RowKey key, const SPropTagArray& cols, LPSPropValue* lppProps)
    {
        *lppProps = nullptr;
        void* block = nullptr;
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
        size_t lo = 0, hi = m_index.size();
        HRESULT hr = S_OK;
        while (lo < hi) {
            size_t mid = lo + (hi - lo) / 2;
            LPSPropValue theirs = nullptr;
            hr = ReadRow(m_index[mid], *cols, &theirs);
            if (FAILED(hr))
                break;
            int c = 0;
            for (ULONG s = 0; s < sort->cSorts && c == 0; ++s) {
                c = CompareProps(theirs[s], mine[s]);
                if (sort->aSort[s].ulOrder == TABLE_SORT_DESCEND)
                    c = -c;
            }
            if (c == 0)
                c = m_index[mid] < key ? -1 : 1;
            MAPIFreeBuffer(theirs);
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        MAPIFreeBuffer(mine);
        *pos = lo;
        return hr == MAPI_E_NOT_FOUND ? S_OK : hr;
    }

    // A bookmark or the cursor at or after an inserted row moves with its row.
    void Insert(size_t pos, RowKey key)
    {
        m_index.insert(m_index.begin() + static_cast<std::ptrdiff_t>(pos), key);
        for (auto& [bk, p] : m_bookmarks)
            if (p >= pos)
                ++p;
        if (m_cursor >= pos)
            ++m_cursor;
    }

    // The bookmark stays on its row; deleting that row moves it to the next one, as callers re-seek from it.
    void Erase(size_t pos)
    {
        m_index.erase(m_index.begin() + static_cast<std::ptrdiff_t>(pos));
        for (auto& [bk, p] : m_bookmarks)
            if (p > pos)
                --p;
        if (m_cursor > pos)
            --m_cursor;
    }

    // New order after a sort, restriction or reload: the cursor goes to the first row (or, on a
    // reload, stays on its row), bookmarks stay on their rows where those rows are still present.
    void ReplaceIndex(std::vector<RowKey> keys, bool keepCursor)
    {
        auto keyAt = [&](size_t p) { return p < m_index.size() ? m_index[p] : kNoKey; };
        std::map<BOOKMARK, RowKey> marked;
        for (auto& [bk, p] : m_bookmarks)
            marked[bk] = keyAt(p);
        RowKey cursorKey = keyAt(m_cursor);
        m_index = std::move(keys);
        std::unordered_map<RowKey, size_t> where;
        if (!marked.empty() || keepCursor) {
            where.reserve(marked.size() * 2 + 1);
            std::unordered_map<RowKey, bool> wanted;
            for (auto& [bk, k] : marked)
                wanted[k] = true;
            wanted[cursorKey] = true;
            for (size_t i = 0; i < m_index.size(); ++i)
                if (wanted.count(m_index[i]))
                    where[m_index[i]] = i;
        }
        auto relocate = [&](RowKey k) {
            if (k == kNoKey)
                return m_index.size();
            auto it = where.find(k);
            return it == where.end() ? size_t(0) : it->second;
        };
        for (auto& [bk, k] : marked)
            m_bookmarks[bk] = relocate(k);
        m_cursor = keepCursor ? relocate(cursorKey) : 0;
    }

    void NotifySimple(ULONG ulTableEvent)
    {
        if (m_advise.Empty())
            return;
        NOTIFICATION n {};
        n.ulEventType = fnevTableModified;
        n.info.tab.ulTableEvent = ulTableEvent;
        n.info.tab.propIndex.ulPropTag = PR_NULL;
        n.info.tab.propPrior.ulPropTag = PR_NULL;
        m_advise.Notify(n);
    }

    void NotifyDeleted(RowKey key)
    {
        if (m_advise.Empty())
            return;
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

    // A row added or modified at pos: its instance key, the one of the row before it, and its values.
    void NotifyRow(ULONG ulTableEvent, RowKey key, size_t pos)
    {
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
        if (pos > 0) {
            InstanceKeyBytes(m_index[pos - 1], abPrior);
            n.info.tab.propPrior.ulPropTag = PR_INSTANCE_KEY;
            n.info.tab.propPrior.Value.bin = { 8, abPrior };
        } else {
            n.info.tab.propPrior.ulPropTag = PR_NULL;
        }
        n.info.tab.row.cValues = cols->cValues;
        n.info.tab.row.lpProps = props;
        m_advise.Notify(n);
        MAPIFreeBuffer(props);
    }

    std::shared_ptr<RowSource> m_source;
    std::vector<ULONG> m_columns;
    std::vector<RowKey> m_index;
    size_t m_cursor = 0;
    std::vector<BYTE> m_sort; // an SSortOrderSet, empty for the natural order
    LPSRestriction m_restriction = nullptr;
    std::map<BOOKMARK, size_t> m_bookmarks;
    BOOKMARK m_nextBookmark = BOOKMARK_END + 1;
    AdviseList m_advise;
};

} // namespace

void InstanceKeyBytes(RowKey key, BYTE (&ab)[8])
{
    for (int i = 0; i < 8; ++i)
        ab[i] = static_cast<BYTE>(key >> (8 * i));
}

HRESULT HrCreateTable(std::shared_ptr<RowSource> source, LPMAPITABLE* lppTable)
{
    if (!source || !lppTable)
        return MAPI_E_INVALID_PARAMETER;
    *lppTable = nullptr;
    auto* table = new Table(std::move(source));
    if (HRESULT hr = table->Init(); FAILED(hr)) {
        table->Release();
        return hr;
    }
    *lppTable = table;
    return S_OK;
}

} // namespace tlv::mapi
