// CABookView: the container pane's layout, the opening of the selected container, and the Rename
// and New Recipient commands.
#include "abook/ABOOKVW.h"

#include "abook/ABOOKDOC.h"
#include "abook/ABOOKFRM.h"
#include "app/heron.h"
#include "diagnostics/DEBUG.h"
#include "diagnostics/TRACE.h"
#include "mapisupport/MAPIERR.h"
#include "resource.h"
#include "store/RENAMDLG.h"
#include "store/STOREVW.h"

// Turns a selection in the container tree into the document's selected container. OnInitialUpdate
// opens the root, gives its hierarchy table to the tree and then calls OnSelChange, the same path
// a user's selection takes: fetch the row's entry ID, open the container, hand it to the document,
// update the other views. A failure on that path ends in ClearSelection, so the mail-user pane
// empties and does not keep showing the previous container; a failure to get the root or its table
// goes to the frame instead.
IMPLEMENT_DYNCREATE(CABookView, CView)

BEGIN_MESSAGE_MAP(CABookView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_COMMAND(ID_FILE_RENAME, OnFileRename)
ON_LBN_SELCHANGE(1, OnSelChange)
ON_COMMAND(ID_FILE_NEWRECIPIENT, OnFileNewRecipient)
ON_WM_FONTCHANGE()
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

namespace {

// Must equal the literal 1 in the message map's ON_LBN_SELCHANGE, or selecting a row no longer
// opens its container.
constexpr UINT kTreeID = 1;
const UINT ai[] = { IDS_ADDRESSBOOK };
constexpr int cxHeading = 200;

} // namespace

CABookView::~CABookView()
{
    if (m_pabcRoot)
        m_pabcRoot->Release();
}

CABookDoc* CABookView::GetDocument() const
{
    ASSERT(dynamic_cast<CABookDoc*>(m_pDocument));
    return static_cast<CABookDoc*>(m_pDocument);
}

void CABookView::AssertValid() const
{
    CView::AssertValid();
}

void CABookView::Dump(CDumpContext& dc) const
{
    CView::Dump(dc);
}

void CABookView::OnDraw(CDC*) { }

int CABookView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A tab stop, so that Tab reaches the tree from the mail-user pane.
    return CreateTreePane(*this, m_hb, m_tv, ai, cxHeading, kTreeID, WS_TABSTOP) ? 0 : -1;
}

void CABookView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RepositionBars(0, 0xFFFF, kTreeID);
}

void CABookView::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    if (m_tv.m_hWnd)
        m_tv.SetFocus();
}

void CABookView::OnFontChange()
{
    m_tv.SetFont(theApp.GetFont(), TRUE);
}

void CABookView::OnInitialUpdate()
{
    ULONG ulType = 0;
    // An entry ID of length zero asks the address book for its root container. A missing address
    // book is turned into an error code, so it takes the same failure path as a failed call.
    HRESULT hr = theApp.m_pAdrBook ? theApp.m_pAdrBook->OpenEntry(
                     0, nullptr, nullptr, 0, &ulType, reinterpret_cast<LPUNKNOWN*>(&m_pabcRoot))
                                   : MAPI_E_NOT_INITIALIZED;
    if (FAILED(hr)) {
        m_pabcRoot = nullptr;
        RootFailed("OpenEntry", hr);
        return;
    }
    LPMAPITABLE ptbl = nullptr;
    hr = m_pabcRoot->GetHierarchyTable(0, &ptbl);
    if (FAILED(hr)) {
        m_pabcRoot->Release();
        // Cleared after the release because the destructor releases whatever is non-null.
        m_pabcRoot = nullptr;
        RootFailed("GetHierarchyTable", hr);
        return;
    }
    hr = m_tv.SetRoot(MAPI_ABCONT, ptbl);
    if (FAILED(hr)) {
        TraceMapiResult("SetRoot", hr);
        ClearSelection();
        return;
    }
    // A list box sends LBN_SELCHANGE for the user's actions, not for a selection set by code, so
    // the first container is opened by a direct call.
    OnSelChange();
}

void CABookView::RootFailed(LPCSTR pszCall, HRESULT hr)
{
    DbgTrace(tagABookView, "FATAL: Could not open root container\n");
    if (MAPI_SCODE(hr) != 0)
        TraceMapiResult(pszCall, hr);
    // The frame stays, saying why it is empty, rather than closing or staying blank.
    if (auto* pFrame = dynamic_cast<CABookFrame*>(GetParentFrame()))
        pFrame->ShowRootFailure(hr);
}

void CABookView::ClearSelection()
{
    GetDocument()->SetSelectedContainer(nullptr);
    // Passing this as the sender leaves the tree pane out of the update.
    GetDocument()->UpdateAllViews(this, 0, nullptr);
}

void CABookView::OnSelChange()
{
    ULONG cbEntryID = 0;
    LPENTRYID pEntryID = nullptr;
    if (FAILED(m_tv.GetSelEntryID(&cbEntryID, &pEntryID, nullptr))) {
        ClearSelection();
        return;
    }
    IABContainer* pabc = nullptr;
    ULONG ulType = 0;
    HRESULT hr = theApp.GetMAPISession()->OpenEntry(
        cbEntryID, pEntryID, nullptr, MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pabc));
    // The entry ID is no longer needed once OpenEntry returns, and freeing it before the result is
    // tested covers both outcomes.
    MAPIFreeBuffer(pEntryID);
    if (FAILED(hr)) {
        TraceMapiResult("OpenEntry", hr);
        ClearSelection();
        return;
    }
    // The reference from OpenEntry passes to the document, so it is not released here. The views
    // read the container from the document, which is why this precedes the update.
    GetDocument()->SetSelectedContainer(pabc);
    GetDocument()->UpdateAllViews(this, 0, nullptr);
}

void CABookView::OnFileRename()
{
    IABContainer* pabcSel = GetDocument()->GetSelectedContainer();
    if (!pabcSel) {
        AfxMessageBox(IDS_NOSELECTION, MB_ICONSTOP);
        return;
    }
    RenameObject(pabcSel);
}

void CABookView::OnFileNewRecipient()
{
    ULONG cbEntryID = 0;
    LPENTRYID pEntryID = nullptr;
    // The entry ID comes from the tree, not from the document's container, so the command does not
    // depend on that container having been opened.
    HRESULT hr = m_tv.GetSelEntryID(&cbEntryID, &pEntryID, nullptr);
    if (FAILED(hr)) {
        TraceMapiResult("GetSelEntryID", hr);
        return;
    }
    hr = theApp.m_pAdrBook->NewEntry(
        ULONG_PTR(GetSafeHwnd()), 0, cbEntryID, pEntryID, 0, nullptr, nullptr, nullptr);
    if (FAILED(hr) && MAPI_SCODE(hr) != MAPI_E_USER_CANCEL)
        theApp.ReportMAPIFailure(IDS_NEWENTRYFAILED, hr);
    // Reached after success, cancellation and failure alike; the earlier return is taken only when
    // no entry ID was obtained.
    MAPIFreeBuffer(pEntryID);
}
