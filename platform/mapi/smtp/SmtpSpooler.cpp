// The SMTP spooler: the window's thread side (hooks, pump) and the worker that sends.
#include "mapi/smtp/SmtpSpooler.h"

#include "mapi/MapiFlags.h"
#include "mapi/detail/HexText.h"
#include "mapi/mime/MimeCodec.h"
#include "mapi/mime/MimeProps.h"
#include "mapi/postoffice/Reports.h"
#include "mapi/postoffice/SessionStore.h"
#include "mapi/postoffice/StoreImage.h"
#include "mapi/postoffice/TransportProps.h"
#include "mapi/store/StoreProvider.h"

#include <atomic>
#include <ctime>
#include <random>

namespace tlv::mapi::smtp {

using namespace postoffice;

namespace {

std::atomic<long long> g_retryMs { 30000 };

FILETIME Now()
{
    unsigned long long t
        = (static_cast<unsigned long long>(std::time(nullptr)) + 11644473600ULL) * 10000000ULL;
    return FILETIME { static_cast<DWORD>(t), static_cast<DWORD>(t >> 32) };
}

std::vector<BYTE> BinaryProp(IMAPIProp* lpProp, ULONG ulPropTag)
{
    SizedSPropTagArray(1, tags) = { 1, { ulPropTag } };
    ULONG c = 0;
    LPSPropValue v = nullptr;
    std::vector<BYTE> out;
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

void CSmtpSpooler::SetRetryDelay(std::chrono::milliseconds delay)
{
    g_retryMs = delay.count();
}

CSmtpSpooler::CSmtpSpooler(IMAPISession* lpSession, std::string profile, SAccount account,
    std::string password, ReceiptPolicy receipts)
    : m_pSession(lpSession)
    , m_strProfile(std::move(profile))
    , m_account(std::move(account))
    , m_server(SendingServer(m_account, password))
    , m_receipts(receipts)
{
    m_worker = std::thread([this] { Worker(); });
}

CSmtpSpooler::~CSmtpSpooler()
{
    Logoff(false);
}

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
        m_fStop = true;
    }
    m_cv.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    if (m_pStore) {
        m_pStore->Release();
        m_pStore = nullptr;
    }
    m_pSession = nullptr;
}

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
    std::vector<BYTE> key = BinaryProp(lpMDB, PR_RECORD_KEY);
    return !key.empty() && key == m_storeKey;
}

SParty CSmtpSpooler::Self() const
{
    return SParty { m_account.displayName.empty() ? m_account.address : m_account.displayName, "SMTP",
        m_account.address, {}, MakeSearchKey("SMTP", m_account.address) };
}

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
    return S_OK;
}

void CSmtpSpooler::Submitted(ULONG cbEntryID, LPENTRYID lpEntryID)
{
    auto* pb = reinterpret_cast<BYTE*>(lpEntryID);
    m_pending.push_back({ std::vector<BYTE>(pb, pb + cbEntryID), {} });
}

bool CSmtpSpooler::Busy()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    bool due = false;
    auto now = std::chrono::steady_clock::now();
    for (const SPending& p : m_pending)
        due = due || p.notBefore <= now;
    return due || !m_jobs.empty() || !m_done.empty() || m_cBusy > 0;
}

void CSmtpSpooler::Queue(SJob job)
{
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_jobs.push_back(std::move(job));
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
            m_cv.wait(hold, [this] { return m_fStop || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        SDone done;
        if (job.kind == JobKind::Submission) {
            done.hr = HrSubmitMessage(m_server, m_account.address, job.image, done.submission);
        } else {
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

void CSmtpSpooler::Pump()
{
    if (FAILED(EnsureStore()))
        return;
    if (!m_fScanned) {
        // Submissions left in the outbox by an earlier session go out now.
        m_fScanned = true;
        std::vector<BYTE> outbox = BinaryProp(m_pStore, PR_IPM_OUTBOX_ENTRYID);
        ULONG type = 0;
        IMAPIFolder* lpFolder = nullptr;
        if (!outbox.empty()
            && SUCCEEDED(m_pStore->OpenEntry(static_cast<ULONG>(outbox.size()),
                reinterpret_cast<LPENTRYID>(outbox.data()), nullptr, 0, &type,
                reinterpret_cast<LPUNKNOWN*>(&lpFolder)))) {
            LPMAPITABLE lpTable = nullptr;
            if (SUCCEEDED(lpFolder->GetContentsTable(0, &lpTable))) {
                SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_MESSAGE_FLAGS } };
                LPSRowSet lpRows = nullptr;
                if (SUCCEEDED(
                        HrQueryAllRows(lpTable, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows))) {
                    for (ULONG i = 0; i < lpRows->cRows; ++i) {
                        const SPropValue* p = lpRows->aRow[i].lpProps;
                        if (p[0].ulPropTag != PR_ENTRYID || p[1].ulPropTag != PR_MESSAGE_FLAGS
                            || !(p[1].Value.l & MSGFLAG_SUBMIT))
                            continue;
                        std::vector<BYTE> eid(p[0].Value.bin.lpb, p[0].Value.bin.lpb + p[0].Value.bin.cb);
                        bool known = false;
                        for (const SPending& q : m_pending)
                            known = known || q.entryId == eid;
                        if (!known)
                            m_pending.push_back({ std::move(eid), {} });
                    }
                    FreeProws(lpRows);
                }
                lpTable->Release();
            }
            lpFolder->Release();
        }
    }
    auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < m_pending.size();) {
        if (m_pending[i].notBefore > now) {
            ++i;
            continue;
        }
        SPending p = std::move(m_pending[i]);
        m_pending.erase(m_pending.begin() + static_cast<long>(i));
        StartSubmission(p);
    }
    std::deque<SDone> done;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        done.swap(m_done);
    }
    for (SDone& d : done) {
        Finish(d);
        std::lock_guard<std::mutex> hold(m_mutex);
        --m_cBusy;
    }
}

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
    ULONG flags = 0;
    HRESULT hr
        = type == MAPI_MESSAGE ? HrReadMessageImage(lpMessage, job.image, &flags) : MAPI_E_INVALID_OBJECT;
    lpMessage->Release();
    if (FAILED(hr) || !(flags & MSGFLAG_SUBMIT))
        return;
    Queue(std::move(job));
}

