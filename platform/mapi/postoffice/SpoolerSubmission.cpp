// The spooler's submission: claiming a submitted message, stamping it, queueing its copies in the
// post office, and what happens after (the sent copy, refusals, giving up with a report).
#include "mapi/postoffice/Spooler.h"

#include "mapi/abook/AbEntryIds.h"
#include "mapi/abook/OneOff.h"
#include "mapi/detail/HexText.h"
#include "mapi/postoffice/ContentSpool.h"
#include "mapi/postoffice/MessageCodec.h"
#include "mapi/postoffice/ReportFiling.h"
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

void CSpooler::Submitted(ULONG cbEntryID, LPENTRYID lpEntryID)
{
    // Goes back to the clock's starting value, which drops the wait set by SubmitFailed for an
    // earlier submission.
    m_retryAt = {};
    const BYTE* pb = reinterpret_cast<const BYTE*>(lpEntryID);
    PendingSubmission p;
    p.entryId.assign(pb, pb + cbEntryID);
    p.submitTime = FileTimeNow();
    m_submissions.push_back(std::move(p));
}

// Collects in stamp what a submission must carry and leaves the message itself unchanged: the
// caller writes the values with SetProps and saves them, as SubmitOne does.
HRESULT CSpooler::StampSubmission(IMessage* lpMessage, tlv::mapi::PropBag& stamp)
{
    if (m_fLoggedOff)
        return MAPI_E_END_OF_SESSION;
    // The values come back in this order and are read by position below. One the message lacks has
    // a PT_ERROR tag in its place, hence the tag checks before the values are used.
    SizedSPropTagArray(3, tags) = { 3, { PR_MESSAGE_SUBMISSION_ID, PR_MESSAGE_FLAGS, PR_MESSAGE_CLASS } };
    ULONG cValues = 0;
    LPSPropValue lpProps = nullptr;
    HRESULT hr = lpMessage->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &lpProps);
    if (FAILED(hr))
        return hr;
    std::unique_ptr<SPropValue, Buffer> props(lpProps);
    std::vector<BYTE> id;
    if (lpProps[0].ulPropTag == PR_MESSAGE_SUBMISSION_ID)
        id.assign(lpProps[0].Value.bin.lpb, lpProps[0].Value.bin.lpb + lpProps[0].Value.bin.cb);
    ULONG flags = lpProps[1].ulPropTag == PR_MESSAGE_FLAGS ? static_cast<ULONG>(lpProps[1].Value.l) : 0;
    FILETIME now = FileTimeNow();
    // A message still unsent keeps the id of a submission cut short; one sent before and submitted
    // again is a new submission.
    if (id.empty() || !(flags & MSGFLAG_UNSENT)) {
        // The submission id and the Internet message id are made together, so a submission that
        // keeps its first id keeps the message id built from it too.
        id = NewSubmissionId();
        BagSetBinary(stamp, PR_MESSAGE_SUBMISSION_ID, id);
        std::string messageId = "<";
        messageId += mapi::detail::HexText(id) + "@" + m_po->Domain() + ">";
        BagSetString(stamp, PR_INTERNET_MESSAGE_ID, messageId);
    }
    BagSetTime(stamp, PR_CLIENT_SUBMIT_TIME, now);
    BagSetTime(stamp, PR_PROVIDER_SUBMIT_TIME, now);
    // The sender, and the one it is sent for, are always this session's mailbox, whatever the
    // message claimed: the post office has no delegation, so nobody may send as somebody else.
    SParty self = SelfParty();
    SetPartyProps(stamp, PR_SENDER_NAME, PR_SENDER_ENTRYID, PR_SENDER_ADDRTYPE, PR_SENDER_EMAIL_ADDRESS,
        PR_SENDER_SEARCH_KEY, self);
    SetPartyProps(stamp, PR_SENT_REPRESENTING_NAME, PR_SENT_REPRESENTING_ENTRYID,
        PR_SENT_REPRESENTING_ADDRTYPE, PR_SENT_REPRESENTING_EMAIL_ADDRESS, PR_SENT_REPRESENTING_SEARCH_KEY,
        self);
    if (lpProps[2].ulPropTag != PR_MESSAGE_CLASS)
        BagSetString(stamp, PR_MESSAGE_CLASS, "IPM.Note");
    // The claim marks the submission as this spooler's: IsMine reads it back before the message is
    // sent or withdrawn, and its time goes to ClaimerAlive when another spooler judges it.
    BagSetBinary(
        stamp, PR_TLV_SUBMITTER, EncodeClaim(m_po->Claimer(), static_cast<std::int64_t>(std::time(nullptr))));
    return S_OK;
}

