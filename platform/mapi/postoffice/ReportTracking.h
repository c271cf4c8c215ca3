// What became of each recipient of a sent message, read from the delivery, non-delivery, receipt
// and non-receipt reports filed for it in the same store: the tracker behind a kept sent message's
// Tracking page and the Sent Mail list's summary. Reports are found by their PR_REPORT_TAG (the
// original's PR_INTERNET_MESSAGE_ID) or, when the sender asked for correlation, PR_CORRELATE_MTSID
// (its PR_MESSAGE_SUBMISSION_ID), in the folder that receives reports.
#pragma once

#include "mapi/MapiProp.h"
#include "mapi/MapiTable.h"
#include "mapi/MsgStore.h"
#include "mapi/PropTags.h"

// PR_TRACK_STATE values. A later state of a higher value replaces a lower one; a receipt and a
// non-receipt are both final.
#define TRACK_WAITING ((LONG)0)
#define TRACK_DELIVERED ((LONG)1)
#define TRACK_NOT_DELIVERED ((LONG)2)
#define TRACK_READ ((LONG)3)
#define TRACK_DELETED_UNREAD ((LONG)4)

#define PR_TRACK_STATE PROP_TAG(PT_LONG, 0x6710)

// The columns of a tracking row, in this order. PR_REPORT_TIME is the time of the state (PT_ERROR
// while waiting); the two codes are PT_ERROR unless the state is TRACK_NOT_DELIVERED; PR_REPORT_TEXT
// is the report's own sentence (PT_ERROR while waiting).
enum {
    itrkName, // PR_DISPLAY_NAME
    itrkAddress, // PR_EMAIL_ADDRESS (PT_ERROR when neither the recipient nor a report has one)
    itrkRecipientType, // PR_RECIPIENT_TYPE (PT_ERROR for a list member a report named)
    itrkState, // PR_TRACK_STATE
    itrkTime, // PR_REPORT_TIME
    itrkReason, // PR_NDR_REASON_CODE
    itrkDiag, // PR_NDR_DIAG_CODE
    itrkText, // PR_REPORT_TEXT
    ctrkColumns
};

struct IReportTracker : IUnknown {
    // out *lppRows: one row per recipient of lpMessage (a message of the tracker's store) in its
    // recipient table's order, then one per person a report names whom the table lacks (members
    // of a list). A message never submitted gives rows that all wait. Free with FreeProws.
    STDMETHOD(GetTracking)(LPMESSAGE lpMessage, LPSRowSet* lppRows) PURE;
    // Forgets the reports read so far: the next GetTracking reads the report folder again. Callers
    // advise on that folder's contents table and refresh when it changes.
    STDMETHOD(Refresh)() PURE;
    // out *lppFolder: the folder reports are filed in: the receive folder registered for
    // "REPORT.IPM.Note", else that of "IPM.Note".
    STDMETHOD(GetReportFolder)(LPMAPIFOLDER* lppFolder) PURE;

protected:
    ~IReportTracker() = default;
};
using LPREPORTTRACKER = IReportTracker*;

// out *lppTracker: a tracker over the reports of lpMDB. The folder is read at the first
// GetTracking, not here.
HRESULT HrOpenReportTracker(LPMDB lpMDB, LPREPORTTRACKER* lppTracker);

// Whether the message asks for any report a recipient's state comes from: a delivery report, a
// receipt or a non-receipt requested, or a non-delivery report requested explicitly. out *lpfAsked.
HRESULT HrAsksForReports(LPMAPIPROP lpMessage, BOOL* lpfAsked);

// A non-delivery's reason and diagnostic codes in words: "The recipient's name is not known",
// "There is no route to the recipient", ...; the diagnostic decides when it is known, else the
// reason. Never NULL.
LPCSTR SzNonDeliveryInWords(LONG lReason, LONG lDiag);
