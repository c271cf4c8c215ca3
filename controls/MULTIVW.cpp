// CMultiView: creation as a child dialog joined to its document, page switching, data exchange
// across the loaded pages, and the keyboard interface of a form.
#include "controls/MULTIVW.h"

#include "app/heron.h"
#include "controls/DIALOGPG.h"
#include "controls/TAB.h"
#include "controls/detail/PageHost_p.h"
#include "resource.h"

IMPLEMENT_DYNAMIC(CMultiView, CView)

BEGIN_MESSAGE_MAP(CMultiView, CView)
ON_WM_CREATE()
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_CONTROL(1, IDC_TAB, OnPageChanged)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CMultiView::CMultiView(LPCSTR lpszTemplateName)
    : m_lpszTemplateName(lpszTemplateName)
{
}

CMultiView::CMultiView(UINT nIDTemplate)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate))
{
}

CMultiView::~CMultiView()
{
    m_adpPages.RemoveAll();
}

BOOL CMultiView::Create(LPCSTR /*lpszClassName*/, LPCSTR /*lpszWindowName*/, DWORD dwStyle, const RECT& rect,
    CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    ASSERT(pParentWnd != nullptr);
    ASSERT(m_lpszTemplateName != nullptr);
    m_pCreateContext = pContext;
    // A view whose window was made and destroyed on the way has deleted itself: nothing of it may
    // be touched after a failure.
    if (!CreateDlg(m_lpszTemplateName, pParentWnd))
        return FALSE;
    m_pCreateContext = nullptr;

    ModifyStyle(WS_BORDER, dwStyle & WS_BORDER);
    SetDlgCtrlID(int(nID));
    if (!ExecuteDlgInit(m_lpszTemplateName))
        return FALSE;
    GetTabControl()->SetFont(theApp.GetDialogFont());
    SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

int CMultiView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // A dialog's creation carries no context of its own: the one Create kept joins the document.
    lpCreateStruct->lpCreateParams = m_pCreateContext;
    return CView::OnCreate(lpCreateStruct);
}

LRESULT CMultiView::OnSetFont(WPARAM wParam, LPARAM lParam)
{
    m_hFont = reinterpret_cast<HFONT>(wParam);
    Default();
    if (LOWORD(lParam))
        Invalidate(TRUE);
    return 0;
}

CTab* CMultiView::GetTabControl()
{
    return tlv::controls::detail::TabControlOf(this);
}

void CMultiView::AddPage(CDialogPage* pPage)
{
    tlv::controls::detail::AddPage(this, m_adpPages, &m_iPage, pPage, theApp.GetDialogBoldFont());
}

void CMultiView::SelectPage(int nIndex)
{
    tlv::controls::detail::SelectPage(this, m_adpPages, &m_iPage, nIndex, theApp.GetDialogBoldFont());
}

void CMultiView::OnPageChanged()
{
    int iSel = GetTabControl()->GetCurSel();
    if (iSel != m_iPage)
        SelectPage(iSel);
}

HBRUSH CMultiView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hbr = nullptr;
    if (AfxDialogCtlColor(this, pDC, pWnd, nCtlColor, &hbr))
        return hbr;
    return reinterpret_cast<HBRUSH>(Default());
}

void CMultiView::DoDataExchange(CDataExchange* pDX)
{
    tlv::controls::detail::ExchangePages(m_adpPages, pDX);
}

void CMultiView::OnInitialUpdate()
{
    if (!UpdateData(FALSE))
        TRACE("UpdateData failed during formview initial update\n");
}

BOOL CMultiView::PreTranslateMessage(MSG* pMsg)
{
    CFrameWnd* pFrame = GetParentFrame();
    if (CFrameWnd* pTop = GetTopLevelFrame(); (pTop && pTop->m_bHelpMode) || (pFrame && pFrame->m_bHelpMode))
        return FALSE;
    if (pFrame && pFrame->PreTranslateMessage(pMsg))
        return TRUE;
    if (CFrameWnd* pOuter = pFrame ? pFrame->GetParentFrame() : nullptr;
        pOuter && pOuter->PreTranslateMessage(pMsg))
        return TRUE;
    // Only keys move between the controls; other input goes its usual way.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    return IsDialogMessage(pMsg);
}

void CMultiView::OnDraw(CDC* /*pDC*/) { }