void CSmtpSpooler::Finish(SDone& d)
{
    if (d.job.kind == JobKind::Receipt) {
        if (FAILED(d.hr) || !d.submission.result.fSent)
            tlv::mapi::Diagnostic("SMTP: a receipt could not be sent: " + d.submission.result.reply);
        return;
    }
    if (FAILED(d.hr)) {
        // The server could not take it at all: tried again later, nothing is reported yet.
        tlv::mapi::Diagnostic("SMTP: " + m_account.smtpHost + ": " + d.submission.result.reply);
        m_pending.push_back({ d.job.entryId,
            std::chrono::steady_clock::now() + std::chrono::milliseconds(g_retryMs.load()) });
        return;
    }
    for (const SMessageImage& report : d.submission.reports)
        if (FAILED(FileReport(report)))
            tlv::mapi::Diagnostic("SMTP: a non-delivery report could not be filed");
    ULONG type = 0;
    IMessage* lpMessage = nullptr;
    if (SUCCEEDED(m_pStore->OpenEntry(static_cast<ULONG>(d.job.entryId.size()),
            reinterpret_cast<LPENTRYID>(d.job.entryId.data()), nullptr, MAPI_MODIFY, &type,
            reinterpret_cast<LPUNKNOWN*>(&lpMessage)))) {
        if (FAILED(PutAway(lpMessage, d.job.image)))
            tlv::mapi::Diagnostic("SMTP: the sent message could not be put away");
        lpMessage->Release();
    }
}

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
    return hr == MAPI_E_NOT_IN_QUEUE ? S_OK : hr;
}

HRESULT CSmtpSpooler::FileReport(const SMessageImage& report)
{
    ULONG cb = 0;
    LPENTRYID lpEid = nullptr;
    LPSTR lpClass = nullptr;
    HRESULT hr = m_pStore->GetReceiveFolder(
        const_cast<LPSTR>(BagString(report.props, PR_MESSAGE_CLASS).c_str()), 0, &cb, &lpEid, &lpClass);
    MAPIFreeBuffer(lpClass);
    if (FAILED(hr) || !lpEid) {
        MAPIFreeBuffer(lpEid);
        return FAILED(hr) ? hr : MAPI_E_NOT_FOUND;
    }
    ULONG type = 0;
    IMAPIFolder* lpFolder = nullptr;
    hr = m_pStore->OpenEntry(cb, lpEid, nullptr, MAPI_MODIFY, &type, reinterpret_cast<LPUNKNOWN*>(&lpFolder));
    MAPIFreeBuffer(lpEid);
    if (FAILED(hr))
        return hr;
    IMessage* lpMessage = nullptr;
    hr = lpFolder->CreateMessage(nullptr, 0, &lpMessage);
    lpFolder->Release();
    if (FAILED(hr))
        return hr;
    SMessageImage copy;
    hr = CopyImage(report, copy);
    if (SUCCEEDED(hr)) {
        BagSetTime(copy.props, PR_MESSAGE_DELIVERY_TIME, Now());
        hr = HrWriteMessageImage(lpMessage, copy);
    }
    if (SUCCEEDED(hr)) {
        // A report arrives unread, as mail does.
        SPropValue flags {};
        flags.ulPropTag = PR_MESSAGE_FLAGS;
        flags.Value.l = 0;
        LPSPropProblemArray problems = nullptr;
        hr = lpMessage->SetProps(1, &flags, &problems);
        if (SUCCEEDED(hr) && problems && problems->cProblem > 0)
            hr = problems->aProblem[0].scode;
        MAPIFreeBuffer(problems);
    }
    if (SUCCEEDED(hr))
        hr = lpMessage->SaveChanges(0);
    lpMessage->Release();
    return hr;
}

bool CSmtpSpooler::Consent(const SMessageImage& original)
{
    return ConsentToReceipt(m_receipts,
        SReceiptQuestion { m_strProfile, BagString(original.props, PR_SUBJECT),
            BagString(original.props, PR_SENT_REPRESENTING_NAME, BagString(original.props, PR_SENDER_NAME)),
            BagString(original.props, PR_TLV_RECEIPT_TO) });
}

void CSmtpSpooler::Receipt(IMessage* lpMessage, ReportKind kind)
{
    SMessageImage original;
    if (FAILED(HrReadMessageImage(lpMessage, original, nullptr, AttachmentData::Omitted)))
        return;

    // Never a receipt about a report or a receipt; only where one was asked for, to its address.
    if (!IsReportRequested(original.props, kind))
        return;
    std::string name, address;
    if (!mime::FirstMailboxOf(BagString(original.props, PR_TLV_RECEIPT_TO), name, address)
        || !IsSafeAddress(address))
        return;
    if (kind == ReportKind::Receipt && !Consent(original))
        return;
    SReportRequest rq;
    rq.kind = kind;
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
