// CABookFrame: the address-book browser's panes, its keyboard navigation, its remembered show
// state and what it shows when the address book's containers cannot be opened.
#include "abook/ABOOKFRM.h"

#include "abook/ABCNTRVW.h"
#include "abook/ABOOKVW.h"
#include "app/heron.h"
#include "diagnostics/DEBUG.h"
#include "resource.h"
#include "store/STOREFRM.h"

// Hosts the two panes in a splitter and passes commands to the pane that owns them when the active
// pane has no handler. Keys go through IsDialogMessage first, which is why Escape arrives as
// IDCANCEL. The show state is read by Initialize, applied by ActivateFrame, followed by OnSize and
// written by Terminate. If the container pane cannot open the root, it calls ShowRootFailure,
// which hides the splitter and puts a text and a Close button in its place.
IMPLEMENT_DYNCREATE(CABookFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CABookFrame, CMDIChildWnd)
ON_WM_SIZE()
ON_COMMAND(ID_VIEW_COLUMNS, OnViewColumns)
ON_COMMAND(ID_FILE_NEWRECIPIENT, OnFileNewRecipient)
ON_BN_CLICKED(IDCANCEL, OnFailureClose)
END_MESSAGE_MAP()

namespace {

constexpr char szABookShowCmd[] = "ABookShowCmd";
constexpr int cxMargin = 8;
constexpr int cyFailureText = 64;
constexpr int cxClose = 80;
constexpr int cyClose = 24;

} // namespace

int CABookFrame::m_nDefCmdShow = SW_SHOWNORMAL;
int CABookFrame::m_nDefCmdShowOld = SW_SHOWNORMAL;

CABookFrame::CABookFrame() = default;
CABookFrame::~CABookFrame() = default;

void CABookFrame::Initialize()
{
    ReadShowCmd(szABookShowCmd, m_nDefCmdShow, m_nDefCmdShowOld);
}

void CABookFrame::Terminate()
{
    WriteShowCmd(szABookShowCmd, m_nDefCmdShow, m_nDefCmdShowOld);
}

void CABookFrame::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1)
        nCmdShow = m_nDefCmdShow;
    CMDIChildWnd::ActivateFrame(nCmdShow);
    // Set after the base class has shown the window, so that the sizing caused by the first
    // showing is not taken by OnSize for the user's choice.
    m_fActivated = TRUE;
}

BOOL CABookFrame::PreTranslateMessage(MSG* pMsg)
{
    // A message used for dialog navigation is finished here; the accelerators in the base class
    // see only what IsDialogMessage declines.
    if (::IsDialogMessage(m_hWnd, pMsg))
        return TRUE;
    return CMDIChildWnd::PreTranslateMessage(pMsg);
}

BOOL CABookFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    return CreateBrowserPanes(
        *this, m_wndSplitter, RUNTIME_CLASS(CABookView), RUNTIME_CLASS(CABListView), pContext);
}

void CABookFrame::OnSize(UINT nType, int cx, int cy)
{
    CMDIChildWnd::OnSize(nType, cx, cy);
    LayoutFailure();
    // Sizes before the frame is first activated belong to its creation, not to the user.
    if (m_fActivated && IsWindowVisible())
        FollowShowCmd(nType, m_nDefCmdShow);
}

void CABookFrame::OnViewColumns()
{
    // Column 1 of the splitter is the mail-user pane. When that pane is active its own message map
    // takes the command first, so this handler serves the other cases.
    if (auto* pView = dynamic_cast<CABListView*>(m_wndSplitter.GetPane(0, 1)))
        pView->OnViewColumns();
}

void CABookFrame::OnFileNewRecipient()
{
    auto* pView = dynamic_cast<CABookView*>(m_wndSplitter.GetPane(0, 0));
    ASSERT(pView);
    if (pView)
        pView->OnFileNewRecipient();
}

void CABookFrame::ShowRootFailure(HRESULT hr)
{
    // The splitter is hidden, not destroyed: the call comes from a view inside it, which still has
    // to return.
    if (m_wndSplitter.m_hWnd)
        m_wndSplitter.ShowWindow(SW_HIDE);
    CString strPrompt;
    strPrompt.LoadString(IDS_ABOOKROOTFAILED);
    CString strText;
    AfxFormatString2(strText, IDS_MAPIFAILURE, strPrompt, SzDecodeScodeFn(MAPI_SCODE(hr)));
    CString strClose;
    strClose.LoadString(IDS_CLOSE);
    // The first call creates both controls; a later one only replaces the text.
    if (!m_pFailureText) {
        m_pFailureText = std::make_unique<CStatic>();
        m_pFailureClose = std::make_unique<CButton>();
        const CRect rc(0, 0, 10, 10);
        if (!m_pFailureText->Create(strText, WS_CHILD | WS_VISIBLE | SS_LEFT, rc, this)
            || !m_pFailureClose->Create(
                strClose, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, rc, this, IDCANCEL)) {
            DebugTraceFn("ShowRootFailure - could not create the failure's controls\n");
            return;
        }
        m_pFailureText->SetFont(theApp.GetFont(), FALSE);
        m_pFailureClose->SetFont(theApp.GetFont(), FALSE);
    } else {
        m_pFailureText->SetWindowText(strText);
    }
    LayoutFailure();
    m_pFailureClose->SetFocus();
}

void CABookFrame::LayoutFailure()
{
    // OnSize calls this on every size, including those with no failure to show.
    if (!m_pFailureText || !m_pFailureText->m_hWnd || !m_pFailureClose->m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    // In a client area 400 wide the text gets 400 - 16 = 384 and the button sits at y = 16 + 64 =
    // 80. The lower limit of 1 keeps the width positive in a very narrow window.
    m_pFailureText->MoveWindow(cxMargin, cxMargin, std::max(rc.Width() - 2 * cxMargin, 1), cyFailureText);
    m_pFailureClose->MoveWindow(cxMargin, 2 * cxMargin + cyFailureText, cxClose, cyClose);
}

void CABookFrame::OnFailureClose()
{
    // Escape in the panes reaches here too (the frame treats keys as a dialog does): only the
    // failure's Close ends the window.
    if (m_pFailureText)
        PostMessage(WM_CLOSE);
}
