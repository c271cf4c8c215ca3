// One message submitted through SMTP as the transport does it: the envelope from the message's
// recipients and report requests (NOTIFY from the delivery and non-delivery requests, RET from
// content return, ENVID from the submission id), the MIME form without blind copies, and a
// non-delivery report at once for every recipient the server refused.
#pragma once

#include "mapi/postoffice/MessageImage.h"
#include "mapi/smtp/SmtpClient.h"

#include <vector>

namespace tlv::mapi::smtp {

struct SSubmission {
    SSubmitResult result;
    // Non-delivery reports for the refused recipients, one per recipient, ready to file in the
    // sender's inbox (REPORT.IPM.Note.NDR with reason and diagnostic codes from the reply).
    std::vector<postoffice::SMessageImage> reports;
};

// The envelope of m sent from sender (the account's address).
SEnvelope EnvelopeOf(const postoffice::SMessageImage& m, const std::string& sender);

// Sends m. out submission. Fails as HrSmtpSubmit does when the server cannot take the message at
// all (nothing is reported then: the caller tries again later).
HRESULT HrSubmitMessage(const SSmtpServer& server, const std::string& sender,
    const postoffice::SMessageImage& m, SSubmission& submission);

} // namespace tlv::mapi::smtp
