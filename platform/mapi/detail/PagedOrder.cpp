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

// Answers row positions and marks from a window, a run of consecutive rows held in memory, and
// asks the RowOrder for what the window cannot tell. Load moves or replaces the window; far reads
// can start from sparse samples of the order, which a background thread gathers and AdoptSamples
// takes over once their version matches what the table has seen. Inserted and Erased must be told
// of each change to keep count, samples and window in step; Forget drops window and samples when a
// change went unseen.
PagedOrder::PagedOrder(std::unique_ptr<RowOrder> order)
    : m_order(std::move(order))
{
}

PagedOrder::~PagedOrder()
{
    // A table closed or sorted anew while its index is read waits only for the job to notice.
    if (m_slot)
        m_slot->cancel = true;
    StopSampling();
}

// Waits for the thread to end but does not cancel it; a caller that wants it cut short sets cancel
// first.
void PagedOrder::StopSampling()
{
    if (m_sampler.joinable())
        m_sampler.join();
    m_slot.reset();
}

void PagedOrder::StartSampling()
{
    if (m_slot || !m_sampleAgain || !m_samples.empty())
        return;
    size_t count = 0;
    // Uses the count only if it is known already; sampling never forces a count.
    if (!m_count || (count = *m_count) < kSampleFrom)
        return;
    auto job = m_order->SampleJob(kSampleStride);
    // Cleared before the job is checked, so an order that offers none is not asked again until
    // Forget.
    m_sampleAgain = false;
    if (!job)
        return;
    auto slot = std::make_shared<SampleSlot>();
    m_slot = slot;
    // The thread captures the slot and the job but not this; results pass through the slot.
    m_sampler = std::thread([slot, job = std::move(job)] {
        PositionSamples result;
        HRESULT hr = job(result, slot->cancel);
        std::lock_guard<std::mutex> hold(slot->lock);
        slot->hr = hr;
        slot->result = std::move(result);
        slot->done = true;
    });
}

// Returns at once while the job still runs. A failed job is dropped without setting m_sampleAgain,
// so it is not repeated until Forget.
void PagedOrder::AdoptSamples()
{
    if (!m_slot)
        return;
    {
        std::lock_guard<std::mutex> hold(m_slot->lock);
        if (!m_slot->done)
            return;
    }
    const std::int64_t seen = m_order->SeenVersion();
    if (SUCCEEDED(m_slot->hr) && m_slot->result.version > seen)
        return; // the table has not been told of changes the index holds yet
    if (SUCCEEDED(m_slot->hr) && m_slot->result.version == seen) {
        m_samples.clear();
        size_t pos = 0;
        for (RowMark& m : m_slot->result.marks) {
            m_samples.push_back({ pos, std::move(m), true });
            pos += kSampleStride;
        }
    } else if (SUCCEEDED(m_slot->hr)) {
        m_sampleAgain = true; // read before changes the table has seen since: read again
    }
    StopSampling();
}

bool PagedOrder::WaitForPositionIndex()
{
    size_t count = 0;
    if (FAILED(Count(&count)))
        return false;
    StartSampling();
    // Loops because a result older than the table's version makes StartSampling launch another
    // job; a failed job leaves no slot and ends the loop.
    while (m_slot) {
        if (m_sampler.joinable())
            m_sampler.join();
        AdoptSamples();
        if (m_slot)
            return false; // of a newer version than the table has seen
        StartSampling();
    }
    return !m_samples.empty();
}

const PagedOrder::Sample* PagedOrder::SampleBefore(size_t pos) const
{
    auto it = std::upper_bound(
        m_samples.begin(), m_samples.end(), pos, [](size_t p, const Sample& s) { return p < s.pos; });
    return it == m_samples.begin() ? nullptr : &*(it - 1);
}

// Takes +1 for an inserted row and -1 for an erased one, and shifts the entries after mark. The
// erased row's own entry stays as a dead one: if the sample at position 256 goes, it keeps 256,
// where the row from 257 now stands.
void PagedOrder::ShiftSamples(const RowMark& mark, int delta)
{
    auto it = std::upper_bound(m_samples.begin(), m_samples.end(), mark,
        [&](const RowMark& m, const Sample& s) { return m_order->Compare(m, s.mark) < 0; });
    if (delta < 0 && it != m_samples.begin() && (it - 1)->mark.key == mark.key)
        (it - 1)->live = false;
    for (; it != m_samples.end(); ++it)
        it->pos = static_cast<size_t>(static_cast<long long>(it->pos) + delta);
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
    StartSampling();
    return S_OK;
}

