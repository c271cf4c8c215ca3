// One message submitted through SMTP as the transport does it: attachments by reference read from
// their files, the envelope from the message's recipients and report requests (NOTIFY from the
// delivery and non-delivery requests, RET from content return, ENVID from the submission id), the
// MIME form without blind copies, and a non-delivery report at once for every recipient the
// server refused for good. A recipient refused for now (a 4xx reply) is left for a later try.
#pragma once

#include "mapi/postoffice/MessageImage.h"
#include "mapi/smtp/SmtpClient.h"

#include <vector>

namespace tlv::mapi::smtp {

struct SSubmission {
    SSubmitResult result;
    // The recipients dealt with: the message went to them, or they were refused for good.
    std::vector<std::string> done;
    // The recipients refused for now, with the server's reply, to be tried again.
    std::vector<std::pair<std::string, std::string>> deferred;
    // Non-delivery reports for the refused recipients, one per recipient, ready to file in the
    // sender's inbox (REPORT.IPM.Note.NDR with reason and diagnostic codes from the reply).
    std::vector<postoffice::SMessageImage> reports;
};

// The envelope of m sent from sender (the account's address), without the addresses in skip.
SEnvelope EnvelopeOf(
    const postoffice::SMessageImage& m, const std::string& sender, const std::vector<std::string>& skip = {});

// Replaces every attachment by reference with the bytes its file holds now, named after the file.
// A file that cannot be read fails with MAPI_E_NOT_FOUND and why naming it: nothing is sent
// without it.
HRESULT HrReadAttachedFiles(postoffice::SMessageImage& m, std::string& why);

// out report: the non-delivery report to sender about address, a recipient of m that the server
// at host refused (or that was given up on) with the codes and why.
HRESULT BuildRefusal(const postoffice::SMessageImage& m, const std::string& sender, const std::string& host,
    const std::string& address, LONG reason, LONG diag, const std::string& why,
    postoffice::SMessageImage& report);

// Whether a failure of HrSubmitMessage may pass (the server could not be reached, the connection
// or the login failed): the message is tried again later. Any other failure is for good.
bool IsTemporaryFailure(HRESULT hr);

// Sends m to its recipients but those in skip. out submission. Fails as HrSmtpSubmit does when
// the server cannot take the message at all (nothing is reported then), and as
// HrReadAttachedFiles does (submission.result.reply says why).
HRESULT HrSubmitMessage(const SSmtpServer& server, const std::string& sender,
    const postoffice::SMessageImage& m, SSubmission& submission, const std::vector<std::string>& skip = {});

} // namespace tlv::mapi::smtp
