// Test support for the IMAP store: a profile whose store is an account on the test's own Dovecot,
// a logged-on session over it, the standard folders of its cache, a second plain IMAP client
// playing another program on the same account, and waits that pump the session until the sync
// worker has finished a round.
#pragma once

#include "platform/mapi/MapiTestSupport.h"
#include "platform/mapi/ScratchFolder.h"
#include "platform/mapi/imap/DovecotServer.h"
#include "platform/mapi/postoffice/PoSession.h"

#include "mapi/MapiFlags.h"
#include "mapi/Secrets.h"
#include "mapi/imap/ImapStore.h"
#include "mapi/postoffice/TransportProps.h"
#include "mapi/smtp/SmtpAccount.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace tlv::mapi::imap::test {

using postoffice::test::Bin;

// A message as another program would deliver it.
inline std::string MailText(
    const std::string& subject, const std::string& messageId, const std::string& body = "Hello")
{
    // The subject and Message-ID go in as given, the ID without its angle brackets. ServerSubjects
    // later finds the subject by the exact text "Subject: ", so that spelling must stay. The empty
    // line ends the header.
    return "From: Zed Zimmer <zed@example.org>\r\nTo: Ann Archer <ann@test.example>\r\nSubject: " + subject
        + "\r\nMessage-ID: <" + messageId
        + ">\r\nDate: Thu, 31 Dec 2026 10:00:00 +0000\r\n"
          "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
        + body + "\r\n";
}

// A profile for user ann on the server, its store the IMAP store (port: the server's, or another;
// more: further settings).
inline void MakeImapProfile(const CDovecot& server, const std::string& name, int port = 0,
    const std::map<std::string, std::string>& more = {})
{
    // The caller's settings go in first, and map::insert leaves existing keys alone. A key in more
    // therefore wins over the default of the same name below.
    std::map<std::string, std::string> settings = more;
    settings.insert({ { smtp::kAddressSetting, "ann@test.example" },
        { smtp::kDisplayNameSetting, "Ann Archer" }, { smtp::kSmtpHostSetting, "127.0.0.1" },
        { smtp::kSmtpPortSetting, "25" }, { smtp::kImapHostSetting, "127.0.0.1" },
        { smtp::kImapPortSetting, std::to_string(port ? port : server.port()) },
        { smtp::kSecuritySetting, "none" }, { smtp::kUserSetting, "ann" } });
    // A failed ASSERT returns from this function only; the caller runs on, so later steps there
    // can still meet a missing profile.
    ASSERT_EQ(HrCreateProfile(name, settings, true), S_OK);
    // Held from Load to Save, so that the read, the change and the write of the profiles file form
    // one step.
    ProfilesFileLock lock;
    ProfileFile file;
    ASSERT_EQ(file.Load(), S_OK);
    // This is a copy of the stored profile. Changing it does not touch the file's entry, which is
    // why the entry is removed and the copy added before saving.
    ProfileConfig p = *file.Find(name);
    ASSERT_EQ(HrUseImapStore(p), S_OK);
    ASSERT_EQ(file.Remove(name), S_OK);
    ASSERT_EQ(file.Add(p), S_OK);
    ASSERT_EQ(file.SetDefault(name), S_OK);
    ASSERT_EQ(file.Save(), S_OK);
    // Filed under the profile name and address, not the port, so SetImapPort can move the profile
    // without storing the password again.
    KeepSecretInMemory({ SecretKind::MailAccount, name, "ann@test.example" }, server.password());
}

// Points the profile at another port (a server started again, or one that is not there).
inline void SetImapPort(const std::string& name, int port)
{
    ProfilesFileLock lock;
    ProfileFile file;
    ASSERT_EQ(file.Load(), S_OK);
    ProfileConfig p = *file.Find(name);
    p.settings[smtp::kImapPortSetting] = std::to_string(port);
    ASSERT_EQ(file.Remove(name), S_OK);
    ASSERT_EQ(file.Add(p), S_OK);
    ASSERT_EQ(file.Save(), S_OK);
}

