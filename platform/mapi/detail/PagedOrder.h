// What a table over an indexed order keeps instead of its keys: a window of consecutive rows near
// the cursor and the row count, filled from the source's RowOrder by keyset seeks from the window's
// edges, or by an offset walk when a position lies far from it.
#pragma once

#include "mapi/RowSource.h"

#include <memory>
#include <optional>
#include <vector>

namespace tlv::mapi::detail {

class PagedOrder {
public:
    explicit PagedOrder(std::unique_ptr<RowOrder> order);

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
    HRESULT Load(size_t pos, size_t cRows);
    void CheckInvariants() const;

    std::unique_ptr<RowOrder> m_order;
    std::vector<RowMark> m_win; // the rows at positions m_first, m_first + 1, ...
    size_t m_first = 0;
    bool m_valid = false;
    bool m_atEnd = false; // the window's last row is the order's last row
    std::optional<size_t> m_count;
};

} // namespace tlv::mapi::detail
