// The session spooler: its settings, its life with the session, the parties it writes, and the
// pump that runs submission, collection and receipts over the post office database.
#include "mapi/postoffice/Spooler.h"

#include "mapi/abook/AbEntryIds.h"
#include "mapi/abook/OneOff.h"
#include "mapi/postoffice/ContentSpool.h"
#include "mapi/postoffice/MessageCodec.h"
#include "mapi/postoffice/SessionStore.h"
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

std::atomic<long long> g_idleIntervalMs { 2000 };
std::atomic<long long> g_lockWaitMs { 0 };
std::atomic<long long> g_retryFirstMs { 1000 };
std::atomic<long long> g_retryCapMs { 300000 };
// A post office busy with another process is tried again soon: these delays double from the
// first to the cap, without counting as a refusal.
constexpr long long kBusyFirstMs = 20;
constexpr long long kBusyCapMs = 2000;

// The hook lives inside the function, so it is constructed at first use and is ready even when
// another file's static initializer registers one.
CSpooler::QueuedHook& QueuedHookRef()
{
    static CSpooler::QueuedHook hook;
    return hook;
}

} // namespace

// Applies to every spooler in the process. It is read when the next poll or retry time is worked
// out, so a wait that has already begun keeps its old length.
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

// Replaces the earlier hook; an empty function switches the notice off, since Enqueue tests for
// one before calling.
void CSpooler::SetQueuedHook(QueuedHook hook)
{
    QueuedHookRef() = std::move(hook);
}

// Both the post office uid and the mailbox id must match, because mailbox ids are unique only
// within one post office. Setting the flag lets the next Pump collect at once instead of waiting
// for its poll time.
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

// Takes over the post office connection, but the session pointer is stored without a reference of
// its own. The session must stay alive until Logoff clears the pointer.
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

// Can be called more than once, and the destructor calls it again. It sends nothing, so a caller
// that wants waiting work done calls Flush first. A submission still in the queue keeps its submit
// flag in the store, where the next session's ScanOutbox finds it.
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
    // The same kind of entry id is decoded in RouteOne and CollectOne, which lets them recognise a
    // mailbox of this post office without opening the address book.
    p.entryId = abook::EncodeDirEntryId(m_po->Uid(), { abook::AbObject::MailUser, m.name });
    p.searchKey = MakeSearchKey(p.addrType, p.address);
    return p;
}

SParty CSpooler::SelfParty() const
{
    return MailboxParty(m_self);
}

// The sender of delivery and non-delivery reports. It has no entry id because it is not taken from
// a mailbox in the directory; SetParty then leaves that property out of the report.
SParty CSpooler::PostmasterParty() const
{
    SParty p;
    p.name = m_po->Name();
    p.addrType = "SMTP";
    p.address = "postmaster@" + m_po->Domain();
    p.searchKey = MakeSearchKey(p.addrType, p.address);
    return p;
}

// Opened when first needed and kept until Logoff. Callers borrow the pointer and must not release
// it. Null means that the session is gone or the opening failed, and a later call tries again.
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
    if (HRESULT hr = HrOpenDefaultStore(m_pSession, &m_pStore); FAILED(hr))
        return hr;
    m_storeKey = BinaryProp(m_pStore, PR_RECORD_KEY);
    return S_OK;
}

bool CSpooler::IsSessionStore(IMsgStore* lpMDB)
{
    if (FAILED(EnsureStore()) || !lpMDB)
        return false;
    std::vector<BYTE> key = BinaryProp(lpMDB, PR_RECORD_KEY);
    // Compares record keys because two openings of the same store can be different objects. A
    // store without a key never matches, even if the session's own key is empty too.
    return !key.empty() && key == m_storeKey;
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

HRESULT CSpooler::OpenFolder(const std::vector<BYTE>& entryId, IMAPIFolder** lppFolder)
{
    return detail::OpenFolderOf(m_pStore, entryId, MAPI_MODIFY, MAPI_E_INVALID_ENTRYID, lppFolder);
}

} // namespace tlv::mapi::postoffice
