// The receipts a received message owes: a message that asks for a read receipt or a non-receipt
// arrives with MSGFLAG_RN_PENDING or MSGFLAG_NRN_PENDING, and a transport that is to send one
// first takes the debt, clearing both flags in the store at once, so that it is sent (or declined)
// once: never again after a restart, never also by another process on the same profile.
#pragma once

#include "mapi/MsgStore.h"
#include "mapi/postoffice/MessageImage.h"
#include "mapi/postoffice/Reports.h"

namespace tlv::mapi::postoffice {

// The pending flags a message with these properties arrives with: none for a report.
ULONG PendingReportFlags(const tlv::mapi::PropBag& props);

// Reads lpMessage (without attachment data) into original and, when it asks for a report of kind
// (ReportKind::Receipt or ReportKind::NonReceipt) and still owes it, takes the debt. S_OK: this
// caller sends the report or declines it; S_FALSE: nothing is owed, or another took it first.
HRESULT HrTakeOwedReport(IMessage* lpMessage, ReportKind kind, SMessageImage& original);

} // namespace tlv::mapi::postoffice
