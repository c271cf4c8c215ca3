// CStoreFrame: the store browser's panes, its keyboard navigation and its remembered show state.
#include "store/STOREFRM.h"

#include "app/heron.h"
#include "mapi/SearchProps.h"
#include "resource.h"
#include "store/FOLDERVW.h"
#include "store/SEARCHFRM.h"
#include "store/STOREDOC.h"
#include "store/STOREVW.h"

#include <cstdio>

// Builds the two panes of a store window, carries its normal or maximized state over to later
// windows, and reports the search index build in the status bar. The show state is static:
// Initialize must load it before the first window, ActivateFrame applies it, OnSize updates it and
// Terminate saves it. The index timer starts in OnCreate if the build is below 100 percent and is
// stopped by OnTimer at the end of the build, or by OnDestroy if the window goes first.
IMPLEMENT_DYNCREATE(CStoreFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CStoreFrame, CMDIChildWnd)
ON_WM_SIZE()
ON_COMMAND(ID_VIEW_COLUMNS, OnViewColumns)
ON_COMMAND(ID_EDIT_FIND, OnEditFind)
ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, OnUpdateEditFind)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr char szSettings[] = "Settings";
constexpr char szStoreShowCmd[] = "StoreShowCmd";
constexpr UINT_PTR kIndexTimer = 1;
constexpr UINT kIndexTimerMs = 1000;

// The default store's search index build in percent; 100 when complete or unknown.
LONG SearchIndexProgress()
{
    // Starts at 100 so that a missing store, a failed read or a negative value counts as finished
    // and no timer keeps running for it.
    LONG lPercent = 100;
    SizedSPropTagArray(1, tags) = { 1, { PR_TLV_SEARCH_PROGRESS } };
    ULONG cValues = 0;
    LPSPropValue pval = nullptr;
    if (theApp.m_pDefaultStore
        && SUCCEEDED(theApp.m_pDefaultStore->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &pval))
        && pval[0].ulPropTag == PR_TLV_SEARCH_PROGRESS && pval[0].Value.l >= 0)
        lPercent = pval[0].Value.l;
    MAPIFreeBuffer(pval);
    return lPercent;
}

} // namespace

int CStoreFrame::m_nDefCmdShow = SW_SHOWNORMAL;
int CStoreFrame::m_nDefCmdShowOld = SW_SHOWNORMAL;

void CStoreFrame::Initialize()
{
    ReadShowCmd(szStoreShowCmd, m_nDefCmdShow, m_nDefCmdShowOld);
}

void CStoreFrame::Terminate()
{
    WriteShowCmd(szStoreShowCmd, m_nDefCmdShow, m_nDefCmdShowOld);
}

void ReadShowCmd(LPCSTR pszKey, int& nDefCmdShow, int& nDefCmdShowOld)
{
    // The current value is the default for a missing entry; the copy in nDefCmdShowOld later shows
    // whether a write is needed.
    nDefCmdShow = int(AfxGetApp()->GetProfileInt(szSettings, pszKey, nDefCmdShow));
    nDefCmdShowOld = nDefCmdShow;
}

void WriteShowCmd(LPCSTR pszKey, int& nDefCmdShow, int& nDefCmdShowOld)
{
    // Read as 1 and maximized to 3, the value is written and the old copy becomes 3, so a second
    // call writes nothing.
    if (nDefCmdShow != nDefCmdShowOld) {
        AfxGetApp()->WriteProfileInt(szSettings, pszKey, nDefCmdShow);
        nDefCmdShowOld = nDefCmdShow;
    }
}

void FollowShowCmd(UINT nType, int& nDefCmdShow)
{
    if (nType == SIZE_RESTORED)
        nDefCmdShow = SW_SHOWNORMAL;
    else if (nType == SIZE_MAXIMIZED)
        nDefCmdShow = SW_SHOWMAXIMIZED;
}

