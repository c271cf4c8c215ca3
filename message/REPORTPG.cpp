// CReportsPage: the report requests' exchange with their check boxes.
#include "message/REPORTPG.h"

#include "resource.h"

CReportsPage::CReportsPage()
    : CDialogPage(IDS_REPORTSPAGE, IDD_REPORTSPAGE)
{
}

void CReportsPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_CORRELATE, m_bCorrelateReports);
    DDX_Check(pDX, IDC_REQUESTDR, m_bRequestDR);
    DDX_Check(pDX, IDC_REQUESTNDR, m_bRequestNDR);
    // As in the options dialog: the box labelled "Non-Receipt" holds the read-receipt request and
    // the one labelled "Receipt" the non-receipt request.
    DDX_Check(pDX, IDC_REQUESTRN, m_bRequestRN);
    DDX_Check(pDX, IDC_REQUESTNRN, m_bRequestNRN);
    DDX_Check(pDX, IDC_RETURNCONTENTS, m_bReturnContents);
}
