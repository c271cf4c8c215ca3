// The table view's selection model: runs of selected rows as bookmark ranges, and the arithmetic
// that adds, removes, merges and splits them.
#include "controls/TABLEVW.h"

#include <algorithm>
#include <new>

IMPLEMENT_DYNAMIC(CSelectionRange, CObject)
IMPLEMENT_DYNAMIC(CSelection, CObArray)

void CSelectionRange::AssertValid() const
{
    CObject::AssertValid();
    ASSERT(m_lStart <= m_lEnd);
}

void CSelectionRange::Dump(CDumpContext& dc) const
{
    CObject::Dump(dc);
    dc << "[" << m_bk << "] " << m_lStart << " to " << m_lEnd;
}

CSelection::~CSelection()
{
    Clear();
}

HRESULT CSelection::Add(BOOKMARK bk, LONG lStart, LONG lEnd)
{
    ASSERT(lStart <= lEnd);
    // A run that the new one reaches with a neighbour cell of its own is widened in place. The
    // neighbours are computed in 64 bits: offsets at the ends of LONG's range are legal.
    auto within = [&](long long l) { return lStart <= l && l <= lEnd; };
    bool fWidened = false;
    for (int i = 0; i < GetSize(); ++i) {
        CSelectionRange* pRange = RangeAt(i);
        if (pRange->m_bk != bk)
            continue;
        if (within(pRange->m_lStart - 1LL) || within(pRange->m_lEnd + 1LL)) {
            pRange->m_lStart = std::min(pRange->m_lStart, lStart);
            pRange->m_lEnd = std::max(pRange->m_lEnd, lEnd);
            fWidened = true;
            break;
        }
    }
    if (!fWidened) {
        CSelectionRange* pRange = new (std::nothrow) CSelectionRange(bk, lStart, lEnd);
        if (!pRange)
            return E_OUTOFMEMORY;
        try {
            CObArray::Add(pRange);
        } catch (const std::bad_alloc&) {
            delete pRange;
            return E_OUTOFMEMORY;
        }
    }
    NormalizeRanges();
    return S_OK;
}

HRESULT CSelection::Remove(BOOKMARK bk, LONG lStart, LONG lEnd)
{
    ASSERT(lStart <= lEnd);
    for (int i = 0; i < GetSize();) {
        CSelectionRange* pRange = RangeAt(i);
        ASSERT(pRange->m_bk == bk);
        if (pRange->m_lStart > lEnd || pRange->m_lEnd < lStart) {
            ++i;
        } else if (lStart <= pRange->m_lStart && pRange->m_lEnd <= lEnd) {
            RemoveAt(i);
            delete pRange;
        } else if (pRange->m_lStart < lStart && pRange->m_lEnd > lEnd) {
            const LONG lOldEnd = pRange->m_lEnd;
            pRange->m_lEnd = lStart - 1;
            // The tail goes back in as a run of its own; if that fails it is simply not selected.
            Add(bk, lEnd + 1, lOldEnd);
            ++i;
        } else if (pRange->m_lStart >= lStart) {
            pRange->m_lStart = lEnd + 1;
            ++i;
        } else {
            pRange->m_lEnd = lStart - 1;
            ++i;
        }
    }
    NormalizeRanges();
    return S_OK;
}

HRESULT CSelection::Set(BOOKMARK bk, LONG lStart, LONG lEnd)
{
    ASSERT(lStart <= lEnd);
    Clear();
    return Add(bk, lStart, lEnd);
}

HRESULT CSelection::Clear()
{
    for (int i = 0; i < GetSize(); ++i)
        delete RangeAt(i);
    RemoveAll();
    return S_OK;
}

BOOL CSelection::IsSelected(BOOKMARK bk, LONG lOffset) const
{
    for (int i = 0; i < GetSize(); ++i) {
        const CSelectionRange* pRange = RangeAt(i);
        ASSERT(pRange->m_bk == bk);
        if (pRange->m_lStart <= lOffset && lOffset <= pRange->m_lEnd)
            return TRUE;
    }
    (void)bk;
    return FALSE;
}

BOOL CSelection::GetSingleSelection(BOOKMARK* pbk, LONG* plOffset) const
{
    if (GetSize() == 0)
        return FALSE;
    *pbk = RangeAt(0)->m_bk;
    *plOffset = RangeAt(0)->m_lStart;
    return TRUE;
}

void CSelection::NormalizeRanges()
{
    for (int i = 0; i < GetSize(); ++i) {
        CSelectionRange* pA = RangeAt(i);
        for (int j = i + 1; j < GetSize();) {
            CSelectionRange* pB = RangeAt(j);
            if (pB->m_lStart - 1LL <= pA->m_lEnd && pB->m_lEnd + 1LL >= pA->m_lStart) {
                pA->m_lStart = std::min(pA->m_lStart, pB->m_lStart);
                pA->m_lEnd = std::max(pA->m_lEnd, pB->m_lEnd);
                RemoveAt(j);
                delete pB;
            } else {
                ++j;
            }
        }
    }
}

void CSelection::AssertValid() const
{
    CObArray::AssertValid();
}
