// The SMTP spooler: the window's thread side (hooks, pump) and the worker that sends.
#include "mapi/smtp/SmtpSpooler.h"

#include "mapi/MapiFlags.h"
#include "mapi/detail/HexText.h"
#include "mapi/mime/MimeCodec.h"
#include "mapi/mime/MimeProps.h"
#include "mapi/postoffice/OwedReports.h"
#include "mapi/postoffice/ReportFiling.h"
#include "mapi/postoffice/Reports.h"
#include "mapi/postoffice/SessionStore.h"
#include "mapi/postoffice/StoreImage.h"
#include "mapi/postoffice/TransportProps.h"
#include "mapi/store/StoreProvider.h"

#include <algorithm>

#include <atomic>
#include <ctime>
#include <random>

namespace tlv::mapi::smtp {

using namespace postoffice;

namespace {

// How often the outbox is looked at again for submissions another process left behind.
constexpr auto kScanInterval = std::chrono::seconds(30);

// A receipt the server could not take is tried again this many times, then dropped.
constexpr int kMaxReceiptTries = 8;

// Wall-clock time, because claims and retry states are stored with the message and another process
// must be able to compare them. Waits held in memory use steady_clock instead, which a change of
// the system time does not move.
std::int64_t Seconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

FILETIME FileTimeOf(std::int64_t seconds)
{
    // FILETIME counts 100 ns steps from 1601, so the seconds between 1601 and 1970 are added
    // before scaling: 0 becomes 116444736000000000. The casts then split the value into its low
    // and high halves.
    unsigned long long t = (static_cast<unsigned long long>(seconds) + 11644473600ULL) * 10000000ULL;
    return FILETIME { static_cast<DWORD>(t), static_cast<DWORD>(t >> 32) };
}

FILETIME Now()
{
    return FileTimeOf(Seconds());
}

std::vector<BYTE> BinaryProp(IMAPIProp* lpProp, ULONG ulPropTag)
{
    SizedSPropTagArray(1, tags) = { 1, { ulPropTag } };
    ULONG c = 0;
    LPSPropValue v = nullptr;
    std::vector<BYTE> out;
    // GetProps also succeeds with a warning when the property is missing, and then puts an error
    // tag in its place. Comparing the tag keeps that entry from being read as binary, so missing,
    // failed and zero-length values all come back as an empty vector.
    if (SUCCEEDED(lpProp->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, &v)) && c == 1
        && v[0].ulPropTag == ulPropTag)
        out.assign(v[0].Value.bin.lpb, v[0].Value.bin.lpb + v[0].Value.bin.cb);
    MAPIFreeBuffer(v);
    return out;
}

std::string DomainOf(const std::string& address)
{
    size_t at = address.find('@');
    return at == std::string::npos ? std::string("localhost") : address.substr(at + 1);
}

} // namespace

// Two threads share this object. The worker touches m_jobs and m_done under m_mutex and otherwise
// uses the server and account settings, which stay as they are set here; the store, its messages
// and the lists of waiting work belong to the thread that calls Pump. A submission goes from
// m_pending to m_jobs to m_done and is then finished by Pump, which may put it back in m_pending.
// m_server is built from m_account because the parameter has been moved from by then.
CSmtpSpooler::CSmtpSpooler(IMAPISession* lpSession, std::string profile, SAccount account,
    std::string password, ReceiptPolicy receipts)
    : m_pSession(lpSession)
    , m_strProfile(std::move(profile))
    , m_account(std::move(account))
    , m_server(SendingServer(m_account, password))
    , m_receipts(receipts)
{
    // Started in the body, once the initialiser list has set what the worker reads.
    m_worker = std::thread([this] { Worker(); });
}

CSmtpSpooler::~CSmtpSpooler()
{
    Logoff(false);
}

