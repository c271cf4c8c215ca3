// CFolderView: the contents pane's columns, its following of the selected folder, the opening and
// deleting of messages and the dragging of column boundaries.
#include "store/FOLDERVW.h"

#include "app/MDITEMPL.h"
#include "app/heron.h"
#include "diagnostics/DEBUG.h"
#include "diagnostics/PROPDLG.h"
#include "mapisupport/MAPIERR.h"
#include "mapisupport/OBJMGR.h"
#include "resource.h"
#include "store/STOREDOC.h"
#include "store/STOREVW.h"

#include <algorithm>
#include <vector>

// Shows the messages of the document's selected folder as a list below a heading bar, and opens,
// deletes, moves or copies the selected ones. m_acd with m_cColumns is the one description of the
// columns: a change edits it first, then UpdateHeadingBar and UpdateTableView carry it to the bar,
// the list and the MAPI table. OnUpdate swaps the table when the document changes. Commands and
// drops start from the list's selection as an entry list, which the handler frees. The column
// functions outside the class take the array and controls as parameters but share static scratch
// buffers, so their results must be used at once.
IMPLEMENT_DYNCREATE(CFolderView, CView)

BEGIN_MESSAGE_MAP(CFolderView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_COMMAND(ID_VIEW_COLUMNS, OnViewColumns)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_DEBUG_OBJECTPROPERTIES, OnHelpObjProps)
ON_WM_DESTROY()
ON_COMMAND(ID_FILE_DELETE, OnFileDelete)
ON_WM_FONTCHANGE()
ON_LBN_DBLCLK(2, OnFileOpen)
ON_MESSAGE(WM_HEADBAR_SIZECOLUMN, OnSizeColumn)
ON_MESSAGE(WM_HEADBAR_TRACKSIZE, OnTrackSize)
ON_MESSAGE(WM_MSGTV_DROP, OnDropMessages)
END_MESSAGE_MAP()

const SColumnDesc acdStd[10] = {
    { IDS_ICON, 0, PR_MESSAGE_FLAGS, 20 },
    { IDS_SENDERNAME, IDS_FROM, PR_SENDER_NAME, 150 },
    { IDS_SUBJECT, IDS_SUBJECT, PR_SUBJECT, 150 },
    { IDS_DATE, IDS_DATE, PR_MESSAGE_DELIVERY_TIME, 150 },
    { IDS_TORECIPIENTS, IDS_TO, PR_DISPLAY_TO, 150 },
    { IDS_CCRECIPIENTS, IDS_CC, PR_DISPLAY_CC, 150 },
    { IDS_PRIORITY, IDS_PRIORITY, PR_PRIORITY, 150 },
    { IDS_SENSITIVITY, IDS_SENSITIVITY, PR_SENSITIVITY, 150 },
    { IDS_SIZE, IDS_SIZE, PR_MESSAGE_SIZE, 50 },
    { IDS_TRACKING, IDS_TRACKING, PR_TRACK_SUMMARY, 200 },
};
// Icon, sender, subject, date and size. The copies are taken from acdStd by index, so reordering
// that table changes the defaults.
const SColumnDesc acdDefault[5] = { acdStd[0], acdStd[1], acdStd[2], acdStd[3], acdStd[8] };
// These precede the shown columns in the table, so shown column i is value 2 + i of a row. Message
// flags can therefore occur twice, once fixed and once for the icon column.
const ULONG aulFixed[2] = { PR_ENTRYID, PR_MESSAGE_FLAGS };

namespace {

// The double-click entry of the message map spells this id out as 2, and OnSize passes it as the
// window that fills the remaining space; the three must agree.
constexpr UINT kListID = 2;
constexpr int cxColumnMin = 2;

// Scratch of one call at a time, all on the window's thread.
UINT ai[40]; // heading string ids
// ColumnSpecs returns a pointer to this array, so the next call overwrites an earlier result.
DWORD acs[cColumnsMax]; // column specification words
SizedSPropTagArray(cColumnsMax + 2, ptaColumns); // the fixed ones, then the shown ones // the table's columns
int ixPrev = 0; // where the tracking bar stands

// PR_ENTRYID of an object, empty when it cannot be read.
std::vector<BYTE> GetEntryIdOf(IMAPIProp* pobj)
{
    SizedSPropTagArray(1, tags) = { 1, { PR_ENTRYID } };
    ULONG cValues = 0;
    LPSPropValue pval = nullptr;
    std::vector<BYTE> eid;
    if (SUCCEEDED(pobj->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &pval))) {
        // A successful GetProps can still hold an error value in this slot, so the tag decides
        // whether there is a binary value to copy. The bytes are copied because the buffer is
        // freed right after.
        if (pval[0].ulPropTag == PR_ENTRYID)
            eid.assign(pval[0].Value.bin.lpb, pval[0].Value.bin.lpb + pval[0].Value.bin.cb);
        MAPIFreeBuffer(pval);
    }
    return eid;
}

