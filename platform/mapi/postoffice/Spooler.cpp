// The session spooler: submission, collection and reports over the post office database.
#include "mapi/postoffice/Spooler.h"

#include "mapi/abook/AbEntryIds.h"
#include "mapi/abook/OneOff.h"
#include "mapi/postoffice/ContentSpool.h"
#include "mapi/postoffice/MessageCodec.h"
#include "mapi/postoffice/StoreImage.h"
#include "mapi/postoffice/TransportProps.h"
#include "mapi/postoffice/detail/Owners.h"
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

namespace {

std::atomic<long long> g_idleIntervalMs { 2000 };
std::atomic<long long> g_lockWaitMs { 0 };
std::atomic<long long> g_retryFirstMs { 1000 };
std::atomic<long long> g_retryCapMs { 300000 };
// A post office busy with another process is tried again soon: these delays double from the
// first to the cap, without counting as a refusal.
constexpr long long kBusyFirstMs = 20;
constexpr long long kBusyCapMs = 2000;

CSpooler::QueuedHook& QueuedHookRef()
{
    static CSpooler::QueuedHook hook;
    return hook;
}

using detail::Buffer;
using detail::Ref;

FILETIME FileTimeNow()
{
    using namespace std::chrono;
    auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    ULONGLONG t = static_cast<ULONGLONG>(since1970) + 116444736000000000ULL;
    return FILETIME { static_cast<DWORD>(t), static_cast<DWORD>(t >> 32) };
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Hex(const std::vector<BYTE>& b)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (BYTE x : b) {
        s.push_back(digits[x >> 4]);
        s.push_back(digits[x & 15]);
    }
    return s;
}

std::vector<BYTE> NewSubmissionId()
{
    std::random_device rd;
    std::vector<BYTE> id(16);
    for (BYTE& b : id)
        b = static_cast<BYTE>(rd());
    return id;
}

// The id of a report, derived from its original so that a submission repeated after a crash
// queues the same report once.
std::vector<BYTE> ReportSubmissionId(const std::vector<BYTE>& original, ReportKind kind, std::uint32_t n)
{
    std::vector<BYTE> id = original;
    id.push_back(static_cast<BYTE>(0xF0 | static_cast<int>(kind)));
    for (int i = 0; i < 4; ++i)
        id.push_back(static_cast<BYTE>(n >> (8 * i)));
    return id;
}

HRESULT GetOne(IMAPIProp* lpObj, ULONG ulPropTag, std::unique_ptr<SPropValue, Buffer>& out)
{
    LPSPropValue lpProp = nullptr;
    HRESULT hr = HrGetOneProp(lpObj, ulPropTag, &lpProp);
    out.reset(lpProp);
    return hr;
}

std::vector<BYTE> BinaryProp(IMAPIProp* lpObj, ULONG ulPropTag)
{
    std::unique_ptr<SPropValue, Buffer> v;
    if (FAILED(GetOne(lpObj, ulPropTag, v)) || !v || PROP_TYPE(v->ulPropTag) != PT_BINARY)
        return {};
    return std::vector<BYTE>(v->Value.bin.lpb, v->Value.bin.lpb + v->Value.bin.cb);
}

std::string FileName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SetPartyProps(tlv::mapi::PropBag& bag, ULONG name, ULONG entryId, ULONG addrType, ULONG email,
    ULONG searchKey, const SParty& p)
{
    BagSetString(bag, name, p.name);
    if (!p.entryId.empty())
        BagSetBinary(bag, entryId, p.entryId);
    BagSetString(bag, addrType, p.addrType);
    BagSetString(bag, email, p.address);
    BagSetBinary(bag, searchKey, p.searchKey);
}

} // namespace

void CSpooler::SetIdleInterval(std::chrono::milliseconds interval)
{
    g_idleIntervalMs = interval.count();
}

void CSpooler::SetLockWait(std::chrono::milliseconds wait)
{
    g_lockWaitMs = wait.count();
}

std::chrono::milliseconds CSpooler::LockWait()
{
    return std::chrono::milliseconds(g_lockWaitMs.load());
}

void CSpooler::SetRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds cap)
{
    g_retryFirstMs = first.count();
    g_retryCapMs = cap.count();
}

std::chrono::steady_clock::duration CSpooler::RetryDelay(int failures, bool busy) const
{
    long long first = busy ? kBusyFirstMs : g_retryFirstMs.load();
    long long cap = busy ? kBusyCapMs : g_retryCapMs.load();
    long long ms = first;
    for (int i = 1; i < failures && ms < cap; ++i)
        ms *= 2;
    return std::chrono::milliseconds(std::min(ms, cap));
}

void CSpooler::SetQueuedHook(QueuedHook hook)
{
    QueuedHookRef() = std::move(hook);
}

void CSpooler::MailQueued(const PoUid& uid, std::int64_t mailboxId)
{
    if (uid == m_po->Uid() && mailboxId == m_self.id)
        m_fCollectPending = true;
}

