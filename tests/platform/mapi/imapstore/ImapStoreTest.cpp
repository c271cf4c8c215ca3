// The IMAP store against a real Dovecot: the server's folders mapped into the store, messages
// arriving in its contents tables, and changes going both ways: made in the store and seen on the
// server, made by another IMAP client and seen in the store.
#include "ImapStoreSession.h"

#include <set>

namespace tlv::mapi::imap::test {
namespace {

// Gives an empty string both when the message has no body and when the body is empty, so a message
// held only as a header reads as "" instead of failing. The tag is compared so that lpszA is read
// only when the value really is a string. The text is copied before the MAPI buffer is freed, and
// MAPIFreeBuffer takes the null left by a failed call.
std::string BodyOf(IMessage* m)
{
    LPSPropValue v = nullptr;
    std::string body;
    if (SUCCEEDED(HrGetOneProp(m, PR_BODY, &v)) && v->ulPropTag == PR_BODY)
        body = v->Value.lpszA;
    MAPIFreeBuffer(v);
    return body;
}

// The array returned owns nothing: it points into bins, whose entries point into the entry ids of
// the rows. Both must stay alive and unchanged until the MAPI call that takes the array has
// returned. A second call with the same bins makes the earlier array invalid.
SBinaryArray ListOf(std::vector<SBinary>& bins, const std::vector<const SRow*>& rows)
{
    bins.clear();
    for (const SRow* r : rows)
        bins.push_back({ static_cast<ULONG>(r->entryId.size()), const_cast<BYTE*>(r->entryId.data()) });
    return { static_cast<ULONG>(bins.size()), bins.data() };
}

// Everything is put on the server before LogOn, so the first round has to find the folders and the
// messages by itself. The contents are then read without pumping, which counts on LogOn to have
// brought that round into the store.
TEST_F(ImapStoreTest, ServerFoldersAreMappedAndTheirMessagesAppear)
{
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(
            Server().Deliver("ann", MailText("Inbox " + std::to_string(i), "in" + std::to_string(i) + "@x")));
    ASSERT_TRUE(Server().Deliver("ann", MailText("Sent one", "sent1@x"), "Sent"));
    {
        // The block lets go of this client before the store logs on. The é in the subfolder's name
        // takes a non-ASCII name all the way from the server into the store, where it is looked up
        // again by the same string.
        auto c = Open("ann", "");
        ASSERT_EQ(c->CreateFolder("Work"), S_OK) << c->LastError();
        ASSERT_EQ(c->CreateFolder("Work/Année 2026"), S_OK) << c->LastError();
    }
    ASSERT_TRUE(Server().Deliver("ann", MailText("Deep", "deep@x"), "Work/Année 2026"));
    LogOn();

    // Special-use folders are the standard ones; the rest keep their names and nesting; the
    // Outbox stays local.
    auto top = S().Subfolders(S().Subtree());
    // Each name the store should show is paired below with the server names it must not show: a
    // folder mapped twice, once as "Sent Mail" and once as "Sent", would fail the second loop.
    for (const char* name : { "Inbox", "Outbox", "Sent Mail", "Deleted Mail", "Drafts", "Junk", "Work" })
        EXPECT_TRUE(top.count(name)) << name;
    for (const char* name : { "INBOX", "Sent", "Trash" })
        EXPECT_FALSE(top.count(name)) << name;
    // A subscript on a name that is not there gives an empty id, which simply compares unequal
    // here.
    EXPECT_EQ(top["Inbox"], S().Inbox());
    EXPECT_EQ(top["Sent Mail"], S().Sent());
    EXPECT_EQ(top["Deleted Mail"], S().Deleted());
    auto work = S().Subfolders(top["Work"]);
    ASSERT_TRUE(work.count("Année 2026"));
    EXPECT_EQ(S().Contents(work["Année 2026"]).count("Deep"), 1u);

    auto inbox = S().Contents(S().Inbox());
    ASSERT_EQ(inbox.size(), 3u);
    for (const auto& [subject, row] : inbox)
        EXPECT_EQ(row.flags & MSGFLAG_READ, 0u) << subject;
    EXPECT_EQ(S().Contents(S().Sent()).count("Sent one"), 1u);

    // The whole message comes in after the header: the body is there to read.
    IMessage* m = S().OpenMessage(inbox["Inbox 2"].entryId);
    EXPECT_TRUE(S().PumpUntil([&] {
        m->Release();
        m = S().OpenMessage(inbox["Inbox 2"].entryId);
        return BodyOf(m).find("Hello") != std::string::npos;
    }));
    m->Release();

    // A second round changes nothing: no message twice.
    ASSERT_TRUE(S().Sync());
    EXPECT_EQ(S().Contents(S().Inbox()).size(), 3u);
}

TEST_F(ImapStoreTest, AMessageNotFetchedAheadComesWholeWhenOpened)
{
    std::string big = MailText("Big", "big@x", "Part of a long text.");
    ASSERT_TRUE(Server().Deliver("ann", big));
    // The message is short in spite of its name. It is the setting of "0" that keeps its body from
    // being fetched ahead.
    LogOn(0, { { kBodiesAheadSetting, "0" } });
    // A further round after LogOn gives the store another chance to fetch the body, so the empty
    // body below shows that rounds alone do not bring it.
    ASSERT_TRUE(S().Sync());
    auto inbox = S().Contents(S().Inbox());
    ASSERT_EQ(inbox.size(), 1u);
    IMessage* m = S().OpenMessage(inbox["Big"].entryId);
    EXPECT_EQ(BodyOf(m), "") << "only the header was fetched ahead";
    m->Release();
    // Opening it asked for the whole message: it comes without another round of its own.
    EXPECT_TRUE(S().PumpUntil([&] {
        // Every try opens and releases an object of its own, so no reference is left over however
        // often the condition runs.
        IMessage* again = S().OpenMessage(inbox["Big"].entryId);
        bool whole = BodyOf(again).find("Part of a long text.") != std::string::npos;
        again->Release();
        return whole;
    }));
}

TEST_F(ImapStoreTest, ReadUnreadAndDeleteInTheStoreShowOnTheServer)
{
    for (const char* s : { "Alpha", "Beta", "Gamma" })
        ASSERT_TRUE(Server().Deliver("ann", MailText(s, std::string(s) + "@x")));
    LogOn();
    auto inbox = S().Contents(S().Inbox());
    ASSERT_EQ(inbox.size(), 3u);
    // The UIDs are noted while all three messages are still there. After the sync Beta can no
    // longer be found by its subject, and its UID is needed to show that it is gone.
    auto uids = ServerSubjects("INBOX");

    IMessage* alpha = S().OpenMessage(inbox["Alpha"].entryId);
    ASSERT_EQ(alpha->SetReadFlag(SUPPRESS_RECEIPT), S_OK);
    alpha->Release();
    IMessage* gamma = S().OpenMessage(inbox["Gamma"].entryId);
    ASSERT_EQ(gamma->SetReadFlag(SUPPRESS_RECEIPT), S_OK);
    // Both changes are made before the next sync, so the server must end without \Seen, whether
    // the store sends the two changes or only the final state.
    ASSERT_EQ(gamma->SetReadFlag(CLEAR_READ_FLAG), S_OK); // read, then unread again
    gamma->Release();
    std::vector<SBinary> bins;
    SBinaryArray beta = ListOf(bins, { &inbox["Beta"] });
    IMAPIFolder* f = S().OpenFolder(S().Inbox());
    ASSERT_EQ(f->DeleteMessages(&beta, 0, nullptr, 0), S_OK);
    f->Release();
    ASSERT_TRUE(S().Sync());

    auto flags = ServerFlags("INBOX");
    EXPECT_TRUE(flags[uids["Alpha"]] & kImapSeen);
    EXPECT_FALSE(flags[uids["Gamma"]] & kImapSeen);
    // Looked up with count, since a subscript would add an entry for the UID and so hide that the
    // message is missing, as well as spoil the size checked next.
    EXPECT_FALSE(flags.count(uids["Beta"])) << "the deleted message is expunged";
    EXPECT_EQ(flags.size(), 2u);
    // And the store agrees with the server after the next round.
    ASSERT_TRUE(S().Sync());
    inbox = S().Contents(S().Inbox());
    EXPECT_EQ(inbox.size(), 2u);
    EXPECT_TRUE(inbox["Alpha"].flags & MSGFLAG_READ);
    EXPECT_FALSE(inbox["Gamma"].flags & MSGFLAG_READ);
}

TEST_F(ImapStoreTest, ChangesByAnotherClientShowInTheStore)
{
    for (const char* s : { "Alpha", "Beta", "Gamma" })
        ASSERT_TRUE(Server().Deliver("ann", MailText(s, std::string(s) + "@x")));
    LogOn();
    ASSERT_EQ(S().Contents(S().Inbox()).size(), 3u);
    auto uids = ServerSubjects("INBOX");
    {
        auto c = Open("ann");
        ASSERT_EQ(c->StoreFlags({ uids["Alpha"] }, kImapSeen, true), S_OK) << c->LastError();
        // Deleting over IMAP takes two steps: \Deleted only marks the message, and the expunge
        // removes it. The store is to drop Beta once it is gone from the server.
        ASSERT_EQ(c->StoreFlags({ uids["Beta"] }, kImapDeleted, true), S_OK) << c->LastError();
        ASSERT_EQ(c->Expunge({ uids["Beta"] }), S_OK) << c->LastError();
    }
    ASSERT_TRUE(Server().Deliver("ann", MailText("Delta", "delta@x")));
    ASSERT_TRUE(S().Sync());

    auto inbox = S().Contents(S().Inbox());
    // One message went and one came, 3 - 1 + 1 = 3, so the count alone would also fit a store that
    // had noticed nothing. The checks by subject tell the two apart; Gamma is the message nobody
    // touched.
    EXPECT_EQ(inbox.size(), 3u);
    EXPECT_TRUE(inbox["Alpha"].flags & MSGFLAG_READ);
    EXPECT_FALSE(inbox.count("Beta"));
    EXPECT_FALSE(inbox["Gamma"].flags & MSGFLAG_READ);
    EXPECT_TRUE(inbox.count("Delta"));

    // Read again elsewhere, then unread: the store follows both.
    {
        auto c = Open("ann");
        ASSERT_EQ(c->StoreFlags({ uids["Alpha"] }, kImapSeen, false), S_OK) << c->LastError();
    }
    ASSERT_TRUE(S().Sync());
    EXPECT_FALSE(S().Contents(S().Inbox())["Alpha"].flags & MSGFLAG_READ);
}

// Gives -1 when the property is absent or comes back with another type. That cannot be mistaken
// for a real value here, as the verbs and flag states this test sets are zero or above.
LONG LongOf(IMessage* m, ULONG tag)
{
    LPSPropValue v = nullptr;
    LONG value = -1; // absent
    if (SUCCEEDED(HrGetOneProp(m, tag, &v)) && v->ulPropTag == tag)
        value = v->Value.l;
    MAPIFreeBuffer(v);
    return value;
}

// A reply or forward recorded on a message and its follow-up flag go to the server as \Answered
// and \Flagged, and the server's come back into them.
TEST_F(ImapStoreTest, RepliesAndFollowUpFlagsAreAnsweredAndFlaggedOnTheServer)
{
    // Both reply verbs end as \Answered, while a forward sets neither of the two flags. A
    // follow-up flag counts as \Flagged only while it is open: followupComplete leaves the
    // server's flag off. "Replied to all" sets a verb and a flag at once and so expects both bits.
    struct SCase {
        const char* subject;
        LONG verb, flag; // set here; -1: left absent
        uint32_t server; // what the server has after
    } cases[] = {
        { "Replied", EXCHIVERB_REPLYTOSENDER, -1, kImapAnswered },
        { "Replied to all", EXCHIVERB_REPLYTOALL, followupFlagged, kImapAnswered | kImapFlagged },
        { "Forwarded", EXCHIVERB_FORWARD, -1, 0 },
        { "Flagged", -1, followupFlagged, kImapFlagged },
        { "Done", -1, followupComplete, 0 },
    };
    for (const SCase& c : cases)
        ASSERT_TRUE(Server().Deliver("ann", MailText(c.subject, std::string(c.subject) + "@x")));
    LogOn();
    auto inbox = S().Contents(S().Inbox());
    for (const SCase& c : cases) {
        IMessage* m = S().OpenMessage(inbox[c.subject].entryId);
        // Holds only the properties the case sets, one or two of them. A value of -1 is never
        // written, so the property stays absent instead of being stored as -1.
        std::vector<SPropValue> v;
        if (c.verb >= 0)
            v.push_back({ PR_LAST_VERB_EXECUTED, 0, { .l = c.verb } });
        if (c.flag >= 0)
            v.push_back({ PR_FLAG_STATUS, 0, { .l = c.flag } });
        LPSPropProblemArray problems = nullptr;
        // SetProps can return S_OK although single properties were refused; those are reported in
        // the problem array. Only a null array means that all of them were taken.
        ASSERT_EQ(m->SetProps(static_cast<ULONG>(v.size()), v.data(), &problems), S_OK);
        EXPECT_EQ(problems, nullptr);
        MAPIFreeBuffer(problems);
        // Property changes on a message stay with the open object until they are saved, so without
        // this call the sync would have nothing to send.
        ASSERT_EQ(m->SaveChanges(0), S_OK);
        m->Release();
    }
    ASSERT_TRUE(S().Sync());
    auto uids = ServerSubjects("INBOX");
    auto flags = ServerFlags("INBOX");
    // The mask leaves \Seen and the other flags out of the comparison, so only the two flags this
    // test is about decide it.
    for (const SCase& c : cases)
        EXPECT_EQ(flags[uids[c.subject]] & (kImapAnswered | kImapFlagged), c.server) << c.subject;

    // The flag taken off here, and the other way round by another client.
    IMessage* flagged = S().OpenMessage(inbox["Flagged"].entryId);
    // The flag is taken off by deleting the property, not by setting it to another state, so the
    // store has to treat a missing PR_FLAG_STATUS as a change to send.
    SizedSPropTagArray(1, off) = { 1, { PR_FLAG_STATUS } };
    ASSERT_EQ(flagged->DeleteProps(LPSPROPTAGARRAY_OF(off), nullptr), S_OK);
    ASSERT_EQ(flagged->SaveChanges(0), S_OK);
    flagged->Release();
    ASSERT_TRUE(S().Sync());
    EXPECT_EQ(ServerFlags("INBOX")[uids["Flagged"]] & kImapFlagged, 0u);
    {
        auto other = Client("INBOX");
        // "Done" is followupComplete in the store and had no \Flagged on the server. Setting the
        // flag there must open the follow-up again, so the local value goes from followupComplete
        // to followupFlagged.
        ASSERT_EQ(other->StoreFlags({ uids["Done"] }, kImapAnswered | kImapFlagged, true), S_OK);
        ASSERT_EQ(other->StoreFlags({ uids["Replied"] }, kImapAnswered, false), S_OK);
    }
    ASSERT_TRUE(S().Sync());
    IMessage* done = S().OpenMessage(inbox["Done"].entryId);
    // \Answered does not say which kind of reply was sent, so the store records the plain reply to
    // the sender.
    EXPECT_EQ(LongOf(done, PR_LAST_VERB_EXECUTED), EXCHIVERB_REPLYTOSENDER);
    EXPECT_EQ(LongOf(done, PR_FLAG_STATUS), followupFlagged);
    done->Release();
    IMessage* replied = S().OpenMessage(inbox["Replied"].entryId);
    // With \Answered gone the verb has to be removed altogether: LongOf gives -1 for a property
    // that is absent.
    EXPECT_EQ(LongOf(replied, PR_LAST_VERB_EXECUTED), -1) << "no longer answered";
    replied->Release();
    // And they stay as the server has them: nothing went back up.
    ASSERT_TRUE(S().Sync());
    flags = ServerFlags("INBOX");
    EXPECT_EQ(flags[uids["Done"]] & (kImapAnswered | kImapFlagged), kImapAnswered | kImapFlagged);
    EXPECT_EQ(flags[uids["Replied"]] & kImapAnswered, 0u);

    // A message answered and flagged elsewhere before the store first sees it.
    ASSERT_TRUE(Server().Deliver("ann", MailText("Seen elsewhere", "elsewhere@x")));
    {
        auto other = Client("INBOX");
        ASSERT_EQ(other->StoreFlags(
                      { ServerSubjects("INBOX")["Seen elsewhere"] }, kImapAnswered | kImapFlagged, true),
            S_OK);
    }
    ASSERT_TRUE(S().Sync());
    IMessage* elsewhere = S().OpenMessage(S().Contents(S().Inbox())["Seen elsewhere"].entryId);
    EXPECT_EQ(LongOf(elsewhere, PR_LAST_VERB_EXECUTED), EXCHIVERB_REPLYTOSENDER);
    EXPECT_EQ(LongOf(elsewhere, PR_FLAG_STATUS), followupFlagged);
    elsewhere->Release();
}

TEST_F(ImapStoreTest, MovesCopiesAndNewFoldersReachTheServer)
{
    for (const char* s : { "Alpha", "Beta" })
        ASSERT_TRUE(Server().Deliver("ann", MailText(s, std::string(s) + "@x")));
    {
        auto c = Open("ann", "");
        ASSERT_EQ(c->CreateFolder("Work"), S_OK) << c->LastError();
    }
    LogOn();
    auto inbox = S().Contents(S().Inbox());
    // If Work had not been mapped, the subscript would give an empty id. The assertion after it
    // stops the test before that id is used to open a folder.
    auto work = S().Subfolders(S().Subtree())["Work"];
    ASSERT_FALSE(work.empty());
    IMAPIFolder* in = S().OpenFolder(S().Inbox());
    IMAPIFolder* dest = S().OpenFolder(work);
    std::vector<SBinary> bins;
    SBinaryArray alpha = ListOf(bins, { &inbox["Alpha"] });
    ASSERT_EQ(in->CopyMessages(&alpha, nullptr, dest, 0, nullptr, MESSAGE_MOVE), S_OK);
    // ListOf refills bins, so the list for Alpha is dead from here on. That is why Alpha's move
    // has to be done before Beta's list is built.
    SBinaryArray beta = ListOf(bins, { &inbox["Beta"] });
    ASSERT_EQ(in->CopyMessages(&beta, nullptr, dest, 0, nullptr, 0), S_OK);
    IMAPIFolder* sub = nullptr;
    IMAPIFolder* top = S().OpenFolder(S().Subtree());
    // CreateFolder hands back the new folder open, so it must be released even though the test
    // needs only its existence. With no flags given, a folder of that name already there would
    // make the call fail.
    ASSERT_EQ(top->CreateFolder(FOLDER_GENERIC, "Projects", nullptr, nullptr, 0, &sub), S_OK);
    sub->Release();
    top->Release();
    dest->Release();
    in->Release();
    ASSERT_TRUE(S().Sync());

    auto serverInbox = ServerSubjects("INBOX");
    auto serverWork = ServerSubjects("Work");
    EXPECT_FALSE(serverInbox.count("Alpha"));
    EXPECT_TRUE(serverInbox.count("Beta"));
    EXPECT_TRUE(serverWork.count("Alpha"));
    EXPECT_TRUE(serverWork.count("Beta"));
    // Exactly two: neither the moved nor the copied message may have been put on the server more
    // than once.
    EXPECT_EQ(serverWork.size(), 2u);
    std::vector<SImapFolder> folders;
    {
        auto c = Open("ann", "");
        ASSERT_EQ(c->List(folders), S_OK);
    }
    EXPECT_TRUE(std::any_of(
        folders.begin(), folders.end(), [](const SImapFolder& f) { return f.name == "Projects"; }));

    // The moved message kept its identity; nothing came back twice.
    ASSERT_TRUE(S().Sync());
    // A message moved on an IMAP server gets a UID of the target folder. The store has to tie that
    // UID to the message it already holds; otherwise this round would bring Alpha in again under
    // another entry id.
    auto local = S().Contents(work);
    EXPECT_EQ(local.size(), 2u);
    EXPECT_EQ(local["Alpha"].entryId, inbox["Alpha"].entryId);
    EXPECT_EQ(S().Contents(S().Inbox()).size(), 1u);
}

// Messages whose bodies were never fetched, copied and moved: whatever reaches a server folder or
// stays in a folder of this computer is the whole message, never its header alone.
TEST_F(ImapStoreTest, CopiesAndMovesOfMessagesNotFetchedYetKeepTheirBodies)
{
    // The three cases expect these counts in INBOX and Work on the server: "Copied" 1 and 1,
    // "Moved" 0 and 1, "Taken off" 0 and 0. The last one is then held by the local Outbox alone.
    struct SCase {
        const char* subject;
        bool move;
        bool toServer; // Work on the server, else the Outbox of this computer
    } cases[] = { { "Copied", false, true }, { "Moved", true, true }, { "Taken off", true, false } };
    for (const SCase& c : cases)
        ASSERT_TRUE(Server().Deliver("ann",
            MailText(c.subject, std::string(c.subject) + "@x", std::string("The body of ") + c.subject)));
    {
        auto c = Open("ann", "");
        ASSERT_EQ(c->CreateFolder("Work"), S_OK) << c->LastError();
    }
    LogOn(0, { { kBodiesAheadSetting, "0" } });
    auto inbox = S().Contents(S().Inbox());
    ASSERT_EQ(inbox.size(), 3u);
    auto work = S().Subfolders(S().Subtree())["Work"];
    ASSERT_FALSE(work.empty());
    IMAPIFolder* in = S().OpenFolder(S().Inbox());
    for (const SCase& c : cases) {
        IMAPIFolder* dest = S().OpenFolder(c.toServer ? work : S().Outbox());
        std::vector<SBinary> bins;
        SBinaryArray list = ListOf(bins, { &inbox[c.subject] });
        // No message has been opened and no sync has run since LogOn, so at this point the store
        // holds only headers. The bodies have to be fetched as part of carrying out the copy or
        // move.
        ASSERT_EQ(in->CopyMessages(&list, nullptr, dest, 0, nullptr, c.move ? MESSAGE_MOVE : 0), S_OK);
        dest->Release();
    }
    in->Release();
    // For "Taken off" the order inside this sync matters: the body must be fetched before the
    // message is removed from INBOX, as afterwards the server has no copy left to read it from.
    ASSERT_TRUE(S().Sync());

    auto serverWork = ServerSubjects("Work");
    auto serverInbox = ServerSubjects("INBOX");
    // The UIDs in serverWork mean something only within Work, so the client that fetches by them
    // has to have that folder selected.
    auto client = Client("Work");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.subject);
        const std::string body = std::string("The body of ") + c.subject;
        EXPECT_EQ(serverInbox.count(c.subject), c.move ? 0u : 1u);
        EXPECT_EQ(serverWork.count(c.subject), c.toServer ? 1u : 0u);
        if (c.toServer) {
            std::string text;
            ASSERT_EQ(client->FetchMessage(serverWork[c.subject], text), S_OK) << client->LastError();
            EXPECT_NE(text.find(body), std::string::npos) << "the server holds only " << text;
        } else {
            auto outbox = S().Contents(S().Outbox());
            ASSERT_TRUE(outbox.count(c.subject));
            // Read once, without pumping: after the sync the body must already be in the local
            // copy. Waiting for it would be no help, since the message is no longer in the
            // server's INBOX.
            IMessage* m = S().OpenMessage(outbox[c.subject].entryId);
            EXPECT_NE(BodyOf(m).find(body), std::string::npos) << "the local copy is the whole message";
            m->Release();
        }
    }
    // The copy on the server is the store's copy: the next round brings nothing twice.
    ASSERT_TRUE(S().Sync());
    // "Copied" and "Moved" once each; "Taken off" never went to Work.
    EXPECT_EQ(S().Contents(work).size(), 2u);
}

