// The spooler's read and non-read receipts: the first reading of a message, consent, and sending.
#include "mapi/postoffice/Spooler.h"

#include "mapi/abook/AbEntryIds.h"
#include "mapi/abook/OneOff.h"
#include "mapi/postoffice/ContentSpool.h"
#include "mapi/postoffice/MessageCodec.h"
#include "mapi/postoffice/OwedReports.h"
#include "mapi/postoffice/StoreImage.h"
#include "mapi/postoffice/TransportProps.h"
#include "mapi/postoffice/detail/Owners.h"
#include "mapi/postoffice/detail/SpoolerSupport.h"
#include "mapi/store/StoreProvider.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string_view>

namespace tlv::mapi::postoffice {

using tlv::mapi::Diagnostic;
using namespace detail;

namespace {

// Reads the message into original; true when it was delivered here, owed the report of kind and
// this spooler took the debt.
bool TakeReport(IMessage* lpMessage, SMessageImage& original, ReportKind kind)
{
    return HrTakeOwedReport(lpMessage, kind, original) == S_OK
        && original.props.Find(PR_MESSAGE_DELIVERY_TIME);
}

} // namespace

void CSpooler::FirstRead(IMessage* lpMessage)
{
    PendingReceipt r;
    r.kind = ReportKind::Receipt;
    r.when = FileTimeNow();
    if (TakeReport(lpMessage, r.original, r.kind))
        m_receiptQueue.push_back(std::move(r));
}

void CSpooler::DeletedUnread(IMessage* lpMessage)
{
    PendingReceipt r;
    r.kind = ReportKind::NonReceipt;
    r.when = FileTimeNow();
    if (TakeReport(lpMessage, r.original, r.kind))
        m_receiptQueue.push_back(std::move(r));
}

bool CSpooler::SenderMailbox(const tlv::mapi::PropBag& props, SMailboxInfo& sender)
{
    std::string address = BagString(props, PR_SENDER_EMAIL_ADDRESS);
    size_t at = address.rfind('@');
    if (at == std::string::npos || Lower(BagString(props, PR_SENDER_ADDRTYPE, "SMTP")) != "smtp"
        || Lower(address.substr(at + 1)) != Lower(m_po->Domain()))
        return false;
    return m_po->FindMailbox(address.substr(0, at), sender).ok() && sender.enabled;
}

bool CSpooler::ConsentToReceipt(const PendingReceipt& r)
{
    return postoffice::ConsentToReceipt(m_receipts,
        SReceiptQuestion { m_strProfile, BagString(r.original.props, PR_SUBJECT),
            BagString(r.original.props, PR_SENDER_NAME),
            BagString(r.original.props, PR_SENDER_EMAIL_ADDRESS) });
}

bool CSpooler::ReceiptOne()
{
    PendingReceipt r = std::move(m_receiptQueue.front());
    m_receiptQueue.pop_front();
    if (!IsReportRequested(r.original.props, r.kind))
        return false;
    SMailboxInfo sender;
    if (!SenderMailbox(r.original.props, sender))
        return false; // nobody to send it to
    // The debt was taken when the message was read: asked once, whatever the answer.
    if (r.kind == ReportKind::Receipt && !r.asked) {
        r.asked = true;
        if (!ConsentToReceipt(r))
            return false;
    }
    SReportRequest rq;
    rq.kind = r.kind;
    rq.original = &r.original;
    rq.subject = SelfParty();
    rq.reporter = SelfParty();
    rq.to = MailboxParty(sender);
    rq.when = r.when;
    SMessageImage report;
    if (FAILED(BuildReport(rq, report)))
        return false;
    std::vector<BYTE> rid = ReportSubmissionId(
        BagBinary(r.original.props, PR_MESSAGE_SUBMISSION_ID), r.kind, static_cast<std::uint32_t>(m_self.id));
    BagSetBinary(report.props, PR_MESSAGE_SUBMISSION_ID, rid);
    BagSetTime(report.props, PR_CLIENT_SUBMIT_TIME, r.when);
    if (PoStatus st = Enqueue({ { sender.id, rid, EncodeMessage(report) } }); !st) {
        // Tried again later, a few times; its id keeps it from arriving twice.
        Diagnostic("Post office: " + st.text);
        bool busy = st.error == PoError::Locked;
        if (++r.failures < kMaxSubmitFailures || busy) {
            m_receiptRetryAt = std::chrono::steady_clock::now() + RetryDelay(r.failures, busy);
            m_receiptQueue.push_front(std::move(r));
        }
        return false;
    }
    return true;
}

} // namespace tlv::mapi::postoffice
