// The row window of a table over an indexed order.
#include "mapi/detail/PagedOrder.h"

#include <algorithm>
#include <cassert>

namespace tlv::mapi::detail {

namespace {

// Rows read beyond what a call asks, so that scrolling by a line or a page stays in the window.
constexpr size_t kSlack = 64;
// A position at most this far from the window is reached by a keyset seek from its edge; farther
// ones by an offset walk.
constexpr size_t kNear = 2048;
// The window never holds more rows than this (plus what one call asks).
constexpr size_t kMaxWindow = 512;

} // namespace

PagedOrder::PagedOrder(std::unique_ptr<RowOrder> order)
    : m_order(std::move(order))
{
}

void PagedOrder::CheckInvariants() const
{
#ifndef NDEBUG
    if (!m_valid)
        return;
    assert(!m_win.empty());
    for (size_t i = 1; i < m_win.size(); ++i)
        assert(m_order->Compare(m_win[i - 1], m_win[i]) < 0);
    if (m_count)
        assert(m_first + m_win.size() <= *m_count && (!m_atEnd || m_first + m_win.size() == *m_count));
#endif
}

HRESULT PagedOrder::Count(size_t* pcRows)
{
    if (!m_count) {
        size_t c = 0;
        if (HRESULT hr = m_order->Count(&c); FAILED(hr))
            return hr;
        m_count = c;
    }
    *pcRows = *m_count;
    return S_OK;
}

HRESULT PagedOrder::PositionOf(const RowMark& mark, size_t* ppos)
{
    if (mark.key == kNoRowKey)
        return Count(ppos);
    if (m_valid) {
        auto it = std::lower_bound(m_win.begin(), m_win.end(), mark,
            [&](const RowMark& a, const RowMark& b) { return m_order->Compare(a, b) < 0; });
        size_t idx = static_cast<size_t>(it - m_win.begin());
        bool known = (idx > 0 && idx < m_win.size()) || (idx == 0 && m_first == 0)
            || (idx == 0 && m_order->Compare(mark, m_win[0]) == 0) || (idx == m_win.size() && m_atEnd);
        if (known) {
            *ppos = m_first + idx;
            return S_OK;
        }
    }
    return m_order->CountBefore(mark, ppos);
}

HRESULT PagedOrder::Load(size_t pos, size_t cRows)
{
    std::vector<RowMark> more;
    if (m_valid && pos >= m_first) {
        size_t end = m_first + m_win.size();
        if (pos + cRows <= end || m_atEnd)
            return S_OK;
        if (pos <= end + kNear) {
            size_t need = pos + cRows - end + kSlack;
            if (HRESULT hr = m_order->Next(&m_win.back(), Direction::Forward, need, more); FAILED(hr))
                return hr;
            m_win.insert(
                m_win.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
            if (more.size() < need) {
                m_atEnd = true;
                m_count = m_first + m_win.size();
            }
            if (m_win.size() > kMaxWindow + cRows) {
                size_t drop = std::min(pos - m_first, m_win.size() - kMaxWindow - cRows);
                m_win.erase(m_win.begin(), m_win.begin() + static_cast<std::ptrdiff_t>(drop));
                m_first += drop;
            }
            CheckInvariants();
            return S_OK;
        }
    } else if (m_valid && m_first - pos <= kNear) {
        size_t ask = std::min(m_first, m_first - pos + kSlack);
        if (HRESULT hr = m_order->Next(&m_win.front(), Direction::Backward, ask, more); FAILED(hr))
            return hr;
        if (more.size() == ask) {
            std::reverse(more.begin(), more.end());
            m_win.insert(
                m_win.begin(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
            m_first -= ask;
            size_t keep = std::max(kMaxWindow, pos - m_first + cRows);
            if (m_win.size() > keep) {
                m_win.resize(keep);
                m_atEnd = false;
            }
            CheckInvariants();
            return Load(pos, cRows);
        }
        // The rows before the window are fewer than its position says: start afresh.
        m_valid = false;
        m_count.reset();
        more.clear();
    }
    size_t ask = cRows + kSlack;
    if (HRESULT hr = m_order->AtPosition(pos, ask, more); FAILED(hr))
        return hr;
    if (more.empty()) {
        m_valid = false;
        return S_OK;
    }
    m_win = std::move(more);
    m_first = pos;
    m_valid = true;
    m_atEnd = m_win.size() < ask;
    if (m_atEnd)
        m_count = m_first + m_win.size();
    else if (m_count && *m_count < m_first + m_win.size())
        m_count.reset();
    CheckInvariants();
    return S_OK;
}

HRESULT PagedOrder::MarksAt(size_t pos, size_t cRows, std::vector<RowMark>& marks)
{
    marks.clear();
    if (cRows == 0)
        return S_OK;
    if (HRESULT hr = Load(pos, cRows); FAILED(hr))
        return hr;
    if (!m_valid || pos < m_first)
        return S_OK;
    size_t from = pos - m_first;
    for (size_t i = from; i < m_win.size() && i < from + cRows; ++i)
        marks.push_back(m_win[i]);
    return S_OK;
}

HRESULT PagedOrder::MarkAt(size_t pos, RowMark* pmark)
{
    std::vector<RowMark> one;
    if (HRESULT hr = MarksAt(pos, 1, one); FAILED(hr))
        return hr;
    *pmark = one.empty() ? RowMark {} : std::move(one.front());
    return S_OK;
}

HRESULT PagedOrder::Inserted(const RowMark& mark, RowKey* pPrior)
{
    *pPrior = kNoRowKey;
    if (m_count)
        ++*m_count;
    auto priorByQuery = [&]() -> HRESULT {
        std::vector<RowMark> before;
        HRESULT hr = m_order->Next(&mark, Direction::Backward, 1, before);
        if (SUCCEEDED(hr) && !before.empty())
            *pPrior = before.front().key;
        return hr;
    };
    if (!m_valid)
        return priorByQuery();
    auto it = std::lower_bound(m_win.begin(), m_win.end(), mark,
        [&](const RowMark& a, const RowMark& b) { return m_order->Compare(a, b) < 0; });
    size_t idx = static_cast<size_t>(it - m_win.begin());
    if (idx == 0 && m_first > 0) {
        ++m_first;
        return priorByQuery();
    }
    if (idx == m_win.size() && !m_atEnd)
        return priorByQuery();
    if (idx > 0)
        *pPrior = m_win[idx - 1].key;
    m_win.insert(m_win.begin() + static_cast<std::ptrdiff_t>(idx), mark);
    if (m_win.size() > 2 * kMaxWindow) {
        m_win.resize(kMaxWindow);
        m_atEnd = false;
    }
    CheckInvariants();
    return S_OK;
}

void PagedOrder::Erased(const RowMark& mark)
{
    if (m_count && *m_count > 0)
        --*m_count;
    if (!m_valid)
        return;
    auto same = std::find_if(m_win.begin(), m_win.end(), [&](const RowMark& m) { return m.key == mark.key; });
    if (same != m_win.end()) {
        m_win.erase(same);
        if (m_win.empty())
            m_valid = false;
    } else if (m_order->Compare(mark, m_win.front()) < 0 && m_first > 0) {
        --m_first;
    } else if (m_order->Compare(mark, m_win.back()) < 0 || m_atEnd) {
        // Inside the window or after its known end: the window does not hold what the source says.
        m_valid = false;
    }
    CheckInvariants();
}

void PagedOrder::Forget(bool fCount)
{
    m_valid = false;
    m_win.clear();
    if (fCount)
        m_count.reset();
}

const RowMark* PagedOrder::FindInWindow(RowKey key) const
{
    if (!m_valid)
        return nullptr;
    for (const RowMark& m : m_win)
        if (m.key == key)
            return &m;
    return nullptr;
}

} // namespace tlv::mapi::detail
