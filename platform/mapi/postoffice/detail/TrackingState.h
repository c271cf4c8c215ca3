// The rule that turns reports into per-recipient states, apart from any store: which recipient of
// the original a report is about, and which report wins when several name one recipient.
#pragma once

#include "mapi/PropBag.h"
#include "mapi/postoffice/Reports.h"

#include <string>
#include <vector>

namespace tlv::mapi::postoffice {

// One report as the tracker reads it: its kind and its recipient row (the person it is about,
// with PR_REPORT_TIME, PR_REPORT_TEXT and, for a non-delivery, the two codes).
struct STrackedReport {
    ReportKind kind = ReportKind::Delivery;
    tlv::mapi::PropBag about;
};

struct STrackingState {
    std::string name;
    std::string address;
    LONG recipientType = 0; // 0: a person the original's table lacks
    LONG state = 0; // TRACK_*
    bool hasTime = false;
    FILETIME when {};
    LONG reason = 0, diag = 0; // TRACK_NOT_DELIVERED only
    std::string text;
};

// The kind of a report class ("REPORT.<class>.DR" and so on, in any case); false for another class.
bool ReportKindOfClass(const std::string& messageClass, ReportKind& kind);

// Whether a report's row names this recipient of the original: the same entry identifier, else
// the same address (case aside), else, when either lacks an address, the same display name.
bool SameParty(const tlv::mapi::PropBag& recipient, const tlv::mapi::PropBag& about);

// The state of each of recipients (their order), then of each person a report names that none of
// them is. Per person the report of the highest state wins, among equals the latest.
std::vector<STrackingState> ComputeTracking(
    const std::vector<tlv::mapi::PropBag>& recipients, const std::vector<STrackedReport>& reports);

} // namespace tlv::mapi::postoffice
