// Per-recipient tracking states from a sent message's recipients and the reports about it.
#include "mapi/postoffice/detail/TrackingState.h"

#include "mapi/postoffice/ReportTracking.h"
#include "mapi/postoffice/TransportProps.h"
#include "mapi/postoffice/detail/SpoolerSupport.h"
#include "ole/EnumTable.h"

#include <algorithm>

namespace tlv::mapi::postoffice {

namespace {

using detail::Lower;

// Folds the reports about a sent message into one state per person. ComputeTracking first lays out
// a waiting row for each recipient, then matches every report to a row with SameParty and lets
// Apply decide whether the report replaces what the row holds. Reports that match nobody open
// additional rows behind the recipients. Nothing is kept between calls, so the result depends only
// on the two lists and their order.
LONG StateOf(ReportKind kind)
{
    static constexpr LONG kStates[]
        = { TRACK_DELIVERED, TRACK_NOT_DELIVERED, TRACK_READ, TRACK_DELETED_UNREAD };
    return EnumTableEntry<ReportKind::NonReceipt>(kStates, kind, TRACK_WAITING);
}

// Receipts and non-receipts are equally final; the later of them stands.
int RankOf(LONG state)
{
    return state == TRACK_DELETED_UNREAD ? TRACK_READ : state;
}

ULONGLONG Ticks(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Lets a report overwrite the row unless it ranks lower, or ranks equal and is older. A delivery
// that arrives after a read receipt is therefore ignored.
void Apply(STrackingState& s, const STrackedReport& r)
{
    LONG state = StateOf(r.kind);
    const SPropValue* t = r.about.Find(PR_REPORT_TIME);
    // A report without a time counts as time zero, so it loses to a dated one of equal rank;
    // hasTime keeps the difference visible.
    FILETIME when = t ? t->Value.ft : FILETIME {};
    if (RankOf(state) < RankOf(s.state))
        return;
    // The comparison is strict: with equal times the report later in the list wins.
    if (RankOf(state) == RankOf(s.state) && s.state != TRACK_WAITING && Ticks(when) < Ticks(s.when))
        return;
    s.state = state;
    s.hasTime = t != nullptr;
    s.when = when;
    s.text = BagString(r.about, PR_REPORT_TEXT);
    s.reason = state == TRACK_NOT_DELIVERED
        ? BagLong(r.about, PR_NDR_REASON_CODE, MAPI_REASON_TRANSFER_FAILED)
        : 0;
    s.diag = state == TRACK_NOT_DELIVERED ? BagLong(r.about, PR_NDR_DIAG_CODE, MAPI_DIAG_NO_DIAGNOSTIC) : 0;
    if (s.address.empty())
        s.address = BagString(r.about, PR_EMAIL_ADDRESS);
}

} // namespace

// Leaves kind untouched when it returns false. "REPORT.IPM.Note.DR" is reduced to "dr" and
// compared with each kind's suffix in lower case.
bool ReportKindOfClass(const std::string& messageClass, ReportKind& kind)
{
    if (!IsReportClass(messageClass))
        return false;
    std::string lower = Lower(messageClass);
    size_t dot = lower.rfind('.');
    std::string suffix = lower.substr(dot + 1);
    for (ReportKind k :
        { ReportKind::Delivery, ReportKind::NonDelivery, ReportKind::Receipt, ReportKind::NonReceipt }) {
        if (suffix == Lower(ReportClassSuffix(k))) {
            kind = k;
            return true;
        }
    }
    return false;
}

bool SameParty(const tlv::mapi::PropBag& recipient, const tlv::mapi::PropBag& about)
{
    std::vector<BYTE> a = BagBinary(recipient, PR_ENTRYID), b = BagBinary(about, PR_ENTRYID);
    // Differing identifiers settle nothing, since one person can have several; the address is
    // tried next.
    if (!a.empty() && a == b)
        return true;
    std::string addrA = Lower(BagString(recipient, PR_EMAIL_ADDRESS));
    std::string addrB = Lower(BagString(about, PR_EMAIL_ADDRESS));
    // Two known addresses decide the matter, so people who merely share a display name stay apart.
    if (!addrA.empty() && !addrB.empty())
        return addrA == addrB;
    std::string nameA = BagString(recipient, PR_DISPLAY_NAME), nameB = BagString(about, PR_DISPLAY_NAME);
    return !nameA.empty() && nameA == nameB;
}

std::vector<STrackingState> ComputeTracking(
    const std::vector<tlv::mapi::PropBag>& recipients, const std::vector<STrackedReport>& reports)
{
    std::vector<STrackingState> out;
    for (const tlv::mapi::PropBag& r : recipients) {
        STrackingState s;
        s.name = BagString(r, PR_DISPLAY_NAME, BagString(r, PR_EMAIL_ADDRESS));
        s.address = BagString(r, PR_EMAIL_ADDRESS);
        s.recipientType = BagLong(r, PR_RECIPIENT_TYPE, MAPI_TO);
        out.push_back(std::move(s));
    }
    // Members a report names beyond the table, with a recipient row of their own to match on.
    std::vector<tlv::mapi::PropBag> extra;
    for (const STrackedReport& rep : reports) {
        bool matched = false;
        // The search stops at the first match, so a person listed twice has the reports counted on
        // the first row only.
        for (size_t i = 0; i < recipients.size(); ++i) {
            if (SameParty(recipients[i], rep.about)) {
                Apply(out[i], rep);
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        size_t j = 0;
        while (j < extra.size() && !SameParty(extra[j], rep.about))
            ++j;
        if (j == extra.size()) {
            extra.emplace_back();
            // Copies just the properties SameParty compares, so a second report about this person
            // finds the same row.
            for (ULONG tag : { PR_ENTRYID, PR_EMAIL_ADDRESS, PR_DISPLAY_NAME })
                if (const SPropValue* v = rep.about.Find(tag))
                    extra.back().Set(*v);
            STrackingState s;
            s.name = BagString(rep.about, PR_DISPLAY_NAME, BagString(rep.about, PR_EMAIL_ADDRESS));
            s.recipientType = 0;
            out.push_back(std::move(s));
        }
        // extra[j] and out[recipients.size() + j] belong together: with two recipients, the first
        // additional person is out[2]. Both vectors must grow in step.
        Apply(out[recipients.size() + j], rep);
    }
    return out;
}

} // namespace tlv::mapi::postoffice
