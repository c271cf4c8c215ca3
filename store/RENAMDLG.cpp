// CRenameDlg: the name dialog's exchange and the enabling of OK by the name's length.
#include "store/RENAMDLG.h"

#include "mapisupport/MAPIERR.h"
#include "resource.h"

// Lets the user edit an object's display name and writes it back. RenameObject reads the property
// into a MAPI buffer, hands its text to a modal CRenameDlg and, after OK, sends the same property
// array through SetProps. The buffer pointer lives outside the TRY block, so both handlers can
// free it.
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

void RenameObject(IMAPIProp* pobj)
{
    LPSPropValue pval = nullptr;
    TRY
    {
        SizedSPropTagArray(1, tagaName) = { 1, { PR_DISPLAY_NAME } };
        ULONG cValues = 0;
        HRESULT hr = pobj->GetProps(LPSPROPTAGARRAY_OF(tagaName), 0, &cValues, &pval);
        if (FAILED(hr)) {
            // Cleared before the throw, because the handlers free whatever pval holds.
            pval = nullptr;
            AfxThrowMapiException(hr, pobj, MAPI_FOLDER);
        }
        if (!pval || cValues < 1 || pval[0].ulPropTag != PR_DISPLAY_NAME) {
            // GetProps can succeed and still return an error entry in place of the name; its tag
            // then differs.
            MAPIFreeBuffer(pval);
            pval = nullptr;
            AfxMessageBox(IDS_RENAMEFAILED, MB_ICONSTOP);
            return;
        }
        CRenameDlg dlg(nullptr);
        dlg.m_strName = pval[0].Value.lpszA ? pval[0].Value.lpszA : "";
        if (dlg.DoModal() == IDOK) {
            // Only the pointer in the array changes, so dlg must outlive SetProps; freeing pval
            // later releases the MAPI block, not the dialog's string.
            pval[0].Value.lpszA = const_cast<LPSTR>(static_cast<LPCSTR>(dlg.m_strName));
            LPSPropProblemArray pProblems = nullptr;
            hr = pobj->SetProps(1, pval, &pProblems);
            // A refused value is a failure too, though the call itself succeeds.
            if (SUCCEEDED(hr) && pProblems && pProblems->cProblem)
                hr = pProblems->aProblem[0].scode;
            // Freed after its scode is copied and before the throw below, which would skip it.
            MAPIFreeBuffer(pProblems);
            if (FAILED(hr))
                AfxThrowMapiException(hr, pobj, MAPI_FOLDER);
        }
        MAPIFreeBuffer(pval);
        pval = nullptr;
    }
    CATCH(CMapiException, e)
    {
        MAPIFreeBuffer(pval);
        e->ReportError(IDS_RENAMEFAILED);
        e->Delete();
    }
    AND_CATCH_ALL(e)
    {
        MAPIFreeBuffer(pval);
        AfxMessageBox(IDS_RENAMEFAILED, MB_ICONSTOP);
        e->Delete();
    }
    END_CATCH_ALL
}
