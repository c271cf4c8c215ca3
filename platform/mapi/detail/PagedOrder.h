// What a table over an indexed order keeps instead of its keys: a window of consecutive rows near
// the cursor and the row count, filled from the source's RowOrder by keyset seeks from the window's
// edges. Positions far from the window come from a sparse position index (the mark of every few
// hundredth row) that a thread of its own reads once on its own connection and that the changes
// keep current; until it is ready, an offset walk or a count.
#pragma once

#include "mapi/RowSource.h"
#include "ole/NonCopyable.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tlv::mapi::detail {

class PagedOrder : private tlv::NonCopyable {
public:
    explicit PagedOrder(std::unique_ptr<RowOrder> order);
    ~PagedOrder();

    // Rows between two entries of the position index, and the count from which one is built.
    static constexpr size_t kSampleStride = 256;
    static constexpr size_t kSampleFrom = 4 * kSampleStride;
    // For tests: blocks until the position index is built (or cannot be); true when it is in use.
    bool WaitForPositionIndex();

    RowOrder& order() { return *m_order; }
    bool Unrestricted() const { return m_order->Unrestricted(); }

    // out *pcRows: the row count, asked of the source once and then kept current by the changes.
    HRESULT Count(size_t* pcRows);
    // out *ppos: the number of rows before mark (the count for the end mark): from the window when
    // the mark lies in it, else one count by the source.
    HRESULT PositionOf(const RowMark& mark, size_t* ppos);
    // out marks: the rows [pos, pos + cRows) as far as they exist, through the window.
    HRESULT MarksAt(size_t pos, size_t cRows, std::vector<RowMark>& marks);
    // out *pmark: the row at pos, or the end mark past the last row.
    HRESULT MarkAt(size_t pos, RowMark* pmark);

    // A row with mark joined the order. out *pPrior: the key of the row before it (kNoRowKey: it is
    // first).
    HRESULT Inserted(const RowMark& mark, RowKey* pPrior);
    // A row of the order whose mark is known left it.
    void Erased(const RowMark& mark);
    // Something changed where the window cannot tell: it is dropped, and the count too unless the
    // change cannot have altered it.
    void Forget(bool fCount);
    // The mark of a row in the window, or null.
    const RowMark* FindInWindow(RowKey key) const;
    size_t WindowRows() const { return m_win.size(); }

private:
    struct Sample {
        size_t pos;
        RowMark mark;
        bool live; // false once its row is gone: the mark then names the place of the next row
    };
    // What the sampling thread hands over.
    struct SampleSlot {
        std::mutex lock;
        std::atomic<bool> cancel = false;
        bool done = false;
        HRESULT hr = S_OK;
        PositionSamples result;
    };

    HRESULT Load(size_t pos, size_t cRows);
    void CheckInvariants() const;
    // Starts reading the position index when the order is large enough and none is being read.
    void StartSampling();
    // Takes the read index when it is of the version of the data the table has seen.
    void AdoptSamples();
    void StopSampling();
    // The last entry of the index at or before pos, or null.
    const Sample* SampleBefore(size_t pos) const;
    void ShiftSamples(const RowMark& mark, int delta);

    std::unique_ptr<RowOrder> m_order;
    std::vector<RowMark> m_win; // the rows at positions m_first, m_first + 1, ...
    size_t m_first = 0;
    bool m_valid = false;
    bool m_atEnd = false; // the window's last row is the order's last row
    std::optional<size_t> m_count;
    std::vector<Sample> m_samples; // ascending, empty while there is no index
    std::shared_ptr<SampleSlot> m_slot; // set while a thread reads or its result waits
    std::thread m_sampler;
    bool m_sampleAgain = true; // the index may be (re)built
};

} // namespace tlv::mapi::detail