// One contents row. A missing subject reads as an empty string and missing flags as 0.
struct SRow {
    std::vector<BYTE> entryId;
    std::string subject;
    ULONG flags = 0;
};

// Owns one MAPI session and its default store. The constructor reports failures as test failures
// and may leave the object half filled, so check Ok() before use. Folders and messages it opens
// belong to the caller, who must Release them.
class CImapSession {
public:
    explicit CImapSession(const std::string& profile)
    {
        // MAPI_NEW_SESSION asks for a session of its own instead of joining a shared one, so two
        // profiles can be logged on side by side.
        EXPECT_EQ(MAPILogon(0, profile.c_str(), nullptr, MAPI_NEW_SESSION, 0, &m_session), S_OK) << profile;
        if (!m_session)
            return;
        LPMAPITABLE lpTable = nullptr;
        EXPECT_EQ(m_session->GetMsgStoresTable(0, &lpTable), S_OK);
        SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_DEFAULT_STORE } };
        LPSRowSet lpRows = nullptr;
        EXPECT_EQ(HrQueryAllRows(lpTable, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows), S_OK);
        lpTable->Release();
        for (ULONG i = 0; lpRows && i < lpRows->cRows; ++i) {
            const SPropValue* p = lpRows->aRow[i].lpProps;
            // The columns come back in the order asked for, entry ID first. A column without a
            // value carries an error tag, so the tag is compared before the boolean is read.
            if (p[1].ulPropTag == PR_DEFAULT_STORE && p[1].Value.b) {
                EXPECT_EQ(m_session->OpenMsgStore(0, p[0].Value.bin.cb,
                              reinterpret_cast<LPENTRYID>(p[0].Value.bin.lpb), nullptr, MDB_WRITE, &m_store),
                    S_OK);
            }
        }
        // Freed only after OpenMsgStore, because the entry ID passed to it lies inside these rows.
        FreeProws(lpRows);
        if (!m_store)
            return;
        ULONG cb = 0;
        LPENTRYID eid = nullptr;
        LPSTR cls = nullptr;
        EXPECT_EQ(m_store->GetReceiveFolder("IPM", 0, &cb, &eid, &cls), S_OK);
        // The ID is copied into a vector because the buffer MAPI returned is freed just below.
        if (eid)
            m_inbox.assign(reinterpret_cast<BYTE*>(eid), reinterpret_cast<BYTE*>(eid) + cb);
        MAPIFreeBuffer(eid);
        MAPIFreeBuffer(cls);
        m_subtree = StoreBinary(PR_IPM_SUBTREE_ENTRYID);
        m_sent = StoreBinary(PR_IPM_SENTMAIL_ENTRYID);
        m_deleted = StoreBinary(PR_IPM_WASTEBASKET_ENTRYID);
        m_outbox = StoreBinary(PR_IPM_OUTBOX_ENTRYID);
    }
    // The store is released before the session logs off. Either pointer may be null if the
    // constructor stopped early.
    ~CImapSession()
    {
        if (m_store)
            m_store->Release();
        if (m_session) {
            m_session->Logoff(0, 0, 0);
            m_session->Release();
        }
    }
    CImapSession(const CImapSession&) = delete;
    CImapSession& operator=(const CImapSession&) = delete;

    // Covers the session, the store and the Inbox only. The other folder IDs may still be empty,
    // as StoreBinary leaves them when a property can't be read.
    bool Ok() const { return m_session && m_store && !m_inbox.empty(); }
    IMsgStore* Store() const { return m_store; }
    const std::vector<BYTE>& Inbox() const { return m_inbox; }
    const std::vector<BYTE>& Subtree() const { return m_subtree; }
    const std::vector<BYTE>& Sent() const { return m_sent; }
    const std::vector<BYTE>& Deleted() const { return m_deleted; }
    const std::vector<BYTE>& Outbox() const { return m_outbox; }

    std::vector<BYTE> StoreBinary(ULONG tag) const
    {
        LPSPropValue v = nullptr;
        std::vector<BYTE> out;
        if (SUCCEEDED(HrGetOneProp(m_store, tag, &v)) && v->ulPropTag == tag)
            out = Bin(*v);
        MAPIFreeBuffer(v);
        return out;
    }

    // The caller must pass a folder's ID: the type that comes back is not compared, and the cast
    // relies on it. An empty ID is passed as null, which in MAPI opens the root folder. After a
    // failed open the result is null.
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
    // Like OpenFolder, but for a message's ID, and with no meaning for an empty one. Returns null
    // after a failed open, which callers that poll should check.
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

    // The subfolders of a folder by name.
    std::map<std::string, std::vector<BYTE>> Subfolders(const std::vector<BYTE>& folder) const
    {
        // Direct children only, as GetHierarchyTable with flags 0 does not descend. Folders deeper
        // down need another call with the child's ID.
        std::map<std::string, std::vector<BYTE>> out;
        IMAPIFolder* f = OpenFolder(folder);
        LPMAPITABLE t = nullptr;
        EXPECT_EQ(f->GetHierarchyTable(0, &t), S_OK);
        SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_DISPLAY_NAME } };
        LPSRowSet rows = nullptr;
        EXPECT_EQ(HrQueryAllRows(t, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &rows), S_OK);
        for (ULONG i = 0; rows && i < rows->cRows; ++i)
            out[rows->aRow[i].lpProps[1].Value.lpszA] = Bin(rows->aRow[i].lpProps[0]);
        FreeProws(rows);
        t->Release();
        f->Release();
        return out;
    }

    // A folder's rows, by subject.
    std::map<std::string, SRow> Contents(const std::vector<BYTE>& folder) const
    {
        std::map<std::string, SRow> out;
        IMAPIFolder* f = OpenFolder(folder);
        LPMAPITABLE t = nullptr;
        EXPECT_EQ(f->GetContentsTable(0, &t), S_OK);
        SizedSPropTagArray(3, cols) = { 3, { PR_ENTRYID, PR_SUBJECT, PR_MESSAGE_FLAGS } };
        LPSRowSet rows = nullptr;
        EXPECT_EQ(HrQueryAllRows(t, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &rows), S_OK);
        for (ULONG i = 0; rows && i < rows->cRows; ++i) {
            const SPropValue* p = rows->aRow[i].lpProps;
            SRow r { Bin(p[0]), p[1].ulPropTag == PR_SUBJECT ? p[1].Value.lpszA : "",
                static_cast<ULONG>(p[2].ulPropTag == PR_MESSAGE_FLAGS ? p[2].Value.l : 0) };
            // Of several messages with the same subject, the last row replaces the earlier ones.
            // The map's size therefore counts different subjects, not messages; use the table's
            // row count to find doubles.
            out[r.subject] = r;
        }
        FreeProws(rows);
        t->Release();
        f->Release();
        return out;
    }

    unsigned long long Rounds() const
    {
        unsigned long long rounds = 0;
        bool online = false;
        ImapStoreOnline(m_store, &online, &rounds);
        return rounds;
    }
    bool Online() const
    {
        bool online = false;
        ImapStoreOnline(m_store, &online, nullptr);
        return online;
    }

    // Pumps until done() holds, up to seconds.
    template<class Done> bool PumpUntil(Done done, int seconds = 20) const
    {
        // steady_clock keeps the limit right even if the system time is changed during the wait.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            // Notifications are dispatched before each test of done(), so it sees the changes they
            // bring. done() runs many times, about every 20 ms, and may keep running totals. The
            // limit is checked only between calls, so a slow done() can overrun it.
            HrDispatchNotifications(0);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // One last try after the limit, so done() is called at least once even with 0 seconds, and
        // a result that came during the last sleep still counts.
        HrDispatchNotifications(0);
        return done();
    }
    // Wakes the worker and waits until a whole round that started after that has finished.
    bool Sync(int seconds = 30) const
    {
        // The ticket ties the wait to this wake-up. If the wake returns 7, a finished round
        // numbered 6 is not enough, and the wait ends once synced reaches 7 or more. Returns false
        // when the time runs out first.
        HrDispatchNotifications(0);
        unsigned long long ticket = 0;
        ImapStoreWake(m_store, &ticket);
        return PumpUntil(
            [&] {
                unsigned long long synced = 0;
                ImapStoreOnline(m_store, nullptr, nullptr, &synced);
                return synced >= ticket;
            },
            seconds);
    }