TEST_F(ImapStoreTest, FoldersRenamedAndDeletedInTheStoreAreRenamedAndDeletedOnTheServer)
{
    {
        // The parent is created before its subfolder. "Old" has no part in the rename and is there
        // to be deleted.
        auto c = Open("ann", "");
        for (const char* name : { "Work", "Work/Plans", "Old" })
            ASSERT_EQ(c->CreateFolder(name), S_OK) << c->LastError();
    }
    ASSERT_TRUE(Server().Deliver("ann", MailText("Plan", "plan@x"), "Work/Plans"));
    LogOn();
    auto top = S().Subfolders(S().Subtree());
    IMAPIFolder* work = S().OpenFolder(top["Work"]);
    SPropValue name {};
    name.ulPropTag = PR_DISPLAY_NAME;
    name.Value.lpszA = const_cast<char*>("Job");
    // Setting the display name is the rename. Changes to a folder's properties take effect at once
    // in MAPI, so no SaveChanges follows as it does for messages.
    ASSERT_EQ(work->SetProps(1, &name, nullptr), S_OK);
    work->Release();
    IMAPIFolder* root = S().OpenFolder(S().Subtree());
    // Without the two flags DeleteFolder refuses a folder that still holds messages or subfolders.
    ASSERT_EQ(root->DeleteFolder(static_cast<ULONG>(top["Old"].size()),
                  reinterpret_cast<LPENTRYID>(top["Old"].data()), 0, nullptr, DEL_FOLDERS | DEL_MESSAGES),
        S_OK);
    root->Release();
    ASSERT_TRUE(S().Sync());

    std::vector<SImapFolder> folders;
    {
        auto c = Open("ann", "");
        ASSERT_EQ(c->List(folders), S_OK) << c->LastError();
    }
    std::set<std::string> names;
    for (const SImapFolder& f : folders)
        names.insert(f.name);
    EXPECT_TRUE(names.count("Job"));
    // Only Work was renamed in the store. An IMAP rename takes the folders below along, so
    // Work/Plans has to turn up as Job/Plans, with its message still inside.
    EXPECT_TRUE(names.count("Job/Plans")) << "the subfolder moves with it";
    EXPECT_FALSE(names.count("Work"));
    EXPECT_FALSE(names.count("Old"));
    EXPECT_TRUE(ServerSubjects("Job/Plans").count("Plan"));
    // The next round finds the server as the store has it: the same folders, the message once.
    ASSERT_TRUE(S().Sync());
    // The map is read afresh because the old one is still keyed by the names from before the
    // rename and the deletion.
    top = S().Subfolders(S().Subtree());
    EXPECT_FALSE(top.count("Old"));
    ASSERT_TRUE(top.count("Job"));
    EXPECT_EQ(S().Contents(S().Subfolders(top["Job"])["Plans"]).size(), 1u);
}