PoStatus CSpooler::Enqueue(const std::vector<SDelivery>& deliveries)
{
    // A copy that could not be put in the post office's form (its spool files not made, or too
    // large) has no bytes; nothing is queued without it.
    for (const SDelivery& d : deliveries)
        if (d.data.empty())
            return { PoError::Io,
                "a message cannot be made ready for the post office (" + m_po->Folder() + ")" };
    PoStatus st = m_po->Enqueue(deliveries);
    if (st && QueuedHookRef()) {
        std::vector<std::int64_t> mailboxes;
        for (const SDelivery& d : deliveries)
            mailboxes.push_back(d.mailboxId);
        QueuedHookRef()(m_po->Uid(), mailboxes);
    }
    return st;
}

CSpooler::CSpooler(IMAPISession* lpSession, std::string profileName, ReceiptPolicy receipts,
    std::unique_ptr<CPostOffice> po, SMailboxInfo self)
    : m_pSession(lpSession)
    , m_strProfile(std::move(profileName))
    , m_receipts(receipts)
    , m_po(std::move(po))
    , m_self(std::move(self))
{
}

CSpooler::~CSpooler()
{
    Logoff();
}

void CSpooler::Logoff()
{
    if (m_pStore) {
        m_pStore->Release();
        m_pStore = nullptr;
    }
    if (m_pAdrBook) {
        m_pAdrBook->Release();
        m_pAdrBook = nullptr;
    }
    m_fLoggedOff = true;
    m_pSession = nullptr;
}

SParty CSpooler::MailboxParty(const SMailboxInfo& m) const
{
    SParty p;
    p.name = m.displayName;
    p.addrType = "SMTP";
    p.address = m.address;
    p.entryId = abook::EncodeDirEntryId(m_po->Uid(), { abook::AbObject::MailUser, m.name });
    p.searchKey = MakeSearchKey(p.addrType, p.address);
    return p;
}

SParty CSpooler::SelfParty() const
{
    return MailboxParty(m_self);
}

SParty CSpooler::PostmasterParty() const
{
    SParty p;
    p.name = m_po->Name();
    p.addrType = "SMTP";
    p.address = "postmaster@" + m_po->Domain();
    p.searchKey = MakeSearchKey(p.addrType, p.address);
    return p;
}

IAddrBook* CSpooler::AddressBook()
{
    if (!m_pAdrBook && m_pSession)
        m_pSession->OpenAddressBook(0, nullptr, 0, &m_pAdrBook);
    return m_pAdrBook;
}

HRESULT CSpooler::EnsureStore()
{
    if (m_pStore)
        return S_OK;
    if (!m_pSession || m_fLoggedOff)
        return MAPI_E_END_OF_SESSION;
    LPMAPITABLE lpTable = nullptr;
    HRESULT hr = m_pSession->GetMsgStoresTable(0, &lpTable);
    if (FAILED(hr))
        return hr;
    Ref<IMAPITable> table(lpTable);
    SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_DEFAULT_STORE } };
    LPSRowSet lpRows = nullptr;
    if (FAILED(hr = HrQueryAllRows(table.get(), LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows)))
        return hr;
    std::unique_ptr<SRowSet, void (*)(LPSRowSet)> rows(lpRows, FreeProws);
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SPropValue* p = rows->aRow[i].lpProps;
        if (p[0].ulPropTag != PR_ENTRYID || p[1].ulPropTag != PR_DEFAULT_STORE || !p[1].Value.b)
            continue;
        hr = m_pSession->OpenMsgStore(0, p[0].Value.bin.cb, reinterpret_cast<LPENTRYID>(p[0].Value.bin.lpb),
            nullptr, MDB_WRITE, &m_pStore);
        if (FAILED(hr))
            return hr;
        m_storeKey = BinaryProp(m_pStore, PR_RECORD_KEY);
        return S_OK;
    }
    return MAPI_E_NOT_FOUND;
}

bool CSpooler::IsSessionStore(IMsgStore* lpMDB)
{
    if (FAILED(EnsureStore()) || !lpMDB)
        return false;
    std::vector<BYTE> key = BinaryProp(lpMDB, PR_RECORD_KEY);
    return !key.empty() && key == m_storeKey;
}

void CSpooler::Submitted(ULONG cbEntryID, LPENTRYID lpEntryID)
{
    m_retryAt = {};
    const BYTE* pb = reinterpret_cast<const BYTE*>(lpEntryID);
    PendingSubmission p;
    p.entryId.assign(pb, pb + cbEntryID);
    p.submitTime = FileTimeNow();
    m_submissions.push_back(std::move(p));
}

HRESULT CSpooler::StampSubmission(IMessage* lpMessage, tlv::mapi::PropBag& stamp)
{
    if (m_fLoggedOff)
        return MAPI_E_END_OF_SESSION;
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
        id = NewSubmissionId();
        BagSetBinary(stamp, PR_MESSAGE_SUBMISSION_ID, id);
        BagSetString(stamp, PR_INTERNET_MESSAGE_ID, "<" + Hex(id) + "@" + m_po->Domain() + ">");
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
    SBinary expected { static_cast<ULONG>(claim.size()), const_cast<BYTE*>(claim.data()) };
    SBinary next { static_cast<ULONG>(mine.size()), mine.data() };
    return tlv::mapi::store::HrClaimSubmission(lpMessage, PR_TLV_SUBMITTER, expected, next) == S_OK;
}