private:
    LPMAPISESSION m_session = nullptr;
    IMsgStore* m_store = nullptr;
    std::vector<BYTE> m_inbox, m_subtree, m_sent, m_deleted, m_outbox;
};

// A test with its own Dovecot and scratch profiles; ann's mailbox is the IMAP store of profile A.
class ImapStoreTest : public DovecotTest {
protected:
    void SetUp() override
    {
        DovecotTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be asked for here. m_fInit then stays false and TearDown leaves MAPI alone.
        if (IsSkipped() || HasFatalFailure())
            return;
        postoffice::test::UseScratchConfig(m_dir);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        m_fInit = true;
    }
    void TearDown() override
    {
        // The session must go first, since its interfaces have to be released before MAPI is
        // uninitialized.
        m_session.reset();
        if (m_fInit)
            MAPIUninitialize();
    }
    // Profile A made and logged on, after its first round (port given: without waiting for one).
    void LogOn(int port = 0, const std::map<std::string, std::string>& more = {})
    {
        // The first call creates the profile; later ones change at most its port. Settings in more
        // count only on that first call and stay in the profile afterwards.
        if (!m_fProfile) {
            MakeImapProfile(Server(), "A", port, more);
            m_fProfile = true;
        } else if (port) {
            SetImapPort("A", port);
        }
        // The new session is built before the pointer lets go of an old one, so call LogOff first
        // unless two sessions on the profile are meant to overlap.
        m_session = std::make_unique<CImapSession>("A");
        ASSERT_TRUE(m_session->Ok());
        if (!port) {
            ASSERT_TRUE(m_session->PumpUntil([&] { return m_session->Rounds() >= 1; }, 30));
        }
    }
    // Valid only between LogOn and LogOff; outside that span there is no session to refer to.
    CImapSession& S() { return *m_session; }
    void LogOff() { m_session.reset(); }