HRESULT PagedOrder::PositionOf(const RowMark& mark, size_t* ppos)
{
    // The mark without a key stands for the end, so its position is the row count.
    if (mark.key == kNoRowKey)
        return Count(ppos);
    if (m_valid) {
        auto it = std::lower_bound(m_win.begin(), m_win.end(), mark,
            [&](const RowMark& a, const RowMark& b) { return m_order->Compare(a, b) < 0; });
        size_t idx = static_cast<size_t>(it - m_win.begin());
        // An index inside the window is certain; at an edge it counts only if the order begins or
        // ends there or the first row is the mark itself. With m_first 100 and three window rows
        // before the mark, the position is 103.
        bool known = (idx > 0 && idx < m_win.size()) || (idx == 0 && m_first == 0)
            || (idx == 0 && m_order->Compare(mark, m_win[0]) == 0) || (idx == m_win.size() && m_atEnd);
        if (known) {
            *ppos = m_first + idx;
            return S_OK;
        }
    }
    AdoptSamples();
    if (!m_samples.empty()) {
        // From the last entry of the index before the mark, read on until the mark's place; those
        // rows become the window.
        auto it = std::upper_bound(m_samples.begin(), m_samples.end(), mark,
            [&](const RowMark& m, const Sample& s) { return m_order->Compare(m, s.mark) < 0; });
        if (it != m_samples.begin()) {
            const Sample& s = *(it - 1);
            // Twice the stride leaves room for rows inserted between two entries since the
            // sampling; if the mark still lies farther on, CountBefore answers.
            const size_t ask = 2 * kSampleStride;
            std::vector<RowMark> rows;
            if (HRESULT hr = m_order->Next(&s.mark, Direction::Forward, ask, rows); FAILED(hr))
                return hr;
            auto at = std::lower_bound(rows.begin(), rows.end(), mark,
                [&](const RowMark& a, const RowMark& b) { return m_order->Compare(a, b) < 0; });
            const size_t start = s.live ? s.pos + 1 : s.pos;
            if (at != rows.end() || rows.size() < ask) {
                *ppos = start + static_cast<size_t>(at - rows.begin());
                if (!rows.empty()) {
                    m_win = std::move(rows);
                    m_first = start;
                    m_valid = true;
                    m_atEnd = m_win.size() < ask;
                    if (m_atEnd)
                        m_count = m_first + m_win.size();
                    CheckInvariants();
                }
                return S_OK;
            }
        }
    }
    StartSampling();
    return m_order->CountBefore(mark, ppos);
}

// Keeps the window, extends it at either end, or reads a new one, so that it holds the rows from
// pos on. S_OK does not promise a row at pos: past the end, the window may be invalid or stop
// before pos.
HRESULT PagedOrder::Load(size_t pos, size_t cRows)
{
    std::vector<RowMark> more;
    if (m_valid && pos >= m_first) {
        size_t end = m_first + m_win.size();
        if (pos + cRows <= end || m_atEnd)
            return S_OK;
        if (pos <= end + kNear) {
            // With the window ending at 100, pos 120 and cRows 20, this asks for 104 rows: 40 to
            // the end of the wanted range, plus kSlack.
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
        // Capped at m_first, so it never asks for rows before position 0; m_first 1000 and pos 990
        // ask for 74.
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
            // pos is now inside the window, so this call can only extend it forward, and it goes
            // no deeper.
            return Load(pos, cRows);
        }
        // The rows before the window are fewer than its position says: start afresh.
        m_valid = false;
        m_count.reset();
        more.clear();
    }
    size_t ask = cRows + kSlack;
    bool ended = false;
    AdoptSamples();
    if (const Sample* sample = SampleBefore(pos)) {
        // A keyset seek from the index entry at or before pos instead of a walk from the first
        // row: the rows from the entry's position on are its own row (while it exists), then the
        // rows after its mark.
        const size_t from = sample->pos, skip = pos - from;
        if (sample->live)
            more.push_back(sample->mark);
        std::vector<RowMark> rows;
        // For an entry at 512, pos 600 and cRows 20, skip is 88 and ask 84: 172 rows, or 171 when
        // the live entry supplies the first.
        if (HRESULT hr = m_order->Next(&sample->mark, Direction::Forward, skip + ask - more.size(), rows);
            FAILED(hr))
            return hr;
        more.insert(more.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        ended = more.size() < skip + ask;
        if (ended)
            m_count = from + more.size();
        more.erase(more.begin(), more.begin() + static_cast<std::ptrdiff_t>(std::min(skip, more.size())));
    } else {
        StartSampling();
        if (HRESULT hr = m_order->AtPosition(pos, ask, more); FAILED(hr))
            return hr;
        ended = more.size() < ask;
    }
    if (more.empty()) {
        m_valid = false;
        return S_OK;
    }
    m_win = std::move(more);
    m_first = pos;
    m_valid = true;
    m_atEnd = ended;
    // A window that reaches the end fixes the count; one that reaches past the known count proves
    // it stale, so it is dropped.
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

// Gives a default RowMark, still with S_OK, when there is no row at pos.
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
    ShiftSamples(mark, +1);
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
    // The row falls before the window, whose rows all move up one position; the window cannot name
    // its neighbour.
    if (idx == 0 && m_first > 0) {
        ++m_first;
        return priorByQuery();
    }
    if (idx == m_win.size() && !m_atEnd)
        return priorByQuery();
    // At index 0 with m_first 0 the row is the first, and *pPrior stays kNoRowKey.
    if (idx > 0)
        *pPrior = m_win[idx - 1].key;
    m_win.insert(m_win.begin() + static_cast<std::ptrdiff_t>(idx), mark);
    // A window grown past 1024 rows is cut to its first 512, so it no longer reaches the end.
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
    ShiftSamples(mark, -1);
    if (!m_valid)
        return;
    auto same = std::find_if(m_win.begin(), m_win.end(), [&](const RowMark& m) { return m.key == mark.key; });
    if (same != m_win.end()) {
        // m_first stays: the next row takes the erased one's position, even at the front.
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
    // Where the unseen change fell is unknown: the index is read again.
    m_samples.clear();
    // Set before the join, or Forget would wait for the whole read.
    if (m_slot)
        m_slot->cancel = true;
    StopSampling();
    m_sampleAgain = true;
}

// Null only says that key is not in the window, not that the row is gone. The pointer lasts until
// the window next changes.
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