HRESULT CSpooler::Withdraw(ULONG cbEntryID, LPENTRYID lpEntryID)
{
    const BYTE* pb = reinterpret_cast<const BYTE*>(lpEntryID);
    std::vector<BYTE> eid(pb, pb + cbEntryID);
    auto it = std::find_if(m_submissions.begin(), m_submissions.end(),
        [&](const PendingSubmission& p) { return p.entryId == eid; });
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
    if (it != m_submissions.end())
        m_submissions.erase(it);
    return S_OK;
}

void CSpooler::FirstRead(IMessage* lpMessage)
{
    PendingReceipt r;
    r.kind = ReportKind::Receipt;
    r.when = FileTimeNow();
    r.entryId = BinaryProp(lpMessage, PR_ENTRYID);
    ULONG flags = 0;
    if (FAILED(HrReadMessageImage(lpMessage, r.original, &flags, AttachmentData::Omitted)))
        return;
    // Only a message delivered here, whose receipt is still owed, gets one.
    if (!(flags & MSGFLAG_RN_PENDING) || !r.original.props.Find(PR_MESSAGE_DELIVERY_TIME))
        return;
    m_receiptQueue.push_back(std::move(r));
}

void CSpooler::DeletedUnread(IMessage* lpMessage)
{
    PendingReceipt r;
    r.kind = ReportKind::NonReceipt;
    r.when = FileTimeNow();
    ULONG flags = 0;
    if (FAILED(HrReadMessageImage(lpMessage, r.original, &flags, AttachmentData::Omitted)))
        return;
    if (!(flags & MSGFLAG_NRN_PENDING) || !r.original.props.Find(PR_MESSAGE_DELIVERY_TIME))
        return;
    m_receiptQueue.push_back(std::move(r));
}

bool CSpooler::Busy() const
{
    bool submitting = !m_submissions.empty() && std::chrono::steady_clock::now() >= m_retryAt;
    bool receipts = !m_receiptQueue.empty() && std::chrono::steady_clock::now() >= m_receiptRetryAt;
    return submitting || receipts || m_fCollectPending || !m_fScanned;
}

void CSpooler::Flush()
{
    if (m_fLoggedOff || FAILED(EnsureStore()))
        return;
    // Bounded: a submission that cannot be queued now is retried by the next session's scan.
    for (size_t n = m_submissions.size() + m_receiptQueue.size(); n > 0; --n) {
        if (!m_submissions.empty())
            SubmitOne();
        else if (!m_receiptQueue.empty())
            ReceiptOne();
    }
}

void CSpooler::Pump()
{
    if (m_fLoggedOff || FAILED(EnsureStore()))
        return;
    // The store is shared with other processes too: the pump's calls on it wait no longer than
    // those on the post office.
    struct StoreWait {
        IMsgStore* store;
        explicit StoreWait(IMsgStore* s)
            : store(s)
        {
            tlv::mapi::store::HrSetStoreLockWait(store, static_cast<int>(g_lockWaitMs.load()));
        }
        ~StoreWait() { tlv::mapi::store::HrSetStoreLockWait(store, -1); }
    } wait(m_pStore);
    auto now = std::chrono::steady_clock::now();
    // Looked at again now and then: a submission whose sender has died since is taken over.
    if (!m_fScanned || (m_submissions.empty() && now >= m_nextScan)) {
        m_fScanned = true;
        m_nextScan = now + 5 * std::chrono::milliseconds(g_idleIntervalMs.load());
        ScanOutbox();
    }
    if (!m_submissions.empty() && now >= m_retryAt) {
        SubmitOne();
        return;
    }
    if (!m_receiptQueue.empty() && now >= m_receiptRetryAt) {
        ReceiptOne();
        return;
    }
    if (!m_fCollectPending && now < m_nextPoll)
        return;
    m_fCollectPending = CollectOne();
    if (!m_fCollectPending)
        m_nextPoll = std::max(m_nextPoll, now + std::chrono::milliseconds(g_idleIntervalMs.load()));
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
        std::vector<BYTE> eid(p[0].Value.bin.lpb, p[0].Value.bin.lpb + p[0].Value.bin.cb);
        bool known = false;
        for (const auto& s : m_submissions)
            known = known || s.entryId == eid;
        if (known)
            continue;
        // Another live spooler's submission is its own; SubmitOne takes over the others.
        SClaimer c;
        std::int64_t at = 0;
        if (p[2].ulPropTag == PR_TLV_SUBMITTER && DecodeClaim(p[2].Value.bin.lpb, p[2].Value.bin.cb, c, at)
            && !(c == m_po->Claimer()) && ClaimerAlive(c, at, now))
            continue;
        PendingSubmission s;
        s.entryId = std::move(eid);
        s.submitTime = FileTimeNow();
        m_submissions.push_back(std::move(s));
    }
}