    // Starts the killed server again on its folder, its mail kept; out: its new port.
    int Restart()
    {
        std::string pw = Server().dir() + ".pw";
        {
            // The password goes through a file so that it does not appear on the command line.
            // Access is narrowed to the owner before anything is written, and the inner block
            // closes the stream so the script finds the whole text.
            std::ofstream out(pw);
            std::filesystem::permissions(
                pw, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            out << Server().password() << "\n";
        }
        std::string cmd = "DOVECOT_PASSWORD_FILE='" + pw + "' DOVECOT_TLS=0 " + TLV_DOVECOT_SCRIPT + " start "
            + Server().dir() + " ann bob 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[256];
        // Reads to the end of the output before pclose, collecting errors too because of 2>&1, so
        // that a failed start can show what the script said.
        while (p && fgets(buf, sizeof buf, p))
            out += buf;
        int rc = p ? pclose(p) : -1;
        std::filesystem::remove(pw);
        EXPECT_EQ(rc, 0) << out;
        // The script's output has to begin with the port: "40143" and a newline give 40143. The
        // port is kept in m_port so that Client reaches the restarted server.
        return m_port = std::atoi(out.c_str());
    }

    // count messages written straight into ann's INBOX maildir, as a server's disk holds them.
    void SeedInbox(int count, const std::string& prefix)
    {
        // Adds one message on top of count. The loop below creates no directories, so the maildir
        // must exist once this delivery is done.
        ASSERT_TRUE(Server().Deliver("ann", MailText(prefix + " first", prefix + "-first@x")));
        const std::filesystem::path dir = std::filesystem::path(Server().dir()) / "mail/ann/Maildir";
        for (int i = 0; i < count; ++i) {
            const std::string name = std::to_string(1700000000 + i) + ".M" + std::to_string(i) + "P1.seed";
            // Written in tmp and renamed into new, as maildir requires, so the server never sees a
            // half-written message. The stream is closed before the rename to have all its data in
            // the file. The index keeps names unique, such as 1700000000.M0P1.seed for the first.
            std::ofstream out(dir / "tmp" / name, std::ios::binary);
            out << MailText(prefix + " " + std::to_string(i), prefix + std::to_string(i) + "@seed");
            out.close();
            std::filesystem::rename(dir / "tmp" / name, dir / "new" / name);
        }
        // The files belong to the user running the test until this hands them over. Changing the
        // owner needs the right to do so, and a failure ends the seeding as a fatal error.
        ASSERT_EQ(std::system(("chown -R nobody:nogroup '" + dir.string() + "'").c_str()), 0);
    }

    // Another client logged in as ann (on the port of the server started last), folder selected.
    std::unique_ptr<CImapClient> Client(const std::string& folder = "INBOX")
    {
        auto c = std::make_unique<CImapClient>();
        SImapServer server = Server().Plain("ann");
        // Server() describes the first start; after Restart the remembered port takes its place.
        if (m_port)
            server.port = m_port;
        HRESULT hr = c->Connect(server);
        EXPECT_EQ(hr, S_OK) << c->LastError();
        SImapStatus st;
        // An empty folder name leaves the client connected with nothing selected, for work such as
        // creating or renaming folders. The client is returned even when connecting failed, with
        // the failure already recorded.
        if (SUCCEEDED(hr) && !folder.empty()) {
            EXPECT_EQ(c->Select(folder, st), S_OK) << c->LastError();
        }
        return c;
    }

    // uid -> flags of a server folder, as another client sees it.
    std::map<uint32_t, uint32_t> ServerFlags(const std::string& folder)
    {
        std::map<uint32_t, uint32_t> out;
        auto c = Client(folder);
        std::vector<SImapSummary> all;
        EXPECT_EQ(c->FetchSummaries(1, 0, false, all), S_OK) << c->LastError();
        for (const SImapSummary& s : all)
            out[s.uid] = s.flags;
        return out;
    }
    // Subject -> uid of a server folder.
    std::map<std::string, uint32_t> ServerSubjects(const std::string& folder)
    {
        std::map<std::string, uint32_t> out;
        auto c = Client(folder);
        std::vector<SImapSummary> all;
        // The true asks for the header text that the loop below searches; ServerFlags passes
        // false, as it needs only uids and flags.
        EXPECT_EQ(c->FetchSummaries(1, 0, true, all), S_OK) << c->LastError();
        for (const SImapSummary& s : all) {
            size_t at = s.header.find("Subject: ");
            if (at == std::string::npos)
                continue;
            size_t end = s.header.find_first_of("\r\n", at);
            // The 9 is the length of "Subject: ". With that text at 40 and the line ending at 54,
            // the subject is the 5 characters from 49, as in Alpha. Messages sharing a subject
            // leave only the last uid.
            out[s.header.substr(at + 9, end - at - 9)] = s.uid;
        }
        return out;
    }

    mapitest::ScratchFolder m_dir;
    // m_fInit tells TearDown whether MAPI was initialized; m_fProfile tells LogOn whether to
    // create profile A or only to change its port.
    bool m_fInit = false, m_fProfile = false;
    int m_port = 0; // of the server started again, 0 before
    std::unique_ptr<CImapSession> m_session;
};

} // namespace tlv::mapi::imap::test
