// The status code table of non-delivery reports.
#include "mapi/mime/StatusCodes.h"

#include "mapi/mime/MimeProps.h"

#include <cstdio>

namespace tlv::mapi::mime {

namespace {

// Reads and writes status code text, and maps a code to a reason and diagnostic pair and back over
// one constant table. NdrCodesOf searches the rows by subject and detail, StatusOfNdr by
// diagnostic among the preferred rows. Several codes share a diagnostic, so the round trip is not
// exact: 5.1.2 gives MAPI_DIAG_OR_NAME_UNRECOGNIZED, which comes back as 5.1.1. A diagnostic
// should therefore have one preferred row at most, since the first one found wins.
struct SStatusRow {
    int subject, detail; // detail -1: every detail of the subject
    LONG reason, diag;
    bool fPreferred; // the row StatusOfNdr gives for this diagnostic
};

// RFC 3463 subjects: 1 addressing, 2 mailbox, 3 mail system, 4 network and routing, 5 protocol,
// 6 content, 7 security.
constexpr SStatusRow kRows[] = {
    { 1, 1, MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_OR_NAME_UNRECOGNIZED, true }, // bad mailbox
    { 1, 2, MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_OR_NAME_UNRECOGNIZED, false }, // bad system
    { 1, 3, MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_INVALID_ARGUMENTS, false }, // bad syntax
    { 1, 4, MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_OR_NAME_AMBIGUOUS, true }, // ambiguous
    { 1, -1, MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_OR_NAME_UNRECOGNIZED, false },
    { 2, 2, MAPI_REASON_TRANSFER_FAILED, MAPI_DIAG_RECIPIENT_UNAVAILABLE, false }, // mailbox full
    { 2, 3, MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_CONTENT_TOO_LONG, false }, // too long for it
    { 2, -1, MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_RECIPIENT_UNAVAILABLE, true },
    { 3, 4, MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_CONTENT_TOO_LONG, true }, // too big
    { 3, -1, MAPI_REASON_TRANSFER_FAILED, MAPI_DIAG_NO_DIAGNOSTIC, false },
    { 4, 5, MAPI_REASON_TRANSFER_FAILED, MAPI_DIAG_MTS_CONGESTED, true }, // congestion
    { 4, 6, MAPI_REASON_TRANSFER_FAILED, MAPI_DIAG_LOOP_DETECTED, true }, // routing loop
    { 4, 7, MAPI_REASON_TRANSFER_FAILED, MAPI_DIAG_MAXIMUM_TIME_EXPIRED, true }, // expired
    { 4, -1, MAPI_REASON_TRANSFER_FAILED, MAPI_DIAG_NO_DIAGNOSTIC, false },
    { 5, 3, MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_TOO_MANY_RECIPIENTS, true },
    { 5, 4, MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_INVALID_ARGUMENTS, true },
    { 5, -1, MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_INVALID_ARGUMENTS, false },
    { 6, 1, MAPI_REASON_CONVERSION_NOT_PERFORMED, MAPI_DIAG_CONTENT_TYPE_UNSUPPORTED, true },
    { 6, 2, MAPI_REASON_CONVERSION_NOT_PERFORMED, MAPI_DIAG_IMPRACTICAL_TO_CONVERT, true },
    { 6, 3, MAPI_REASON_CONVERSION_NOT_PERFORMED, MAPI_DIAG_PROHIBITED_TO_CONVERT, true },
    { 6, -1, MAPI_REASON_CONVERSION_NOT_PERFORMED, MAPI_DIAG_NO_DIAGNOSTIC, false },
    { 7, -1, MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_NO_BILATERAL_AGREEMENT, true },
    { 0, -1, MAPI_REASON_TRANSFER_FAILED, MAPI_DIAG_NO_DIAGNOSTIC, true },
};

} // namespace

bool ParseStatusCode(const std::string& text, SStatusCode& code)
{
    int c = 0, s = 0, d = 0, n = 0;
    // %n stores how many characters were read and does not add to the count of 3. The widths bound
    // each number: 55.1.1 fails at the second 5, and 5.1.1234 reads 123 and leaves the 4 to the
    // check below.
    if (std::sscanf(text.c_str(), " %1d.%3d.%3d%n", &c, &s, &d, &n) != 3)
        return false;
    if (c != 2 && c != 4 && c != 5)
        return false;
    if (n < static_cast<int>(text.size()) && text[n] != ' ' && text[n] != '\t' && text[n] != '\r'
        && text[n] != '\n' && text[n] != '(')
        return false;
    code = SStatusCode { c, s, d };
    return true;
}

std::string FormatStatusCode(const SStatusCode& code)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%d.%d", code.cls, code.subject, code.detail);
    return buf;
}

void NdrCodesOf(const SStatusCode& code, LONG& reason, LONG& diag)
{
    // Pass 0 goes through the whole table before pass 1 tries the rows with detail -1, so an exact
    // row wins wherever it stands. 5.1.9 has no exact row and takes the general one of subject 1.
    // The class plays no part.
    for (int pass = 0; pass < 2; ++pass) {
        for (const SStatusRow& r : kRows) {
            bool match = pass == 0 ? (r.subject == code.subject && r.detail == code.detail)
                                   : (r.subject == code.subject && r.detail == -1);
            if (match) {
                reason = r.reason;
                diag = r.diag;
                return;
            }
        }
    }
    reason = MAPI_REASON_TRANSFER_FAILED;
    diag = MAPI_DIAG_NO_DIAGNOSTIC;
}

SStatusCode StatusOfNdr(LONG /*reason*/, LONG diag)
{
    // A row for every detail gives detail 0, so MAPI_DIAG_RECIPIENT_UNAVAILABLE becomes 5.2.0. The
    // class is fixed at 5: codes taken from 4.4.7 come back as 5.4.7.
    for (const SStatusRow& r : kRows)
        if (r.fPreferred && r.diag == diag)
            return SStatusCode { 5, r.subject, r.detail < 0 ? 0 : r.detail };
    return SStatusCode { 5, 0, 0 };
}

} // namespace tlv::mapi::mime
