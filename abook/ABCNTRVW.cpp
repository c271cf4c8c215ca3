// CABListView: the mail-user pane's columns, its following of the selected container, the
// opening of an entry's details and the dragging of column boundaries.
#include "abook/ABCNTRVW.h"

#include "abook/ABOOKDOC.h"
#include "app/heron.h"
#include "diagnostics/DEBUG.h"
#include "diagnostics/PROPDLG.h"
#include "mapisupport/MAPIERR.h"
#include "resource.h"

#include <algorithm>

// Lists the entries of whichever container the document holds, under a heading bar. The array
// m_acd and its count m_cColumns describe the layout: the column chooser and a dragged heading
// edge change them, then UpdateHeadingBar and UpdateTableView carry the change to the headings,
// the row painter and the table, so both must run after a change. Content arrives through
// OnUpdate, which the container pane triggers after storing a container in the document.
// OnFileOpen leads from the selected row's PR_ENTRYID to the address book's details dialog.
IMPLEMENT_DYNCREATE(CABListView, CView)

BEGIN_MESSAGE_MAP(CABListView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_COMMAND(ID_VIEW_COLUMNS, OnViewColumns)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_DEBUG_OBJECTPROPERTIES, OnHelpObjProps)
ON_WM_DESTROY()
ON_WM_FONTCHANGE()
ON_LBN_DBLCLK(2, OnFileOpen)
ON_MESSAGE(WM_HEADBAR_SIZECOLUMN, OnSizeColumn)
ON_MESSAGE(WM_HEADBAR_TRACKSIZE, OnTrackSize)
END_MESSAGE_MAP()

const SColumnDesc CABListView::acdStd[5] = {
    { IDS_ENTRYTYPE, 0, PR_OBJECT_TYPE, 20 },
    { IDS_NAME, IDS_NAME, PR_DISPLAY_NAME, 150 },
    { IDS_ADDRESSTYPE, IDS_TYPE, PR_ADDRTYPE, 80 },
    { IDS_EMAILADDRESS, IDS_EMAILADDRESS, PR_EMAIL_ADDRESS, 150 },
    { IDS_COMMENTS, IDS_COMMENTS, PR_COMMENT, 150 },
};
// Takes the entry type, name and e-mail address columns, 20 + 150 + 150 = 320 wide together. The
// indexes follow the order of acdStd, so reordering that table changes what a new pane shows.
const SColumnDesc CABListView::acdDefault[3] = { acdStd[0], acdStd[1], acdStd[3] };
const ULONG CABListView::aulFixed[1] = { PR_ENTRYID };

namespace {

// Must equal the literal 2 in the message map's ON_LBN_DBLCLK, or double-clicks no longer reach
// OnFileOpen.
constexpr UINT kListID = 2;

DWORD KindOf(ULONG ulPropTag)
{
    switch (ulPropTag) {
    case PR_DISPLAY_NAME:
    case PR_ADDRTYPE:
    case PR_EMAIL_ADDRESS:
    case PR_COMMENT:
        return ckText;
    case PR_LAST_MODIFICATION_TIME:
        return ckDateTime;
    case PR_DISPLAY_TYPE:
        return ckNumber;
    case PR_OBJECT_TYPE:
        return ckEntryType;
    // A property without a case here still gets its column, but CMailUserTableView::DrawItem
    // leaves the cell blank; a new entry in acdStd needs a case too.
    default:
        return ckUnsupported;
    }
}

} // namespace

CABListView::CABListView()
    : m_cColumns(3)
{
    // Only the first m_cColumns entries of m_acd count, so the initial 3 has to match the size of
    // acdDefault.
    std::copy(std::begin(acdDefault), std::end(acdDefault), m_acd);
}

CABListView::~CABListView() = default;

CABookDoc* CABListView::GetDocument() const
{
    ASSERT(dynamic_cast<CABookDoc*>(m_pDocument));
    return static_cast<CABookDoc*>(m_pDocument);
}

void CABListView::AssertValid() const
{
    CView::AssertValid();
}

void CABListView::Dump(CDumpContext& dc) const
{
    CView::Dump(dc);
}

void CABListView::OnDraw(CDC*) { }

// The base class would call OnUpdate from here; the empty override leaves the first fill to the
// container pane's UpdateAllViews.
void CABListView::OnInitialUpdate() { }

