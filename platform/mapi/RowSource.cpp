// The default behaviour of a row source: ordering and matching by reading rows one at a time, and
// forwarding change reports to the tables over it.
#include "mapi/RowSource.h"

#include "mapi/MapiFlags.h"
#include "mapi/Memory.h"
#include "mapi/PropBag.h"
#include "mapi/Restriction.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace tlv::mapi {
namespace {

// A bump allocator for the sort values of many rows: one copy of each row's values, in big chunks,
// freed all at once.
class Arena {
public:
    void* Alloc(size_t cb)
    {
        // Rounds up to a multiple of 8 so that the next allocation starts aligned; 13 becomes 20
        // and then 16.
        cb = (cb + 7) & ~size_t(7);
        // A request larger than a chunk gets its own block and leaves the current chunk and m_used
        // alone, so small requests carry on filling that chunk.
        if (cb > kChunk) {
            m_big.push_back(std::make_unique<BYTE[]>(cb));
            return m_big.back().get();
        }
        // The empty test is needed for the first call, when m_used is 0 but no chunk exists. Any
        // space left in the previous chunk is abandoned.
        if (m_used + cb > kChunk || m_chunks.empty()) {
            m_chunks.push_back(std::make_unique<BYTE[]>(kChunk));
            m_used = 0;
        }
        void* p = m_chunks.back().get() + m_used;
        m_used += cb;
        return p;
    }

private:
    static constexpr size_t kChunk = 1 << 20;
    std::vector<std::unique_ptr<BYTE[]>> m_chunks;
    std::vector<std::unique_ptr<BYTE[]>> m_big;
    // Bytes taken from the last chunk only; earlier chunks are not used again.
    size_t m_used = 0;
};

// A copy of v whose data live in the arena. Only the types that sort meaningfully keep their data.
SPropValue CopyToArena(const SPropValue& v, Arena& arena)
{
    // The plain copy is enough for values stored inside the structure; the cases below replace
    // pointers to outside data, which the caller frees after each row.
    SPropValue out = v;
    switch (PROP_TYPE(v.ulPropTag)) {
    case PT_STRING8:
        if (v.Value.lpszA) {
            size_t n = std::strlen(v.Value.lpszA) + 1;
            out.Value.lpszA = static_cast<LPSTR>(std::memcpy(arena.Alloc(n), v.Value.lpszA, n));
        }
        break;
    case PT_UNICODE:
        if (v.Value.lpszW) {
            size_t n = 0;
            while (v.Value.lpszW[n])
                ++n;
            size_t cb = (n + 1) * sizeof(WCHAR);
            out.Value.lpszW = static_cast<LPWSTR>(std::memcpy(arena.Alloc(cb), v.Value.lpszW, cb));
        }
        break;
    case PT_BINARY:
        // An empty binary keeps its old pointer, which CompareBytes does not read when the length
        // is 0.
        if (v.Value.bin.cb)
            out.Value.bin.lpb = static_cast<LPBYTE>(
                std::memcpy(arena.Alloc(v.Value.bin.cb), v.Value.bin.lpb, v.Value.bin.cb));
        break;
    case PT_CLSID:
        if (v.Value.lpguid)
            out.Value.lpguid
                = static_cast<LPGUID>(std::memcpy(arena.Alloc(sizeof(GUID)), v.Value.lpguid, sizeof(GUID)));
        break;
    default:
        if (PROP_TYPE(v.ulPropTag) & MV_FLAG) {
            // Multi-valued values do not sort: they count as absent.
            out.ulPropTag = CHANGE_PROP_TYPE(v.ulPropTag, PT_ERROR);
            out.Value.err = MAPI_E_NOT_FOUND;
        }
        break;
    }
    return out;
}

} // namespace