// An orderly logoff pumps for at most 6000 turns of 10 ms, about a minute plus the time spent in
// Pump itself. Mail still waiting for a later try does not hold it up, as Busy counts only work
// that is due. The destructor calls this again, so each step below copes with having been done
// before.
void CSmtpSpooler::Logoff(bool fOrderly)
{
    if (fOrderly) {
        // What was submitted goes out before the session ends.
        for (int i = 0; i < 6000 && Busy(); ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        // Set under the mutex, so that the worker cannot test the flag, miss the notification and
        // then sleep for good.
        m_fStop = true;
    }
    m_cv.notify_all();
    // The join can last as long as a send in progress, and jobs still queued are worked through
    // first.
    if (m_worker.joinable())
        m_worker.join();
    if (m_pStore) {
        m_pStore->Release();
        m_pStore = nullptr;
    }
    // From here on EnsureStore fails, which turns later Pump calls into no-ops.
    m_pSession = nullptr;
}

// Opens the default store on first use and keeps it until Logoff, with its record key for
// IsSessionStore. A failed open leaves nothing behind, so the next call tries again.
HRESULT CSmtpSpooler::EnsureStore()
{
    if (m_pStore)
        return S_OK;
    if (!m_pSession)
        return MAPI_E_END_OF_SESSION;
    if (HRESULT hr = HrOpenDefaultStore(m_pSession, &m_pStore); FAILED(hr))
        return hr;
    m_storeKey = BinaryProp(m_pStore, PR_RECORD_KEY);
    return S_OK;
}

bool CSmtpSpooler::IsSessionStore(IMsgStore* lpMDB)
{
    if (!lpMDB || FAILED(EnsureStore()))
        return false;
    // Compared by record key, since the same store opened twice gives different object pointers. A
    // store without a key never matches.
    std::vector<BYTE> key = BinaryProp(lpMDB, PR_RECORD_KEY);
    return !key.empty() && key == m_storeKey;
}

SParty CSmtpSpooler::Self() const
{
    return SParty { m_account.displayName.empty() ? m_account.address : m_account.displayName, "SMTP",
        m_account.address, {}, MakeSearchKey("SMTP", m_account.address) };
}

// Collects in stamp what a submission must carry; the message itself is only read. An existing
// submission ID is kept, and as the Internet message ID is derived from it, submitting the message
// again yields the same one.
HRESULT CSmtpSpooler::StampSubmission(IMessage* lpMessage, tlv::mapi::PropBag& stamp)
{
    std::vector<BYTE> id = BinaryProp(lpMessage, PR_MESSAGE_SUBMISSION_ID);
    if (id.empty()) {
        std::random_device rd;
        for (int i = 0; i < 16; ++i)
            id.push_back(static_cast<BYTE>(rd()));
        BagSetBinary(stamp, PR_MESSAGE_SUBMISSION_ID, id);
    }
    std::string messageId(1, '<');
    messageId += mapi::detail::HexText(id);
    messageId += '@';
    messageId += DomainOf(m_account.address);
    messageId += '>';
    BagSetString(stamp, PR_INTERNET_MESSAGE_ID, messageId);
    SParty self = Self();
    BagSetString(stamp, PR_SENDER_NAME, self.name);
    BagSetString(stamp, PR_SENDER_ADDRTYPE, "SMTP");
    BagSetString(stamp, PR_SENDER_EMAIL_ADDRESS, self.address);
    BagSetBinary(stamp, PR_SENDER_SEARCH_KEY, self.searchKey);
    BagSetString(stamp, PR_SENT_REPRESENTING_NAME, self.name);
    BagSetString(stamp, PR_SENT_REPRESENTING_ADDRTYPE, "SMTP");
    BagSetString(stamp, PR_SENT_REPRESENTING_EMAIL_ADDRESS, self.address);
    BagSetBinary(stamp, PR_SENT_REPRESENTING_SEARCH_KEY, self.searchKey);
    BagSetTime(stamp, PR_CLIENT_SUBMIT_TIME, Now());
    // The claim marks the message as this spooler's from the start, so that a live spooler in
    // another process leaves it alone.
    BagSetBinary(stamp, PR_TLV_SUBMITTER, EncodeClaim(m_token.Claimer(), Seconds()));
    // An empty value decodes to a fresh state, so failures from an earlier submission of the same
    // message do not count against this one.
    BagSetBinary(stamp, PR_TLV_SMTP_RETRY, {});
    return S_OK;
}

bool CSmtpSpooler::IsMine(const std::vector<BYTE>& claim) const
{
    SClaimer c;
    std::int64_t at = 0;
    // Only the claimer is compared, not the time of the claim; an empty or unreadable claim is
    // nobody's.
    return DecodeClaim(claim.data(), claim.size(), c, at) && c == m_token.Claimer();
}

// Takes over a submission whose claimer is gone (or that none claimed); false when another live
// spooler has it or took it over first.
bool CSmtpSpooler::TakeOver(IMessage* lpMessage, const std::vector<BYTE>& claim)
{
    std::int64_t now = Seconds();
    SClaimer c;
    std::int64_t at = 0;
    // An unreadable claim is treated like a missing one: the submission may be taken.
    if (!claim.empty() && DecodeClaim(claim.data(), claim.size(), c, at) && ClaimerAlive(c, at, now))
        return false;
    std::vector<BYTE> mine = EncodeClaim(m_token.Claimer(), now);
    // The claim as it was read goes along as the expected value, so that a spooler which changed
    // it in the meantime wins. SBinary has no const pointer, hence the cast.
    SBinary expected { static_cast<ULONG>(claim.size()), const_cast<BYTE*>(claim.data()) };
    SBinary next { static_cast<ULONG>(mine.size()), mine.data() };
    return tlv::mapi::store::HrClaimSubmission(lpMessage, PR_TLV_SUBMITTER, expected, next) == S_OK;
}

void CSmtpSpooler::Submitted(ULONG cbEntryID, LPENTRYID lpEntryID)
{
    auto* pb = reinterpret_cast<BYTE*>(lpEntryID);
    // The entry ID is copied, so the caller may free its own. The empty time makes it due at the
    // next Pump. No lock is taken, so this must run on the thread that calls Pump.
    m_pending.push_back({ std::vector<BYTE>(pb, pb + cbEntryID), {}, false });
}

// True while something can be done now: an entry that is due, a job queued or with the worker, or
// a result not yet applied. Entries whose time has not come are left out, or an orderly Logoff
// would wait for a retry that may be half an hour away.
bool CSmtpSpooler::Busy()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    bool due = false;
    auto now = std::chrono::steady_clock::now();
    for (const SPending& p : m_pending)
        due = due || p.notBefore <= now;
    for (const SLaterReceipt& r : m_laterReceipts)
        due = due || r.notBefore <= now;
    return due || !m_jobs.empty() || !m_done.empty() || m_cBusy > 0;
}