// Chooses how the list draws a property. One without a case still gets its column, marked
// ckUnsupported, and ColumnSpecs logs it.
DWORD KindOf(ULONG ulPropTag)
{
    switch (ulPropTag) {
    case PR_DISPLAY_TO:
    case PR_SUBJECT:
    case PR_SENDER_NAME:
    case PR_DISPLAY_CC:
        return ckText;
    case PR_MESSAGE_FLAGS:
        return ckMessageIcon;
    case PR_MESSAGE_DELIVERY_TIME:
        return ckDateTime;
    case PR_MESSAGE_SIZE:
        return ckNumber;
    case PR_TRACK_SUMMARY:
        return ckTracking;
    default:
        return ckUnsupported;
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CTrackBar, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFolderView::CFolderView()
    : m_cColumns(5)
{
    // Each view works on its own copy, so widths dragged in one window leave the defaults alone.
    std::copy(std::begin(acdDefault), std::end(acdDefault), m_acd);
}

CStoreDoc* CFolderView::GetDocument() const
{
    ASSERT(dynamic_cast<CStoreDoc*>(m_pDocument));
    return static_cast<CStoreDoc*>(m_pDocument);
}

void CFolderView::AssertValid() const
{
    CView::AssertValid();
}

void CFolderView::Dump(CDumpContext& dc) const
{
    CView::Dump(dc);
}

void CFolderView::OnDraw(CDC*) { }

// The base class would call OnUpdate from here. With an empty body the pane stays without a table
// until the document updates its views.
void CFolderView::OnInitialUpdate() { }

int CFolderView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_hb.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0))
        return -1;
    // LBS_NOTIFY is needed for the double click that opens a message, and LBS_EXTENDEDSEL lets
    // several messages be dragged or deleted together.
    if (!m_tv.Create(WS_CHILD | WS_VISIBLE | LBS_DISABLENOSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL,
            CRect(10, 10, 200, 150), this, kListID))
        return -1;
    m_tv.SetFont(theApp.GetFont(), TRUE);
    // The messages can be dragged onto the tree of the folder pane, made before this one.
    if (CSplitterWnd* pSplitter = GetParentSplitter())
        if (auto* pFolders = dynamic_cast<CStoreView*>(pSplitter->GetPane(0, 0)))
            m_tv.SetDropTree(&pFolders->GetTree());
    // Without a default store, or if opening fails, the list simply has no tracking column object.
    if (theApp.m_pDefaultStore && SUCCEEDED(m_trackcol.Open(theApp.m_pDefaultStore, &m_tv)))
        m_tv.SetTrackingColumn(&m_trackcol);
    UpdateHeadingBar();
    // No table is set yet, so this only gives the list its column specifications; SetListColumns
    // returns early.
    UpdateTableView();
    CString strNoTable;
    strNoTable.LoadString(IDS_NOTABLE);
    m_tv.SetWindowText(strNoTable);
    return 0;
}

void CFolderView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // The bars take their space at the edges, and the child with kListID gets what is left.
    RepositionBars(0, 0xFFFF, kListID);
}

void CFolderView::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    // The view itself has nothing to type into, so it passes the focus on. The handle is tested
    // because the focus can arrive while the list has no window.
    if (m_tv.m_hWnd)
        m_tv.SetFocus();
}

void CFolderView::OnFontChange()
{
    m_tv.SetFont(theApp.GetFont(), TRUE);
}

CFolderView::~CFolderView() = default;

void CFolderView::OnDestroy()
{
    if (m_pTrack && m_pTrack->m_hWnd)
        m_pTrack->DestroyWindow();
    m_pTrack.reset();
    // The list lets go of the tracking column before that is closed, so that it cannot use a
    // closed object.
    m_tv.SetTrackingColumn(nullptr);
    m_trackcol.Close();
    CView::OnDestroy();
    m_tv.SetTable(nullptr);
}

