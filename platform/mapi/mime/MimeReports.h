// Reports as Internet mail: delivery and non-delivery reports as RFC 3464 delivery status
// notifications, receipt and non-receipt reports as RFC 8098 disposition notifications, each a
// multipart/report with a text for people, the machine-readable fields and the original's header
// (or, for a non-delivery report with content return, the whole original). The codec writes and
// reads them through here; the fields parsed back give the same report classes and properties the
// post office makes.
#pragma once

#include "mapi/postoffice/MessageImage.h"

#include <string>
#include <vector>

namespace tlv::mapi::mime {

// As HrDecodeMime, but a delivery status notification about recipients with different outcomes
// gives one report per outcome (a delivery report and a non-delivery report). out messages.
HRESULT HrDecodeMail(const char* pb, size_t cb, std::vector<postoffice::SMessageImage>& messages);

// One block of "Name: value" fields of a report (RFC 3464 section 2.1), folded lines joined.
struct SReportFields {
    std::vector<std::pair<std::string, std::string>> fields;
    // The first value of a field, without regard to case; null when absent.
    const std::string* Find(const char* name) const;
};
// Splits report text into its blocks (separated by empty lines). Bounded: at most kMaxReportBlocks.
std::vector<SReportFields> ParseReportBlocks(const std::string& text);
inline constexpr size_t kMaxReportBlocks = 10000;

} // namespace tlv::mapi::mime
