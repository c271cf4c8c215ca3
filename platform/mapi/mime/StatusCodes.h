// Enhanced mail system status codes (RFC 3463, "5.1.1") and the X.400 reason and diagnostic codes
// of non-delivery reports, after RFC 2156: one table read in both directions.
#pragma once

#include "mapi/MapiTypes.h"

#include <string>

namespace tlv::mapi::mime {

struct SStatusCode {
    int cls = 0; // 2 success, 4 persistent transient failure, 5 permanent failure
    int subject = 0;
    int detail = 0;
};

// "5.1.1" (and "5.1.1 text": the text is ignored); false for anything else.
bool ParseStatusCode(const std::string& text, SStatusCode& code);
std::string FormatStatusCode(const SStatusCode& code);

// The reason and diagnostic codes of a failure status: the most specific row of the table that
// matches (subject and detail, then the subject alone); transfer failed without diagnostic when
// nothing matches.
void NdrCodesOf(const SStatusCode& code, LONG& reason, LONG& diag);
// The permanent failure status a report with these codes is given: the row that names the
// diagnostic (the reason follows from it), else 5.0.0.
SStatusCode StatusOfNdr(LONG reason, LONG diag);

} // namespace tlv::mapi::mime