TEST_F(ImapStoreTest, MessagesMadeHereGoUpToTheServerAndTheOutboxStaysLocal)
{
    LogOn();
    // Makes a message in the given folder and returns its entry id, by which the message is found
    // again after it has been moved. It checks with EXPECT because the ASSERT macros return
    // without a value, which a lambda that returns an id does not allow.
    auto make = [&](const std::vector<BYTE>& folder, const char* subject) {
        IMAPIFolder* f = S().OpenFolder(folder);
        IMessage* m = nullptr;
        EXPECT_EQ(f->CreateMessage(nullptr, 0, &m), S_OK);
        SPropValue v[3] {};
        v[0].ulPropTag = PR_SUBJECT;
        v[0].Value.lpszA = const_cast<char*>(subject);
        v[1].ulPropTag = PR_BODY;
        v[1].Value.lpszA = const_cast<char*>("Written here.");
        v[2].ulPropTag = PR_MESSAGE_CLASS;
        v[2].Value.lpszA = const_cast<char*>("IPM.Note");
        EXPECT_EQ(m->SetProps(3, v, nullptr), S_OK);
        // KEEP_OPEN_READWRITE keeps the object usable after the save, so that the entry id can be
        // read from it next.
        EXPECT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        LPSPropValue eid = nullptr;
        EXPECT_EQ(HrGetOneProp(m, PR_ENTRYID, &eid), S_OK);
        std::vector<BYTE> id = Bin(*eid);
        MAPIFreeBuffer(eid);
        m->Release();
        f->Release();
        return id;
    };
    const std::vector<BYTE> sent = make(S().Outbox(), "Sent from here");
    make(S().Subfolders(S().Subtree())["Drafts"], "A draft");
    ASSERT_TRUE(S().Sync());
    // Several server folders are searched, not just Sent, as a message that wrongly went up could
    // have landed in any of them.
    for (const char* folder : { "Sent", "Drafts", "INBOX", "Trash" })
        EXPECT_FALSE(ServerSubjects(folder).count("Sent from here")) << "the Outbox is this computer's";
    EXPECT_TRUE(ServerSubjects("Drafts").count("A draft"));

    // Put away in Sent Mail, as a transport does after sending: it goes up to the server's Sent.
    SBinary b { static_cast<ULONG>(sent.size()), const_cast<BYTE*>(sent.data()) };
    SBinaryArray list { 1, &b };
    IMAPIFolder* out = S().OpenFolder(S().Outbox());
    IMAPIFolder* dest = S().OpenFolder(S().Sent());
    ASSERT_EQ(out->CopyMessages(&list, nullptr, dest, 0, nullptr, MESSAGE_MOVE), S_OK);
    dest->Release();
    out->Release();
    ASSERT_TRUE(S().Sync());
    EXPECT_TRUE(ServerSubjects("Sent").count("Sent from here"));
    // The server's Sent now lists a message under a UID the server chose. The store must know it
    // as the one it uploaded, or this second round would fetch it as new mail.
    ASSERT_TRUE(S().Sync());
    auto local = S().Contents(S().Sent());
    EXPECT_EQ(local.size(), 1u) << "the copy on the server is the same message, not a second one";
    // The id given at creation in the Outbox still names the message after the move to Sent Mail
    // and after the upload.
    EXPECT_EQ(local["Sent from here"].entryId, sent);
}

