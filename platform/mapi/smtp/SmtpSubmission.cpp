// Envelopes, submission and the reports of refused recipients.
#include "mapi/smtp/SmtpSubmission.h"

#include "mapi/MapiFlags.h"
#include "mapi/detail/HexText.h"
#include "mapi/mime/MimeCodec.h"
#include "mapi/mime/MimeProps.h"
#include "mapi/mime/StatusCodes.h"
#include "mapi/postoffice/Reports.h"
#include "mapi/postoffice/TransportProps.h"

#include <ctime>
#include <strings.h>

namespace tlv::mapi::smtp {

using namespace postoffice;

namespace {

FILETIME Now()
{
    unsigned long long t
        = (static_cast<unsigned long long>(std::time(nullptr)) + 11644473600ULL) * 10000000ULL;
    return FILETIME { static_cast<DWORD>(t), static_cast<DWORD>(t >> 32) };
}

std::string DomainOf(const std::string& address)
{
    size_t at = address.find('@');
    return at == std::string::npos ? std::string("localhost") : address.substr(at + 1);
}

} // namespace

SEnvelope EnvelopeOf(const SMessageImage& m, const std::string& sender)
{
    SEnvelope e;
    e.from = sender;
    e.fReturnFull = BagBool(m.props, PR_CONTENT_RETURN_REQUESTED, false);
    e.envid = mapi::detail::HexText(BagBinary(m.props, PR_MESSAGE_SUBMISSION_ID), true);
    const bool success = IsReportRequested(m.props, ReportKind::Delivery);
    const bool failure = IsReportRequested(m.props, ReportKind::NonDelivery);
    for (const auto& r : m.recipients) {
        std::string type = BagString(r, PR_ADDRTYPE, "SMTP");
        if (strcasecmp(type.c_str(), "SMTP") != 0)
            continue;
        e.recipients.push_back({ BagString(r, PR_EMAIL_ADDRESS), success, failure });
    }
    return e;
}

HRESULT HrSubmitMessage(
    const SSmtpServer& server, const std::string& sender, const SMessageImage& m, SSubmission& submission)
{
    submission = SSubmission {};
    mime::SEncodeOptions options;
    options.bcc = mime::SEncodeOptions::Bcc::Omit;
    options.domain = DomainOf(sender);
    std::string text;
    if (HRESULT hr = mime::HrEncodeMime(m, text, options); FAILED(hr))
        return hr;
    SEnvelope envelope = EnvelopeOf(m, sender);
    if (HRESULT hr = HrSmtpSubmit(server, envelope, text, submission.result); FAILED(hr))
        return hr;
    // The report is about the message as it went out, with the identifier the codec gave it.
    SMessageImage sent;
    if (HRESULT hr = mime::HrDecodeMime(text.data(), text.size(), sent); FAILED(hr))
        return hr;
    if (!IsReportRequested(m.props, ReportKind::NonDelivery))
        return S_OK;
    SMessageImage original;
    if (HRESULT hr = CopyImage(m, original); FAILED(hr))
        return hr;
    if (!original.props.Find(PR_INTERNET_MESSAGE_ID))
        BagSetString(original.props, PR_INTERNET_MESSAGE_ID, BagString(sent.props, PR_INTERNET_MESSAGE_ID));
    for (size_t i = 0; i < envelope.recipients.size(); ++i) {
        const SRecipientResult& r = submission.result.recipients[i];
        if (r.fAccepted)
            continue;
        SReportRequest rq;
        rq.kind = ReportKind::NonDelivery;
        rq.original = &original;
        rq.subject = { "", "SMTP", envelope.recipients[i].address, {},
            MakeSearchKey("SMTP", envelope.recipients[i].address) };
        for (const auto& row : m.recipients)
            if (BagString(row, PR_EMAIL_ADDRESS) == envelope.recipients[i].address)
                rq.subject.name = BagString(row, PR_DISPLAY_NAME);
        rq.reporter = { "Mail Delivery System", "SMTP", "postmaster@" + server.host, {}, {} };
        rq.to = { BagString(m.props, PR_SENDER_NAME), "SMTP", sender, {}, MakeSearchKey("SMTP", sender) };
        rq.when = Now();
        mime::NdrCodesOf(r.status, rq.ndrReason, rq.ndrDiag);
        rq.why = r.text.empty() ? std::string("the server refused the recipient") : r.text;
        submission.reports.emplace_back();
        if (HRESULT hr = BuildReport(rq, submission.reports.back()); FAILED(hr))
            return hr;
        BagSetString(submission.reports.back().recipients.front(), PR_SUPPLEMENTARY_INFO, rq.why);
    }
    return S_OK;
}

} // namespace tlv::mapi::smtp
