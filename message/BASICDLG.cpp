// CBasicDlgPg: the Delivery page's exchange with its radio groups and check boxes.
#include "message/BASICDLG.h"

#include "resource.h"

// Moves the delivery options between the page's members and its controls, both ways through one
// routine. When the dialog data exchange loads, the members set the check boxes and radio groups;
// when it saves, the controls overwrite the members. The page holds plain values and makes no
// message calls of its own.
IMPLEMENT_DYNAMIC(CBasicDlgPg, CDialogPage)

CBasicDlgPg::CBasicDlgPg()
    : CDialogPage(IDS_DELIVERYPAGE, IDD_DELIVERYPAGE)
{
}

void CBasicDlgPg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_SAVECOPY, m_bSaveCopy);
    // Each group is named by its first button, and the member gets the checked button's position
    // counted from 0, so the third one gives 2.
    DDX_Radio(pDX, IDC_PRIORITY_LOW, m_nPriority);
    DDX_Radio(pDX, IDC_IMPORTANCE_LOW, m_nImportance);
    DDX_Radio(pDX, IDC_SENSITIVITY_NORMAL, m_nSensitivity);
    DDX_Check(pDX, IDC_CORRELATE, m_bCorrelateReports);
    DDX_Check(pDX, IDC_REQUESTDR, m_bRequestDR);
    DDX_Check(pDX, IDC_REQUESTNDR, m_bRequestNDR);
    // As on the form's Reports page: "Non-Receipt" holds the read-receipt request, "Receipt" the
    // non-receipt request.
    DDX_Check(pDX, IDC_REQUESTRN, m_bRequestRN);
    DDX_Check(pDX, IDC_REQUESTNRN, m_bRequestNRN);
    DDX_Check(pDX, IDC_RETURNCONTENTS, m_bReturnContents);
}

void CBasicDlgPg::AssertValid() const
{
    CDialogPage::AssertValid();
    ASSERT(m_nIDTemplate == IDD_DELIVERYPAGE);
}

void CBasicDlgPg::Dump(CDumpContext& dc) const
{
    CDialogPage::Dump(dc);
    dc << "\nsave copy = " << m_bSaveCopy << ", priority = " << m_nPriority
       << ", importance = " << m_nImportance << ", sensitivity = " << m_nSensitivity
       << "\nreports: correlate " << m_bCorrelateReports << ", DR " << m_bRequestDR << ", NDR "
       << m_bRequestNDR << ", RN " << m_bRequestRN << ", NRN " << m_bRequestNRN << ", return contents "
       << m_bReturnContents << "\n";
}