bool CSpooler::IsMine(const std::vector<BYTE>& claim) const
{
    SClaimer c;
    std::int64_t at = 0;
    return DecodeClaim(claim.data(), claim.size(), c, at) && c == m_po->Claimer();
}

// Takes over a submission whose submitter is gone (or that none claimed); false when another
// live spooler is sending it or took it over first.
bool CSpooler::TakeOver(IMessage* lpMessage, const std::vector<BYTE>& claim)
{
    std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    SClaimer c;
    std::int64_t at = 0;
    if (!claim.empty() && DecodeClaim(claim.data(), claim.size(), c, at) && ClaimerAlive(c, at, now))
        return false;
    std::vector<BYTE> mine = EncodeClaim(m_po->Claimer(), now);
    // The claim that was read goes along as the expected value and only S_OK counts as a win; any
    // other result, even a success code, leaves the submission alone.
    SBinary expected { static_cast<ULONG>(claim.size()), const_cast<BYTE*>(claim.data()) };
    SBinary next { static_cast<ULONG>(mine.size()), mine.data() };
    return tlv::mapi::store::HrClaimSubmission(lpMessage, PR_TLV_SUBMITTER, expected, next) == S_OK;
}

// Takes back a submission before its copies are in the post office. The claim in the store
// decides, not the list in memory: a submission that bears this spooler's claim can be withdrawn
// even when m_submissions does not hold it.
HRESULT CSpooler::Withdraw(ULONG cbEntryID, LPENTRYID lpEntryID)
{
    const BYTE* pb = reinterpret_cast<const BYTE*>(lpEntryID);
    std::vector<BYTE> eid(pb, pb + cbEntryID);
    auto it = std::find_if(m_submissions.begin(), m_submissions.end(),
        [&](const PendingSubmission& p) { return p.entryId == eid; });
    // queued is set once Enqueue has taken the copies, and from then on they cannot be called
    // back.
    if (it != m_submissions.end() && it->queued)
        return MAPI_E_UNABLE_TO_ABORT;
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    HRESULT hr = m_pStore->OpenEntry(cbEntryID, lpEntryID, nullptr, MAPI_MODIFY, &ulType, &lpUnk);
    if (FAILED(hr))
        return hr;
    Ref<IMessage> message(static_cast<IMessage*>(lpUnk));
    if (ulType != MAPI_MESSAGE)
        return MAPI_E_INVALID_ENTRYID;
    // Only this spooler's own submission: another's may be in the post office already.
    if (!IsMine(BinaryProp(message.get(), PR_TLV_SUBMITTER)))
        return MAPI_E_UNABLE_TO_ABORT;
    hr = tlv::mapi::store::HrFinishSubmission(
        message.get(), MSGFLAG_SUBMIT, tlv::mapi::store::SubmissionEnd::Delete);
    if (FAILED(hr))
        return hr;
    // Dropped from the list after the store has finished it, so a failure above leaves the
    // submission waiting as before.
    if (it != m_submissions.end())
        m_submissions.erase(it);
    return S_OK;
}

