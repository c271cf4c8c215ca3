// CBasicDlgPg, the "Delivery" page of the Message Options dialog: priority, importance and
// sensitivity as radio groups, the save-copy flag and the six report requests, exchanged with the
// controls of dialog template 116. The options command fills it from the message and writes it back.
#pragma once

#include "controls/DIALOGPG.h"

class CBasicDlgPg : public CDialogPage {
    DECLARE_DYNAMIC(CBasicDlgPg)
public:
    CBasicDlgPg();

    void DoDataExchange(CDataExchange* pDX) override;

    BOOL m_bSaveCopy = FALSE; // a copy goes to the sent-mail folder (PR_SENTMAIL_ENTRYID)
    // The radio indexes are the stored values; -1 when no button of the group is checked.
    int m_nPriority = 1; // PR_PRIORITY: 0 Low, 1 Normal, 2 High
    int m_nImportance = 1; // PR_IMPORTANCE: 0 Non-Important, 1 Normal, 2 Important
    int m_nSensitivity = 0; // PR_SENSITIVITY: 0 Normal, 1 Personal, 2 Private, 3 Confidential
    BOOL m_bCorrelateReports = FALSE; // PR_CORRELATE
    BOOL m_bRequestDR = FALSE; // PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED
    BOOL m_bRequestNDR = FALSE; // PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED
    BOOL m_bRequestRN = FALSE; // PR_READ_RECEIPT_REQUESTED, the box labelled "Non-Receipt"
    BOOL m_bRequestNRN = FALSE; // PR_NON_RECEIPT_NOTIFICATION_REQUESTED, the box labelled "Receipt"
    BOOL m_bReturnContents = FALSE; // PR_CONTENT_RETURN_REQUESTED

    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;
};