HRESULT CSpooler::OpenFolder(const std::vector<BYTE>& entryId, IMAPIFolder** lppFolder)
{
    *lppFolder = nullptr;
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    HRESULT hr = m_pStore->OpenEntry(static_cast<ULONG>(entryId.size()),
        entryId.empty() ? nullptr : reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(entryId.data())), nullptr,
        MAPI_MODIFY, &ulType, &lpUnk);
    if (FAILED(hr))
        return hr;
    if (ulType != MAPI_FOLDER) {
        lpUnk->Release();
        return MAPI_E_INVALID_ENTRYID;
    }
    *lppFolder = static_cast<IMAPIFolder*>(lpUnk);
    return S_OK;
}

void CSpooler::RouteAddress(const tlv::mapi::PropBag& recipient, const std::string& addrType,
    const std::string& address, std::vector<Route>& routes)
{
    Route r;
    r.recipientType = BagLong(recipient, PR_RECIPIENT_TYPE, MAPI_TO);
    r.party.name = BagString(recipient, PR_DISPLAY_NAME, address);
    r.party.addrType = addrType;
    r.party.address = address;
    r.party.entryId = BagBinary(recipient, PR_ENTRYID);
    r.ndrReason = MAPI_REASON_TRANSFER_IMPOSSIBLE;
    if (address.empty()) {
        r.ndrDiag = MAPI_DIAG_OR_NAME_UNRECOGNIZED;
        r.why = "The name \"" + r.party.name + "\" was not resolved to an address.";
        routes.push_back(std::move(r));
        return;
    }
    r.party.searchKey = MakeSearchKey(addrType, address);
    size_t at = address.rfind('@');
    if (Lower(addrType) != "smtp" || at == std::string::npos) {
        r.ndrDiag = MAPI_DIAG_NO_BILATERAL_AGREEMENT;
        r.why = "There is no route to the address " + addrType + ":" + address + ".";
        routes.push_back(std::move(r));
        return;
    }
    std::string local = address.substr(0, at), domain = address.substr(at + 1);
    if (Lower(domain) != Lower(m_po->Domain())) {
        r.ndrDiag = MAPI_DIAG_NO_BILATERAL_AGREEMENT;
        r.why = "There is no route to the mail domain " + domain + ": the post office " + m_po->Name()
            + " delivers only to " + m_po->Domain() + ".";
        routes.push_back(std::move(r));
        return;
    }
    SMailboxInfo mb;
    if (!m_po->FindMailbox(local, mb)) {
        r.ndrDiag = MAPI_DIAG_OR_NAME_UNRECOGNIZED;
        r.why = "The post office " + m_po->Name() + " has no mailbox named \"" + local
            + "\" (unknown recipient).";
    } else if (!mb.enabled) {
        r.ndrDiag = MAPI_DIAG_RECIPIENT_UNAVAILABLE;
        r.why = "The mailbox \"" + mb.name + "\" is disabled at the post office " + m_po->Name() + ".";
    } else {
        r.mailboxId = mb.id;
        // Reports name a delivered recipient as the post office knows the mailbox.
        r.party.name = mb.displayName;
        r.party.address = mb.address;
        r.party.searchKey = MakeSearchKey(addrType, mb.address);
        if (r.party.entryId.empty())
            r.party.entryId = MailboxParty(mb).entryId;
        r.ndrReason = r.ndrDiag = 0;
    }
    routes.push_back(std::move(r));
}

void CSpooler::ExpandList(const tlv::mapi::PropBag& recipient, int depth,
    std::vector<std::vector<BYTE>>& seen, std::vector<Route>& routes)
{
    std::vector<BYTE> eid = BagBinary(recipient, PR_ENTRYID);
    auto fail = [&](const std::string& why) {
        Route r;
        r.recipientType = BagLong(recipient, PR_RECIPIENT_TYPE, MAPI_TO);
        r.party.name = BagString(recipient, PR_DISPLAY_NAME, "distribution list");
        r.party.entryId = eid;
        r.ndrReason = MAPI_REASON_TRANSFER_IMPOSSIBLE;
        r.ndrDiag = MAPI_DIAG_DL_EXPANSION_FAILURE;
        r.why = why;
        routes.push_back(std::move(r));
    };
    for (const auto& s : seen)
        if (s == eid)
            return; // a list that contains itself is expanded once
    seen.push_back(eid);
    IAddrBook* ab = AddressBook();
    if (eid.empty() || !ab || depth > 8) {
        fail(
            "The distribution list \"" + BagString(recipient, PR_DISPLAY_NAME) + "\" could not be expanded.");
        return;
    }
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    if (FAILED(ab->OpenEntry(static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()), nullptr,
            0, &ulType, &lpUnk))
        || ulType != MAPI_DISTLIST) {
        if (lpUnk)
            lpUnk->Release();
        fail("The distribution list \"" + BagString(recipient, PR_DISPLAY_NAME) + "\" could not be opened.");
        return;
    }
    Ref<IMAPIContainer> list(static_cast<IMAPIContainer*>(lpUnk));
    LPMAPITABLE lpTable = nullptr;
    LPSRowSet lpRows = nullptr;
    if (FAILED(list->GetContentsTable(0, &lpTable))) {
        fail("The members of the distribution list \"" + BagString(recipient, PR_DISPLAY_NAME)
            + "\" cannot be read.");
        return;
    }
    Ref<IMAPITable> table(lpTable);
    SizedSPropTagArray(6, cols) = { 6,
        { PR_ENTRYID, PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_OBJECT_TYPE, PR_DISPLAY_TYPE } };
    if (FAILED(HrQueryAllRows(table.get(), LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows))) {
        fail("The members of the distribution list \"" + BagString(recipient, PR_DISPLAY_NAME)
            + "\" cannot be read.");
        return;
    }
    std::unique_ptr<SRowSet, void (*)(LPSRowSet)> rows(lpRows, FreeProws);
    for (ULONG i = 0; i < rows->cRows; ++i) {
        tlv::mapi::PropBag member;
        for (ULONG j = 0; j < rows->aRow[i].cValues; ++j)
            if (PROP_TYPE(rows->aRow[i].lpProps[j].ulPropTag) != PT_ERROR)
                member.Set(rows->aRow[i].lpProps[j]);
        // Members go with the list's recipient type.
        BagSetLong(member, PR_RECIPIENT_TYPE, BagLong(recipient, PR_RECIPIENT_TYPE, MAPI_TO));
        RouteOne(member, depth + 1, seen, routes);
    }
}

