// The spooler of one session: submits the user's outgoing messages into the post office, collects
// the user's mailbox into the store, and sends the reports the messages ask for. It runs only from
// the session pump, one message's work per pump, at once after a submission and at most every
// poll interval when idle; nothing runs on another thread.
#pragma once

#include "mapi/Provider.h"
#include "mapi/postoffice/MessageImage.h"
#include "mapi/postoffice/PostOffice.h"
#include "mapi/postoffice/ReceiptDialog.h"
#include "mapi/postoffice/Reports.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tlv::postoffice {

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
    void Submitted(ULONG cbEntryID, LPENTRYID lpEntryID);
    void FirstRead(IMessage* lpMessage);
    void DeletedUnread(IMessage* lpMessage);

    const SMailboxInfo& Self() const { return m_self; }
    CPostOffice& PostOffice() { return *m_po; }

    // How long an idle spooler waits between looks at its mailbox (2 s unless changed).
    static void SetIdleInterval(std::chrono::milliseconds interval);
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
    };
    struct PendingReceipt {
        ReportKind kind = ReportKind::Receipt;
        std::vector<BYTE> entryId; // the received message (receipts: its pending flag is cleared)
        SMessageImage original;
        FILETIME when {};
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
    bool SubmitOne();
    bool ReceiptOne();
    bool CollectOne();
    HRESULT Stamp(IMessage* lpMessage, ULONG ulFlags, SMessageImage& image, const PendingSubmission& p);
    void RouteRecipients(const SMessageImage& image, std::vector<Route>& routes);
    void RouteOne(const ::mapi::PropBag& recipient, int depth, std::vector<std::vector<BYTE>>& seen,
        std::vector<Route>& routes);
    void ExpandList(const ::mapi::PropBag& recipient, int depth, std::vector<std::vector<BYTE>>& seen,
        std::vector<Route>& routes);
    void RouteAddress(const ::mapi::PropBag& recipient, const std::string& addrType,
        const std::string& address, std::vector<Route>& routes);
    bool ResolveByRef(SMessageImage& image, std::string& why);
    void AfterSubmission(IMessage* lpMessage, ULONG ulFlags, const SMessageImage& image);
    HRESULT OpenFolder(const std::vector<BYTE>& entryId, IMAPIFolder** lppFolder);
    HRESULT OpenReceiveFolder(const std::string& messageClass, IMAPIFolder** lppFolder);
    bool FolderHoldsSubmission(IMAPIFolder* lpFolder, const std::vector<BYTE>& submissionId);
    bool ConsentToReceipt(const PendingReceipt& r);
    PoStatus Enqueue(const std::vector<SDelivery>& deliveries);
    bool SenderMailbox(const ::mapi::PropBag& props, SMailboxInfo& sender);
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
    std::chrono::steady_clock::time_point m_retryAt {}; // a submission the post office refused waits
    std::deque<PendingSubmission> m_submissions;
    std::deque<PendingReceipt> m_receiptQueue;
};

} // namespace tlv::postoffice