void CSmtpSpooler::Queue(SJob job)
{
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_jobs.push_back(std::move(job));
        // Counted up here and down only after Finish, which covers the time a job is with the
        // worker and in neither queue.
        ++m_cBusy;
    }
    m_cv.notify_one();
}

void CSmtpSpooler::Worker()
{
    for (;;) {
        SJob job;
        {
            std::unique_lock<std::mutex> hold(m_mutex);
            // Waking on m_fStop alone does not end the thread: it returns only when no job is
            // left.
            m_cv.wait(hold, [this] { return m_fStop || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Sending blocks on the network, so the mutex is free from here until the result is
        // stored.
        SDone done;
        if (job.kind == JobKind::Submission) {
            // The addresses in retry.done go along so that recipients dealt with in an earlier try
            // are not sent to again.
            done.hr
                = HrSubmitMessage(m_server, m_account.address, job.image, done.submission, job.retry.done);
        } else {
            // A receipt is encoded as it stands and goes out with the envelope prepared in
            // Receipt. If the encoding fails, nothing is sent and its error becomes the result.
            mime::SEncodeOptions options;
            options.bcc = mime::SEncodeOptions::Bcc::Omit;
            options.domain = DomainOf(m_account.address);
            std::string text;
            done.hr = mime::HrEncodeMime(job.image, text, options);
            if (SUCCEEDED(done.hr))
                done.hr = HrSmtpSubmit(m_server, job.envelope, text, done.submission.result);
        }
        done.job = std::move(job);
        std::lock_guard<std::mutex> hold(m_mutex);
        m_done.push_back(std::move(done));
    }
}

// Drives everything on the caller's thread: looks for stray submissions, starts what is due, then
// applies the worker's results. What the scan finds without a waiting time starts in this same
// call, while anything Finish puts back waits for a later one.
void CSmtpSpooler::Pump()
{
    if (FAILED(EnsureStore()))
        return;
    auto now = std::chrono::steady_clock::now();
    if (now >= m_nextScan) {
        // Submissions left in the outbox by an earlier session or a process that has gone.
        m_nextScan = now + kScanInterval;
        ScanOutbox();
    }
    // The index moves on only past entries that stay; erasing one brings the next into its place.
    for (size_t i = 0; i < m_pending.size();) {
        if (m_pending[i].notBefore > now) {
            ++i;
            continue;
        }
        SPending p = std::move(m_pending[i]);
        m_pending.erase(m_pending.begin() + static_cast<long>(i));
        StartSubmission(p);
    }
    for (size_t i = 0; i < m_laterReceipts.size();) {
        if (m_laterReceipts[i].notBefore > now) {
            ++i;
            continue;
        }
        SJob job = std::move(m_laterReceipts[i].job);
        m_laterReceipts.erase(m_laterReceipts.begin() + static_cast<long>(i));
        Queue(std::move(job));
    }
    std::deque<SDone> done;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        // Swapped out whole, so that the store work in Finish runs without the mutex and the
        // worker can go on delivering results.
        done.swap(m_done);
    }
    for (SDone& d : done) {
        Finish(d);
        std::lock_guard<std::mutex> hold(m_mutex);
        // Lowered after Finish, so that Busy stays true until the outcome is in the store.
        --m_cBusy;
    }
}

// Adds to m_pending the submitted messages in the outbox that this spooler is not already
// handling. Any failure just ends the scan, and Pump repeats it after the interval.
void CSmtpSpooler::ScanOutbox()
{
    std::vector<BYTE> outbox = BinaryProp(m_pStore, PR_IPM_OUTBOX_ENTRYID);
    ULONG type = 0;
    IMAPIFolder* lpFolder = nullptr;
    if (outbox.empty()
        || FAILED(
            m_pStore->OpenEntry(static_cast<ULONG>(outbox.size()), reinterpret_cast<LPENTRYID>(outbox.data()),
                nullptr, 0, &type, reinterpret_cast<LPUNKNOWN*>(&lpFolder))))
        return;
    LPMAPITABLE lpTable = nullptr;
    HRESULT hr = lpFolder->GetContentsTable(0, &lpTable);
    lpFolder->Release();
    if (FAILED(hr))
        return;
    SizedSPropTagArray(4, cols)
        = { 4, { PR_ENTRYID, PR_MESSAGE_FLAGS, PR_TLV_SUBMITTER, PR_TLV_SMTP_RETRY } };
    LPSRowSet lpRows = nullptr;
    hr = HrQueryAllRows(lpTable, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows);
    lpTable->Release();
    if (FAILED(hr))
        return;
    const std::int64_t now = Seconds();
    for (ULONG i = 0; i < lpRows->cRows; ++i) {
        const SPropValue* p = lpRows->aRow[i].lpProps;
        // The cells come in the order of cols, and a missing property shows as a different tag in
        // its place, so each tag is checked before its value is read.
        if (p[0].ulPropTag != PR_ENTRYID || p[1].ulPropTag != PR_MESSAGE_FLAGS
            || !(p[1].Value.l & MSGFLAG_SUBMIT))
            continue;
        std::vector<BYTE> eid(p[0].Value.bin.lpb, p[0].Value.bin.lpb + p[0].Value.bin.cb);
        if (std::any_of(
                m_pending.begin(), m_pending.end(), [&](const SPending& q) { return q.entryId == eid; }))
            continue;
        // Another live spooler's submission is its own.
        SClaimer c;
        std::int64_t at = 0;
        // Only a readable claim of another, still living claimer excludes the row. Rows with our
        // own claim, a dead one or none go on to the next check.
        if (p[2].ulPropTag == PR_TLV_SUBMITTER && DecodeClaim(p[2].Value.bin.lpb, p[2].Value.bin.cb, c, at)
            && ClaimerAlive(c, at, now) && !(c == m_token.Claimer()))
            continue;
        if (m_inFlight.count(eid))
            continue; // with the worker now
        SPending pending { std::move(eid), {}, false };
        if (p[3].ulPropTag == PR_TLV_SMTP_RETRY) {
            SRetryState retry = DecodeRetryState(
                std::vector<BYTE>(p[3].Value.bin.lpb, p[3].Value.bin.lpb + p[3].Value.bin.cb));
            // The stored time is wall clock and the waiting list runs on steady_clock, so only the
            // distance is carried over: a try due in 90 s waits 90 s from now. One already past is
            // due at once.
            if (retry.nextTry > now)
                pending.notBefore
                    = std::chrono::steady_clock::now() + std::chrono::seconds(retry.nextTry - now);
        }
        m_pending.push_back(std::move(pending));
    }
    FreeProws(lpRows);
}

// Reads the message into a job and hands it to the worker. An entry that cannot be opened, is no
// longer submitted or belongs to another spooler is dropped without a report.
void CSmtpSpooler::StartSubmission(const SPending& p)
{
    ULONG type = 0;
    IMessage* lpMessage = nullptr;
    if (FAILED(m_pStore->OpenEntry(static_cast<ULONG>(p.entryId.size()),
            reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(p.entryId.data())), nullptr, MAPI_MODIFY, &type,
            reinterpret_cast<LPUNKNOWN*>(&lpMessage))))
        return; // deleted meanwhile
    SJob job;
    job.kind = JobKind::Submission;
    job.entryId = p.entryId;
    job.fFreshDelay = p.fFreshDelay;
    ULONG flags = 0;
    HRESULT hr
        = type == MAPI_MESSAGE ? HrReadMessageImage(lpMessage, job.image, &flags) : MAPI_E_INVALID_OBJECT;
    // Checked again because the submission may have been withdrawn while the entry waited.
    bool go = SUCCEEDED(hr) && (flags & MSGFLAG_SUBMIT);
    // Claimed before it is taken: another live spooler's submission is left to it.
    if (go) {
        std::vector<BYTE> claim = BagBinary(job.image.props, PR_TLV_SUBMITTER);
        // Our own claim is enough; only a foreign or missing one has to be exchanged in the store.
        go = IsMine(claim) || TakeOver(lpMessage, claim);
    }
    // The worker gets the image only, so the message need not stay open during the send.
    lpMessage->Release();
    if (!go)
        return;
    // Read before the loop below removes it. The claim and the retry state are the spooler's own
    // bookkeeping and must not be part of the image that is sent.
    job.retry = DecodeRetryState(BagBinary(job.image.props, PR_TLV_SMTP_RETRY));
    for (ULONG tag : { PR_TLV_SUBMITTER, PR_TLV_SMTP_RETRY })
        job.image.props.Delete(tag);
    // Entered before the job is queued, so that a scan during the send does not start the message
    // a second time.
    m_inFlight.insert(job.entryId);
    Queue(std::move(job));
}

void CSmtpSpooler::Finish(SDone& d)
{
    if (d.job.kind == JobKind::Receipt) {
        FinishReceipt(d);
        return;
    }
    // Removed before anything can return early, or later scans would skip this message for the
    // rest of the session.
    m_inFlight.erase(d.job.entryId);
    ULONG type = 0;
    IMessage* lpMessage = nullptr;
    if (FAILED(m_pStore->OpenEntry(static_cast<ULONG>(d.job.entryId.size()),
            reinterpret_cast<LPENTRYID>(d.job.entryId.data()), nullptr, MAPI_MODIFY, &type,
            reinterpret_cast<LPUNKNOWN*>(&lpMessage))))
        return; // deleted while it was sent
    if (FAILED(d.hr) && !IsTemporaryFailure(d.hr)) {
        // Nothing of it can go, now or later (an attached file is missing, the sender is unusable).
        tlv::mapi::Diagnostic("SMTP: a message cannot be sent: " + d.submission.result.reply);
        std::vector<std::pair<std::string, std::string>> all;
        for (const SEnvelopeRecipient& r :
            EnvelopeOf(d.job.image, m_account.address, d.job.retry.done).recipients)
            all.emplace_back(r.address, d.submission.result.reply);
        GiveUp(lpMessage, d.job, all, MAPI_DIAG_INVALID_ARGUMENTS, d.submission.result.reply);
        lpMessage->Release();
        return;
    }
    std::vector<std::pair<std::string, std::string>> deferred;
    std::string why;
    // Nothing is known to have been accepted in this try, so done stays as it was and all
    // remaining recipients share one reason.
    if (FAILED(d.hr)) {
        // The server could not be reached or did not finish: every recipient left waits.
        why = m_account.smtpHost + ": " + d.submission.result.reply;
        for (const SEnvelopeRecipient& r :
            EnvelopeOf(d.job.image, m_account.address, d.job.retry.done).recipients)
            deferred.emplace_back(r.address, why);
    } else {
        for (const SMessageImage& report : d.submission.reports)
            if (FAILED(FileReport(report)))
                tlv::mapi::Diagnostic("SMTP: a non-delivery report could not be filed");
        // Added before Deferred stores the state, so that the next try, even in another session,
        // leaves these recipients out.
        for (const std::string& a : d.submission.done)
            d.job.retry.done.push_back(a);
        deferred = d.submission.deferred;
        if (!deferred.empty())
            why = deferred.front().second;
        if (std::any_of(d.submission.result.recipients.begin(), d.submission.result.recipients.end(),
                [](const SRecipientResult& r) { return r.fAccepted; })) {
            // The server takes mail again: what waits for it is tried now, its delays start over.
            for (SPending& p : m_pending) {
                // An empty time lies before any current one, so these entries are due at the next
                // Pump. The message being finished is not among them: if some of its recipients
                // are deferred, it is queued further down with its own delay.
                p.notBefore = {};
                p.fFreshDelay = true;
            }
        }
    }
    // Reached with nothing deferred also when recipients were refused for good: they have had
    // their reports, so the message is put away like one that was delivered.
    if (deferred.empty()) {
        if (FAILED(PutAway(lpMessage, d.job.image)))
            tlv::mapi::Diagnostic("SMTP: the sent message could not be put away");
    } else {
        Deferred(lpMessage, d.job, deferred, why);
    }
    lpMessage->Release();
}

// Some recipients could not be given the message for now: it waits (the state kept with it), or,
// once the first failure is older than the give-up interval, those recipients get reported.
void CSmtpSpooler::Deferred(IMessage* lpMessage, SJob& job,
    const std::vector<std::pair<std::string, std::string>>& deferred, const std::string& why)
{
    const std::int64_t now = Seconds();
    SRetryState& retry = job.retry;
    // A fresh delay restarts the count but not the give-up period. After five failures the sixth
    // waits 30 * 32 = 960 s, but with fFreshDelay set it counts as the first and waits 30 s.
    // firstFailure is kept in both cases.
    retry.failures = (job.fFreshDelay ? 0 : retry.failures) + 1;
    if (retry.firstFailure == 0)
        retry.firstFailure = now;
    retry.why = why;
    tlv::mapi::Diagnostic("SMTP: " + why);
    // Tested before a new try is planned. On the very first failure the difference is 0, so the
    // message waits unless the give-up interval is zero.
    if (now - retry.firstFailure >= GiveUpAfter().count()) {
        GiveUp(lpMessage, job, deferred, MAPI_DIAG_NO_DIAGNOSTIC,
            "The server " + m_account.smtpHost + " did not take the message after "
                + std::to_string(retry.failures) + " tries since "
                + FormatReportTime(FileTimeOf(retry.firstFailure)) + ": " + why);
        return;
    }
    std::chrono::seconds delay = RetryDelay(retry.failures);
    // Stored as wall-clock time so that a later session can work out what is left of the wait.
    retry.nextTry = now + delay.count();
    std::vector<BYTE> state = EncodeRetryState(retry);
    SPropValue v {};
    v.ulPropTag = PR_TLV_SMTP_RETRY;
    v.Value.bin = { static_cast<ULONG>(state.size()), state.data() };
    LPSPropProblemArray problems = nullptr;
    HRESULT hr = lpMessage->SetProps(1, &v, &problems);
    // SetProps can succeed as a whole and still reject the one property, so its problem entry is
    // turned into the result.
    if (SUCCEEDED(hr) && problems && problems->cProblem > 0)
        hr = problems->aProblem[0].scode;
    MAPIFreeBuffer(problems);
    // Kept open because Finish still holds the message and releases it.
    if (SUCCEEDED(hr))
        hr = lpMessage->SaveChanges(KEEP_OPEN_READWRITE);
    if (FAILED(hr))
        tlv::mapi::Diagnostic("SMTP: the retry state of a waiting message could not be saved");
    // Queued even when saving failed, so that this session tries again in any case.
    m_pending.push_back({ job.entryId, std::chrono::steady_clock::now() + delay, false });
}

// The recipients in failed will not get the message: each gets a non-delivery report with the
// reason, asked for or not (the sender must learn that it did not go), and the message goes back to
// being an unsent message in the outbox, to be sent again or thrown away.
void CSmtpSpooler::GiveUp(IMessage* lpMessage, const SJob& job,
    const std::vector<std::pair<std::string, std::string>>& failed, LONG diag, const std::string& why)
{
    // One report per address; a failure is logged and the loop goes on, so that the others still
    // get theirs.
    for (const auto& [address, text] : failed) {
        SMessageImage report;
        if (FAILED(BuildRefusal(job.image, m_account.address, m_account.smtpHost, address,
                MAPI_REASON_TRANSFER_FAILED, diag, why, report))
            || FAILED(FileReport(report)))
            tlv::mapi::Diagnostic("SMTP: a non-delivery report could not be filed");
    }
    // PutAway passes MSGFLAG_UNSENT as well; leaving it out here is what keeps the message an
    // unsent one.
    if (FAILED(tlv::mapi::store::HrFinishSubmission(
            lpMessage, MSGFLAG_SUBMIT, tlv::mapi::store::SubmissionEnd::Keep)))
        tlv::mapi::Diagnostic("SMTP: a message given up on could not be taken out of the queue");
}

void CSmtpSpooler::FinishReceipt(SDone& d)
{
    if (SUCCEEDED(d.hr) && d.submission.result.fSent)
        return;
    // When the transaction itself failed, its error decides. Otherwise the server answered for the
    // single recipient, and only a status of class 4, such as 4.2.2, is worth another try.
    bool temporary = FAILED(d.hr)
        ? IsTemporaryFailure(d.hr)
        : !d.submission.result.recipients.empty() && d.submission.result.recipients.front().status.cls == 4;
    // The count rises only for temporary failures. With a limit of 8, failures one to seven are
    // queued again and the eighth drops the receipt, which makes eight sends at most.
    if (temporary && ++d.job.failures < kMaxReceiptTries) {
        // Worked out before the job is moved into the list.
        auto when = std::chrono::steady_clock::now() + RetryDelay(d.job.failures);
        m_laterReceipts.push_back({ std::move(d.job), when });
        return;
    }
    tlv::mapi::Diagnostic("SMTP: a receipt could not be sent: " + d.submission.result.reply);
}

// Decides where a finished message goes. A sent-mail folder named on the message comes first, even
// before the wish to delete; then deletion, asked for directly or by an empty PR_SENTMAIL_ENTRYID;
// then the store's own sent-mail folder. If there is none, the message stays where it is.
HRESULT CSmtpSpooler::PutAway(IMessage* lpMessage, const SMessageImage& image)
{
    using tlv::mapi::store::SubmissionEnd;
    const SPropValue* sentmail = image.props.Find(PR_SENTMAIL_ENTRYID);
    std::vector<BYTE> dest;
    SubmissionEnd end = SubmissionEnd::Keep;
    if (sentmail && sentmail->Value.bin.cb > 0) {
        dest.assign(sentmail->Value.bin.lpb, sentmail->Value.bin.lpb + sentmail->Value.bin.cb);
        end = SubmissionEnd::Move;
    } else if (BagBool(image.props, PR_DELETE_AFTER_SUBMIT, false) || sentmail) {
        end = SubmissionEnd::Delete;
    } else if (std::vector<BYTE> sent = BinaryProp(m_pStore, PR_IPM_SENTMAIL_ENTRYID); !sent.empty()) {
        dest = std::move(sent);
        end = SubmissionEnd::Move;
    }
    HRESULT hr = tlv::mapi::store::HrFinishSubmission(lpMessage, MSGFLAG_UNSENT | MSGFLAG_SUBMIT, end,
        static_cast<ULONG>(dest.size()), dest.empty() ? nullptr : reinterpret_cast<LPENTRYID>(dest.data()));
    // A message no longer in the queue has nothing left to finish, so this counts as success.
    return hr == MAPI_E_NOT_IN_QUEUE ? S_OK : hr;
}

HRESULT CSmtpSpooler::FileReport(const SMessageImage& report)
{
    return HrFileReport(m_pStore, report);
}

// The question names the sender by PR_SENT_REPRESENTING_NAME, or by PR_SENDER_NAME when the former
// is missing.
bool CSmtpSpooler::Consent(const SMessageImage& original)
{
    return ConsentToReceipt(m_receipts,
        SReceiptQuestion { m_strProfile, BagString(original.props, PR_SUBJECT),
            BagString(original.props, PR_SENT_REPRESENTING_NAME, BagString(original.props, PR_SENDER_NAME)),
            BagString(original.props, PR_TLV_RECEIPT_TO) });
}

// Turns an owed report into a job for the worker. Nothing is returned to the caller: a report that
// is not owed, has no usable address, is declined or cannot be built simply ends here, and
// FinishReceipt deals with the outcome of the send.
void CSmtpSpooler::Receipt(IMessage* lpMessage, ReportKind kind)
{
    // Only one owed and not yet sent or declined (never about a report or a receipt), taken here
    // before anything else so that no other session sends it too; to the address it names.
    SMessageImage original;
    if (HrTakeOwedReport(lpMessage, kind, original) != S_OK)
        return;
    std::string name, address;
    // The address comes from the received message and will be part of an SMTP command, so it has
    // to pass the check first.
    if (!mime::FirstMailboxOf(BagString(original.props, PR_TLV_RECEIPT_TO), name, address)
        || !IsSafeAddress(address))
        return;
    // Only a read receipt asks for consent; a non-receipt goes out without a question.
    if (kind == ReportKind::Receipt && !Consent(original))
        return;
    SReportRequest rq;
    rq.kind = kind;
    // Points at the local image, so BuildReport must be called before this method returns.
    rq.original = &original;
    rq.subject = Self();
    rq.reporter = Self();
    rq.to = SParty { name, "SMTP", address, {}, MakeSearchKey("SMTP", address) };
    rq.when = Now();
    SJob job;
    job.kind = JobKind::Receipt;
    if (FAILED(BuildReport(rq, job.image)))
        return;
    // The notification goes where the message asked, which may not be its sender.
    BagSetString(job.image.props, PR_ORIGINAL_SENT_REPRESENTING_NAME, name);
    BagSetString(job.image.props, PR_ORIGINAL_SENT_REPRESENTING_EMAIL_ADDRESS, address);
    job.envelope.from = m_account.address;
    // Both flags false make it NOTIFY=NEVER, so a receipt that cannot be delivered does not bring
    // a delivery report back.
    job.envelope.recipients.push_back({ address, false, false });
    Queue(std::move(job));
}

void CSmtpSpooler::FirstRead(IMessage* lpMessage)
{
    Receipt(lpMessage, ReportKind::Receipt);
}

void CSmtpSpooler::DeletedUnread(IMessage* lpMessage)
{
    Receipt(lpMessage, ReportKind::NonReceipt);
}

} // namespace tlv::mapi::smtp