// Messages left submitted by an earlier run (a crash, or a logoff before the spooler ran).
void CSpooler::ScanOutbox()
{
    std::vector<BYTE> outbox = BinaryProp(m_pStore, PR_IPM_OUTBOX_ENTRYID);
    if (outbox.empty())
        return;
    IMAPIFolder* lpFolder = nullptr;
    if (FAILED(OpenFolder(outbox, &lpFolder)))
        return;
    Ref<IMAPIFolder> folder(lpFolder);
    LPMAPITABLE lpTable = nullptr;
    if (FAILED(folder->GetContentsTable(0, &lpTable)))
        return;
    Ref<IMAPITable> table(lpTable);
    SizedSPropTagArray(3, cols) = { 3, { PR_ENTRYID, PR_MESSAGE_FLAGS, PR_TLV_SUBMITTER } };
    LPSRowSet lpRows = nullptr;
    if (FAILED(HrQueryAllRows(table.get(), LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows)))
        return;
    std::unique_ptr<SRowSet, void (*)(LPSRowSet)> rows(lpRows, FreeProws);
    std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SPropValue* p = rows->aRow[i].lpProps;
        if (p[0].ulPropTag != PR_ENTRYID || p[1].ulPropTag != PR_MESSAGE_FLAGS
            || !(p[1].Value.l & MSGFLAG_SUBMIT))
            continue;
        // A message already in the list is skipped: a second entry would start without its queued
        // flag and failure count and send it through SubmitOne twice.
        std::vector<BYTE> eid(p[0].Value.bin.lpb, p[0].Value.bin.lpb + p[0].Value.bin.cb);
        bool known = false;
        for (const auto& s : m_submissions)
            known = known || s.entryId == eid;
        if (known)
            continue;
        // Another live spooler's submission is its own; SubmitOne takes over the others.
        SClaimer c;
        std::int64_t at = 0;
        // A claim of this spooler's own passes although its claimer is alive: the message is not
        // in the list, so it has to be added to be sent.
        if (p[2].ulPropTag == PR_TLV_SUBMITTER && DecodeClaim(p[2].Value.bin.lpb, p[2].Value.bin.cb, c, at)
            && !(c == m_po->Claimer()) && ClaimerAlive(c, at, now))
            continue;
        PendingSubmission s;
        s.entryId = std::move(eid);
        s.submitTime = FileTimeNow();
        m_submissions.push_back(std::move(s));
    }
}

// Turns attachments by reference into attachments by value, with the file's bytes added to the
// spool. On false, why holds the text for the sender, and attachments before the failing one are
// already changed; SubmitOne therefore passes its outgoing copy and keeps image whole.
bool CSpooler::ResolveByRef(SMessageImage& image, std::string& why, CContentBatch& content)
{
    for (SAttachmentImage& a : image.attachments) {
        if (!IsAttachedByReference(a.props))
            continue;
        std::string path = BagString(a.props, PR_ATTACH_PATHNAME);
        SContentRef ref;
        std::string reason;
        if (path.empty()) {
            why = "An attachment refers to a file but names none.";
            return false;
        }
        if (FAILED(content.Spool().AddFile(path, ref, reason))) {
            why = "The attached file " + path + " could not be read: " + reason + ".";
            return false;
        }
        content.Added(ref);
        a.props.Delete(PR_ATTACH_DATA_BIN);
        a.content = ref;
        MakeAttachedByValue(a.props, path);
    }
    return true;
}

