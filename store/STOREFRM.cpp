// CStoreFrame: the store browser's panes, its keyboard navigation and its remembered show state.
#include "store/STOREFRM.h"

#include "resource.h"
#include "store/FOLDERVW.h"
#include "store/STOREVW.h"

IMPLEMENT_DYNCREATE(CStoreFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CStoreFrame, CMDIChildWnd)
ON_WM_SIZE()
ON_COMMAND(ID_VIEW_COLUMNS, OnViewColumns)
END_MESSAGE_MAP()

namespace {

constexpr char szSettings[] = "Settings";
constexpr char szStoreShowCmd[] = "StoreShowCmd";

} // namespace

int CStoreFrame::m_nDefCmdShow = SW_SHOWNORMAL;
int CStoreFrame::m_nDefCmdShowOld = SW_SHOWNORMAL;

void CStoreFrame::Initialize()
{
    m_nDefCmdShow = int(AfxGetApp()->GetProfileInt(szSettings, szStoreShowCmd, m_nDefCmdShow));
    m_nDefCmdShowOld = m_nDefCmdShow;
}

void CStoreFrame::Terminate()
{
    if (m_nDefCmdShow != m_nDefCmdShowOld) {
        AfxGetApp()->WriteProfileInt(szSettings, szStoreShowCmd, m_nDefCmdShow);
        m_nDefCmdShowOld = m_nDefCmdShow;
    }
}

void CStoreFrame::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1)
        nCmdShow = m_nDefCmdShow;
    CMDIChildWnd::ActivateFrame(nCmdShow);
    m_fActivated = TRUE;
}

BOOL CStoreFrame::PreTranslateMessage(MSG* pMsg)
{
    if (CMDIChildWnd::PreTranslateMessage(pMsg))
        return TRUE;
    return ::IsDialogMessage(m_hWnd, pMsg);
}

BOOL CStoreFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    CRect rc;
    GetClientRect(&rc);
    const CSize sizeFirst(rc.Width() / 3, rc.Height());
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    // Both panes are attempted even when the first fails; the frame is kept only with both.
    const BOOL fFolders = m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CStoreView), sizeFirst, pContext);
    const BOOL fContents = m_wndSplitter.CreateView(
        0, 1, RUNTIME_CLASS(CFolderView), CSize(rc.Width() - sizeFirst.cx, rc.Height()), pContext);
    return fFolders && fContents;
}

void CStoreFrame::OnSize(UINT nType, int cx, int cy)
{
    CMDIChildWnd::OnSize(nType, cx, cy);
    // Sizes before the frame is first activated belong to its creation (the client places a new
    // child before it takes its show command), not to the user.
    if (!m_fActivated || !IsWindowVisible())
        return;
    if (nType == SIZE_RESTORED)
        m_nDefCmdShow = SW_SHOWNORMAL;
    else if (nType == SIZE_MAXIMIZED)
        m_nDefCmdShow = SW_SHOWMAXIMIZED;
}

void CStoreFrame::OnViewColumns()
{
    if (auto* pView = dynamic_cast<CFolderView*>(m_wndSplitter.GetPane(0, 1)))
        pView->OnViewColumns();
}
