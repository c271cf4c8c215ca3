// CMsgOptionsDlg and the message view's Options command: the dialog's pages filled from the
// message, and on OK the Delivery page's ten values written back and the form reloaded.
#include "message/MSOPTDLG.h"

#include "message/MSGVW.h"
#include "resource.h"

IMPLEMENT_DYNAMIC(CMsgOptionsDlg, CMultiDialog)

BEGIN_MESSAGE_MAP(CMsgOptionsDlg, CMultiDialog)
END_MESSAGE_MAP()

CMsgOptionsDlg::CMsgOptionsDlg(CWnd* pParentWnd)
    : CMultiDialog(IDD_MSGOPTIONS, pParentWnd)
{
}

void CMsgOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CMultiDialog::DoDataExchange(pDX);
}

BOOL CMsgOptionsDlg::OnInitDialog()
{
    CMultiDialog::OnInitDialog();
    CenterWindow();
    AddPage(&m_dpBasic);
    AddPage(&m_dpContent);
    return TRUE;
}

void CMsgOptionsDlg::AssertValid() const
{
    CMultiDialog::AssertValid();
    m_dpBasic.AssertValid();
    m_dpContent.AssertValid();
}

void CMsgOptionsDlg::Dump(CDumpContext& dc) const
{
    CMultiDialog::Dump(dc);
    m_dpBasic.Dump(dc);
    m_dpContent.Dump(dc);
}

void CMessageView::OnMessageOptions()
{
    if (!HasMessage())
        return;
    // The form's own report boxes reach the message first, so the dialog starts from them.
    UpdateData(TRUE);
    CMessageDoc* pDoc = GetDocument();
    CMsgOptionsDlg dlg(nullptr);
    CBasicDlgPg& pg = dlg.m_dpBasic;
    // The accessors trace their own failures; a value that cannot be read stays 0 or FALSE.
    pg.m_bSaveCopy = pDoc->GetSaveCopyFlag();
    pg.m_nPriority = 0;
    pg.m_nImportance = 0;
    pg.m_nSensitivity = 0;
    pDoc->GetIntProp(PR_PRIORITY, &pg.m_nPriority);
    pDoc->GetIntProp(PR_IMPORTANCE, &pg.m_nImportance);
    pDoc->GetIntProp(PR_SENSITIVITY, &pg.m_nSensitivity);
    pg.m_bCorrelateReports = FALSE;
    pg.m_bRequestDR = FALSE;
    pg.m_bRequestNDR = FALSE;
    pg.m_bRequestRN = FALSE;
    pg.m_bRequestNRN = FALSE;
    pg.m_bReturnContents = FALSE;
    pDoc->GetBoolProp(PR_CORRELATE, &pg.m_bCorrelateReports);
    pDoc->GetBoolProp(PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, &pg.m_bRequestDR);
    pDoc->GetBoolProp(PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, &pg.m_bRequestNDR);
    pDoc->GetBoolProp(PR_READ_RECEIPT_REQUESTED, &pg.m_bRequestRN);
    pDoc->GetBoolProp(PR_NON_RECEIPT_NOTIFICATION_REQUESTED, &pg.m_bRequestNRN);
    pDoc->GetBoolProp(PR_CONTENT_RETURN_REQUESTED, &pg.m_bReturnContents);
    if (dlg.DoModal() != IDOK)
        return;
    // All ten are written, changed or not; a failed write is traced and the others still go.
    pDoc->SetSaveCopyFlag(pg.m_bSaveCopy);
    pDoc->SetIntProp(PR_PRIORITY, pg.m_nPriority);
    pDoc->SetIntProp(PR_IMPORTANCE, pg.m_nImportance);
    pDoc->SetIntProp(PR_SENSITIVITY, pg.m_nSensitivity);
    pDoc->SetBoolProp(PR_CORRELATE, pg.m_bCorrelateReports);
    pDoc->SetBoolProp(PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, pg.m_bRequestDR);
    pDoc->SetBoolProp(PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, pg.m_bRequestNDR);
    pDoc->SetBoolProp(PR_READ_RECEIPT_REQUESTED, pg.m_bRequestRN);
    pDoc->SetBoolProp(PR_NON_RECEIPT_NOTIFICATION_REQUESTED, pg.m_bRequestNRN);
    pDoc->SetBoolProp(PR_CONTENT_RETURN_REQUESTED, pg.m_bReturnContents);
    UpdateData(FALSE);
    pDoc->SetModifiedFlag();
    pDoc->UpdateAllViews(this);
}
