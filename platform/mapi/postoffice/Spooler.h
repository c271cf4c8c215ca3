// The spooler of one session: submits the user's outgoing messages into the post office, collects
// the user's mailbox into the store, and sends the reports the messages ask for. It runs only from
// the session pump, one message's work per pump, at once after a submission and at most every
// poll interval when idle; nothing runs on another thread. Work shared with other processes is
// claimed first (queued messages, submissions), and the post office is tried without waiting for
// another process's lock unless the process asked to wait: a busy or failing post office is tried
// again later, after a delay that doubles up to a cap.
#pragma once

#include "mapi/Provider.h"
#include "mapi/postoffice/MessageImage.h"
#include "mapi/postoffice/PostOffice.h"
#include "mapi/postoffice/ReceiptDialog.h"
#include "mapi/postoffice/Reports.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tlv::mapi::postoffice {

class CContentBatch;

class CSpooler {
public:
    // lpSession: the session (no reference held; valid until Logoff). self: this profile's mailbox.
    CSpooler(IMAPISession* lpSession, std::string profileName, ReceiptPolicy receipts,
        std::unique_ptr<CPostOffice> po, SMailboxInfo self);
    ~CSpooler();
    CSpooler(const CSpooler&) = delete;
    CSpooler& operator=(const CSpooler&) = delete;

    // One step of work (one submission, one receipt or one collected message), when due.
    void Pump();
    // Whether work is waiting that the next pump does at once.
    bool Busy() const;
    // Sends what was submitted and the receipts owed (LOGOFF_ORDERLY); collection waits.
    void Flush();
    void Logoff();

    // From the store's hooks (on the caller's thread).
    bool IsSessionStore(IMsgStore* lpMDB);
    // Stamps a message being submitted: its submission id (kept when an unsent message is
    // submitted again), the sender and this spooler's claim.
    HRESULT StampSubmission(IMessage* lpMessage, tlv::mapi::PropBag& stamp);
    void Submitted(ULONG cbEntryID, LPENTRYID lpEntryID);
    // Takes back a submission that has not reached the post office and deletes the message, at
    // once; MAPI_E_UNABLE_TO_ABORT when it has (it is then delivered and only put away later).
    HRESULT Withdraw(ULONG cbEntryID, LPENTRYID lpEntryID);
    void FirstRead(IMessage* lpMessage);
    void DeletedUnread(IMessage* lpMessage);

    const SMailboxInfo& Self() const { return m_self; }
    CPostOffice& PostOffice() { return *m_po; }

    // How long an idle spooler waits between looks at its mailbox (2 s unless changed).
    static void SetIdleInterval(std::chrono::milliseconds interval);
    // How long post office and store calls of spoolers wait for another process's lock (0 unless
    // changed: the window's thread must not wait).
    static void SetLockWait(std::chrono::milliseconds wait);
    static std::chrono::milliseconds LockWait();
    // The first delay after a failure and the most it doubles to (1 s and 5 min unless changed).
    static void SetRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds cap);
    // A submission the post office refused this many times ends as a non-delivery report.
    static constexpr int kMaxSubmitFailures = 8;
    // Mail was queued for mailboxId of the post office uid by a spooler of this process: a
    // spooler of that mailbox collects at its next pump instead of its next poll.
    void MailQueued(const PoUid& uid, std::int64_t mailboxId);
    // Runs after every queuing with the mailboxes that got mail (the transport sets it).
    using QueuedHook = std::function<void(const PoUid& uid, const std::vector<std::int64_t>& mailboxes)>;
    static void SetQueuedHook(QueuedHook hook);

