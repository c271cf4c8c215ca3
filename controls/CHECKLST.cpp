// The check list control: item bookkeeping, the check states in the item data, the toggling click
// and character, and the drawing of box and text.
#include "controls/CHECKLST.h"

#include "resource.h"

// Keeps a check state in each list item's data, toggles it on a click or a typed character, and
// draws it beside the text. Both input handlers go through ToggleCheck and SetCheck, which stores
// the state and invalidates the list; DrawItem later picks the box image from that same item data.
// m_abFlags carries no state and only mirrors the item count, which AssertValid compares with the
// window.
WNDPROC CCheckList::m_pfnSuperWndProc = nullptr;

BEGIN_MESSAGE_MAP(CCheckList, CListBox)
ON_WM_LBUTTONDOWN()
ON_WM_CHAR()
END_MESSAGE_MAP()

CCheckList::CCheckList()
{
    VERIFY(m_bmCheckBox.LoadBitmap(IDB_CHECKBOX));
}

WNDPROC* CCheckList::GetSuperWndProcAddr()
{
    return &m_pfnSuperWndProc;
}

// The flag goes in at the index the list reports, since a sorted list may place the item anywhere.
// Error results are negative and add no flag.
int CCheckList::AddString(LPCSTR lpszItem)
{
    const int nIndex = CListBox::AddString(lpszItem);
    if (nIndex >= 0)
        m_abFlags.InsertAt(nIndex, BYTE(0));
    return nIndex;
}

int CCheckList::DeleteString(UINT nIndex)
{
    const int nResult = CListBox::DeleteString(nIndex);
    if (nResult != LB_ERR && int(nIndex) < m_abFlags.GetSize())
        m_abFlags.RemoveAt(int(nIndex));
    return nResult;
}

void CCheckList::ResetContent()
{
    CListBox::ResetContent();
    m_abFlags.RemoveAll();
}

// nIndex must name an existing item: the list box's error value is not 0 and would read as
// checked.
int CCheckList::GetCheck(int nIndex) const
{
    return int(GetItemData(nIndex));
}

void CCheckList::SetCheck(int nIndex, int nCheck)
{
    SetItemData(nIndex, DWORD_PTR(nCheck));
    Invalidate(FALSE);
}

void CCheckList::ToggleCheck(int nIndex)
{
    SetCheck(nIndex, GetCheck(nIndex) ? 0 : 1);
}

void CCheckList::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    lpMeasureItemStruct->itemHeight = cyItem;
}

void CCheckList::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // An item ID of -1 means there is no item to draw, as when an empty list gets the focus.
    if (lpDrawItemStruct->itemID == UINT(-1))
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect rcItem(lpDrawItemStruct->rcItem);

    // The monochrome image takes the background colour for its white and the text colour for its
    // black, so the box follows the window colours.
    pDC->SetBkColor(::GetSysColor(COLOR_WINDOW));
    pDC->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    CDC dcMem;
    if (dcMem.CreateCompatibleDC(pDC)) {
        CBitmap* pbmOld = dcMem.SelectObject(&m_bmCheckBox);
        const int xImage = lpDrawItemStruct->itemData ? cxBox : 0;
        pDC->BitBlt(0, rcItem.top, cxBox, cyItem, &dcMem, xImage, 0, SRCCOPY);
        // The bitmap is selected out again before dcMem goes away, leaving it free for the next
        // DrawItem.
        dcMem.SelectObject(pbmOld);
    }

    const CRect rcText(cxBox, rcItem.top, rcItem.right, rcItem.bottom);
    if (lpDrawItemStruct->itemState & ODS_SELECTED) {
        pDC->SetBkColor(::GetSysColor(COLOR_HIGHLIGHT));
        pDC->SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    CString strText;
    GetText(int(lpDrawItemStruct->itemID), strText);
    // ETO_OPAQUE fills all of rcText, even behind a short text, so repainting without an erase
    // leaves nothing stale.
    pDC->ExtTextOut(cxBox + 1, rcItem.top, ETO_OPAQUE | ETO_CLIPPED, &rcText, strText, nullptr);

    if (lpDrawItemStruct->itemState & ODS_FOCUS)
        pDC->DrawFocusRect(&rcText);
}

void CCheckList::AssertValid() const
{
    CListBox::AssertValid();
    if (m_hWnd)
        ASSERT(m_abFlags.GetSize() == GetCount());
}

void CCheckList::Dump(CDumpContext& dc) const
{
    CListBox::Dump(dc);
    dc << "\nitems = " << m_abFlags.GetSize();
    if (m_hWnd) {
        dc << ", checked:";
        for (int i = 0; i < GetCount(); ++i)
            if (GetCheck(i))
                dc << " " << i;
    }
    dc << "\n";
}

void CCheckList::OnLButtonDown(UINT nFlags, CPoint point)
{
    // With top index 3, a click at y = 30 gives 3 + 30 / 14 = 5. The test for y >= 0 matters
    // because division truncates towards zero, so -5 / 14 would hit the top item.
    const int nIndex = GetTopIndex() + point.y / cyItem;
    if (point.y >= 0 && nIndex < GetCount())
        ToggleCheck(nIndex);
    CListBox::OnLButtonDown(nFlags, point);
}

void CCheckList::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Read before the base class runs, since that may move the selection; the item toggled is the
    // one current when the key was typed.
    const int nIndex = GetCurSel();
    if (nIndex != LB_ERR)
        ToggleCheck(nIndex);
    CListBox::OnChar(nChar, nRepCnt, nFlags);
}
