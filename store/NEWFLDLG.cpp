// CNewFolderDlg: the name dialog's exchange and the enabling of OK by the name's length.
#include "store/NEWFLDLG.h"

#include "resource.h"

// Asks for a folder name and keeps OK in step with the edit: creation and each change of the text
// both end in OnChangeName.
BEGIN_MESSAGE_MAP(CNewFolderDlg, CDialog)
ON_EN_CHANGE(IDC_NAME, OnChangeName)
END_MESSAGE_MAP()

CNewFolderDlg::CNewFolderDlg(CWnd* pParent)
    : CDialog(IDD_NEWFOLDER, pParent)
{
}

void CNewFolderDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, m_strName);
}

BOOL CNewFolderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    // An empty edit need not send a change notice, so OK gets its first state here.
    OnChangeName();
    return TRUE;
}

void CNewFolderDlg::OnChangeName()
{
    CWnd* pEdit = GetDlgItem(IDC_NAME);
    CWnd* pOK = GetDlgItem(IDOK);
    if (!pEdit || !pOK)
        return;
    const LRESULT cch = pEdit->SendMessage(EM_LINELENGTH, WPARAM(-1), 0);
    pOK->EnableWindow(cch != 0);
}