void CSpooler::RouteOne(const tlv::mapi::PropBag& rcpt, int depth, std::vector<std::vector<BYTE>>& seen,
    std::vector<Route>& routes)
{
    std::string addrType = BagString(rcpt, PR_ADDRTYPE);
    std::string address = BagString(rcpt, PR_EMAIL_ADDRESS);
    std::vector<BYTE> eid = BagBinary(rcpt, PR_ENTRYID);
    bool isList = BagLong(rcpt, PR_OBJECT_TYPE, 0) == static_cast<LONG>(MAPI_DISTLIST)
        || Lower(addrType) == "mapipdl";
    if (!isList && address.empty() && !eid.empty()) {
        abook::SOneOff oneOff;
        abook::SDirRef dir;
        if (abook::DecodeOneOffEntryId(eid.data(), eid.size(), oneOff)) {
            addrType = oneOff.strAddrType;
            address = oneOff.strAddress;
        } else if (abook::DecodeDirEntryId(m_po->Uid(), eid.data(), eid.size(), dir)
            && dir.type == abook::AbObject::MailUser) {
            addrType = "SMTP";
            address = dir.strMailbox + "@" + m_po->Domain();
        } else if (IAddrBook* ab = AddressBook()) {
            ULONG ulType = 0;
            LPUNKNOWN lpUnk = nullptr;
            if (SUCCEEDED(ab->OpenEntry(static_cast<ULONG>(eid.size()),
                    reinterpret_cast<LPENTRYID>(eid.data()), nullptr, 0, &ulType, &lpUnk))) {
                Ref<IMAPIProp> entry(static_cast<IMAPIProp*>(lpUnk));
                if (ulType == MAPI_DISTLIST) {
                    isList = true;
                } else {
                    std::unique_ptr<SPropValue, Buffer> v;
                    if (SUCCEEDED(GetOne(entry.get(), PR_ADDRTYPE, v)) && v && v->ulPropTag == PR_ADDRTYPE)
                        addrType = v->Value.lpszA;
                    if (SUCCEEDED(GetOne(entry.get(), PR_EMAIL_ADDRESS, v)) && v
                        && v->ulPropTag == PR_EMAIL_ADDRESS)
                        address = v->Value.lpszA;
                }
            }
        }
    }
    if (isList)
        ExpandList(rcpt, depth, seen, routes);
    else
        RouteAddress(rcpt, addrType.empty() ? std::string("SMTP") : addrType, address, routes);
}

void CSpooler::RouteRecipients(const SMessageImage& image, std::vector<Route>& routes)
{
    std::vector<std::vector<BYTE>> seen;
    for (const tlv::mapi::PropBag& rcpt : image.recipients)
        RouteOne(rcpt, 0, seen, routes);
}