void CStoreFrame::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1)
        nCmdShow = m_nDefCmdShow;
    CMDIChildWnd::ActivateFrame(nCmdShow);
    // Set after the base call, so the size changes caused by first showing the frame are not taken
    // for the user's.
    m_fActivated = TRUE;
}

BOOL CStoreFrame::PreTranslateMessage(MSG* pMsg)
{
    if (CMDIChildWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Comes second because the dialog manager could otherwise consume keys before the accelerators
    // see them.
    return ::IsDialogMessage(m_hWnd, pMsg);
}

BOOL CStoreFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    return CreateBrowserPanes(
        *this, m_wndSplitter, RUNTIME_CLASS(CStoreView), RUNTIME_CLASS(CFolderView), pContext);
}

BOOL CreateBrowserPanes(CFrameWnd& frame, CSplitterWnd& splitter, CRuntimeClass* pLeft, CRuntimeClass* pRight,
    CCreateContext* pContext)
{
    CRect rc;
    frame.GetClientRect(&rc);
    // A client area 1000 wide gives 333 to the left pane and 667 to the right.
    const CSize sizeFirst(rc.Width() / 3, rc.Height());
    if (!splitter.CreateStatic(&frame, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    // The results are kept apart because a direct && would skip the right pane when the left one
    // fails.
    const BOOL fLeft = splitter.CreateView(0, 0, pLeft, sizeFirst, pContext);
    const BOOL fRight
        = splitter.CreateView(0, 1, pRight, CSize(rc.Width() - sizeFirst.cx, rc.Height()), pContext);
    return fLeft && fRight;
}

void CStoreFrame::OnSize(UINT nType, int cx, int cy)
{
    CMDIChildWnd::OnSize(nType, cx, cy);
    // Sizes before the frame is first activated belong to its creation (the client places a new
    // child before it takes its show command), not to the user.
    if (!m_fActivated || !IsWindowVisible())
        return;
    FollowShowCmd(nType, m_nDefCmdShow);
}

void CStoreFrame::OnViewColumns()
{
    if (auto* pView = dynamic_cast<CFolderView*>(m_wndSplitter.GetPane(0, 1)))
        pView->OnViewColumns();
}

void CStoreFrame::OnEditFind()
{
    auto* pDoc = dynamic_cast<CStoreDoc*>(GetActiveDocument());
    // The tests run left to right, so Open is reached only with a selected folder; a failure at
    // any step ends in the beep.
    if (!pDoc || !pDoc->GetSelectedFolder() || !CSearchFrame::Open(pDoc->GetSelectedFolder()))
        ::MessageBeep(MB_ICONEXCLAMATION);
}

void CStoreFrame::OnUpdateEditFind(CCmdUI* pCmdUI)
{
    auto* pDoc = dynamic_cast<CStoreDoc*>(GetActiveDocument());
    pCmdUI->Enable(pDoc && pDoc->GetSelectedFolder());
}

int CStoreFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMDIChildWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The flag records whether a timer really started, so OnDestroy kills only a live one.
    if (SearchIndexProgress() < 100)
        m_fIndexTimer = SetTimer(kIndexTimer, kIndexTimerMs, nullptr) != 0;
    return 0;
}

void CStoreFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kIndexTimer) {
        CMDIChildWnd::OnTimer(nIDEvent);
        return;
    }
    const LONG lPercent = SearchIndexProgress();
    CFrameWnd* pMain = GetTopLevelFrame();
    if (lPercent >= 100) {
        KillTimer(kIndexTimer);
        m_fIndexTimer = FALSE;
        if (pMain)
            pMain->SetMessageText(IDS_SEARCH_INDEXED);
        return;
    }
    CString strFormat;
    strFormat.LoadString(IDS_SEARCH_INDEXING);
    char sz[128] = "";
    std::snprintf(sz, sizeof sz, static_cast<const char*>(strFormat), long(lPercent));
    if (pMain)
        pMain->SetMessageText(sz);
}

void CStoreFrame::OnDestroy()
{
    if (m_fIndexTimer)
        KillTimer(kIndexTimer);
    CMDIChildWnd::OnDestroy();
}
