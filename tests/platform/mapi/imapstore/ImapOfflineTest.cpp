// The IMAP store without its server: cached folders and messages stay readable, changes made
// meanwhile are queued and replayed on reconnect, a folder the server numbers anew is matched
// again without losing queued work, and a sync cut in the middle resumes without losing or
// doubling a message.
#include "ImapStoreSession.h"

#include <set>

namespace tlv::mapi::imap::test {
namespace {

// Gives the plain text body, or an empty string when the property can't be read or comes back
// under another tag. A caller can't tell an absent body from an empty one, which suits the
// searches made on the result here.
std::string BodyOf(IMessage* m)
{
    LPSPropValue v = nullptr;
    std::string body;
    if (SUCCEEDED(HrGetOneProp(m, PR_BODY, &v)) && v->ulPropTag == PR_BODY)
        body = v->Value.lpszA;
    MAPIFreeBuffer(v);
    return body;
}

// True when at least one status line contains the words as a substring, case-sensitive. A fragment
// is enough, so "% of 4001 new messages" matches whatever the percentage is.
bool StatusSays(const std::string& words)
{
    for (const std::string& line : ImapStatusLines())
        if (line.find(words) != std::string::npos)
            return true;
    return false;
}

// Three messages are cached whole, then one is marked read, one deleted and one moved with the
// server down. After the restart both sides are checked: the server must have taken over all three
// changes, and the cache must still agree with it.
TEST_F(ImapStoreTest, OfflineTheCacheIsReadableAndChangesReplayOnReconnect)
{
    for (const char* s : { "Alpha", "Beta", "Gamma" })
        ASSERT_TRUE(Server().Deliver("ann", MailText(s, std::string(s) + "@x", std::string("Text of ") + s)));
    {
        // The folder is made before the first logon so that it is in the cache by the time it has
        // to serve, offline, as the target of the move.
        auto c = Open("ann", "");
        ASSERT_EQ(c->CreateFolder("Work"), S_OK) << c->LastError();
    }
    LogOn();
    ASSERT_TRUE(S().Sync());
    // Whole messages come after the round, in the background: wait until all three are cached.
    ASSERT_TRUE(S().PumpUntil([&] {
        auto rows = S().Contents(S().Inbox());
        // The row count is checked before rows[s] is used: operator[] would add an empty row for a
        // missing subject, and the poll would then try to open a message with an empty entry ID.
        if (rows.size() != 3)
            return false;
        for (const char* s : { "Alpha", "Beta", "Gamma" }) {
            IMessage* m = S().OpenMessage(rows[s].entryId);
            bool whole = m && BodyOf(m).find(std::string("Text of ") + s) != std::string::npos;
            if (m)
                m->Release();
            if (!whole)
                return false;
        }
        return true;
    })) << "the bodies are in";
    LogOff();
    // Killed after the logoff, so the next session starts without a server instead of losing its
    // connection on the way.
    Server().Kill();

    // Passing a port, even the unchanged one, makes LogOn return without waiting for a first
    // round, which can't come while the server is down.
    LogOn(Server().port());
    ASSERT_TRUE(S().PumpUntil([] { return StatusSays("cannot be reached"); })) << "a clear status line";
    auto inbox = S().Contents(S().Inbox());
    ASSERT_EQ(inbox.size(), 3u);
    IMessage* alpha = S().OpenMessage(inbox["Alpha"].entryId);
    EXPECT_NE(BodyOf(alpha).find("Text of Alpha"), std::string::npos);
    // SUPPRESS_RECEIPT marks the message read without sending a read receipt; only the flag has to
    // travel to the server.
    ASSERT_EQ(alpha->SetReadFlag(SUPPRESS_RECEIPT), S_OK);
    alpha->Release();
    IMAPIFolder* in = S().OpenFolder(S().Inbox());
    // This entry ID is used again after the logoff and restart, so the test also relies on a
    // folder's ID staying valid across sessions.
    auto work = S().Subfolders(S().Subtree())["Work"];
    IMAPIFolder* dest = S().OpenFolder(work);
    // The SBinary points into the vector held by inbox and copies nothing, so inbox must stay
    // alive and unchanged until the call is over.
    SBinary beta { static_cast<ULONG>(inbox["Beta"].entryId.size()), inbox["Beta"].entryId.data() };
    SBinaryArray betaList { 1, &beta };
    ASSERT_EQ(in->DeleteMessages(&betaList, 0, nullptr, 0), S_OK);
    SBinary gamma { static_cast<ULONG>(inbox["Gamma"].entryId.size()), inbox["Gamma"].entryId.data() };
    SBinaryArray gammaList { 1, &gamma };
    ASSERT_EQ(in->CopyMessages(&gammaList, nullptr, dest, 0, nullptr, MESSAGE_MOVE), S_OK);
    dest->Release();
    in->Release();
    LogOff();

    LogOn(Restart());
    // LogOn with a port does not wait, so this explicit round is what gives the queued changes
    // time to reach the server before they are checked.
    ASSERT_TRUE(S().Sync());
    EXPECT_TRUE(S().Online());
    auto serverInbox = ServerSubjects("INBOX");
    EXPECT_EQ(serverInbox.size(), 1u);
    // Fatal if missing, because serverInbox["Alpha"] on the next line would otherwise insert uid 0
    // and check the flags of no message.
    ASSERT_TRUE(serverInbox.count("Alpha"));
    EXPECT_TRUE(ServerFlags("INBOX")[serverInbox["Alpha"]] & kImapSeen);
    EXPECT_TRUE(ServerSubjects("Work").count("Gamma"));
    auto local = S().Contents(S().Inbox());
    EXPECT_EQ(local.size(), 1u);
    EXPECT_EQ(S().Contents(work).count("Gamma"), 1u);
}

// One is read offline while another client renames Work away and builds a new Work with the same
// messages. The cache has to recognise One and Two under their new uids, add Three, and still send
// the read flag to the right message.
TEST_F(ImapStoreTest, AFolderNumberedAnewIsMatchedAgainKeepingQueuedWork)
{
    {
        auto c = Open("ann", "");
        ASSERT_EQ(c->CreateFolder("Work"), S_OK) << c->LastError();
    }
    for (const char* s : { "One", "Two" })
        ASSERT_TRUE(Server().Deliver("ann", MailText(s, std::string(s) + "@x"), "Work"));
    LogOn();
    auto work = S().Subfolders(S().Subtree())["Work"];
    auto before = S().Contents(work);
    ASSERT_EQ(before.size(), 2u);
    LogOff();

    // Offline, One is read here...
    Server().Kill();
    LogOn(Server().port());
    IMessage* one = S().OpenMessage(before["One"].entryId);
    ASSERT_EQ(one->SetReadFlag(SUPPRESS_RECEIPT), S_OK);
    one->Release();
    LogOff();

    // ...while elsewhere the folder is made again: the same messages under a new UIDVALIDITY,
    // and one more.
    const int port = Restart();
    {
        auto c = Client("");
        SImapStatus old, inbox;
        // Keeps the first UIDVALIDITY for the comparison below. Selecting INBOX next leaves Work
        // unselected before it is renamed.
        ASSERT_EQ(c->Select("Work", old), S_OK) << c->LastError();
        ASSERT_EQ(c->Select("INBOX", inbox), S_OK) << c->LastError();
        ASSERT_EQ(c->RenameFolder("Work", "Old Work"), S_OK) << c->LastError();
        ASSERT_EQ(c->CreateFolder("Work"), S_OK) << c->LastError();
        // MailText gives the same headers and body for the same arguments, so One and Two are
        // appended with the Message-IDs they had before, such as One@x. Flags are 0, so the
        // server's new copy of One starts unread.
        for (const char* s : { "One", "Two", "Three" })
            ASSERT_EQ(c->Append("Work", MailText(s, std::string(s) + "@x"), 0, 0, nullptr), S_OK)
                << c->LastError();
        SImapStatus now;
        ASSERT_EQ(c->Select("Work", now), S_OK) << c->LastError();
        // Guards the premise: with an unchanged UIDVALIDITY the folder would not count as
        // renumbered and the checks below would prove nothing.
        ASSERT_NE(now.uidValidity, old.uidValidity);
    }
    LogOn(port);
    ASSERT_TRUE(S().Sync());
    ASSERT_TRUE(S().Sync()); // the queued change waits for the folder's new numbering

    // Looked up by the entry ID taken before the folder was replaced, so the local folder must
    // have kept its identity as well.
    auto after = S().Contents(work);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after["One"].entryId, before["One"].entryId) << "the cached message keeps its identity";
    EXPECT_EQ(after["Two"].entryId, before["Two"].entryId);
    EXPECT_TRUE(after["One"].flags & MSGFLAG_READ);
    // Subjects and flags come from two separate fetches and are joined by uid: subject to uid,
    // then uid to flags.
    auto uids = ServerSubjects("Work");
    auto flags = ServerFlags("Work");
    EXPECT_TRUE(flags[uids["One"]] & kImapSeen) << "the change made offline reached the new numbering";
    EXPECT_FALSE(flags[uids["Two"]] & kImapSeen);
    EXPECT_EQ(S().Contents(S().Subfolders(S().Subtree())["Old Work"]).size(), 2u);
}

// The server is killed while headers are still coming in, then started again. The next round must
// complete the folder to exactly 4001 rows.
TEST_F(ImapStoreTest, ASyncCutInTheMiddleResumesWithoutLosingOrDoublingAMessage)
{
    // SeedInbox delivers one message of its own before these, hence 4001 in the status texts and
    // kCount + 1 in the checks.
    constexpr int kCount = 4000;
    SeedInbox(kCount, "Seed");
    // Small batches, so the cut falls in the middle of the headers.
    LogOn(Server().port(), { { kHeaderBatchSetting, "10" } });
    ULONG count = 0;
    {
        IMAPIFolder* f = S().OpenFolder(S().Inbox());
        LPMAPITABLE t = nullptr;
        ASSERT_EQ(f->GetContentsTable(0, &t), S_OK);
        bool progress = false;
        ASSERT_TRUE(S().PumpUntil(
            [&] {
                // ...and a status bar shows it, after the store's name.
                const std::string bar = ImapStatusBarText();
                // Once seen, progress stays true: the status text and the row count need not meet
                // their conditions in the same poll.
                progress = progress
                    || (StatusSays("% of 4001 new messages")
                        && bar.find("ann@test.example: Synchronizing INBOX: ") != std::string::npos
                        && bar.find("% of 4001 new messages") != std::string::npos);
                // The one table stays open over the polls, so its row count follows the headers as
                // they arrive. Ten rows is one batch as set above.
                return SUCCEEDED(t->GetRowCount(0, &count)) && count >= 10 && progress;
            },
            60))
            << "a long sync says how far it is";
        Server().Kill();
        t->Release();
        f->Release();
    }
    // Counted before the wait for the lost connection, close to the moment of the kill. If all
    // 4001 were already in, there would be nothing left to resume, and the check below reports
    // that.
    const size_t cut = S().Contents(S().Inbox()).size();
    ASSERT_TRUE(S().PumpUntil([] { return StatusSays("lost") || StatusSays("cannot be reached"); }));
    LogOff();
    EXPECT_LT(cut, size_t(kCount + 1)) << "the cut came after the whole folder was in";

    LogOn(Restart());
    ASSERT_TRUE(S().Sync(120));
    EXPECT_EQ(ImapStatusBarText(), "") << "online and idle, a status bar has nothing to say";
    auto inbox = S().Contents(S().Inbox());
    EXPECT_EQ(inbox.size(), size_t(kCount + 1));
    std::set<std::string> subjects;
    // The seeded subjects all differ, so 4001 keys mean no message was lost. The first delivery
    // and both ends of the numbering, 0 and 3999, are then checked by name.
    for (const auto& [subject, row] : inbox)
        subjects.insert(subject);
    EXPECT_TRUE(subjects.count("Seed first"));
    EXPECT_TRUE(subjects.count("Seed 0"));
    EXPECT_TRUE(subjects.count("Seed " + std::to_string(kCount - 1)));
    // Contents() keys by subject: count the rows themselves for doubles.
    IMAPIFolder* f = S().OpenFolder(S().Inbox());
    LPMAPITABLE t = nullptr;
    ASSERT_EQ(f->GetContentsTable(0, &t), S_OK);
    ULONG rows = 0;
    EXPECT_EQ(t->GetRowCount(0, &rows), S_OK);
    EXPECT_EQ(rows, ULONG(kCount + 1));
    t->Release();
    f->Release();
}

// A copy made offline of a message whose body was never fetched, the original then gone from the
// server: the copy stays on this computer, and the server never gets the header as a message.
TEST_F(ImapStoreTest, AnOfflineCopyOfAHeaderWhoseMessageWentStaysLocal)
{
    // Two messages take the same path, and only Gone loses its original. Kept is the control: it
    // shows that an offline copy does go up, with its body, while the original exists.
    ASSERT_TRUE(Server().Deliver("ann", MailText("Gone", "gone@x", "The body of Gone")));
    ASSERT_TRUE(Server().Deliver("ann", MailText("Kept", "kept@x", "The body of Kept")));
    {
        auto c = Open("ann", "");
        ASSERT_EQ(c->CreateFolder("Work"), S_OK) << c->LastError();
    }
    // Port 0 waits for the first round, so both headers are cached. The setting stays in the
    // profile, and the later LogOn calls change only the port.
    LogOn(0, { { kBodiesAheadSetting, "0" } });
    LogOff();
    Server().Kill();

    LogOn(Server().port());
    auto inbox = S().Contents(S().Inbox());
    ASSERT_EQ(inbox.size(), 2u);
    auto work = S().Subfolders(S().Subtree())["Work"];
    IMAPIFolder* in = S().OpenFolder(S().Inbox());
    IMAPIFolder* dest = S().OpenFolder(work);
    SBinary ids[2] = { { static_cast<ULONG>(inbox["Gone"].entryId.size()), inbox["Gone"].entryId.data() },
        { static_cast<ULONG>(inbox["Kept"].entryId.size()), inbox["Kept"].entryId.data() } };
    SBinaryArray list { 2, ids };
    // Flags 0 means copy: without MESSAGE_MOVE the originals stay in the Inbox, so the removal
    // below is the other client's doing alone.
    ASSERT_EQ(in->CopyMessages(&list, nullptr, dest, 0, nullptr, 0), S_OK);
    dest->Release();
    in->Release();
    LogOff();

    // Meanwhile another client removes one original.
    const int port = Restart();
    {
        auto c = Client("INBOX");
        auto uids = ServerSubjects("INBOX");
        // IMAP expunges only messages marked \Deleted, so the flag has to be set before the
        // expunge.
        ASSERT_EQ(c->StoreFlags({ uids["Gone"] }, kImapDeleted, true), S_OK) << c->LastError();
        ASSERT_EQ(c->Expunge({ uids["Gone"] }), S_OK) << c->LastError();
    }
    LogOn(port);
    ASSERT_TRUE(S().Sync());
    ASSERT_TRUE(S().Sync());

    auto serverWork = ServerSubjects("Work");
    EXPECT_FALSE(serverWork.count("Gone")) << "a header alone never goes up";
    ASSERT_TRUE(serverWork.count("Kept"));
    auto c = Client("Work");
    std::string text;
    // Reads the message back from the server, since a matching subject alone would not show that
    // the body went up with it.
    ASSERT_EQ(c->FetchMessage(serverWork["Kept"], text), S_OK) << c->LastError();
    EXPECT_NE(text.find("The body of Kept"), std::string::npos) << text;
    auto local = S().Contents(work);
    EXPECT_TRUE(local.count("Gone")) << "the copy is kept here";
    EXPECT_TRUE(local.count("Kept"));
    EXPECT_EQ(local.size(), 2u);
}

} // namespace
} // namespace tlv::mapi::imap::test