void CFolderView::OnUpdate(CView*, LPARAM, CObject*)
{
    IMAPIFolder* pfldr = GetDocument()->GetSelectedFolder();
    // With no folder selected the list is emptied, while the column specifications are still
    // brought up to date.
    if (!pfldr) {
        m_tv.SetTable(nullptr);
        UpdateTableView();
        return;
    }
    LPMAPITABLE ptbl = nullptr;
    if (FAILED(GetDocument()->OpenContentsTable(&ptbl))) {
        DebugTraceFn("OnUpdate - could not get contents table\n");
        return;
    }
    m_hrRestrict = S_OK;
    if (const SRestriction* pres = GetDocument()->GetRestriction()) {
        // A search the store cannot answer (yet) shows no rows rather than the whole folder.
        if (FAILED(m_hrRestrict = ptbl->Restrict(const_cast<LPSRestriction>(pres), 0))) {
            ptbl->Release();
            m_tv.SetTable(nullptr);
            UpdateTableView();
            return;
        }
    }
    m_tv.SetTable(ptbl);
    // Gives up only this function's reference; the list goes on using the table and must hold its
    // own.
    ptbl->Release();
    // This may add or remove a column in m_acd but redoes only the headings, so UpdateTableView
    // has to follow it.
    ShowTrackingColumn(IsSentMail(pfldr));
    UpdateTableView();
}

BOOL CFolderView::IsSentMail(IMAPIFolder* pfldr) const
{
    std::vector<BYTE> eid = GetEntryIdOf(pfldr);
    ULONG ulResult = 0;
    // Entry IDs are compared by the session because two different byte strings can name the same
    // folder. A missing ID, session or successful answer counts as not Sent Mail.
    return !eid.empty() && theApp.m_pEntryIDSentMail && theApp.GetMAPISession()
        && SUCCEEDED(theApp.GetMAPISession()->CompareEntryIDs(ULONG(eid.size()),
            reinterpret_cast<LPENTRYID>(eid.data()), theApp.m_cbEntryIDSentMail, theApp.m_pEntryIDSentMail, 0,
            &ulResult))
        && ulResult;
}

// Adds the tracking column on entering Sent Mail and takes it away on leaving, but only if it was
// added here. With the five defaults, Sent Mail shows six and the next folder five again; a
// tracking column the user chose stays, because m_fTrackingAdded is then FALSE.
void CFolderView::ShowTrackingColumn(BOOL fShow)
{
    SColumnDesc* pcdEnd = m_acd + m_cColumns;
    SColumnDesc* pcd = std::find_if(
        m_acd, pcdEnd, [](const SColumnDesc& cd) { return cd.m_ulPropTag == PR_TRACK_SUMMARY; });
    if (fShow && pcd == pcdEnd && m_cColumns < cColumnsMax) {
        // Takes the last entry of acdStd, so the tracking column must stay at the end of that
        // table.
        m_acd[m_cColumns++] = acdStd[std::size(acdStd) - 1];
        m_fTrackingAdded = TRUE;
    } else if (!fShow && pcd != pcdEnd && m_fTrackingAdded) {
        std::copy(pcd + 1, pcdEnd, pcd);
        --m_cColumns;
        m_fTrackingAdded = FALSE;
    } else {
        // Nothing changed, including when the array is already full, so the headings are not
        // rebuilt.
        return;
    }
    UpdateHeadingBar();
}

void CFolderView::UpdateHeadingBar()
{
    SetColumnHeadings(m_hb, m_acd, m_cColumns);
}

void SetColumnHeadings(CHeadingBar& hb, const SColumnDesc* pacd, int cColumns)
{
    // The scratch array holds 40 ids and is not checked here, so cColumns must not exceed that.
    for (int i = 0; i < cColumns; ++i)
        ai[i] = pacd[i].m_nIDHeading;
    if (!hb.SetHeadings(ai, cColumns)) {
        DebugTraceFn("WARNING: SetHeadings failed\n");
        return;
    }
    // Widths are set by column index, so the headings must exist first; if SetHeadings failed, no
    // width is touched.
    for (int i = 0; i < cColumns; ++i)
        hb.SetColumnWidth(i, pacd[i].m_cxWidth);
}

void CFolderView::UpdateTableView()
{
    // The specifications and the table's columns must describe the same m_acd in the same order,
    // so both are set together.
    m_tv.SetColumnFlags(UINT(m_cColumns), ColumnSpecs(m_acd, m_cColumns, KindOf));
    SetListColumns(m_tv, aulFixed, int(std::size(aulFixed)), m_acd, m_cColumns);
}

