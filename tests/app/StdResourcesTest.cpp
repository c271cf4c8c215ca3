// The standard MAPI resources on a real store in a scratch profile: the standard folders made and
// recorded, existing receive folders and folders kept, and the failures that end start-up.
#include "HeronFixture.h"
#include "Wrappers.h"

namespace {

// The trace line for a GetProps call that succeeds but could not supply a property. The tests
// compare whole traces, so each copy of this string in an expected list stands for one such call
// at exactly that point.
const std::string kWarning = "GetProps returns 0x00040380 MAPI_W_ERRORS_RETURNED";

class StdResourcesTest : public HeronTest {
protected:
    // The IPM subtree of the app's store and its subfolders.
    std::vector<std::pair<std::string, Bytes>> SubtreeFolders()
    {
        // Goes through the subtree's ID as the store records it, not by folder name, so the app's
        // store must be open and the property set before this is called.
        IMAPIFolder* pfldr
            = OpenFolder(theApp.m_pDefaultStore, BinaryProp(theApp.m_pDefaultStore, PR_IPM_SUBTREE_ENTRYID));
        auto folders = Subfolders(pfldr);
        // The list holds names and IDs by value, so it outlives the folder pointer released here.
        pfldr->Release();
        return folders;
    }
};

TEST_F(StdResourcesTest, FreshStoreGetsTheStandardFoldersInOrderAndRecordsThem)
{
    LogonForApp();
    ASSERT_TRUE(HeronTestAccess::OpenStdMAPIResources(theApp));
    IMsgStore* pmdb = theApp.m_pDefaultStore;
    ASSERT_NE(pmdb, nullptr);

    // An empty entry ID opens the store's root folder, the parent of IPM_SUBTREE.
    IMAPIFolder* pfldrRoot = OpenFolder(pmdb, {});
    Bytes subtree = FolderNamed(Subfolders(pfldrRoot), "IPM_SUBTREE");
    pfldrRoot->Release();
    // Must stop the test here: two empty values would compare equal in the next check and prove
    // nothing.
    ASSERT_FALSE(subtree.empty());
    EXPECT_EQ(BinaryProp(pmdb, PR_IPM_SUBTREE_ENTRYID), subtree);

    auto folders = SubtreeFolders();
    // The vector comparison pins the order as well as the names. Inbox comes last because it is
    // made only after the receive folder lookup has failed, which is also the last line of the
    // trace below.
    EXPECT_EQ(Names(folders), (std::vector<std::string> { "Deleted Mail", "Outbox", "Sent Mail", "Inbox" }));
    EXPECT_EQ(BinaryProp(pmdb, PR_IPM_WASTEBASKET_ENTRYID), FolderNamed(folders, "Deleted Mail"));
    EXPECT_EQ(BinaryProp(pmdb, PR_IPM_OUTBOX_ENTRYID), FolderNamed(folders, "Outbox"));
    EXPECT_EQ(BinaryProp(pmdb, PR_IPM_SENTMAIL_ENTRYID), FolderNamed(folders, "Sent Mail"));

    Bytes inbox = FolderNamed(folders, "Inbox");
    // The second half of the pair is the message class that matched. "IPM" shows a registration
    // for that class itself and not a fallback to the empty class.
    EXPECT_EQ(ReceiveFolder(pmdb, "IPM"), std::make_pair(inbox, std::string("IPM")));
    ASSERT_NE(theApp.m_pfldrInBox, nullptr);
    EXPECT_EQ(BinaryProp(theApp.m_pfldrInBox, PR_ENTRYID), inbox);
    // The app keeps this ID as a pointer and a separate byte count, so both are needed to rebuild
    // a comparable value.
    const BYTE* pbSent = reinterpret_cast<const BYTE*>(theApp.m_pEntryIDSentMail);
    EXPECT_EQ(Bytes(pbSent, pbSent + theApp.m_cbEntryIDSentMail), FolderNamed(folders, "Sent Mail"));
    EXPECT_NE(theApp.m_pAdrBook, nullptr);
    EXPECT_NE(theApp.m_pEntryIDSelf, nullptr);
    EXPECT_TRUE(m_boxes.empty());

    // Each missing property is one traced warning, and the missing receive folder one failure.
    EXPECT_EQ(TraceLines(),
        (std::vector<std::string> { kWarning, kWarning, kWarning, kWarning,
            "GetReceiveFolder returns 0x8004010F MAPI_E_NOT_FOUND" }));

    // A second start finds everything in place: nothing is made and nothing is traced.
    ClearTrace();
    // Lets go of the first run's objects so that the next call opens the store again. No second
    // logon follows: both runs use the session from the top of the test.
    ReleaseStdResources();
    ASSERT_TRUE(HeronTestAccess::OpenStdMAPIResources(theApp));
    // Compares entry IDs along with names, so a folder made anew under an old name would show.
    EXPECT_EQ(SubtreeFolders(), folders);
    EXPECT_TRUE(TraceLines().empty());
}

TEST_F(StdResourcesTest, AnIpmReceiveFolderIsKeptWhateverItsName)
{
    IMAPISession* pSession = LogonForApp();
    IMsgStore* pmdb = OpenDefaultStore(pSession);
    IMAPIFolder* pfldrRoot = OpenFolder(pmdb, {});
    Bytes mailbox = MakeFolder(pfldrRoot, "Mailbox");
    pfldrRoot->Release();
    // Registers the folder before the app opens the store, so the lookup for "IPM" succeeds with
    // this folder and this class.
    ASSERT_EQ(pmdb->SetReceiveFolder("IPM", 0, ULONG(mailbox.size()), (LPENTRYID)mailbox.data()), S_OK);
    pmdb->Release();

    ASSERT_TRUE(HeronTestAccess::OpenStdMAPIResources(theApp));
    EXPECT_EQ(BinaryProp(theApp.m_pfldrInBox, PR_ENTRYID), mailbox);
    EXPECT_EQ(ReceiveFolder(theApp.m_pDefaultStore, "IPM"), std::make_pair(mailbox, std::string("IPM")));
    // There is no Inbox, and Mailbox is absent too, since it was made under the root and not in
    // the subtree.
    EXPECT_EQ(Names(SubtreeFolders()), (std::vector<std::string> { "Deleted Mail", "Outbox", "Sent Mail" }));
}

TEST_F(StdResourcesTest, AReceiveFolderOfTheEmptyClassLeadsToANewInbox)
{
    IMAPISession* pSession = LogonForApp();
    IMsgStore* pmdb = OpenDefaultStore(pSession);
    IMAPIFolder* pfldrRoot = OpenFolder(pmdb, {});
    Bytes elsewhere = MakeFolder(pfldrRoot, "Elsewhere");
    pfldrRoot->Release();
    // The empty class is the default for classes without a folder of their own. A lookup for "IPM"
    // therefore succeeds with Elsewhere and the class "", and the app has to look at the returned
    // class, not just the status.
    ASSERT_EQ(pmdb->SetReceiveFolder("", 0, ULONG(elsewhere.size()), (LPENTRYID)elsewhere.data()), S_OK);
    pmdb->Release();

    ASSERT_TRUE(HeronTestAccess::OpenStdMAPIResources(theApp));
    Bytes inbox = FolderNamed(SubtreeFolders(), "Inbox");
    ASSERT_FALSE(inbox.empty());
    EXPECT_EQ(BinaryProp(theApp.m_pfldrInBox, PR_ENTRYID), inbox);
    EXPECT_EQ(ReceiveFolder(theApp.m_pDefaultStore, "IPM"), std::make_pair(inbox, std::string("IPM")));
    // The new registration for "IPM" is added beside the default one, which still leads to
    // Elsewhere.
    EXPECT_EQ(ReceiveFolder(theApp.m_pDefaultStore, ""), std::make_pair(elsewhere, std::string("")));
}

TEST_F(StdResourcesTest, AStandardFolderWithoutItsStorePropertyIsReused)
{
    LogonForApp();
    ASSERT_TRUE(HeronTestAccess::OpenStdMAPIResources(theApp));
    // Read before the property is deleted, to have the original ID to compare with.
    Bytes sentMail = BinaryProp(theApp.m_pDefaultStore, PR_IPM_SENTMAIL_ENTRYID);
    SizedSPropTagArray(1, tags) = { 1, { PR_IPM_SENTMAIL_ENTRYID } };
    // Removes only the store's record of the folder. The folder itself stays in the subtree.
    ASSERT_EQ(theApp.m_pDefaultStore->DeleteProps(LPSPROPTAGARRAY_OF(tags), nullptr), S_OK);
    ReleaseStdResources();
    ClearTrace();

    ASSERT_TRUE(HeronTestAccess::OpenStdMAPIResources(theApp));
    EXPECT_EQ(BinaryProp(theApp.m_pDefaultStore, PR_IPM_SENTMAIL_ENTRYID), sentMail);
    // A second "Sent Mail" would appear here as a fifth name.
    EXPECT_EQ(Names(SubtreeFolders()),
        (std::vector<std::string> { "Deleted Mail", "Outbox", "Sent Mail", "Inbox" }));
    // One warning for the one deleted property. The receive folder is still registered, so its
    // lookup traces nothing.
    EXPECT_EQ(TraceLines(), (std::vector<std::string> { kWarning }));
}

TEST_F(StdResourcesTest, AStoreThatRefusesSetPropsEndsStartUpWithTheStoreMessage)
{
    IMAPISession* pReal = LogonForApp();
    // The wrapper takes its own reference to the real session in its constructor. The one the app
    // held is then dropped below, in that order, so the session stays alive and the wrapper is its
    // holder.
    theApp.m_pSession = new CFaultySession(pReal, /*fRefuseSetProps=*/true, /*fFailAddressBook=*/false);
    pReal->Release();

    EXPECT_FALSE(HeronTestAccess::OpenStdMAPIResources(theApp));
    EXPECT_EQ(m_boxes, (std::vector<std::string> { StringOf(IDS_STOREOPENFAILED) }));
    // The refusal does not stop the run at once: later lookups still go ahead and are traced, yet
    // the user gets a single message. The wrapper's MAPI_E_NO_ACCESS prints as E_ACCESSDENIED
    // because the two share the value 0x80000009.
    EXPECT_EQ(TraceLines(),
        (std::vector<std::string> { kWarning, "SetProps returns 0x80000009 E_ACCESSDENIED", kWarning,
            kWarning, kWarning, kWarning, "GetReceiveFolder returns 0x8004010F MAPI_E_NOT_FOUND",
            kWarning }));
}

TEST_F(StdResourcesTest, AnAddressBookThatDoesNotOpenEndsStartUpWithItsMessage)
{
    IMAPISession* pReal = LogonForApp();
    theApp.m_pSession = new CFaultySession(pReal, /*fRefuseSetProps=*/false, /*fFailAddressBook=*/true);
    pReal->Release();

    EXPECT_FALSE(HeronTestAccess::OpenStdMAPIResources(theApp));
    EXPECT_EQ(m_boxes, (std::vector<std::string> { StringOf(IDS_ABOOKOPENFAILED) }));
    ASSERT_FALSE(TraceLines().empty());
    // Only the last line is compared, because setting up the fresh store has already traced its
    // own warnings. The check above keeps back() from being called on an empty list.
    EXPECT_EQ(TraceLines().back(), "OpenAddressBook returns 0x80040102 MAPI_E_NO_SUPPORT");
}

} // namespace
