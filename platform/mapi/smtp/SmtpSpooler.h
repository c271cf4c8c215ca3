// The spooler of a session whose transport is an SMTP account: takes the messages the user
// submits and the receipts owed, hands them to a worker thread that talks to the server (nothing
// on the network runs on the window's thread), and, back on the session pump, files the
// non-delivery reports of refused recipients beside the mail and puts sent messages away.
// A submission is claimed first (stamped with this spooler's claim; one a dead spooler left is
// taken over), so two processes on one profile never send it both. A server that cannot take it
// for now makes it wait, longer after each failure (SmtpRetry.h), with its state kept on the
// message; after the give-up interval the sender gets a non-delivery report with the reason.
#pragma once

#include "mapi/Mapi.h"
#include "mapi/postoffice/Claimer.h"
#include "mapi/postoffice/MessageImage.h"
#include "mapi/postoffice/ReceiptDialog.h"
#include "mapi/postoffice/Reports.h"
#include "mapi/smtp/SmtpAccount.h"
#include "mapi/smtp/SmtpRetry.h"
#include "mapi/smtp/SmtpSubmission.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tlv::mapi::smtp {

class CSmtpSpooler {
public:
    // lpSession: no reference held, valid until Logoff. password: kept in this object only.
    CSmtpSpooler(IMAPISession* lpSession, std::string profile, SAccount account, std::string password,
        postoffice::ReceiptPolicy receipts);
    ~CSmtpSpooler();
    CSmtpSpooler(const CSmtpSpooler&) = delete;
    CSmtpSpooler& operator=(const CSmtpSpooler&) = delete;

    // From the store's hooks, on the window's thread.
    bool IsSessionStore(IMsgStore* lpMDB);
    // Stamps the submission id, the Message-ID, the account as the sender, this spooler's claim and
    // a fresh retry state.
    HRESULT StampSubmission(IMessage* lpMessage, tlv::mapi::PropBag& stamp);
    void Submitted(ULONG cbEntryID, LPENTRYID lpEntryID);
    void FirstRead(IMessage* lpMessage);
    void DeletedUnread(IMessage* lpMessage);

    // Session pump: hands new work to the worker and finishes what it did.
    void Pump();
    // Whether work is queued or under way.
    bool Busy();
    // Waits until the worker has done what it has (LOGOFF_ORDERLY), then stops it.
    void Logoff(bool fOrderly);

private:
    enum class JobKind { Submission, Receipt };
    struct SJob {
        JobKind kind = JobKind::Submission;
        std::vector<BYTE> entryId; // the submitted message
        postoffice::SMessageImage image;
        SEnvelope envelope; // receipts
        SRetryState retry; // submissions: as the message kept it
        bool fFreshDelay = false; // the server took mail since this one failed: its delays start over
        int failures = 0; // receipts: tries that failed
    };
    struct SDone {
        SJob job;
        HRESULT hr = S_OK;
        SSubmission submission;
    };
    struct SPending {
        std::vector<BYTE> entryId;
        std::chrono::steady_clock::time_point notBefore {};
        bool fFreshDelay = false;
    };
    struct SLaterReceipt {
        SJob job;
        std::chrono::steady_clock::time_point notBefore {};
    };

    HRESULT EnsureStore();
    void Worker();
    void Queue(SJob job);
    void ScanOutbox();
    bool IsMine(const std::vector<BYTE>& claim) const;
    bool TakeOver(IMessage* lpMessage, const std::vector<BYTE>& claim);
    void StartSubmission(const SPending& p);
    void Finish(SDone& done);
    void FinishReceipt(SDone& done);
    void Deferred(IMessage* lpMessage, SJob& job,
        const std::vector<std::pair<std::string, std::string>>& deferred, const std::string& why);
    void GiveUp(IMessage* lpMessage, const SJob& job,
        const std::vector<std::pair<std::string, std::string>>& failed, LONG diag, const std::string& why);
    void Receipt(IMessage* lpMessage, postoffice::ReportKind kind);
    bool Consent(const postoffice::SMessageImage& original);
    HRESULT FileReport(const postoffice::SMessageImage& report);
    HRESULT PutAway(IMessage* lpMessage, const postoffice::SMessageImage& image);
    postoffice::SParty Self() const;

    IMAPISession* m_pSession = nullptr;
    std::string m_strProfile;
    SAccount m_account;
    SSmtpServer m_server;
    postoffice::ReceiptPolicy m_receipts;
    IMsgStore* m_pStore = nullptr;
    std::vector<BYTE> m_storeKey;
    postoffice::CClaimToken m_token;
    std::deque<SPending> m_pending; // submitted, not yet handed to the worker
    std::set<std::vector<BYTE>> m_inFlight; // submissions with the worker
    std::deque<SLaterReceipt> m_laterReceipts; // receipts the server could not take yet
    std::chrono::steady_clock::time_point m_nextScan {};

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<SJob> m_jobs; // for the worker
    std::deque<SDone> m_done; // from the worker
    size_t m_cBusy = 0; // jobs handed out and not yet finished
    bool m_fStop = false;
    std::thread m_worker;
};

} // namespace tlv::mapi::smtp
