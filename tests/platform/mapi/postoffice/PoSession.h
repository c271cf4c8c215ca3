// Test support for the transport: scratch configuration and data folders, profiles on one scratch
// post office, a logged-on session with its store's standard folders, and helpers that send,
// pump, list folders and read messages back.
#pragma once

#include "platform/mapi/ScratchFolder.h"

#include "mapi/Provider.h"
#include "mapi/postoffice/Claimer.h"
#include "mapi/postoffice/MessageImage.h"
#include "mapi/postoffice/StoreImage.h"
#include "mapi/postoffice/Transport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tlv::mapi::postoffice::test {

// Claimers of other processes: one that runs (the process that started this test) and one that
// has ended (a child, killed and reaped).
inline SClaimer LiveProcessClaimer()
{
    // The token object is a temporary that is gone after this statement. Its host and boot values
    // are kept, and the pid and start time set below make the claim point at the parent process
    // instead of this one.
    SClaimer c = CClaimToken().Claimer();
    c.pid = ::getppid();
    c.start = ProcessStartTime(c.pid);
    return c;
}
// The claim names this host and this boot, so only the missing process tells it from a live one.
inline SClaimer DeadProcessClaimer()
{
    SClaimer c = CClaimToken().Claimer();
    pid_t pid = ::fork();
    // The child must stay alive until the parent has read its start time, so it blocks in pause.
    // Should pause return, _exit ends the child without running the parent's exit handlers or the
    // rest of the test.
    if (pid == 0) {
        ::pause();
        ::_exit(0);
    }
    c.pid = pid;
    // Read before the kill: once the child is reaped, no process is left under this pid to ask.
    // The waitpid below matters as well, since an unreaped child would keep its pid as a zombie.
    c.start = ProcessStartTime(pid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return c;
}

// Copies the bytes, so the result outlives the row set or property buffer that v lies in. The tag
// is not checked; v must hold a binary value.
inline std::vector<BYTE> Bin(const SPropValue& v)
{
    return std::vector<BYTE>(v.Value.bin.lpb, v.Value.bin.lpb + v.Value.bin.cb);
}

// Runs the session pump until no spooler has work left (or a generous bound is reached).
inline void PumpUntilIdle()
{
    // Each round dispatches first and asks afterwards, so work that a notification starts is seen
    // by the check. After 500 rounds the loop ends without reporting a failure, and the caller's
    // own checks have to show what is unfinished.
    for (int i = 0; i < 500; ++i) {
        HrDispatchNotifications(0);
        if (!SpoolersBusy())
            break;
    }
    // Delivers what was posted between the last dispatch and the answer that no spooler is busy.
    HrDispatchNotifications(0);
}

// Points the profile and data folders at dir, so each test has its own profiles.ini.
inline void UseScratchConfig(const mapitest::ScratchFolder& dir)
{
    ::setenv("XDG_CONFIG_HOME", dir.path("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.path("data").c_str(), 1);
}

// What Send needs to build a message. The defaults give a plain message that keeps a copy in Sent
// Mail; recipients have no default, so a test must fill them in.
struct SOutgoing {
    std::string subject = "Hello";
    std::string body = "Body text";
    std::vector<std::pair<LONG, std::string>> to; // recipient type and address (mailbox@domain)
    std::map<ULONG, bool> flags; // boolean properties to set (report requests, correlate ...)
    LONG priority = 2, importance = 2, sensitivity = 3;
    std::vector<std::string> byRefFiles; // attachments by reference
    bool saveCopy = true; // PR_SENTMAIL_ENTRYID names Sent Mail; false: empty and PR_DELETE_AFTER_SUBMIT
    // Wins over saveCopy: Send tests this flag first, so with both set to true neither property is
    // written.
    bool noSentmailProperty = false; // neither PR_SENTMAIL_ENTRYID nor PR_DELETE_AFTER_SUBMIT
    std::string claimedSender; // set as PR_SENDER_* and PR_SENT_REPRESENTING_* when not empty
};

// One logged-on profile with the standard folders the program makes at start; the inbox is the
// receive folder of each of receiveClasses.
class CProfileSession {
public:
    // Logs on, opens the default store and makes the folders. The EXPECT macros only record a
    // failure, and the early returns leave m_session or m_store null, so a test has to check Ok()
    // before it uses the other members.
    CProfileSession(const std::string& profile,
        const std::vector<std::string>& receiveClasses = { "", "IPM", "REPORT.IPM" })
    {
        EXPECT_EQ(MAPILogon(0, profile.c_str(), nullptr, MAPI_NEW_SESSION, 0, &m_session), S_OK) << profile;
        if (!m_session)
            return;
        LPMAPITABLE lpTable = nullptr;
        EXPECT_EQ(m_session->GetMsgStoresTable(0, &lpTable), S_OK);
        // The column order fixes the indexes used below: p[0] is the entry identifier and p[1] the
        // default store flag.
        SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_DEFAULT_STORE } };
        LPSRowSet lpRows = nullptr;
        EXPECT_EQ(HrQueryAllRows(lpTable, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows), S_OK);
        lpTable->Release();
        for (ULONG i = 0; lpRows && i < lpRows->cRows; ++i) {
            const SPropValue* p = lpRows->aRow[i].lpProps;
            // A column without a value comes back with an error type in its tag, so the tag is
            // compared before Value.b is read.
            if (p[1].ulPropTag == PR_DEFAULT_STORE && p[1].Value.b) {
                EXPECT_EQ(m_session->OpenMsgStore(0, p[0].Value.bin.cb,
                              reinterpret_cast<LPENTRYID>(p[0].Value.bin.lpb), nullptr, MDB_WRITE, &m_store),
                    S_OK);
            }
        }
        // Freed only after the loop, because the identifier given to OpenMsgStore points into
        // these rows.
        FreeProws(lpRows);
        if (!m_store)
            return;
        // The empty identifier opens the root folder of the store.
        IMAPIFolder* root = OpenFolder({});
        m_inbox = Create(root, "Inbox");
        m_outbox = Create(root, "Outbox");
        m_sent = Create(root, "Sent Mail");
        m_deleted = Create(root, "Deleted Mail");
        root->Release();
        SPropValue v[2] {};
        v[0].ulPropTag = PR_IPM_OUTBOX_ENTRYID;
        // The property only points at the member's bytes, which stay in place until SetProps has
        // returned.
        v[0].Value.bin = { static_cast<ULONG>(m_outbox.size()), m_outbox.data() };
        v[1].ulPropTag = PR_IPM_SENTMAIL_ENTRYID;
        v[1].Value.bin = { static_cast<ULONG>(m_sent.size()), m_sent.data() };
        EXPECT_EQ(m_store->SetProps(2, v, nullptr), S_OK);
        // MAPI picks the receive folder by the longest matching class prefix. The empty class is
        // therefore the fallback for messages that match no other entry.
        for (const std::string& cls : receiveClasses)
            EXPECT_EQ(m_store->SetReceiveFolder(cls.c_str(), 0, static_cast<ULONG>(m_inbox.size()),
                          reinterpret_cast<LPENTRYID>(m_inbox.data())),
                S_OK);
    }
    // Goes from the inside out: the store is released before its session logs off, and the session
    // object goes last. Each pointer is tested because the constructor may have stopped early.
    ~CProfileSession()
    {
        if (m_store)
            m_store->Release();
        if (m_session) {
            m_session->Logoff(0, m_ulLogoffFlags, 0);
            m_session->Release();
        }
    }
    // A copy would release the same store and session a second time.
    CProfileSession(const CProfileSession&) = delete;
    CProfileSession& operator=(const CProfileSession&) = delete;

    bool Ok() const { return m_session && m_store; }
    // The flags the session's Logoff gets when this object goes.
    void LogoffFlags(ULONG ulFlags) { m_ulLogoffFlags = ulFlags; }
    // Lends the pointer without adding a reference, so it must not be released by the caller nor
    // used after this object is gone.
    IMsgStore* Store() const { return m_store; }
    const std::vector<BYTE>& Inbox() const { return m_inbox; }
    const std::vector<BYTE>& Sent() const { return m_sent; }
    const std::vector<BYTE>& Outbox() const { return m_outbox; }
    const std::vector<BYTE>& Deleted() const { return m_deleted; }

    // An empty eid is passed as null and gives the root folder. The caller releases the result.
    // The cast does not check the type, so eid must name a folder.
    IMAPIFolder* OpenFolder(const std::vector<BYTE>& eid) const
    {
        ULONG type = 0;
        LPUNKNOWN unk = nullptr;
        EXPECT_EQ(m_store->OpenEntry(static_cast<ULONG>(eid.size()),
                      eid.empty() ? nullptr : reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(eid.data())),
                      nullptr, MAPI_MODIFY, &type, &unk),
            S_OK);
        return static_cast<IMAPIFolder*>(unk);
    }

    IMessage* OpenMessage(const std::vector<BYTE>& eid) const
    {
        ULONG type = 0;
        LPUNKNOWN unk = nullptr;
        EXPECT_EQ(m_store->OpenEntry(static_cast<ULONG>(eid.size()),
                      reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(eid.data())), nullptr, MAPI_MODIFY, &type,
                      &unk),
            S_OK);
        return static_cast<IMessage*>(unk);
    }

    // Entry identifiers of a folder's messages, in table order.
    std::vector<std::vector<BYTE>> Contents(const std::vector<BYTE>& folderId) const
    {
        // The identifiers are copied out and the table is closed before returning, so a caller may
        // move or delete messages while it walks the list.
        std::vector<std::vector<BYTE>> out;
        IMAPIFolder* f = OpenFolder(folderId);
        LPMAPITABLE t = nullptr;
        EXPECT_EQ(f->GetContentsTable(0, &t), S_OK);
        SizedSPropTagArray(1, cols) = { 1, { PR_ENTRYID } };
        LPSRowSet rows = nullptr;
        EXPECT_EQ(HrQueryAllRows(t, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &rows), S_OK);
        for (ULONG i = 0; rows && i < rows->cRows; ++i)
            out.push_back(Bin(rows->aRow[i].lpProps[0]));
        FreeProws(rows);
        t->Release();
        f->Release();
        return out;
    }

    // Every message of a folder read back whole.
    std::vector<SMessageImage> Messages(
        const std::vector<BYTE>& folderId, std::vector<ULONG>* flags = nullptr) const
    {
        std::vector<SMessageImage> out;
        for (const auto& eid : Contents(folderId)) {
            IMessage* m = OpenMessage(eid);
            out.emplace_back();
            // Stays 0 if the read fails, so flags gets one entry for each image and both vectors
            // keep the same order. The flags vector is appended to, not cleared.
            ULONG f = 0;
            EXPECT_EQ(HrReadMessageImage(m, out.back(), &f), S_OK);
            // Adds the identifier the message was opened by, so that a test can get from an image
            // back to the stored message.
            BagSetBinary(out.back().props, PR_ENTRYID, eid);
            if (flags)
                flags->push_back(f);
            m->Release();
        }
        return out;
    }

    // Makes, saves and submits a message as the form's Send does. out (optional): its identifier.
    HRESULT Send(const SOutgoing& o, std::vector<BYTE>* entryId = nullptr) const
    {
        IMAPIFolder* inbox = OpenFolder(m_inbox);
        LPMESSAGE m = nullptr;
        HRESULT hr = inbox->CreateMessage(nullptr, 0, &m);
        inbox->Release();
        if (FAILED(hr))
            return hr;
        SMessageImage img;
        BagSetString(img.props, PR_MESSAGE_CLASS, "IPM.Note");
        BagSetString(img.props, PR_SUBJECT, o.subject);
        BagSetString(img.props, PR_BODY, o.body);
        BagSetLong(img.props, PR_PRIORITY, o.priority);
        BagSetLong(img.props, PR_IMPORTANCE, o.importance);
        BagSetLong(img.props, PR_SENSITIVITY, o.sensitivity);
        for (const auto& [tag, value] : o.flags)
            BagSetBool(img.props, tag, value);
        if (!o.claimedSender.empty()) {
            for (ULONG tag : { PR_SENDER_NAME, PR_SENT_REPRESENTING_NAME, PR_SENDER_EMAIL_ADDRESS,
                     PR_SENT_REPRESENTING_EMAIL_ADDRESS })
                BagSetString(img.props, tag, o.claimedSender);
        }
        // There are three cases: neither property, the identifier of Sent Mail, or an empty
        // identifier together with the delete flag. The first branch is empty because it must
        // leave both properties unset.
        if (o.noSentmailProperty) {
        } else if (o.saveCopy) {
            BagSetBinary(img.props, PR_SENTMAIL_ENTRYID, m_sent);
        } else {
            BagSetBinary(img.props, PR_SENTMAIL_ENTRYID, {});
            BagSetBool(img.props, PR_DELETE_AFTER_SUBMIT, true);
        }
        for (const auto& [type, address] : o.to) {
            img.recipients.emplace_back();
            BagSetLong(img.recipients.back(), PR_RECIPIENT_TYPE, type);
            BagSetString(img.recipients.back(), PR_DISPLAY_NAME, address);
            BagSetString(img.recipients.back(), PR_ADDRTYPE, "SMTP");
            BagSetString(img.recipients.back(), PR_EMAIL_ADDRESS, address);
        }
        for (const std::string& path : o.byRefFiles) {
            img.attachments.emplace_back();
            // Only the path is stored with the message here; the file itself is not read.
            BagSetLong(img.attachments.back().props, PR_ATTACH_METHOD, ATTACH_BY_REFERENCE);
            BagSetString(img.attachments.back().props, PR_ATTACH_PATHNAME, path);
        }
        hr = HrWriteMessageImage(m, img);
        // KEEP_OPEN_READWRITE is needed because the same object is read and submitted below, which
        // a plain save would not allow.
        if (SUCCEEDED(hr))
            hr = m->SaveChanges(KEEP_OPEN_READWRITE);
        // The identifier is read between save and submit: a new message gets it with the first
        // save, and after SubmitMessage the object may only be released.
        if (SUCCEEDED(hr) && entryId) {
            LPSPropValue v = nullptr;
            if (SUCCEEDED(HrGetOneProp(m, PR_ENTRYID, &v)))
                *entryId = Bin(*v);
            MAPIFreeBuffer(v);
        }
        if (SUCCEEDED(hr))
            hr = m->SubmitMessage(0);
        m->Release();
        return hr;
    }

private:
    // OPEN_IF_EXISTS makes a second logon to the same store find the folders of the first. Only
    // the identifier is kept; the folder object is released here.
    std::vector<BYTE> Create(IMAPIFolder* parent, const char* name)
    {
        IMAPIFolder* f = nullptr;
        EXPECT_EQ(parent->CreateFolder(FOLDER_GENERIC, name, nullptr, nullptr, OPEN_IF_EXISTS, &f), S_OK);
        LPSPropValue v = nullptr;
        EXPECT_EQ(HrGetOneProp(f, PR_ENTRYID, &v), S_OK);
        std::vector<BYTE> eid = Bin(*v);
        MAPIFreeBuffer(v);
        f->Release();
        return eid;
    }

    LPMAPISESSION m_session = nullptr;
    IMsgStore* m_store = nullptr;
    std::vector<BYTE> m_inbox, m_outbox, m_sent, m_deleted;
    ULONG m_ulLogoffFlags = 0;
};

} // namespace tlv::mapi::postoffice::test