const DWORD* ColumnSpecs(const SColumnDesc* pacd, int cColumns, DWORD (*pfnKind)(ULONG ulPropTag))
{
    for (int i = 0; i < cColumns; ++i) {
        const DWORD dwKind = pfnKind(pacd[i].m_ulPropTag);
        // Only a warning: the column is still built, so the result keeps one entry per descriptor
        // and the indexes stay aligned.
        if (dwKind == ckUnsupported)
            DebugTraceFn("WARNING: Unsupported property in table\n");
        acs[i] = MakeColumnSpec(dwKind, pacd[i].m_cxWidth);
    }
    return acs;
}

void SetListColumns(CTableView& tv, const ULONG* paulFixed, int cFixed, const SColumnDesc* pacd, int cColumns)
{
    LPMAPITABLE ptbl = nullptr;
    // Having no table is a normal state, for example during OnCreate; the columns are set once
    // OnUpdate supplies one.
    if (FAILED(tv.GetTable(&ptbl)) || !ptbl)
        return;
    auto* pta = LPSPROPTAGARRAY_OF(ptaColumns);
    // With 2 fixed and 5 shown columns this is 7 tags. The array has room for cColumnsMax + 2, so
    // a caller with more fixed columns must show fewer.
    pta->cValues = ULONG(cFixed + cColumns);
    std::copy(paulFixed, paulFixed + cFixed, pta->aulPropTag);
    for (int i = 0; i < cColumns; ++i)
        pta->aulPropTag[cFixed + i] = pacd[i].m_ulPropTag;
    // VERIFY still evaluates its argument in release builds, so SetColumns is called there too; an
    // ASSERT would drop it.
    VERIFY(SUCCEEDED(ptbl->SetColumns(pta, 0)));
    tv.Invalidate(TRUE);
}

void CFolderView::OnViewColumns()
{
    // Cancel leaves the headings, the table and m_fTrackingAdded as they were.
    if (!ChooseColumns(acdStd, int(std::size(acdStd)), m_acd, m_cColumns))
        return;
    // The user's choice stands, in Sent Mail and elsewhere.
    m_fTrackingAdded = FALSE;
    UpdateHeadingBar();
    UpdateTableView();
}

BOOL ChooseColumns(const SColumnDesc* pacdStd, int cStd, SColumnDesc* pacd, int& cColumns)
{
    CTableDlg dlg(nullptr);
    FillColumnChoice(dlg, pacdStd, cStd, pacd, cColumns);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // Runs only after OK. The choice is written over pacd in place and the new count returned, so
    // the caller's array must have room for the longest choice.
    cColumns = ApplyColumnChoice(dlg.m_anIDCurr, pacdStd, cStd, pacd, cColumns);
    return TRUE;
}

LRESULT CFolderView::OnTrackSize(WPARAM wParam, LPARAM lParam)
{
    TrackColumnEdge(*this, m_pTrack, wParam, lParam);
    return 0;
}

void TrackColumnEdge(CWnd& pane, std::unique_ptr<CTrackBar>& pTrack, WPARAM wParam, LPARAM lParam)
{
    // Each window has its own surface here, so inverting on the pane's DC would not show over the
    // list: the bar is a thin child window above the pane's children, gone when the drag ends.
    CRect rcClient;
    pane.GetClientRect(&rcClient);
    // Keeps the bar inside the pane on the right: in a pane 300 wide, a position of 350 becomes
    // 300.
    const int x = std::min<int>(int(lParam), rcClient.right);
    ixPrev = x;
    // Values 0 and 1 both show the bar at the new position, creating it if needed, so a move
    // without a start also works. Any other value ends the drag and does nothing if no bar exists.
    if (wParam == 0 || wParam == 1) {
        if (!pTrack)
            pTrack = std::make_unique<CTrackBar>();
        pTrack->Show(&pane, ixPrev, rcClient.Height());
    } else if (pTrack) {
        // The window is destroyed explicitly before its C++ object is deleted.
        pTrack->DestroyWindow();
        pTrack.reset();
    }
}

LRESULT CFolderView::OnSizeColumn(WPARAM wParam, LPARAM lParam)
{
    if (!ResizeColumn(m_acd, m_cColumns, wParam, lParam))
        return 0;
    // The bar is updated from m_acd as well, so a width raised to the minimum shows there too.
    UpdateHeadingBar();
    UpdateTableView();
    return 0;
}

