// CStoreView: the folder pane's layout, the opening of the selected store or folder, and the New
// Folder and Rename commands.
#include "store/STOREVW.h"

#include "app/heron.h"
#include "diagnostics/DEBUG.h"
#include "mapisupport/MAPIERR.h"
#include "mapisupport/OBJMGR.h"
#include "resource.h"
#include "store/NEWFLDLG.h"
#include "store/RENAMDLG.h"
#include "store/STOREDOC.h"

IMPLEMENT_DYNCREATE(CStoreView, CView)

BEGIN_MESSAGE_MAP(CStoreView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_COMMAND(ID_FILE_RENAME, OnFileRename)
ON_LBN_SELCHANGE(1, OnSelChange)
ON_COMMAND(ID_FILE_NEWFOLDER, OnFileNewFolder)
ON_WM_FONTCHANGE()
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

namespace {

constexpr UINT kTreeID = 1;
const UINT ai[] = { IDS_FOLDER };
constexpr int cxFolderHeading = 200;

} // namespace

CStoreDoc* CStoreView::GetDocument() const
{
    ASSERT(dynamic_cast<CStoreDoc*>(m_pDocument));
    return static_cast<CStoreDoc*>(m_pDocument);
}

void CStoreView::AssertValid() const
{
    CView::AssertValid();
}

void CStoreView::Dump(CDumpContext& dc) const
{
    CView::Dump(dc);
}

void CStoreView::OnDraw(CDC*) { }

int CStoreView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    return CreateTreePane(*this, m_hb, m_tv, ai, cxFolderHeading, kTreeID, 0) ? 0 : -1;
}

BOOL CreateTreePane(CWnd& pane, CHeadingBar& hb, CHierarchyView& tv, const UINT* paiHeading, int cxHeading,
    UINT nTreeID, DWORD dwExtraStyle)
{
    if (!hb.Create(&pane, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0))
        return FALSE;
    if (!hb.SetHeadings(paiHeading, 1))
        return FALSE;
    hb.SetColumnWidth(0, cxHeading);
    CRect rc;
    pane.GetClientRect(&rc);
    if (!tv.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT
                | LBS_DISABLENOSCROLL | dwExtraStyle,
            rc, &pane, nTreeID))
        return FALSE;
    tv.SetFont(theApp.GetFont(), TRUE);
    return TRUE;
}

void CStoreView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RepositionBars(0, 0xFFFF, kTreeID);
}

void CStoreView::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    if (m_tv.m_hWnd)
        m_tv.SetFocus();
}

void CStoreView::OnFontChange()
{
    m_tv.SetFont(theApp.GetFont(), TRUE);
}

void CStoreView::OnInitialUpdate()
{
    LPMAPITABLE ptbl = nullptr;
    HRESULT hr = theApp.GetMAPISession()->GetMsgStoresTable(0, &ptbl);
    if (FAILED(hr)) {
        // Not expected with a working session; the tree then stays empty and nothing is selected.
        TraceMapiResult("GetMsgStoresTable", hr);
        ClearSelection();
        return;
    }
    hr = m_tv.SetRoot(MAPI_STORE, ptbl);
    if (FAILED(hr)) {
        TraceMapiResult("SetRoot", hr);
        ClearSelection();
        return;
    }
    OnSelChange();
    m_tv.ExpandRow(0);
}

void CStoreView::ClearSelection()
{
    GetDocument()->SetSelectedFolder(nullptr);
    GetDocument()->UpdateAllViews(this, 0, nullptr);
}

void CStoreView::OnSelChange()
{
    ULONG cbEntryID = 0;
    LPENTRYID pEntryID = nullptr;
    ULONG ulObjType = 0;
    if (FAILED(m_tv.GetSelEntryID(&cbEntryID, &pEntryID, &ulObjType))) {
        ClearSelection();
        return;
    }
    IMAPISession* pSession = theApp.GetMAPISession();
    LPMAPIFOLDER pfldr = nullptr;
    HRESULT hr = S_OK;
    ULONG ulType = 0;
    if (ulObjType == MAPI_STORE) {
        LPMDB pmdb = nullptr;
        HWND hwndMain = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr;
        hr = pSession->OpenMsgStore(ULONG_PTR(hwndMain), cbEntryID, pEntryID, nullptr, MDB_WRITE, &pmdb);
        MAPIFreeBuffer(pEntryID);
        if (FAILED(hr)) {
            TraceMapiResult("OpenMsgStore", hr);
            ClearSelection();
            return;
        }
        SizedSPropTagArray(1, tagaSubtree) = { 1, { PR_IPM_SUBTREE_ENTRYID } };
        ULONG cValues = 0;
        LPSPropValue pval = nullptr;
        hr = pmdb->GetProps(LPSPROPTAGARRAY_OF(tagaSubtree), 0, &cValues, &pval);
        if (SUCCEEDED(hr)) {
            if (pval && cValues >= 1 && pval[0].ulPropTag == PR_IPM_SUBTREE_ENTRYID) {
                if (FAILED(pmdb->OpenEntry(pval[0].Value.bin.cb,
                        reinterpret_cast<LPENTRYID>(pval[0].Value.bin.lpb), nullptr, MAPI_MODIFY, &ulType,
                        reinterpret_cast<LPUNKNOWN*>(&pfldr)))) {
                    pfldr = nullptr;
                    DebugTraceFn("ExpandRow - could not open PR_IPM_SUBTREE_ENTRYID container\n");
                }
            }
            MAPIFreeBuffer(pval);
        }
        if (!pfldr
            && FAILED(pmdb->OpenEntry(
                0, nullptr, nullptr, MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pfldr)))) {
            DebugTraceFn("ExpandRow - could not open root container\n");
            pmdb->Release();
            ClearSelection();
            return;
        }
        MakeIndependentObject(pfldr, pmdb, __FILE__, __LINE__);
        pmdb->Release();
    } else {
        hr = pSession->OpenEntry(
            cbEntryID, pEntryID, nullptr, MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pfldr));
        MAPIFreeBuffer(pEntryID);
        if (FAILED(hr)) {
            TraceMapiResult("OpenEntry", hr);
            ClearSelection();
            return;
        }
    }
    GetDocument()->SetSelectedFolder(pfldr);
    GetDocument()->UpdateAllViews(this, 0, nullptr);
}

void CStoreView::OnFileNewFolder()
{
    IMAPIFolder* pfldrSel = GetDocument()->GetSelectedFolder();
    if (!pfldrSel) {
        AfxMessageBox(IDS_NOSELECTION, MB_ICONSTOP);
        return;
    }
    CNewFolderDlg dlg(nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    LPMAPIFOLDER pfldrNew = nullptr;
    HRESULT hr = pfldrSel->CreateFolder(FOLDER_GENERIC, dlg.m_strName, "", nullptr, 0, &pfldrNew);
    if (FAILED(hr)) {
        TraceMapiResult("CreateFolder", hr);
        theApp.ReportMAPIFailure(IDS_NEWFOLDERFAILED, hr);
        return;
    }
    pfldrNew->Release();
}

void CStoreView::OnFileRename()
{
    IMAPIFolder* pfldrSel = GetDocument()->GetSelectedFolder();
    if (!pfldrSel) {
        AfxMessageBox(IDS_NOSELECTION, MB_ICONSTOP);
        return;
    }
    RenameObject(pfldrSel);
}