TEST_F(ImapStoreTest, MailDeliveredWhileATableIsOpenArrivesAsATableNotification)
{
    ASSERT_TRUE(Server().Deliver("ann", MailText("First", "first@x")));
    LogOn();
    IMAPIFolder* f = S().OpenFolder(S().Inbox());
    LPMAPITABLE t = nullptr;
    ASSERT_EQ(f->GetContentsTable(0, &t), S_OK);
    mapitest::RecordingSink sink;
    ULONG conn = 0;
    // The sink lives on the stack, so the table must let go of it through Unadvise before the test
    // returns.
    ASSERT_EQ(t->Advise(fnevTableModified, &sink, &conn), S_OK);
    // The worker is waiting on the Inbox by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Notifications still waiting are delivered and then thrown away, so a TABLE_ROW_ADDED seen
    // later can only come from what happens after this point.
    HrDispatchNotifications(0);
    sink.events.clear();
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Server().Deliver("ann", MailText("Second", "second@x")));
    bool added = S().PumpUntil([&] {
        return std::any_of(sink.events.begin(), sink.events.end(),
            [](const mapitest::RecordingSink::Event& e) { return e.ulTableEvent == TABLE_ROW_ADDED; });
    });
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The time is only recorded with the test's results. What decides the test is whether the row
    // was added before PumpUntil gave up.
    RecordProperty("arrival_ms", static_cast<int>(ms.count()));
    EXPECT_TRUE(added);
    ULONG count = 0;
    EXPECT_EQ(t->GetRowCount(0, &count), S_OK);
    // The table opened before the delivery must itself have grown, 1 + 1 = 2, without being opened
    // again. The checks here are EXPECTs, so the cleanup below still runs when one fails.
    EXPECT_EQ(count, 2u);
    t->Unadvise(conn);
    t->Release();
    f->Release();
}