BOOL ResizeColumn(SColumnDesc* pacd, int cColumns, WPARAM wParam, LPARAM lParam)
{
    const int iColumn = int(wParam);
    ASSERT(iColumn < cColumns);
    // The ASSERT covers only the upper bound and vanishes in release builds; this test is what
    // protects the array, negative indexes included.
    if (iColumn < 0 || iColumn >= cColumns)
        return FALSE;
    // A column cannot be dragged away completely: a width of 0 or -5 becomes 2, while 120 stays
    // 120.
    pacd[iColumn].m_cxWidth = std::max<int>(int(lParam), cxColumnMin);
    return TRUE;
}

void CFolderView::OnFileOpen()
{
    // The list selects several rows for dragging; Open takes the first of them.
    LPENTRYLIST pList = nullptr;
    // After success the list is taken to hold at least one entry, since lpbin[0] is read without
    // looking at the count.
    if (FAILED(m_tv.GetSelEntryList(&pList)))
        return;
    IMAPIFolder* pfldr = GetDocument()->GetSelectedFolder();
    LPMESSAGE pMsg = nullptr;
    ULONG ulType = 0;
    HRESULT hr = pfldr
        ? pfldr->OpenEntry(pList->lpbin[0].cb, reinterpret_cast<LPENTRYID>(pList->lpbin[0].lpb), nullptr,
            MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pMsg))
        : MAPI_E_NOT_FOUND;
    // The entry ID passed to OpenEntry lives in this list, so it can be freed only after the call.
    MAPIFreeBuffer(pList);
    if (FAILED(hr)) {
        DebugTraceFn("OnFileOpen - could not open message\n");
        return;
    }
    // The argument is the open message itself, not a path: the cast only fits it through the file
    // name parameter, and the receiving side must cast it back before use.
    theApp.m_ptplMessage->OpenDocumentFile(reinterpret_cast<LPCSTR>(pMsg));
}

namespace {

// Deletes each message of pList from the folder that holds it (PR_PARENT_ENTRYID), opening both
// through pfldrAny; the first failure's result, after trying every message.
HRESULT DeleteFromTheirFolders(IMAPIFolder* pfldrAny, LPENTRYLIST pList)
{
    HRESULT hrFirst = S_OK;
    for (ULONG i = 0; i < pList->cValues; ++i) {
        ULONG ulType = 0;
        IMessage* pMsg = nullptr;
        // Opened without MAPI_MODIFY, since only the parent's entry ID is read from the message;
        // the folder below is opened for writing because the deletion is done through it.
        HRESULT hr = pfldrAny->OpenEntry(pList->lpbin[i].cb, reinterpret_cast<LPENTRYID>(pList->lpbin[i].lpb),
            nullptr, 0, &ulType, reinterpret_cast<LPUNKNOWN*>(&pMsg));
        SizedSPropTagArray(1, tags) = { 1, { PR_PARENT_ENTRYID } };
        ULONG cValues = 0;
        LPSPropValue pval = nullptr;
        if (SUCCEEDED(hr))
            hr = pMsg->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &pval);
        if (SUCCEEDED(hr) && pval[0].ulPropTag != PR_PARENT_ENTRYID)
            hr = MAPI_E_NOT_FOUND;
        IMAPIFolder* pfldr = nullptr;
        if (SUCCEEDED(hr))
            hr = pfldrAny->OpenEntry(pval[0].Value.bin.cb, reinterpret_cast<LPENTRYID>(pval[0].Value.bin.lpb),
                nullptr, MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pfldr));
        if (SUCCEEDED(hr)) {
            // A list of one that borrows the entry from pList without copying it, so pList must
            // stay allocated during the call.
            ENTRYLIST one { 1, &pList->lpbin[i] };
            hr = pfldr->DeleteMessages(&one, 0, nullptr, 0);
        }
        if (pfldr)
            pfldr->Release();
        // pval is still null when the message did not open; MAPIFreeBuffer accepts that.
        MAPIFreeBuffer(pval);
        if (pMsg)
            pMsg->Release();
        // If the second and third of three messages fail, the second's result is returned and the
        // third has still been tried.
        if (FAILED(hr) && SUCCEEDED(hrFirst))
            hrFirst = hr;
    }
    return hrFirst;
}

} // namespace