// Sends the submission at the head of the list: reads it, makes sure of the claim, routes it,
// queues copies and reports in one Enqueue, then puts the message away. The entry leaves the list
// first, and SubmitFailed is what puts it back, so a path that must be retried has to go through
// it.
bool CSpooler::SubmitOne()
{
    PendingSubmission p = m_submissions.front();
    m_submissions.pop_front();
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    if (FAILED(m_pStore->OpenEntry(static_cast<ULONG>(p.entryId.size()),
            reinterpret_cast<LPENTRYID>(p.entryId.data()), nullptr, MAPI_MODIFY, &ulType, &lpUnk)))
        return false; // deleted meanwhile
    Ref<IMessage> message(static_cast<IMessage*>(lpUnk));
    if (ulType != MAPI_MESSAGE)
        return false;
    SMessageImage image;
    ULONG flags = 0;
    CContentBatch content(*m_po);
    HRESULT hrRead = HrReadMessageImage(message.get(), image, &flags, AttachmentData::Spooled, &content);
    if (FAILED(hrRead))
        Diagnostic("Post office: a submitted message cannot be read whole; it stays in the outbox");
    if (FAILED(hrRead) || !(flags & MSGFLAG_SUBMIT))
        return false;
    // Another live spooler's submission is left to it; a dead one's is taken over, once.
    if (std::vector<BYTE> claim = BagBinary(image.props, PR_TLV_SUBMITTER); !IsMine(claim)) {
        if (!TakeOver(message.get(), claim))
            return false;
    }
    // The copies are in the post office already and just the putting away failed last time.
    // Routing and queueing are skipped; queued stays set if it fails again.
    if (p.queued) {
        if (FAILED(AfterSubmission(message.get(), flags, image)))
            SubmitFailed(std::move(p), { PoError::Io, "the sent message could not be put away" });
        return true;
    }
    if (BagBinary(image.props, PR_MESSAGE_SUBMISSION_ID).empty()) {
        // Submitted by a version that stamped later: stamped now, by the claim's holder only.
        tlv::mapi::PropBag stamp;
        HRESULT hr = StampSubmission(message.get(), stamp);
        std::vector<SPropValue> values = ShallowValues(stamp);
        if (SUCCEEDED(hr))
            hr = message->SetProps(static_cast<ULONG>(values.size()), values.data(), nullptr);
        if (SUCCEEDED(hr))
            hr = message->SaveChanges(KEEP_OPEN_READWRITE);
        if (FAILED(hr)) {
            Diagnostic("Post office: a submitted message could not be stamped; it stays in the outbox");
            return false;
        }
        // The image was read before the stamp, so it gets the same values; the submission id is
        // taken from it next.
        for (const SPropValue& v : values)
            image.props.Set(v);
    }
    std::vector<BYTE> subId = BagBinary(image.props, PR_MESSAGE_SUBMISSION_ID);

    std::vector<Route> routes;
    RouteRecipients(image, routes);
    std::string attachWhy;
    SMessageImage outgoing;
    // Attachments and properties are changed in the copy. image stays as the message was read, for
    // the reports and GiveUp, and AfterSubmission still needs the sent-mail properties that are
    // deleted from outgoing.
    CopyImage(image, outgoing);
    if (!ResolveByRef(outgoing, attachWhy, content) || !LimitToTheQueue(outgoing, image, attachWhy)) {
        // An attachment problem fails every route that had a mailbox, so no copy is made and the
        // sender can get non-delivery reports instead. Routes that had failed already keep their
        // own reason.
        for (Route& r : routes) {
            if (r.mailboxId == 0)
                continue;
            r.mailboxId = 0;
            r.ndrReason = MAPI_REASON_TRANSFER_FAILED;
            r.ndrDiag = MAPI_DIAG_INVALID_ARGUMENTS;
            r.why = attachWhy;
        }
    }
    // Sending-side only properties do not travel.
    for (ULONG tag : { PR_SENTMAIL_ENTRYID, PR_DELETE_AFTER_SUBMIT, PR_TLV_SUBMITTER })
        outgoing.props.Delete(tag);

    std::vector<SDelivery> deliveries;
    std::vector<std::int64_t> done;
    FILETIME now = FileTimeNow();
    for (const Route& r : routes) {
        // One copy for each mailbox, however many routes lead to it: routes to mailboxes 7, 0, 7
        // and 9 give two copies, for 7 and 9.
        if (r.mailboxId == 0 || std::find(done.begin(), done.end(), r.mailboxId) != done.end())
            continue;
        done.push_back(r.mailboxId);
        // Blind copies show no Bcc recipient but the one they are for.
        SMessageImage copy;
        CopyImage(outgoing, copy);
        SMailboxInfo mb;
        m_po->FindMailboxById(r.mailboxId, mb);
        std::vector<tlv::mapi::PropBag> kept;
        for (tlv::mapi::PropBag& rcpt : copy.recipients) {
            bool bcc = BagLong(rcpt, PR_RECIPIENT_TYPE, MAPI_TO) == static_cast<LONG>(MAPI_BCC);
            // With To ann, Bcc bob and Bcc cy, the copy for ann lists ann alone, and the copy for
            // bob lists ann and bob.
            if (!bcc || Lower(BagString(rcpt, PR_EMAIL_ADDRESS)) == Lower(mb.address))
                kept.push_back(std::move(rcpt));
        }
        copy.recipients = std::move(kept);
        deliveries.push_back({ r.mailboxId, subId, content.Encode(copy) });
    }

    // Reports go to this session's own mailbox: the sender of every message it submits.
    std::uint32_t n = 0;
    SParty self = SelfParty();
    for (const Route& r : routes) {
        // Counted before any route is skipped, so a report's number is its route's place in the
        // list. If the second of three routes alone gets a report, it has n = 2, and a retry with
        // the same routes builds the id from the same number. GiveUp counts alike.
        ++n;
        ReportKind kind = r.mailboxId ? ReportKind::Delivery : ReportKind::NonDelivery;
        if (!IsReportRequested(image.props, kind))
            continue;
        SReportRequest rq;
        rq.kind = kind;
        rq.original = &image;
        rq.subject = r.party;
        rq.reporter = PostmasterParty();
        rq.to = self;
        rq.when = now;
        rq.ndrReason = r.ndrReason;
        rq.ndrDiag = r.ndrDiag;
        rq.why = r.why;
        SMessageImage report;
        if (FAILED(BuildReport(rq, report)))
            continue;
        std::vector<BYTE> rid = ReportSubmissionId(subId, kind, n);
        BagSetBinary(report.props, PR_MESSAGE_SUBMISSION_ID, rid);
        BagSetTime(report.props, PR_CLIENT_SUBMIT_TIME, now);
        deliveries.push_back({ m_self.id, rid, content.Encode(report) });
    }

    if (PoStatus st = Enqueue(deliveries); !st) {
        // Tried again later; the message keeps its submission id, so it is queued once.
        Diagnostic("Post office: " + st.text);
        // The failure at hand is not in p.failures yet, hence the + 1: were the limit 5, this one
        // would give up after 4 earlier failures. A locked post office does not count, however
        // long it lasts.
        if (st.error != PoError::Locked && p.failures + 1 >= kMaxSubmitFailures) {
            p.why = st.text;
            GiveUp(message.get(), image, p);
            return true;
        }
        SubmitFailed(std::move(p), st);
        return false;
    }
    // Committed only after the queue has taken the deliveries, which may name the spooled files.
    content.Commit();
    // Set before the putting away, so that if this fails, the retry takes the short path above and
    // queues nothing again.
    p.queued = true;
    if (FAILED(AfterSubmission(message.get(), flags, image))) {
        Diagnostic("Post office: the sent message could not be put away; it is tried again");
        SubmitFailed(std::move(p), { PoError::Io, "the sent message could not be put away" });
    }
    return true;
}

