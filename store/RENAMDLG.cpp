// CRenameDlg: the name dialog's exchange and the enabling of OK by the name's length.
#include "store/RENAMDLG.h"

#include "resource.h"

BEGIN_MESSAGE_MAP(CRenameDlg, CDialog)
ON_EN_CHANGE(IDC_NAME, OnChangeName)
END_MESSAGE_MAP()

CRenameDlg::CRenameDlg(CWnd* pParent)
    : CDialog(IDD_RENAME, pParent)
{
}

void CRenameDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, m_strName);
}

BOOL CRenameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    OnChangeName();
    return TRUE;
}

void CRenameDlg::OnChangeName()
{
    CWnd* pEdit = GetDlgItem(IDC_NAME);
    CWnd* pOK = GetDlgItem(IDOK);
    if (!pEdit || !pOK)
        return;
    const LRESULT cch = pEdit->SendMessage(EM_LINELENGTH, WPARAM(-1), 0);
    pOK->EnableWindow(cch != 0);
}