void CFolderView::OnFileDelete()
{
    // Every selected message goes, in one call.
    LPENTRYLIST pList = nullptr;
    if (FAILED(m_tv.GetSelEntryList(&pList)))
        return;
    IMAPIFolder* pfldr = GetDocument()->GetSelectedFolder();
    HWND hwndMain = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr;
    // DeleteMessages works on messages of the folder it is called on. When the rows come from
    // several folders, each message therefore goes through its own; otherwise one call takes the
    // whole list and can show the store's progress dialog over the main window.
    HRESULT hr = !pfldr ? MAPI_E_NOT_FOUND
        : GetDocument()->RowsSpanFolders()
        ? DeleteFromTheirFolders(pfldr, pList)
        : pfldr->DeleteMessages(pList, ULONG_PTR(hwndMain), nullptr, MESSAGE_DIALOG);
    MAPIFreeBuffer(pList);
    if (FAILED(hr))
        DebugTraceFn("OnFileDelete - could not delete message\n");
}

namespace {

// PR_STORE_RECORD_KEY of an object, empty when it cannot be read.
std::vector<BYTE> StoreKeyOf(IMAPIProp* pobj)
{
    SizedSPropTagArray(1, tags) = { 1, { PR_STORE_RECORD_KEY } };
    ULONG cValues = 0;
    LPSPropValue pval = nullptr;
    std::vector<BYTE> key;
    if (SUCCEEDED(pobj->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &pval))) {
        // Same test as in GetEntryIdOf: the slot may hold an error value even though the call
        // succeeded.
        if (pval[0].ulPropTag == PR_STORE_RECORD_KEY)
            key.assign(pval[0].Value.bin.lpb, pval[0].Value.bin.lpb + pval[0].Value.bin.cb);
        MAPIFreeBuffer(pval);
    }
    return key;
}

} // namespace

// wParam is the row of the folder tree that was dropped on, and a non-zero lParam asks for a copy.
// The messages themselves are not passed; they are the list's current selection.
LRESULT CFolderView::OnDropMessages(WPARAM wParam, LPARAM lParam)
{
    IMAPIFolder* pfldrSource = GetDocument()->GetSelectedFolder();
    CStoreView* pFolders = nullptr;
    if (CSplitterWnd* pSplitter = GetParentSplitter())
        pFolders = dynamic_cast<CStoreView*>(pSplitter->GetPane(0, 0));
    // Without a source folder or a folder pane there is nothing to do, and nothing has been
    // allocated yet.
    if (!pfldrSource || !pFolders)
        return 0;
    LPENTRYLIST pList = nullptr;
    if (FAILED(m_tv.GetSelEntryList(&pList)))
        return 0;
    LPMAPIFOLDER pfldrTarget = nullptr;
    // A drop on a store row reaches that store's IPM subtree or root folder, as OpenRowFolder
    // resolves it.
    HRESULT hr = pFolders->GetTree().OpenRowFolder(int(wParam), &pfldrTarget);
    if (SUCCEEDED(hr)) {
        // Ctrl copies; so does a drop on a folder of another store. Dropping on the folder shown
        // changes nothing.
        const bool fSameFolder = SUCCEEDED(hr) && StoreKeyOf(pfldrTarget) == StoreKeyOf(pfldrSource)
            && GetEntryIdOf(pfldrTarget) == GetEntryIdOf(pfldrSource);
        // Within one store, lParam 0 gives MESSAGE_MOVE and non-zero gives a copy; between two
        // stores it is a copy either way, so the originals stay.
        const bool fMove = !lParam && StoreKeyOf(pfldrTarget) == StoreKeyOf(pfldrSource);
        if (fSameFolder) {
            ::MessageBeep(MB_ICONHAND);
        } else {
            HWND hwndMain = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr;
            // The call is made on the folder shown, because that is the source of the entry IDs in
            // pList.
            hr = pfldrSource->CopyMessages(
                pList, nullptr, pfldrTarget, ULONG_PTR(hwndMain), nullptr, fMove ? MESSAGE_MOVE : 0);
            if (FAILED(hr))
                TraceMapiResult("CopyMessages", hr);
        }
        SafeReleaseObject(pfldrTarget);
    } else {
        TraceMapiResult("OpenEntry", hr);
    }
    // Reached whether or not the target opened, so the selection list is freed in both cases.
    MAPIFreeBuffer(pList);
    return 0;
}

void CFolderView::OnHelpObjProps()
{
    CPropertiesDlg dlg(nullptr);
    // The dialog borrows the document's pointer, which is null when no folder is selected; no
    // reference is taken here, so the document must keep the folder while the dialog is open.
    dlg.m_pObj = GetDocument()->GetSelectedFolder();
    dlg.DoModal();
}
