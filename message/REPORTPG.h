// CReportsPage, the message form's "Reports" page: the report requests of the message as six check
// boxes of dialog template 114, exchanged through the form.
#pragma once

#include "controls/DIALOGPG.h"

class CReportsPage : public CDialogPage {
public:
    CReportsPage();

    void DoDataExchange(CDataExchange* pDX) override;

    BOOL m_bCorrelateReports = FALSE; // PR_CORRELATE
    BOOL m_bRequestDR = FALSE; // PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED
    BOOL m_bRequestNDR = FALSE; // PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED
    BOOL m_bRequestRN = FALSE; // PR_READ_RECEIPT_REQUESTED, the box labelled "Non-Receipt"
    BOOL m_bRequestNRN = FALSE; // PR_NON_RECEIPT_NOTIFICATION_REQUESTED, the box labelled "Receipt"
    BOOL m_bReturnContents = FALSE; // PR_CONTENT_RETURN_REQUESTED
};