// Another folder than the Inbox, its contents table open: mail delivered there comes without
// waiting for the next look at the whole account (set far beyond the wait here).
TEST_F(ImapStoreTest, MailDeliveredToTheFolderAListShowsArrivesAsATableNotification)
{
    {
        auto c = Open("ann", "");
        ASSERT_EQ(c->CreateFolder("Work"), S_OK) << c->LastError();
    }
    ASSERT_TRUE(Server().Deliver("ann", MailText("First", "first@x"), "Work"));
    LogOn(0, { { kPollSecondsSetting, "600" } });
    auto work = S().Subfolders(S().Subtree())["Work"];
    ASSERT_FALSE(work.empty());
    IMAPIFolder* f = S().OpenFolder(work);
    LPMAPITABLE t = nullptr;
    ASSERT_EQ(f->GetContentsTable(0, &t), S_OK);
    mapitest::RecordingSink sink;
    ULONG conn = 0;
    ASSERT_EQ(t->Advise(fnevTableModified, &sink, &conn), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    HrDispatchNotifications(0);
    sink.events.clear();
    auto start = std::chrono::steady_clock::now();
    // Two messages one after the other: the second shows that the folder is still being watched
    // after the first arrival has been dealt with.
    for (const char* s : { "Second", "Third" }) {
        ASSERT_TRUE(Server().Deliver("ann", MailText(s, std::string(s) + "@x"), "Work"));
        // Marks where the events recorded so far end, so the row added for "Second" cannot pass
        // for the one of "Third". It is kept as an index, as an iterator could become invalid when
        // events are added during the pumping.
        const size_t before = sink.events.size();
        EXPECT_TRUE(S().PumpUntil(
            [&] {
                return std::any_of(sink.events.begin() + static_cast<std::ptrdiff_t>(before),
                    sink.events.end(), [](const mapitest::RecordingSink::Event& e) {
                        return e.ulTableEvent == TABLE_ROW_ADDED;
                    });
            },
            20))
            << s;
    }
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    RecordProperty("arrival_ms", static_cast<int>(ms.count()));
    ULONG count = 0;
    EXPECT_EQ(t->GetRowCount(0, &count), S_OK);
    // "First" from before the logon and the two delivered since.
    EXPECT_EQ(count, 3u);
    t->Unadvise(conn);
    t->Release();
    f->Release();
}

// The server speaks TLS only, with a certificate of an authority made for the run.
class ImapStoreTlsTest : public ImapStoreTest {
protected:
    bool WithTls() const override { return true; }
};

TEST_F(ImapStoreTlsTest, TheStoreSyncsOverTlsWithTheProfilesCertificateAuthority)
{
    ASSERT_TRUE(Server().Deliver("ann", MailText("Secret", "secret@x")));
    // This test makes its profile and session itself instead of calling LogOn, so it also has to
    // set the fixture's m_fProfile and m_session. The profile names the TLS port and the file with
    // the run's own authority.
    MakeImapProfile(Server(), "A", Server().tlsPort(),
        { { smtp::kSecuritySetting, "tls" }, { smtp::kCaFileSetting, Server().CaFile() } });
    m_fProfile = true;
    m_session = std::make_unique<CImapSession>("A");
    ASSERT_TRUE(S().Ok());
    // Nothing has waited for the first round yet, so it must be complete before the connection
    // state and the contents are looked at.
    ASSERT_TRUE(S().PumpUntil([&] { return S().Rounds() >= 1; }, 30));
    EXPECT_TRUE(S().Online());
    EXPECT_EQ(S().Contents(S().Inbox()).count("Secret"), 1u);
}

TEST_F(ImapStoreTlsTest, ACertificateNoAuthorityVouchesForKeepsTheStoreOffline)
{
    ASSERT_TRUE(Server().Deliver("ann", MailText("Secret", "secret@x")));
    // The system's authorities know nothing of the run's own.
    MakeImapProfile(Server(), "A", Server().tlsPort(), { { smtp::kSecuritySetting, "tls" } });
    m_fProfile = true;
    m_session = std::make_unique<CImapSession>("A");
    ASSERT_TRUE(S().Ok());
    // A store that has not tried to connect yet would also be offline and empty. Waiting for the
    // status line makes sure that an attempt was made and failed before the two checks below.
    EXPECT_TRUE(S().PumpUntil(
        [] {
            for (const std::string& line : ImapStatusLines())
                if (line.find("cannot be reached") != std::string::npos)
                    return true;
            return false;
        },
        30));
    EXPECT_FALSE(S().Online());
    EXPECT_TRUE(S().Contents(S().Inbox()).empty());
}

} // namespace
} // namespace tlv::mapi::imap::test