HRESULT RowSource::MatchRow(RowKey key, const SRestriction* lpRes, bool* pfMatch)
{
    if (!pfMatch)
        return MAPI_E_INVALID_PARAMETER;
    *pfMatch = true;
    if (!lpRes)
        return S_OK;
    std::vector<ULONG> tags;
    CollectRestrictionTags(lpRes, tags);
    // With no property to read, the row is not fetched; an empty RES_AND, for instance, is decided
    // by its structure alone.
    if (tags.empty())
        return EvaluateRestriction(lpRes, 0, nullptr, pfMatch);
    auto cols = MakeTagArray(tags);
    if (!cols)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    void* block = nullptr;
    if (SCODE sc = MAPIAllocateBuffer(static_cast<ULONG>(tags.size() * sizeof(SPropValue)), &block);
        sc != S_OK)
        return sc;
    auto* props = static_cast<LPSPropValue>(block);
    std::memset(props, 0, tags.size() * sizeof(SPropValue));
    // Passes block both as the array of values and as the allocation to link further data to, so
    // the single MAPIFreeBuffer below, reached on success and failure alike, releases everything.
    HRESULT hr = GetRowProps(key, *cols, block, props);
    // SUCCEEDED also lets warning codes through, so a row for which the source reports only a
    // warning is still evaluated.
    if (SUCCEEDED(hr))
        hr = EvaluateRestriction(lpRes, cols->cValues, props, pfMatch);
    MAPIFreeBuffer(block);
    return hr;
}

HRESULT RowSource::GetOrderedKeys(
    const SRestriction* lpRes, const SSortOrderSet* lpSort, std::vector<RowKey>& keys)
{
    keys.clear();
    std::vector<RowKey> all;
    HRESULT hr = GetAllKeys(all);
    if (FAILED(hr))
        return hr;
    if (lpRes) {
        if ((hr = ValidateRestriction(lpRes)) != S_OK)
            return hr;
        std::vector<RowKey> kept;
        kept.reserve(all.size());
        for (RowKey k : all) {
            bool match = false;
            hr = MatchRow(k, lpRes, &match);
            if (hr == MAPI_E_NOT_FOUND)
                continue;
            if (FAILED(hr))
                return hr;
            if (match)
                kept.push_back(k);
        }
        all.swap(kept);
    }
    if (!lpSort || lpSort->cSorts == 0) {
        keys.swap(all);
        return S_OK;
    }

    const ULONG nSorts = lpSort->cSorts;
    std::vector<ULONG> tags(nSorts);
    for (ULONG i = 0; i < nSorts; ++i)
        tags[i] = lpSort->aSort[i].ulPropTag;
    auto cols = MakeTagArray(tags);
    if (!cols)
        return MAPI_E_NOT_ENOUGH_MEMORY;

    // Read every row's sort values once into one flat array, then sort a permutation over it.
    Arena arena;
    std::vector<SPropValue> values(all.size() * nSorts);
    std::vector<bool> present(all.size(), true);
    std::vector<SPropValue> scratch(nSorts);
    for (size_t r = 0; r < all.size(); ++r) {
        void* block = nullptr;
        if (SCODE sc = MAPIAllocateBuffer(sizeof(BYTE), &block); sc != S_OK)
            return sc;
        std::memset(scratch.data(), 0, nSorts * sizeof(SPropValue));
        hr = GetRowProps(all[r], *cols, block, scratch.data());
        if (hr == MAPI_E_NOT_FOUND) {
            present[r] = false;
        } else if (FAILED(hr)) {
            MAPIFreeBuffer(block);
            return hr;
        } else {
            for (ULONG s = 0; s < nSorts; ++s)
                values[r * nSorts + s] = CopyToArena(scratch[s], arena);
        }
        MAPIFreeBuffer(block);
    }
    // Each entry carries 8 folded bytes of its first sort key when that key is a string: first
    // its first 8, which order most rows without touching the strings. Rows whose bytes tie are
    // ordered by their next 8, read once per row, and so on; only rows whose first keys fold the
    // same to their ends (or are not strings) are compared whole. Compared whole, each comparison
    // reads two strings from anywhere in memory, which is what sorting a large table spends on.
    struct Item {
        uint64_t prefix;
        uint32_t row;
    };
    const bool stringFirst = PROP_TYPE(tags[0]) == PT_STRING8;
    const bool firstDescending = lpSort->aSort[0].ulOrder == TABLE_SORT_DESCEND;
    // The folded bytes [8 * depth, 8 * depth + 8) of a row's first key, zero past its end; called
    // only when the bytes before them hold no end.
    auto chunk = [&](uint32_t row, size_t depth) -> uint64_t {
        uint64_t prefix = 0;
        const SPropValue& v = values[row * nSorts];
        if (!stringFirst || PROP_TYPE(v.ulPropTag) != PT_STRING8 || !v.Value.lpszA)
            return 0;
        const char* p = v.Value.lpszA + 8 * depth;
        for (int i = 0; i < 8; ++i) {
            unsigned c = *p ? static_cast<unsigned char>(*p++) : 0;
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
            prefix = (prefix << 8) | c;
        }
        return prefix;
    };
    std::vector<Item> order;
    order.reserve(all.size());
    for (size_t r = 0; r < all.size(); ++r) {
        if (present[r])
            order.push_back({ chunk(static_cast<uint32_t>(r), 0), static_cast<uint32_t>(r) });
    }
    auto byPrefix = [&](const Item& x, const Item& y) {
        return firstDescending ? x.prefix > y.prefix : x.prefix < y.prefix;
    };
    auto whole = [&](const Item& x, const Item& y) {
        uint32_t a = x.row, b = y.row;
        for (ULONG s = 0; s < nSorts; ++s) {
            int c = CompareProps(values[a * nSorts + s], values[b * nSorts + s]);
            if (c != 0)
                return (lpSort->aSort[s].ulOrder == TABLE_SORT_DESCEND) ? c > 0 : c < 0;
        }
        return all[a] < all[b];
    };
    if (!stringFirst) {
        std::sort(order.begin(), order.end(), whole);
    } else {
        struct Run {
            size_t from, to, depth;
        };
        std::vector<Run> runs { { 0, order.size(), 0 } };
        while (!runs.empty()) {
            Run run = runs.back();
            runs.pop_back();
            auto first = order.begin() + static_cast<std::ptrdiff_t>(run.from);
            auto last = order.begin() + static_cast<std::ptrdiff_t>(run.to);
            if (run.depth > 0) {
                // The run's keys fold the same so far: they end together (a zero byte), or go on.
                if ((first->prefix & 0xFF) == 0) {
                    std::sort(first, last, whole);
                    continue;
                }
                for (auto it = first; it != last; ++it)
                    it->prefix = chunk(it->row, run.depth);
            }
            std::sort(first, last, byPrefix);
            for (size_t i = run.from; i < run.to;) {
                size_t j = i + 1;
                while (j < run.to && order[j].prefix == order[i].prefix)
                    ++j;
                if (j - i > 1)
                    runs.push_back({ i, j, run.depth + 1 });
                i = j;
            }
        }
    }
    keys.reserve(order.size());
    for (const Item& item : order)
        keys.push_back(all[item.row]);
    return S_OK;
}