private:
    struct PendingSubmission {
        std::vector<BYTE> entryId;
        FILETIME submitTime {};
        bool queued = false; // in the post office; only putting the message away is left
        int failures = 0; // refusals by the post office (a busy one does not count)
        int busy = 0; // tries in a row that found the post office busy
        std::string why; // the last refusal
    };
    struct PendingReceipt {
        ReportKind kind = ReportKind::Receipt;
        SMessageImage original;
        FILETIME when {};
        bool asked = false; // the user's consent was asked (and given) on an earlier try
        int failures = 0; // tries the post office refused or was busy for
    };
    // What happened to one recipient of a submission.
    struct Route {
        SParty party;
        LONG recipientType = MAPI_TO;
        std::int64_t mailboxId = 0; // 0: not delivered
        LONG ndrReason = 0, ndrDiag = 0;
        std::string why;
    };

    HRESULT EnsureStore();
    void ScanOutbox();
    bool IsMine(const std::vector<BYTE>& claim) const;
    bool TakeOver(IMessage* lpMessage, const std::vector<BYTE>& claim);
    bool SubmitOne();
    void SubmitFailed(PendingSubmission p, const PoStatus& st);
    void GiveUp(IMessage* lpMessage, const SMessageImage& image, const PendingSubmission& p);
    HRESULT DeliverLocally(const SMessageImage& report);
    std::chrono::steady_clock::duration RetryDelay(int failures, bool busy) const;
    bool ReceiptOne();
    bool CollectOne();
    void RouteRecipients(const SMessageImage& image, std::vector<Route>& routes);
    void RouteOne(const tlv::mapi::PropBag& recipient, int depth, std::vector<std::vector<BYTE>>& seen,
        std::vector<Route>& routes);
    void ExpandList(const tlv::mapi::PropBag& recipient, int depth, std::vector<std::vector<BYTE>>& seen,
        std::vector<Route>& routes);
    void RouteAddress(const tlv::mapi::PropBag& recipient, const std::string& addrType,
        const std::string& address, std::vector<Route>& routes);
    bool ResolveByRef(SMessageImage& image, std::string& why, CContentBatch& content);
    HRESULT AfterSubmission(IMessage* lpMessage, ULONG ulFlags, const SMessageImage& image);
    HRESULT OpenFolder(const std::vector<BYTE>& entryId, IMAPIFolder** lppFolder);
    HRESULT OpenReceiveFolder(const std::string& messageClass, IMAPIFolder** lppFolder);
    bool StoreHoldsSubmission(const SQueuedMessage& q, bool& fHolds);
    bool ConsentToReceipt(const PendingReceipt& r);
    PoStatus Enqueue(const std::vector<SDelivery>& deliveries);
    bool SenderMailbox(const tlv::mapi::PropBag& props, SMailboxInfo& sender);
    SParty SelfParty() const;
    SParty PostmasterParty() const;
    SParty MailboxParty(const SMailboxInfo& m) const;
    IAddrBook* AddressBook();

    IMAPISession* m_pSession = nullptr;
    std::string m_strProfile;
    ReceiptPolicy m_receipts = ReceiptPolicy::Ask;
    std::unique_ptr<CPostOffice> m_po;
    SMailboxInfo m_self;
    IMsgStore* m_pStore = nullptr;
    IAddrBook* m_pAdrBook = nullptr;
    std::vector<BYTE> m_storeKey;
    bool m_fScanned = false;
    bool m_fCollectPending = true;
    bool m_fLoggedOff = false;
    std::chrono::steady_clock::time_point m_nextPoll {};
    std::chrono::steady_clock::time_point m_nextScan {};
    std::chrono::steady_clock::time_point m_retryAt {}; // a submission the post office refused waits
    std::chrono::steady_clock::time_point m_receiptRetryAt {};
    int m_cCollectFailures = 0; // collections in a row that failed for the whole mailbox
    // Queued messages whose own collection failed (the store refused them, their content is
    // missing): each waits before it is tried again while the others are collected.
    struct SRetry {
        int failures = 0;
        std::chrono::steady_clock::time_point notBefore {};
    };
    std::map<std::int64_t, SRetry> m_messageRetries;
    std::deque<PendingSubmission> m_submissions;
    std::deque<PendingReceipt> m_receiptQueue;
};

} // namespace tlv::mapi::postoffice