bool CSpooler::ResolveByRef(SMessageImage& image, std::string& why, CContentBatch& content)
{
    for (SAttachmentImage& a : image.attachments) {
        LONG method = BagLong(a.props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
        if (method != static_cast<LONG>(ATTACH_BY_REFERENCE)
            && method != static_cast<LONG>(ATTACH_BY_REF_RESOLVE)
            && method != static_cast<LONG>(ATTACH_BY_REF_ONLY))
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
        BagSetLong(a.props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
        a.props.Delete(PR_ATTACH_DATA_BIN);
        a.content = ref;
        if (!a.props.Find(PR_ATTACH_FILENAME))
            BagSetString(a.props, PR_ATTACH_FILENAME, FileName(path));
        if (!a.props.Find(PR_ATTACH_LONG_FILENAME))
            BagSetString(a.props, PR_ATTACH_LONG_FILENAME, FileName(path));
        // The sender's own path means nothing to the recipients.
        a.props.Delete(PR_ATTACH_PATHNAME);
    }
    return true;
}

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
        for (const SPropValue& v : values)
            image.props.Set(v);
    }
    std::vector<BYTE> subId = BagBinary(image.props, PR_MESSAGE_SUBMISSION_ID);

    std::vector<Route> routes;
    RouteRecipients(image, routes);
    std::string attachWhy;
    SMessageImage outgoing;
    CopyImage(image, outgoing);
    if (!ResolveByRef(outgoing, attachWhy, content) || !LimitToTheQueue(outgoing, image, attachWhy)) {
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
        if (st.error != PoError::Locked && p.failures + 1 >= kMaxSubmitFailures) {
            p.why = st.text;
            GiveUp(message.get(), image, p);
            return true;
        }
        SubmitFailed(std::move(p), st);
        return false;
    }
    content.Commit();
    p.queued = true;
    if (FAILED(AfterSubmission(message.get(), flags, image))) {
        Diagnostic("Post office: the sent message could not be put away; it is tried again");
        SubmitFailed(std::move(p), { PoError::Io, "the sent message could not be put away" });
    }
    return true;
}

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
    if (FAILED(tlv::mapi::store::HrFinishSubmission(
            lpMessage, MSGFLAG_SUBMIT, tlv::mapi::store::SubmissionEnd::Keep)))
        Diagnostic("Post office: a message given up on could not be taken out of the queue");
}

HRESULT CSpooler::DeliverLocally(const SMessageImage& report)
{
    SMessageImage image;
    CopyImage(report, image);
    BagSetTime(image.props, PR_MESSAGE_DELIVERY_TIME, FileTimeNow());
    IMAPIFolder* lpFolder = nullptr;
    HRESULT hr = OpenReceiveFolder(BagString(image.props, PR_MESSAGE_CLASS), &lpFolder);
    if (FAILED(hr))
        return hr;
    Ref<IMAPIFolder> folder(lpFolder);
    LPMESSAGE lpMessage = nullptr;
    if (FAILED(hr = folder->CreateMessage(nullptr, 0, &lpMessage)))
        return hr;
    Ref<IMessage> message(lpMessage);
    hr = HrWriteMessageImage(message.get(), image);
    SPropValue f {};
    f.ulPropTag = PR_MESSAGE_FLAGS;
    f.Value.l = 0;
    if (SUCCEEDED(hr))
        hr = message->SetProps(1, &f, nullptr);
    if (SUCCEEDED(hr))
        hr = message->SaveChanges(0);
    return hr;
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
    if (usable(named)) {
        end = SubmissionEnd::Move;
        dest = std::move(named);
    } else if (BagBool(image.props, PR_DELETE_AFTER_SUBMIT, false)
        || (sentmail && sentmail->Value.bin.cb == 0)) {
        // An empty PR_SENTMAIL_ENTRYID asks for no copy.
        end = SubmissionEnd::Delete;
    } else if (std::vector<BYTE> sent = BinaryProp(m_pStore, PR_IPM_SENTMAIL_ENTRYID);
               sent != parentId && usable(sent)) {
        end = SubmissionEnd::Move;
        dest = std::move(sent);
    }
    HRESULT hr = tlv::mapi::store::HrFinishSubmission(lpMessage, MSGFLAG_UNSENT | MSGFLAG_SUBMIT, end,
        static_cast<ULONG>(dest.size()), dest.empty() ? nullptr : reinterpret_cast<LPENTRYID>(dest.data()));
    return hr == MAPI_E_NOT_IN_QUEUE ? S_OK : hr;
}

HRESULT CSpooler::OpenReceiveFolder(const std::string& messageClass, IMAPIFolder** lppFolder)
{
    // The registered folder for a class, and the class it was registered for ("" for the default).
    auto lookup = [this](const std::string& cls, std::vector<BYTE>& eid, std::string& explicitClass) {
        ULONG cb = 0;
        LPENTRYID lpEid = nullptr;
        LPSTR lpClass = nullptr;
        if (FAILED(m_pStore->GetReceiveFolder(cls.c_str(), 0, &cb, &lpEid, &lpClass)) || !lpEid) {
            MAPIFreeBuffer(lpClass);
            return false;
        }
        eid.assign(reinterpret_cast<BYTE*>(lpEid), reinterpret_cast<BYTE*>(lpEid) + cb);
        explicitClass = lpClass ? lpClass : "";
        MAPIFreeBuffer(lpEid);
        MAPIFreeBuffer(lpClass);
        return true;
    };
    std::vector<BYTE> eid;
    std::string explicitClass;
    bool found = lookup(messageClass, eid, explicitClass);
    // A report without a registration of its own goes where the class it reports on goes
    // ("REPORT.IPM.Note.DR" beside "IPM.Note" mail), so reports land beside the user's mail.
    constexpr std::string_view reportPrefix = "REPORT.";
    bool report = messageClass.size() > reportPrefix.size()
        && std::equal(reportPrefix.begin(), reportPrefix.end(), messageClass.begin(),
            [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); });
    if (report && (!found || explicitClass.empty())) {
        std::vector<BYTE> reported;
        std::string reportedClass;
        if (lookup(messageClass.substr(reportPrefix.size()), reported, reportedClass)) {
            eid = std::move(reported);
            found = true;
        }
    }
    // Without a receive folder the mail goes to the store's root rather than nowhere.
    if (found && !eid.empty() && SUCCEEDED(OpenFolder(eid, lppFolder)))
        return S_OK;
    return OpenFolder({}, lppFolder);
}

