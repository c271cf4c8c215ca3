// CMultiDialog: the tabbed modal dialog's initialisation, page switching and data exchange across
// the loaded pages.
#include "controls/MULTIDLG.h"

#include "app/heron.h"
#include "controls/DIALOGPG.h"
#include "controls/TAB.h"
#include "controls/detail/PageHost_p.h"
#include "resource.h"

IMPLEMENT_DYNAMIC(CMultiDialog, CDialog)

BEGIN_MESSAGE_MAP(CMultiDialog, CDialog)
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_CONTROL(1, IDC_TAB, OnPageChanged)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CMultiDialog::CMultiDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd)
{
}

CMultiDialog::~CMultiDialog()
{
    m_adpPages.RemoveAll();
}

BOOL CMultiDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CTab* pTab = GetTabControl();
    pTab->SetFont(theApp.GetDialogFont(), TRUE);
    pTab->SetFocus();
    return FALSE;
}

LRESULT CMultiDialog::OnSetFont(WPARAM wParam, LPARAM lParam)
{
    m_hFont = reinterpret_cast<HFONT>(wParam);
    Default();
    if (LOWORD(lParam))
        Invalidate(TRUE);
    return 0;
}

CTab* CMultiDialog::GetTabControl()
{
    return tlv::controls::detail::TabControlOf(this);
}

void CMultiDialog::AddPage(CDialogPage* pPage)
{
    tlv::controls::detail::AddPage(this, m_adpPages, &m_iPage, pPage, CFont::FromHandle(m_hFont));
}

void CMultiDialog::SelectPage(int nIndex)
{
    tlv::controls::detail::SelectPage(this, m_adpPages, &m_iPage, nIndex, CFont::FromHandle(m_hFont));
}

void CMultiDialog::OnPageChanged()
{
    int iSel = GetTabControl()->GetCurSel();
    if (iSel != m_iPage)
        SelectPage(iSel);
}

void CMultiDialog::DoDataExchange(CDataExchange* pDX)
{
    tlv::controls::detail::ExchangePages(m_adpPages, pDX);
}

void CMultiDialog::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_TAB)
        TRACE("TAB\n");
    CDialog::OnKeyDown(nChar, nRepCnt, nFlags);
}
