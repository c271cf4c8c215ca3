// CABookTableView: what the container tree adds to the hierarchy view: its columns and order, the
// painting of container rows, and the completing left click and refreshing right click.
#include "abook/ABOOKHV.h"

#include "app/heron.h"
#include "diagnostics/TRACE.h"
#include "mapisupport/MAPIERR.h"
#include "store/FOLDERHV.h"

IMPLEMENT_DYNAMIC(CABookTableView, CHierarchyView)

BEGIN_MESSAGE_MAP(CABookTableView, CHierarchyView)
ON_WM_LBUTTONDOWN()
ON_WM_CREATE()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr int kImage = 16;

// Must match the row values DrawItem reads.
SizedSPropTagArray(3, pta) = { 3, { PR_ENTRYID, PR_CONTAINER_FLAGS, PR_DISPLAY_NAME } };
SizedSSortOrderSet(1, sos) = { 1, 0, 0, { { PR_DISPLAY_NAME, TABLE_SORT_ASCEND } } };

} // namespace

CABookTableView::CABookTableView()
    : m_pbmIcons(theApp.GetBitmapABooks())
{
}

void CABookTableView::AssertValid() const
{
    CWnd::AssertValid();
}

int CABookTableView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CHierarchyView::OnCreate(lpCreateStruct) == -1)
        return -1;
    return 0;
}

HRESULT CABookTableView::SetTableColumns(LPMAPITABLE ptbl)
{
    HRESULT hr = ptbl->SetColumns(LPSPROPTAGARRAY_OF(pta), 0);
    if (FAILED(hr)) {
        DbgTrace(tagABookHV, "SetTableColumns - ");
        if (MAPI_SCODE(hr) != 0)
            TraceMapiResult("SetColumns", hr);
        return hr;
    }
    hr = ptbl->SortTable(LPSSORTORDERSET_OF(sos), 0);
    if (FAILED(hr)) {
        DbgTrace(tagABookHV, "SetTableColumns - ");
        TraceMapiResult("SortTable", hr);
    }
    return hr;
}

void CABookTableView::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    DrawTreeItem(*this, lpDIS, tagABookHV, int(m_cyRow), m_pbmOutline, m_pbmIcons,
        [](const SRow& row, const STableDescriptor&, bool fSelected) {
            const SPropValue* pv = row.lpProps;
            STreeRowLook look;
            look.pszName = row.cValues > 2 && PROP_TYPE(pv[2].ulPropTag) == PT_STRING8 && pv[2].Value.lpszA
                ? pv[2].Value.lpszA
                : "";
            look.pFont = theApp.GetFont();
            // The flags are read whatever their type, as the low byte of a 32-bit value.
            look.fGlyph = row.cValues > 1 && (pv[1].Value.l & 0xFF & AB_SUBCONTAINERS) != 0;
            look.xIcon = fSelected ? kImage : 0; // open book : closed book
            return look;
        });
}

void CABookTableView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CHierarchyView::OnLButtonDown(nFlags, point);
    // Completing the click at once releases the list box's capture and reports the selection, so
    // moving with the button held does not drag the selection along.
    SendMessage(WM_LBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
}

void CABookTableView::Refresh()
{
    RefreshTree(*this, MAPI_ABCONT);
}

LRESULT CABookTableView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = CHierarchyView::WindowProc(message, wParam, lParam);
    if (message == WM_GETDLGCODE) {
        const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
        if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB)
            lResult &= ~LRESULT(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    }
    return lResult;
}

void CABookTableView::OnRButtonDown(UINT nFlags, CPoint point)
{
    Refresh();
    CWnd::OnRButtonDown(nFlags, point);
}