// Whether a collection of q that ended before the queue learnt of it left its copy in the store:
// only messages made since its first attempt are looked at, wherever they are now.
bool CSpooler::StoreHoldsSubmission(const SQueuedMessage& q, bool& fHolds)
{
    SBinary value { static_cast<ULONG>(q.submissionId.size()), const_cast<BYTE*>(q.submissionId.data()) };
    return SUCCEEDED(tlv::mapi::store::HrFindDeliveredMessage(
        m_pStore, q.storeSeq, PR_MESSAGE_SUBMISSION_ID, value, &fHolds));
}

bool CSpooler::CollectOne()
{
    auto failed = [this](bool busy) {
        ++m_cCollectFailures;
        m_nextPoll = std::chrono::steady_clock::now() + RetryDelay(m_cCollectFailures, busy);
        return false;
    };
    std::int64_t storeSeq = 0;
    if (FAILED(tlv::mapi::store::HrGetStoreChangeSeq(m_pStore, &storeSeq)))
        return failed(false);
    std::vector<std::int64_t> waiting;
    for (const auto& [id, retry] : m_messageRetries)
        if (std::chrono::steady_clock::now() < retry.notBefore)
            waiting.push_back(id);
    SQueuedMessage q;
    ClaimResult claim = ClaimResult::Empty;
    if (PoStatus st = m_po->ClaimNext(m_self.id, storeSeq, q, claim, waiting); !st) {
        if (st.error != PoError::Locked)
            Diagnostic("Post office: " + st.text);
        return failed(st.error == PoError::Locked);
    }
    if (claim != ClaimResult::Claimed) {
        m_cCollectFailures = 0;
        return false;
    }
    // Until the store has kept it, the message goes back to the queue on every way out.
    bool kept = false;
    struct Release {
        CPostOffice& po;
        std::int64_t id;
        bool& kept;
        ~Release()
        {
            if (!kept)
                po.ReleaseClaim(id);
        }
    } release { *m_po, q.id, kept };
    SMessageImage image;
    if (DecodeError e = DecodeMessage(q.data.data(), q.data.size(), image); e != DecodeError::None) {
        // It can never be delivered; leaving it would block the mailbox for good.
        Diagnostic(std::string("Post office: a queued message is damaged (") + DecodeErrorName(e)
            + ") and is dropped");
        kept = m_po->Dequeue(q.id).ok();
        return true;
    }
    std::string cls = BagString(image.props, PR_MESSAGE_CLASS, "IPM.Note");
    IMAPIFolder* lpFolder = nullptr;
    if (FAILED(OpenReceiveFolder(cls, &lpFolder)))
        return failed(false);
    Ref<IMAPIFolder> folder(lpFolder);
    // A collection that ended before the queue learnt of it may have saved the message already.
    if (q.attempts > 0) {
        bool holds = false;
        if (!StoreHoldsSubmission(q, holds))
            return failed(false);
        if (holds) {
            kept = true;
            bool removed = false;
            if (PoStatus st = m_po->Dequeue(q.id, &removed); !st)
                Diagnostic("Post office: " + st.text);
            else if (removed)
                ReleaseContent(*m_po, image);
            return true;
        }
    }

    FILETIME now = FileTimeNow();
    SParty self = SelfParty();
    BagSetTime(image.props, PR_MESSAGE_DELIVERY_TIME, now);
    SetPartyProps(image.props, PR_RECEIVED_BY_NAME, PR_RECEIVED_BY_ENTRYID, PR_RECEIVED_BY_ADDRTYPE,
        PR_RECEIVED_BY_EMAIL_ADDRESS, PR_RECEIVED_BY_SEARCH_KEY, self);
    SetPartyProps(image.props, PR_RCVD_REPRESENTING_NAME, PR_RCVD_REPRESENTING_ENTRYID,
        PR_RCVD_REPRESENTING_ADDRTYPE, PR_RCVD_REPRESENTING_EMAIL_ADDRESS, PR_RCVD_REPRESENTING_SEARCH_KEY,
        self);
    bool toMe = false, ccMe = false, recipMe = false;
    for (const tlv::mapi::PropBag& r : image.recipients) {
        bool me = Lower(BagString(r, PR_EMAIL_ADDRESS)) == Lower(m_self.address);
        if (!me) {
            std::vector<BYTE> eid = BagBinary(r, PR_ENTRYID);
            abook::SDirRef dir;
            me = !eid.empty() && abook::DecodeDirEntryId(m_po->Uid(), eid.data(), eid.size(), dir)
                && Lower(dir.strMailbox) == Lower(m_self.name);
        }
        if (!me)
            continue;
        LONG type = BagLong(r, PR_RECIPIENT_TYPE, 0);
        toMe = toMe || type == static_cast<LONG>(MAPI_TO);
        ccMe = ccMe || type == static_cast<LONG>(MAPI_CC);
        recipMe = recipMe || type == static_cast<LONG>(MAPI_TO) || type == static_cast<LONG>(MAPI_CC)
            || type == static_cast<LONG>(MAPI_BCC);
    }
    BagSetBool(image.props, PR_MESSAGE_TO_ME, toMe);
    BagSetBool(image.props, PR_MESSAGE_CC_ME, ccMe);
    BagSetBool(image.props, PR_MESSAGE_RECIP_ME, recipMe);

    LPMESSAGE lpMessage = nullptr;
    if (FAILED(folder->CreateMessage(nullptr, 0, &lpMessage)))
        return false;
    Ref<IMessage> message(lpMessage);
    CContentSpool spool(m_po->Folder());
    HRESULT hr = HrWriteMessageImage(message.get(), image, &spool);
    // Unread and sent; a receipt or non-receipt asked for is owed until it is sent.
    LONG flags = 0;
    if (!IsReportClass(cls)) {
        if (BagBool(image.props, PR_READ_RECEIPT_REQUESTED, false))
            flags |= MSGFLAG_RN_PENDING;
        if (BagBool(image.props, PR_NON_RECEIPT_NOTIFICATION_REQUESTED, false))
            flags |= MSGFLAG_NRN_PENDING;
    }
    SPropValue f {};
    f.ulPropTag = PR_MESSAGE_FLAGS;
    f.Value.l = flags;
    if (SUCCEEDED(hr))
        hr = message->SetProps(1, &f, nullptr);
    if (SUCCEEDED(hr))
        hr = message->SaveChanges(KEEP_OPEN_READWRITE);
    if (FAILED(hr)) {
        Diagnostic("Post office: a message could not be saved in the store; it stays queued");
        if (hr == MAPI_E_BUSY)
            return failed(true);
        // This message waits; the others are collected meanwhile.
        if (m_messageRetries.size() > 1000)
            m_messageRetries.clear();
        SRetry& retry = m_messageRetries[q.id];
        ++retry.failures;
        retry.notBefore = std::chrono::steady_clock::now() + RetryDelay(retry.failures, false);
        return true;
    }
    m_messageRetries.erase(q.id);
    // Only now that the store holds it may the queue let it go; if that fails, the next
    // collection finds the copy and does not save it again.
    kept = true;
    m_cCollectFailures = 0;
    bool removed = false;
    if (PoStatus st = m_po->Dequeue(q.id, &removed); !st)
        Diagnostic("Post office: " + st.text);
    else if (removed) // its spool links are its own
        ReleaseContent(*m_po, image);

    // The store announces the new message (fnevNewMail) itself when it saves an unread message
    // that was not composed in it.
    return true;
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
    switch (m_receipts) {
    case ReceiptPolicy::Always:
        return true;
    case ReceiptPolicy::Never:
        return false;
    case ReceiptPolicy::Ask:
        break;
    }
    const ReceiptDialogFn& dialog = GetReceiptDialog();
    if (!dialog)
        return false;
    SReceiptQuestion q { m_strProfile, BagString(r.original.props, PR_SUBJECT),
        BagString(r.original.props, PR_SENDER_NAME), BagString(r.original.props, PR_SENDER_EMAIL_ADDRESS) };
    ReceiptAnswer answer = ReceiptAnswer::DontSend;
    bool remember = false;
    if (FAILED(dialog(0, q, answer, remember)))
        return false;
    if (remember) {
        m_receipts = answer == ReceiptAnswer::Send ? ReceiptPolicy::Always : ReceiptPolicy::Never;
        tlv::mapi::ProfileFile file;
        if (SUCCEEDED(file.Load()) && file.Find(m_strProfile)) {
            tlv::mapi::ProfileConfig profile = *file.Find(m_strProfile);
            profile.settings[kReceiptsSetting] = answer == ReceiptAnswer::Send ? "always" : "never";
            bool wasDefault = file.DefaultProfile() == m_strProfile;
            if (SUCCEEDED(file.Remove(m_strProfile)) && SUCCEEDED(file.Add(profile))) {
                if (wasDefault)
                    file.SetDefault(m_strProfile);
                file.Save();
            }
        }
    }
    return answer == ReceiptAnswer::Send;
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
    if (r.kind == ReportKind::Receipt && !r.asked) {
        bool consent = ConsentToReceipt(r);
        r.asked = true;
        // Asked once: the receipt is no longer owed, whatever the answer.
        if (!r.entryId.empty()) {
            ULONG ulType = 0;
            LPUNKNOWN lpUnk = nullptr;
            if (SUCCEEDED(m_pStore->OpenEntry(static_cast<ULONG>(r.entryId.size()),
                    reinterpret_cast<LPENTRYID>(r.entryId.data()), nullptr, MAPI_MODIFY, &ulType, &lpUnk))) {
                Ref<IMessage> m(static_cast<IMessage*>(lpUnk));
                if (ulType == MAPI_MESSAGE)
                    tlv::mapi::store::HrSetMessageFlags(m.get(), 0, MSGFLAG_RN_PENDING);
            }
        }
        if (!consent)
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
