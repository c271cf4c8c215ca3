// The X.400-style reports the post office sends back to an original sender: delivery, non-delivery,
// receipt and non-receipt reports built as whole messages from the original, with their classes,
// subject prefixes, PR_REPORT_TAG and PR_ORIGINAL_* properties, the report text and a body a
// person can read. Whether a report is wanted at all is decided here too.
#pragma once

#include "mapi/postoffice/MessageImage.h"

#include <string>
#include <vector>

namespace tlv::mapi::postoffice {

enum class ReportKind { Delivery, NonDelivery, Receipt, NonReceipt };

// "DR", "NDR", "IPNRN", "IPNNRN".
const char* ReportClassSuffix(ReportKind kind);
// "Delivered: ", "Undeliverable: ", "Read: ", "Not read: ".
const char* ReportSubjectPrefix(ReportKind kind);

// Somebody a report names: a recipient, the reader, the post office or the original sender.
struct SParty {
    std::string name;
    std::string addrType; // "SMTP"
    std::string address; // mailbox@domain
    std::vector<BYTE> entryId; // the directory entry, when there is one
    std::vector<BYTE> searchKey; // "SMTP:ADDRESS" upper-cased, as address books make them
};
std::vector<BYTE> MakeSearchKey(const std::string& addrType, const std::string& address);

// Whether the original asks for a report of this kind. Never for a report (a class starting with
// "REPORT."); non-delivery reports unless PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED is FALSE;
// the others only when their request is TRUE.
bool IsReportRequested(const tlv::mapi::PropBag& original, ReportKind kind);
bool IsReportClass(const std::string& messageClass);

struct SReportRequest {
    ReportKind kind = ReportKind::Delivery;
    const SMessageImage* original = nullptr; // as submitted, with PR_MESSAGE_SUBMISSION_ID
    SParty subject; // the recipient the report is about (delivered, failed, reader)
    SParty reporter; // who reports: the post office, or the reader
    SParty to; // the original sender, who receives the report
    FILETIME when {}; // delivery, failure, read or deletion time
    LONG ndrReason = 0; // non-delivery only
    LONG ndrDiag = 0;
    std::string why; // non-delivery only: the cause in words
};

// out report: the report message, ready to queue for request.to.
HRESULT BuildReport(const SReportRequest& request, SMessageImage& report);

// Date text as the program shows dates: "%2d/%02d/%04d %02d:%02d:%02d", day first, UTC.
std::string FormatReportTime(const FILETIME& ft);

} // namespace tlv::mapi::postoffice