int CABListView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_hb.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0))
        return -1;
    if (!m_tv.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_DISABLENOSCROLL | LBS_NOTIFY,
            CRect(10, 10, 200, 150), this, kListID))
        return -1;
    m_tv.SetFont(theApp.GetFont(), TRUE);
    UpdateHeadingBar();
    UpdateTableView();
    CString strNoTable;
    strNoTable.LoadString(IDS_NOTABLE);
    m_tv.SetWindowText(strNoTable);
    return 0;
}

void CABListView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // The heading bar takes its strip first and the list, named as the leftover window, gets the
    // rest of the client area; the rectangle given in OnCreate is only a placeholder.
    RepositionBars(0, 0xFFFF, kListID);
}

void CABListView::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    if (m_tv.m_hWnd)
        m_tv.SetFocus();
}

void CABListView::OnFontChange()
{
    m_tv.SetFont(theApp.GetFont(), TRUE);
}

void CABListView::OnDestroy()
{
    if (m_pTrack && m_pTrack->m_hWnd)
        m_pTrack->DestroyWindow();
    m_pTrack.reset();
    CView::OnDestroy();
    m_tv.SetTable(nullptr);
}

void CABListView::OnUpdate(CView*, LPARAM, CObject*)
{
    IABContainer* pabc = GetDocument()->GetSelectedContainer();
    if (!pabc) {
        m_tv.SetTable(nullptr);
        UpdateTableView();
        return;
    }
    LPMAPITABLE ptbl = nullptr;
    if (FAILED(pabc->GetContentsTable(0, &ptbl))) {
        DebugTraceFn("OnUpdate - could not get contents table\n");
        return;
    }
    m_tv.SetTable(ptbl);
    // Gives back the reference GetContentsTable returned; the list gets the table before this,
    // while that reference still holds it.
    ptbl->Release();
    UpdateTableView();
}

void CABListView::UpdateHeadingBar()
{
    SetColumnHeadings(m_hb, m_acd, m_cColumns);
}

void CABListView::UpdateTableView()
{
    // The fixed PR_ENTRYID comes ahead of the shown columns, so shown column i is value i + 1 of a
    // row. With the three default columns a row has four values, and DrawItem counts on this
    // offset.
    m_tv.SetColumnFlags(UINT(m_cColumns), ColumnSpecs(m_acd, m_cColumns, KindOf));
    SetListColumns(m_tv, aulFixed, int(std::size(aulFixed)), m_acd, m_cColumns);
}

void CABListView::OnViewColumns()
{
    if (!ChooseColumns(acdStd, int(std::size(acdStd)), m_acd, m_cColumns))
        return;
    UpdateHeadingBar();
    UpdateTableView();
}

LRESULT CABListView::OnTrackSize(WPARAM wParam, LPARAM lParam)
{
    TrackColumnEdge(*this, m_pTrack, wParam, lParam);
    return 0;
}

LRESULT CABListView::OnSizeColumn(WPARAM wParam, LPARAM lParam)
{
    if (!ResizeColumn(m_acd, m_cColumns, wParam, lParam))
        return 0;
    UpdateHeadingBar();
    UpdateTableView();
    return 0;
}

void CABListView::OnFileOpen()
{
    ULONG cbEntryID = 0;
    LPENTRYID pEntryID = nullptr;
    if (FAILED(m_tv.GetSelEntryID(&cbEntryID, &pEntryID, PR_ENTRYID)))
        return;
    HWND hwndMain = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr;
    ULONG_PTR ulUIParam = ULONG_PTR(hwndMain);
    HRESULT hr = theApp.m_pAdrBook->Details(
        &ulUIParam, nullptr, nullptr, cbEntryID, pEntryID, nullptr, nullptr, nullptr, DIALOG_MODAL);
    MAPIFreeBuffer(pEntryID);
    // Cancelling the dialog comes back as a failure code, but it is the user's choice and gets no
    // message.
    if (FAILED(hr) && MAPI_SCODE(hr) != MAPI_E_USER_CANCEL) {
        if (MAPI_SCODE(hr) != 0)
            TraceMapiResult("Details", hr);
        DebugTraceFn("OnFileOpen - could not open mail user\n");
        AfxMessageBox(IDS_ACCESSFAILED, MB_ICONSTOP);
    }
}

void CABListView::OnHelpObjProps()
{
    CPropertiesDlg dlg(nullptr);
    dlg.m_pObj = GetDocument()->GetSelectedContainer();
    dlg.DoModal();
}