// Puts the submission back at the head, so it stays ahead of later ones, and sets the time of the
// next try. Waits on a lock and other failures are counted apart: after busy 3 and failures 1, an
// Io error gives busy 0 and failures 2, and only failures lead SubmitOne to give up.
void CSpooler::SubmitFailed(PendingSubmission p, const PoStatus& st)
{
    bool busy = st.error == PoError::Locked;
    if (busy) {
        ++p.busy;
    } else {
        p.busy = 0;
        ++p.failures;
        p.why = st.text;
    }
    m_retryAt = std::chrono::steady_clock::now() + RetryDelay(busy ? p.busy : p.failures, busy);
    m_submissions.push_front(std::move(p));
}

// A submission the post office keeps refusing: the sender gets a non-delivery report with the
// reason, in its own store (the post office is what fails), and the message goes back to being an
// unsent message in the outbox, to be sent again or thrown away.
void CSpooler::GiveUp(IMessage* lpMessage, const SMessageImage& image, const PendingSubmission& p)
{
    // Routed again, because SubmitOne does not pass its routes. A recipient that had no mailbox is
    // reported with its own reason, the others with the post office's refusal.
    std::vector<Route> routes;
    RouteRecipients(image, routes);
    FILETIME now = FileTimeNow();
    std::uint32_t n = 0;
    std::vector<BYTE> subId = BagBinary(image.props, PR_MESSAGE_SUBMISSION_ID);
    for (Route& r : routes) {
        ++n;
        SReportRequest rq;
        rq.kind = ReportKind::NonDelivery;
        rq.original = &image;
        rq.subject = r.party;
        rq.reporter = PostmasterParty();
        rq.to = SelfParty();
        rq.when = now;
        rq.ndrReason = r.mailboxId ? MAPI_REASON_TRANSFER_FAILED : r.ndrReason;
        rq.ndrDiag = r.mailboxId ? MAPI_DIAG_NO_DIAGNOSTIC : r.ndrDiag;
        rq.why = r.mailboxId ? "The post office " + m_po->Name() + " did not take the message after "
                + std::to_string(kMaxSubmitFailures) + " tries: " + p.why
                             : r.why;
        SMessageImage report;
        if (FAILED(BuildReport(rq, report)))
            continue;
        BagSetBinary(report.props, PR_MESSAGE_SUBMISSION_ID, ReportSubmissionId(subId, rq.kind, n));
        BagSetTime(report.props, PR_CLIENT_SUBMIT_TIME, now);
        if (FAILED(DeliverLocally(report)))
            Diagnostic("Post office: a non-delivery report could not be saved");
    }
    // Just the submit flag is named here, where AfterSubmission names the unsent flag too, so the
    // message stays an unsent one.
    if (FAILED(tlv::mapi::store::HrFinishSubmission(
            lpMessage, MSGFLAG_SUBMIT, tlv::mapi::store::SubmissionEnd::Keep)))
        Diagnostic("Post office: a message given up on could not be taken out of the queue");
}

