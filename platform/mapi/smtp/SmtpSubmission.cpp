// Envelopes, submission and the reports of refused recipients.
#include "mapi/smtp/SmtpSubmission.h"

#include "mapi/MapiFlags.h"
#include "mapi/detail/HexText.h"
#include "mapi/mime/MimeCodec.h"
#include "mapi/mime/MimeProps.h"
#include "mapi/mime/StatusCodes.h"
#include "mapi/postoffice/Reports.h"
#include "mapi/postoffice/TransportProps.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <strings.h>

namespace tlv::mapi::smtp {

using namespace postoffice;

namespace {

// Turns a message image into an SMTP submission and sorts the server's answer by recipient.
// HrSubmitMessage works on a copy: it loads the files attached by reference, encodes the MIME
// text, builds the envelope with EnvelopeOf and sends both. Each envelope recipient then lands in
// either done or deferred, and BuildRefusal writes a report for those refused for good, if the
// message asked for such reports. Its steps share the SSubmission, whose reply text also carries
// the reason when a step before the sending fails.
FILETIME Now()
{
    // A FILETIME counts 100-nanosecond ticks from 1601, time() counts seconds from 1970. The sum
    // adds the 11644473600 seconds between the two, then multiplies by ten million ticks a second;
    // it needs 64 bits and is split into halves below.
    unsigned long long t
        = (static_cast<unsigned long long>(std::time(nullptr)) + 11644473600ULL) * 10000000ULL;
    return FILETIME { static_cast<DWORD>(t), static_cast<DWORD>(t >> 32) };
}

std::string DomainOf(const std::string& address)
{
    // Takes what follows the first at sign. An address without one yields localhost, so the
    // encoder is still given a domain.
    size_t at = address.find('@');
    return at == std::string::npos ? std::string("localhost") : address.substr(at + 1);
}

} // namespace

// Keeps the order of m.recipients but leaves some out, so an index into the envelope is not an
// index into the message's recipients. A recipient without an address type counts as SMTP; another
// type is dropped silently. Addresses in skip must match exactly, letter case included.
SEnvelope EnvelopeOf(const SMessageImage& m, const std::string& sender, const std::vector<std::string>& skip)
{
    SEnvelope e;
    e.from = sender;
    e.fReturnFull = BagBool(m.props, PR_CONTENT_RETURN_REQUESTED, false);
    e.envid = mapi::detail::HexText(BagBinary(m.props, PR_MESSAGE_SUBMISSION_ID), true);
    // Report requests are read once from the message, so all its recipients carry the same two
    // flags.
    const bool success = IsReportRequested(m.props, ReportKind::Delivery);
    const bool failure = IsReportRequested(m.props, ReportKind::NonDelivery);
    for (const auto& r : m.recipients) {
        std::string type = BagString(r, PR_ADDRTYPE, "SMTP");
        std::string address = BagString(r, PR_EMAIL_ADDRESS);
        if (strcasecmp(type.c_str(), "SMTP") != 0
            || std::find(skip.begin(), skip.end(), address) != skip.end())
            continue;
        e.recipients.push_back({ std::move(address), success, failure });
    }
    return e;
}

// Changes m in place and stops at the first failure, when earlier attachments may already be
// converted. That is why HrSubmitMessage hands it a copy.
HRESULT HrReadAttachedFiles(SMessageImage& m, std::string& why)
{
    for (SAttachmentImage& a : m.attachments) {
        if (a.embedded) {
            // An embedded message can hold attachments by reference of its own, at any depth, so
            // the same work is done inside it first.
            if (HRESULT hr = HrReadAttachedFiles(*a.embedded, why); FAILED(hr))
                return hr;
            continue;
        }
        if (!IsAttachedByReference(a.props))
            continue;
        std::string path = BagString(a.props, PR_ATTACH_PATHNAME);
        if (path.empty()) {
            why = "An attachment refers to a file but names none.";
            return MAPI_E_NOT_FOUND;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            why = "The attached file " + path + " could not be read: "
                + (ec ? ec.message() : std::string("it is not there or not a file")) + ".";
            return MAPI_E_NOT_FOUND;
        }
        // The size is taken before reading, to be compared below with the number of bytes that
        // arrived.
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        std::ifstream in(path, std::ios::binary);
        std::vector<BYTE> bytes;
        if (in && !ec) {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // The buffer iterators above read past the stream object and leave its state flags
            // alone. Without this peek eofbit would stay unset, and the check below would reject a
            // file that was read completely.
            in.peek();
        }
        if (ec || !in.eof() || in.bad()) {
            why = "The attached file " + path + " could not be read: " + std::strerror(errno) + ".";
            return MAPI_E_NOT_FOUND;
        }
        // A read error ends the data early too: what was read must be the whole file.
        if (bytes.size() != size) {
            why = "The attached file " + path + " changed or could not be read to its end.";
            return MAPI_E_NOT_FOUND;
        }
        BagSetBinary(a.props, PR_ATTACH_DATA_BIN, bytes);
        MakeAttachedByValue(a.props, path);
    }
    return S_OK;
}

// The refused address is the subject of the report and the sender its recipient. The subject's
// display name comes from the row of m with exactly that address; if several rows match, the last
// one wins, and if none does, the name stays empty.
HRESULT BuildRefusal(const SMessageImage& m, const std::string& sender, const std::string& host,
    const std::string& address, LONG reason, LONG diag, const std::string& why, SMessageImage& report)
{
    SReportRequest rq;
    rq.kind = ReportKind::NonDelivery;
    rq.original = &m;
    rq.subject = { "", "SMTP", address, {}, MakeSearchKey("SMTP", address) };
    for (const auto& row : m.recipients)
        if (BagString(row, PR_EMAIL_ADDRESS) == address)
            rq.subject.name = BagString(row, PR_DISPLAY_NAME);
    rq.reporter = { "Mail Delivery System", "SMTP", "postmaster@" + host, {}, {} };
    rq.to = { BagString(m.props, PR_SENDER_NAME), "SMTP", sender, {}, MakeSearchKey("SMTP", sender) };
    rq.when = Now();
    rq.ndrReason = reason;
    rq.ndrDiag = diag;
    rq.why = why;
    if (HRESULT hr = BuildReport(rq, report); FAILED(hr))
        return hr;
    BagSetString(report.recipients.front(), PR_SUPPLEMENTARY_INFO, why);
    return S_OK;
}

// Only these two codes mean a later try. A missing attached file, for instance, gives
// MAPI_E_NOT_FOUND and so counts as final.
bool IsTemporaryFailure(HRESULT hr)
{
    return hr == MAPI_E_NETWORK_ERROR || hr == MAPI_E_LOGON_FAILED;
}

HRESULT HrSubmitMessage(const SSmtpServer& server, const std::string& sender, const SMessageImage& given,
    SSubmission& submission, const std::vector<std::string>& skip)
{
    // Clears what an earlier try left, so a failure before the sorting below returns with done,
    // deferred and reports empty.
    submission = SSubmission {};
    SMessageImage m;
    if (HRESULT hr = CopyImage(given, m); FAILED(hr))
        return hr;
    if (HRESULT hr = HrReadAttachedFiles(m, submission.result.reply); FAILED(hr))
        return hr;
    mime::SEncodeOptions options;
    options.bcc = mime::SEncodeOptions::Bcc::Omit;
    options.domain = DomainOf(sender);
    std::string text;
    if (HRESULT hr = mime::HrEncodeMime(m, text, options); FAILED(hr)) {
        submission.result.reply = "the message cannot be put in Internet form";
        return hr;
    }
    SEnvelope envelope = EnvelopeOf(m, sender, skip);
    if (HRESULT hr = HrSmtpSubmit(server, envelope, text, submission.result); FAILED(hr))
        return hr;
    // Results are matched to envelope recipients by position. Status class 4 without acceptance
    // goes to deferred; everything else goes to done. With one recipient accepted, one refused
    // with class 4 and one with class 5, done holds the first and third, deferred the second.
    for (size_t i = 0; i < envelope.recipients.size(); ++i) {
        const SRecipientResult& r = submission.result.recipients[i];
        if (!r.fAccepted && r.status.cls == 4)
            submission.deferred.emplace_back(envelope.recipients[i].address, r.text);
        else
            submission.done.push_back(envelope.recipients[i].address);
    }
    // The report is about the message as it went out, with the identifier the codec gave it.
    SMessageImage sent;
    if (HRESULT hr = mime::HrDecodeMime(text.data(), text.size(), sent); FAILED(hr))
        return hr;
    // Without the request, recipients refused for good still stand in done, so they are not tried
    // again, but no report is built.
    if (!IsReportRequested(m.props, ReportKind::NonDelivery))
        return S_OK;
    SMessageImage original;
    if (HRESULT hr = CopyImage(m, original); FAILED(hr))
        return hr;
    // An identifier the message already carries is kept; only a missing one is taken from the
    // encoded text, so that the report names the message the recipients got.
    if (!original.props.Find(PR_INTERNET_MESSAGE_ID))
        BagSetString(original.props, PR_INTERNET_MESSAGE_ID, BagString(sent.props, PR_INTERNET_MESSAGE_ID));
    for (size_t i = 0; i < envelope.recipients.size(); ++i) {
        const SRecipientResult& r = submission.result.recipients[i];
        // Accepted recipients need no report, and deferred ones get none yet because their outcome
        // is still open.
        if (r.fAccepted || r.status.cls == 4)
            continue;
        LONG reason = 0, diag = 0;
        mime::NdrCodesOf(r.status, reason, diag);
        submission.reports.emplace_back();
        if (HRESULT hr = BuildRefusal(original, sender, server.host, envelope.recipients[i].address, reason,
                diag, r.text.empty() ? std::string("the server refused the recipient") : r.text,
                submission.reports.back());
            FAILED(hr))
            return hr;
    }
    return S_OK;
}

} // namespace tlv::mapi::smtp
