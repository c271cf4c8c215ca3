// The spooler's collection: bringing queued messages of the own mailbox into the store.
#include "mapi/postoffice/Spooler.h"

#include "mapi/abook/AbEntryIds.h"
#include "mapi/abook/OneOff.h"
#include "mapi/postoffice/ContentSpool.h"
#include "mapi/postoffice/MessageCodec.h"
#include "mapi/postoffice/OwedReports.h"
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

HRESULT CSpooler::OpenReceiveFolder(const std::string& messageClass, IMAPIFolder** lppFolder)
{
    std::vector<BYTE> eid;
    ReceiveFolderOf(m_pStore, messageClass, eid);
    // Without a receive folder the mail goes to the store's root rather than nowhere.
    if (!eid.empty() && SUCCEEDED(OpenFolder(eid, lppFolder)))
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
    LONG flags = static_cast<LONG>(PendingReportFlags(image.props));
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

} // namespace tlv::mapi::postoffice