// Files the report straight into this session's store, without Enqueue, since it is Enqueue that
// keeps failing when GiveUp comes here.
HRESULT CSpooler::DeliverLocally(const SMessageImage& report)
{
    return HrFileReport(m_pStore, report);
}

// Takes the sent message out of the queue and puts it where it asked to go, in one transaction;
// one that another spooler has put away already is left alone.
HRESULT CSpooler::AfterSubmission(IMessage* lpMessage, ULONG, const SMessageImage& image)
{
    using tlv::mapi::store::SubmissionEnd;
    std::vector<BYTE> parentId = BinaryProp(lpMessage, PR_PARENT_ENTRYID);
    std::vector<BYTE> dest;
    SubmissionEnd end = SubmissionEnd::Keep;
    auto usable = [this](const std::vector<BYTE>& eid) {
        IMAPIFolder* lpFolder = nullptr;
        if (eid.empty() || FAILED(OpenFolder(eid, &lpFolder)))
            return false;
        lpFolder->Release();
        return true;
    };
    const SPropValue* sentmail = image.props.Find(PR_SENTMAIL_ENTRYID);
    std::vector<BYTE> named;
    if (sentmail && sentmail->Value.bin.cb > 0)
        named.assign(sentmail->Value.bin.lpb, sentmail->Value.bin.lpb + sentmail->Value.bin.cb);
    // The order is the rule: a named folder that opens wins over the wish to delete, and one that
    // does not open falls through to the choices below. If none fits, the message is kept where it
    // is.
    if (usable(named)) {
        end = SubmissionEnd::Move;
        dest = std::move(named);
    } else if (BagBool(image.props, PR_DELETE_AFTER_SUBMIT, false)
        || (sentmail && sentmail->Value.bin.cb == 0)) {
        // An empty PR_SENTMAIL_ENTRYID asks for no copy.
        end = SubmissionEnd::Delete;
    } else if (std::vector<BYTE> sent = BinaryProp(m_pStore, PR_IPM_SENTMAIL_ENTRYID);
               sent != parentId && usable(sent)) {
        // Reached when the sent-mail folder opens and the message is not in it already; one that
        // is stays there under Keep.
        end = SubmissionEnd::Move;
        dest = std::move(sent);
    }
    HRESULT hr = tlv::mapi::store::HrFinishSubmission(lpMessage, MSGFLAG_UNSENT | MSGFLAG_SUBMIT, end,
        static_cast<ULONG>(dest.size()), dest.empty() ? nullptr : reinterpret_cast<LPENTRYID>(dest.data()));
    // Not in the queue means that it was put away before, which is what was wanted, so no retry
    // follows.
    return hr == MAPI_E_NOT_IN_QUEUE ? S_OK : hr;
}

} // namespace tlv::mapi::postoffice