HRESULT RowSource::OpenOrder(const SRestriction*, const SSortOrderSet*, std::unique_ptr<RowOrder>& lppOrder)
{
    lppOrder.reset();
    return MAPI_E_NO_SUPPORT;
}

// By default a source offers no columns beyond its default set.
void RowSource::GetAllColumns(std::vector<ULONG>& tags)
{
    GetDefaultColumns(tags);
}

void RowSource::NotifyRowAdded(RowKey key)
{
    // Iterates over a copy because a callback may add or remove listeners, which would invalidate
    // iterators into m_listeners. A listener added meanwhile first hears the next report; one
    // removed meanwhile may still be called in this round. The other Notify methods work the same
    // way.
    auto listeners = m_listeners;
    for (RowSourceListener* l : listeners)
        l->OnRowAdded(key);
}

void RowSource::NotifyRowModified(RowKey key)
{
    auto listeners = m_listeners;
    for (RowSourceListener* l : listeners)
        l->OnRowModified(key);
}

void RowSource::NotifyRowDeleted(RowKey key)
{
    auto listeners = m_listeners;
    for (RowSourceListener* l : listeners)
        l->OnRowDeleted(key);
}

void RowSource::NotifyReload()
{
    auto listeners = m_listeners;
    for (RowSourceListener* l : listeners)
        l->OnReload();
}

void RowSource::AddListener(RowSourceListener* listener)
{
    // Stores the bare pointer without taking ownership, so a listener has to be removed before it
    // is destroyed. Adding it twice makes it hear each report twice.
    m_listeners.push_back(listener);
}

void RowSource::RemoveListener(RowSourceListener* listener)
{
    // Removes every occurrence of the listener and does nothing if it was never added.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

} // namespace tlv::mapi
