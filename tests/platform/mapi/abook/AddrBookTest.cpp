// Scripted conversations with the address book: the root's hierarchy, the directory's contents
// and read-only entries, the post office followed at the pump, the personal address book's
// entries across reopening, distribution lists, identity, one-off addresses and the dialog hooks.
#include "AbTestSupport.h"

#include "mapi/abook/OneOff.h"

namespace tlv::mapi::abook::test {
namespace {

// The order of the columns is the order of the fields in the expected texts. "Lab Post
// Office|9|0|4|131072" reads: flags 9 (AB_RECIPIENTS 1 + AB_UNMODIFIABLE 8), depth 0, object type
// 4 (MAPI_ABCONT), display type 0x20000 (DT_GLOBAL).
const std::vector<ULONG> kHierCols
    = { PR_ENTRYID, PR_DISPLAY_NAME, PR_CONTAINER_FLAGS, PR_DEPTH, PR_OBJECT_TYPE, PR_DISPLAY_TYPE };
// The last two fields tell the kinds apart: 6 and 0 for a mail user, 8 and 1 for a distribution
// list.
const std::vector<ULONG> kUserCols
    = { PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_COMMENT, PR_OBJECT_TYPE, PR_DISPLAY_TYPE };

using AddrBook = AddrBookFixture;

TEST_F(AddrBook, RootHierarchyListsEachProvidersContainers)
{
    // The empty identifier stands for the root, whose hierarchy joins the top containers of both
    // providers, directory first.
    IABContainer* lpRoot = openEntry<IABContainer>({}, 0, MAPI_ABCONT);
    ASSERT_TRUE(lpRoot);
    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(lpRoot->GetHierarchyTable(0, &lpTable), S_OK);
    const std::string pab = BinText(m_pab->RootContainerEntryId());
    EXPECT_EQ(AllRows(lpTable, kHierCols),
        (std::vector<std::string> { BinText(dirId(nullptr)) + "|Lab Post Office|9|0|4|131072",
            pab + "|Personal Address Book|5|0|4|327680" }));
    lpTable->Release();

    // A subcontainer: the top container gains AB_SUBCONTAINERS, CONVENIENT_DEPTH lists it at depth 1.
    std::unique_ptr<CPabDatabase> db;
    // The container is made through a second database object on the same file, behind the
    // provider's back. The next hierarchy table must show it all the same, so the provider cannot
    // rely on what it read before.
    ASSERT_EQ(CPabDatabase::Open(m_strPab, db), PabStatus::Ok);
    std::int64_t idFriends = 0;
    ASSERT_EQ(db->createContainer(db->rootContainer(), "Friends", idFriends), PabStatus::Ok);
    db.reset();
    ASSERT_EQ(lpRoot->GetHierarchyTable(CONVENIENT_DEPTH, &lpTable), S_OK);
    const std::string friends = BinText(EncodePabEntryId(m_pab->uid(), { AbObject::Container, idFriends }));
    // The personal container's flags go from 5 (AB_RECIPIENTS 1 + AB_MODIFIABLE 4) to 7, the added
    // 2 being AB_SUBCONTAINERS. Friends has no child and stays at 5.
    EXPECT_EQ(AllRows(lpTable, kHierCols),
        (std::vector<std::string> { BinText(dirId(nullptr)) + "|Lab Post Office|9|0|4|131072",
            pab + "|Personal Address Book|7|0|4|327680", friends + "|Friends|5|1|4|327680" }));
    lpTable->Release();
    lpRoot->Release();

    IABContainer* lpPab = openPabRoot();
    ASSERT_EQ(lpPab->GetHierarchyTable(0, &lpTable), S_OK);
    // Depth counts from the container that was asked: Friends is at 1 below the root's list but at
    // 0 here.
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME, PR_CONTAINER_FLAGS, PR_DEPTH }),
        std::vector<std::string> { "Friends|5|0" });
    lpTable->Release();
    lpPab->Release();
}

TEST_F(AddrBook, DirectoryListsMailboxesAndRefusesChanges)
{
    // Asking for MAPI_MODIFY does not make the open fail; the refusal comes with each later
    // attempt to write. A dialog that opens every entry for writing thus still gets to read this
    // one.
    IABContainer* lpDir = openEntry<IABContainer>(dirId(nullptr), MAPI_MODIFY, MAPI_ABCONT);
    ASSERT_TRUE(lpDir);
    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(lpDir->GetContentsTable(0, &lpTable), S_OK);
    // The two rows named "Bob Brown" tie in the sort and are expected in the post office's order,
    // bob before bobby. An empty comment shows as an empty field and not as "-", so the property
    // is present.
    EXPECT_EQ(AllRows(lpTable, kUserCols, PR_DISPLAY_NAME),
        (std::vector<std::string> { "Ann Smith|SMTP|ann@po.example|room 1|6|0",
            "Bob Brown|SMTP|bob@po.example||6|0", "Bob Brown|SMTP|bobby@po.example|the other Bob|6|0",
            "Cid Jones|SMTP|cid@po.example||6|0" }));
    lpTable->Release();

    SPropValue name {};
    name.ulPropTag = PR_DISPLAY_NAME;
    name.Value.lpszA = const_cast<LPSTR>("Renamed");
    EXPECT_EQ(lpDir->SetProps(1, &name, nullptr), MAPI_E_NO_ACCESS);
    EXPECT_EQ(lpDir->SaveChanges(0), MAPI_E_NO_ACCESS);
    auto tpl = TemplateEntryId(AbObject::MailUser);
    LPMAPIPROP lpNew = nullptr;
    // Creating is answered with "no support" and not "no access": the directory has no such
    // operation, whereas changing a value is an operation it denies.
    EXPECT_EQ(lpDir->CreateEntry(static_cast<ULONG>(tpl.size()), Eid(tpl), 0, &lpNew), MAPI_E_NO_SUPPORT);
    lpDir->Release();

    IMailUser* lpUser = openEntry<IMailUser>(dirId("bob"), MAPI_MODIFY, MAPI_MAILUSER);
    ASSERT_TRUE(lpUser);
    EXPECT_EQ(lpUser->SetProps(1, &name, nullptr), MAPI_E_NO_ACCESS);
    EXPECT_EQ(lpUser->SaveChanges(0), MAPI_E_NO_ACCESS);
    // The values are read after the refused write, so "Renamed" must not have stuck even in the
    // open object.
    EXPECT_EQ(Props(lpUser, { PR_DISPLAY_NAME, PR_EMAIL_ADDRESS }),
        (std::vector<std::string> { "Bob Brown", "bob@po.example" }));
    lpUser->Release();

    // A mailbox that does not exist, and a disabled one, do not open.
    auto gone = dirId("zed");
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    // The identifier is well formed and carries the right uid, so the answer is "not found"; a
    // damaged one gives MAPI_E_INVALID_ENTRYID instead.
    EXPECT_EQ(m_lpAdrBook->OpenEntry(static_cast<ULONG>(gone.size()), Eid(gone), nullptr, 0, &ulType, &lpUnk),
        MAPI_E_NOT_FOUND);
}

TEST_F(AddrBook, DirectoryFollowsThePostOfficeAtThePump)
{
    IABContainer* lpDir = openEntry<IABContainer>(dirId(nullptr), 0, MAPI_ABCONT);
    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(lpDir->GetContentsTable(0, &lpTable), S_OK);
    // Called for its effect and not its result: it sets the two columns that the rows in the
    // notifications below will carry.
    AllRows(lpTable, { PR_DISPLAY_NAME, PR_EMAIL_ADDRESS });
    RecordingSink sink;
    ULONG ulConn = 0;
    ASSERT_EQ(lpTable->Advise(fnevTableModified, &sink, &ulConn), S_OK);

    m_po->addMailbox({ "dee", "Dee Long", "", true });
    EXPECT_TRUE(sink.events.empty()); // nothing happens before the pump
    // The change is noticed during this call, which compares the post office with the rows shown
    // and calls the sink before it returns.
    ASSERT_EQ(HrDispatchNotifications(0), S_OK);
    EXPECT_EQ(sink.events, std::vector<std::string> { "added Dee Long|dee@po.example" });
    ULONG cRows = 0;
    ASSERT_EQ(lpTable->GetRowCount(0, &cRows), S_OK);
    EXPECT_EQ(cRows, 5u);

    sink.events.clear();
    // The new list replaces the old one as a whole. Bob, Cid and Dee are unchanged and must cause
    // no event; bobby, now switched off, counts as deleted, and Ann keeps her row under a new
    // name. The deletion is reported before the modification.
    m_po->setMailboxes({ { "ann", "Ann Smith-Jones", "room 1", true }, { "bob", "Bob Brown", "", true },
        { "bobby", "Bob Brown", "the other Bob", false }, { "cid", "Cid Jones", "", true },
        { "dee", "Dee Long", "", true } });
    ASSERT_EQ(HrDispatchNotifications(0), S_OK);
    EXPECT_EQ(
        sink.events, (std::vector<std::string> { "deleted", "modified Ann Smith-Jones|ann@po.example" }));

    // An unreadable post office keeps the last list.
    sink.events.clear();
    m_po->setUnreadable(true);
    ASSERT_EQ(HrDispatchNotifications(0), S_OK);
    EXPECT_TRUE(sink.events.empty());
    // Five rows less bobby leaves four. Taking the failed read for an empty list would have
    // brought four deletions and a count of 0.
    ASSERT_EQ(lpTable->GetRowCount(0, &cRows), S_OK);
    EXPECT_EQ(cRows, 4u);

    lpTable->Unadvise(ulConn);
    lpTable->Release();
    lpDir->Release();
}

TEST_F(AddrBook, PersonalEntriesSurviveReopening)
{
    IABContainer* lpPab = openPabRoot();
    LPSPropValue lpTpl = nullptr;
    // The container names its own template for mail users, and CreateEntry accepts that identifier
    // as it is. The buffer must outlive the call, since the identifier lies inside it.
    ASSERT_EQ(HrGetOneProp(lpPab, PR_DEF_CREATE_MAILUSER, &lpTpl), S_OK);
    LPMAPIPROP lpEntry = nullptr;
    ASSERT_EQ(lpPab->CreateEntry(
                  lpTpl->Value.bin.cb, reinterpret_cast<LPENTRYID>(lpTpl->Value.bin.lpb), 0, &lpEntry),
        S_OK);
    MAPIFreeBuffer(lpTpl);

    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(lpPab->GetContentsTable(0, &lpTable), S_OK);
    // The new entry is already open but not saved, so the table is still empty. The call also
    // fixes the columns for the notification checked further down.
    EXPECT_TRUE(AllRows(lpTable, kUserCols).empty());
    RecordingSink sink;
    ULONG ulConn = 0;
    ASSERT_EQ(lpTable->Advise(fnevTableModified, &sink, &ulConn), S_OK);

    SPropValue v[5] {};
    // No address type is given here, yet the row expected later says SMTP: a new mail user starts
    // out with that type.
    v[0].ulPropTag = PR_DISPLAY_NAME;
    v[0].Value.lpszA = const_cast<LPSTR>("Eve Stone");
    v[1].ulPropTag = PR_EMAIL_ADDRESS;
    v[1].Value.lpszA = const_cast<LPSTR>("eve@home");
    v[2].ulPropTag = PR_GIVEN_NAME;
    v[2].Value.lpszA = const_cast<LPSTR>("Eve");
    v[3].ulPropTag = PR_OFFICE_TELEPHONE_NUMBER;
    v[3].Value.lpszA = const_cast<LPSTR>("+44 20 7946 0000");
    v[4].ulPropTag = PR_COMMENT;
    v[4].Value.lpszA = const_cast<LPSTR>("met at the lab");
    ASSERT_EQ(lpEntry->SetProps(5, v, nullptr), S_OK);

    // A computed value cannot be written; an address without domain cannot be saved.
    SPropValue bad[2] {};
    bad[0].ulPropTag = PR_OBJECT_TYPE;
    bad[0].Value.l = 8;
    bad[1].ulPropTag = PR_EMAIL_ADDRESS;
    bad[1].Value.lpszA = const_cast<LPSTR>("eve");
    LPSPropProblemArray lpProblems = nullptr;
    // The call as a whole succeeds and the problem array names the one refused value. "eve" is
    // accepted at this point, because whether an address is complete is judged at saving, when the
    // type is known as well.
    ASSERT_EQ(lpEntry->SetProps(2, bad, &lpProblems), S_OK);
    ASSERT_TRUE(lpProblems);
    ASSERT_EQ(lpProblems->cProblem, 1u);
    EXPECT_EQ(lpProblems->aProblem[0].scode, MAPI_E_COMPUTED);
    MAPIFreeBuffer(lpProblems);
    EXPECT_EQ(lpEntry->SaveChanges(KEEP_OPEN_READWRITE), MAPI_E_BAD_VALUE);
    // Puts "eve@home" back; the failed save left the object open, so it can be corrected and saved
    // again.
    ASSERT_EQ(lpEntry->SetProps(1, &v[1], nullptr), S_OK);
    ASSERT_EQ(lpEntry->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    lpEntry->Release();

    ASSERT_EQ(HrDispatchNotifications(0), S_OK);
    // One event, from the save that worked: neither creating the entry nor the refused save told
    // the table anything.
    EXPECT_EQ(sink.events, std::vector<std::string> { "added Eve Stone|SMTP|eve@home|met at the lab|6|0" });
    lpTable->Unadvise(ulConn);
    lpTable->Release();
    lpPab->Release();

    // From here on the values can come just from the file, as the provider that wrote them has
    // been dropped.
    reopen();
    lpPab = openPabRoot();
    ASSERT_EQ(lpPab->GetContentsTable(0, &lpTable), S_OK);
    EXPECT_EQ(AllRows(lpTable, kUserCols),
        std::vector<std::string> { "Eve Stone|SMTP|eve@home|met at the lab|6|0" });
    auto rows = AllRows(lpTable, { PR_ENTRYID });
    lpTable->Release();
    lpPab->Release();
    ASSERT_EQ(rows.size(), 1u);
    std::vector<std::uint8_t> id;
    // Turns the text back into bytes: "bin:" takes four characters, so pairs of hex digits start
    // at 4, and "bin:1f" gives the single byte 0x1f.
    for (std::size_t i = 4; i + 1 < rows[0].size(); i += 2)
        id.push_back(static_cast<std::uint8_t>(std::stoul(rows[0].substr(i, 2), nullptr, 16)));
    IMailUser* lpUser = openEntry<IMailUser>(id, 0, MAPI_MAILUSER);
    ASSERT_TRUE(lpUser);
    // The surname was never set and reads "-", which shows that a missing detail differs from an
    // empty one.
    EXPECT_EQ(Props(lpUser, { PR_GIVEN_NAME, PR_OFFICE_TELEPHONE_NUMBER, PR_SURNAME }),
        (std::vector<std::string> { "Eve", "+44 20 7946 0000", "-" }));
    SPropValue rename {};
    rename.ulPropTag = PR_DISPLAY_NAME;
    rename.Value.lpszA = const_cast<LPSTR>("Eve S.");
    EXPECT_EQ(lpUser->SetProps(1, &rename, nullptr), MAPI_E_NO_ACCESS); // opened without MAPI_MODIFY
    lpUser->Release();
}

TEST_F(AddrBook, PersonalContainerOffersItsTemplates)
{
    IABContainer* lpPab = openPabRoot();
    LPUNKNOWN lpUnk = nullptr;
    // The templates come as a table behind a property; since IMAPITable is the interface asked
    // for, the cast below is valid.
    ASSERT_EQ(lpPab->OpenProperty(PR_CREATE_TEMPLATES, &IID_IMAPITable, 0, 0, &lpUnk), S_OK);
    auto* lpTable = reinterpret_cast<LPMAPITABLE>(lpUnk);
    EXPECT_EQ(AllRows(lpTable, { PR_ENTRYID, PR_DISPLAY_NAME, PR_DISPLAY_TYPE }),
        (std::vector<std::string> { BinText(TemplateEntryId(AbObject::MailUser)) + "|Mail User|0",
            BinText(TemplateEntryId(AbObject::DistList)) + "|Distribution List|1" }));
    lpTable->Release();
    // Anything but a template is refused by CreateEntry.
    auto pab = m_pab->RootContainerEntryId();
    LPMAPIPROP lpEntry = nullptr;
    // The identifier is valid and belongs to this very provider, but names a container, so it is
    // refused for its kind. The output pointer must stay null.
    EXPECT_EQ(
        lpPab->CreateEntry(static_cast<ULONG>(pab.size()), Eid(pab), 0, &lpEntry), MAPI_E_INVALID_ENTRYID);
    EXPECT_EQ(lpEntry, nullptr);
    // A new entry never saved leaves nothing behind.
    auto tpl = TemplateEntryId(AbObject::MailUser);
    ASSERT_EQ(lpPab->CreateEntry(static_cast<ULONG>(tpl.size()), Eid(tpl), 0, &lpEntry), S_OK);
    lpEntry->Release();
    ASSERT_EQ(lpPab->GetContentsTable(0, &lpTable), S_OK);
    EXPECT_TRUE(AllRows(lpTable, { PR_DISPLAY_NAME }).empty());
    lpTable->Release();
    lpPab->Release();
}

TEST_F(AddrBook, PersonalContainerRenamesAndDeletes)
{
    auto eve = newEntry("Eve Stone", "SMTP", "eve@home");
    // The X400 address has blanks and no "@", which the SMTP rule would refuse; for this type it
    // must come back exactly as typed.
    auto fay = newEntry("Fay Moss", "X400", "c=GB;a= ;p=Lab;s=Moss");
    IABContainer* lpPab = openPabRoot();
    SPropValue name {};
    name.ulPropTag = PR_DISPLAY_NAME;
    name.Value.lpszA = const_cast<LPSTR>("My Contacts");
    // The container's own name follows the same two steps as an entry's: set, then save. It is
    // checked again after reopening.
    ASSERT_EQ(lpPab->SetProps(1, &name, nullptr), S_OK);
    ASSERT_EQ(lpPab->SaveChanges(KEEP_OPEN_READWRITE), S_OK);

    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(lpPab->GetContentsTable(0, &lpTable), S_OK);
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS }),
        (std::vector<std::string> { "Eve Stone|SMTP|eve@home", "Fay Moss|X400|c=GB;a= ;p=Lab;s=Moss" }));
    auto dir = dirId("ann");
    SBinary ids[2]
        = { { static_cast<ULONG>(eve.size()), eve.data() }, { static_cast<ULONG>(dir.size()), dir.data() } };
    ENTRYLIST list { 2, ids };
    // One identifier of the two can be deleted here. The call does that part and reports it with a
    // warning, and does not give up on the whole list.
    EXPECT_EQ(lpPab->DeleteEntries(&list, 0), MAPI_W_PARTIAL_COMPLETION); // the directory entry is not here
    // The same open table shows the deletion at once, with no run of the pump in between.
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME }), std::vector<std::string> { "Fay Moss" });
    lpTable->Release();
    lpPab->Release();

    reopen();
    lpPab = openPabRoot(0);
    EXPECT_EQ(Props(lpPab, { PR_DISPLAY_NAME }), std::vector<std::string> { "My Contacts" });
    EXPECT_EQ(lpPab->SetProps(1, &name, nullptr), MAPI_E_NO_ACCESS); // opened read-only
    lpPab->Release();
}

TEST_F(AddrBook, DistributionListsHoldMembersWithoutCycles)
{
    auto eve = newEntry("Eve Stone", "SMTP", "eve@home");
    auto team = newEntry("Team");
    auto lab = newEntry("Lab");
    // Both lists are opened for writing and stay open throughout, so the later checks also show
    // that an open list follows changes made around it.
    IDistList* lpTeam = openEntry<IDistList>(team, MAPI_MODIFY, MAPI_DISTLIST);
    IDistList* lpLab = openEntry<IDistList>(lab, MAPI_MODIFY, MAPI_DISTLIST);
    ASSERT_TRUE(lpTeam && lpLab);

    auto ann = dirId("ann");
    ULONG cbOneOff = 0;
    LPENTRYID lpOneOff = nullptr;
    ASSERT_EQ(m_lpAdrBook->CreateOneOff("Zed", "SMTP", "zed@else.example", 0, &cbOneOff, &lpOneOff), S_OK);
    // The three members cover the kinds of identifier a list can hold: an entry of the same book,
    // a mailbox of the directory and a one-off address that exists nowhere else.
    SBinary members[3] = { { static_cast<ULONG>(eve.size()), eve.data() },
        { static_cast<ULONG>(ann.size()), ann.data() }, { cbOneOff, reinterpret_cast<LPBYTE>(lpOneOff) } };
    ENTRYLIST list { 3, members };
    ASSERT_EQ(lpTeam->CopyEntries(&list, 0, nullptr, 0), S_OK);
    // The one-off buffer may go now and not sooner, because the third member pointed into it
    // during the copy.
    MAPIFreeBuffer(lpOneOff);
    SBinary teamBin { static_cast<ULONG>(team.size()), team.data() };
    ENTRYLIST teamList { 1, &teamBin };
    ASSERT_EQ(lpLab->CopyEntries(&teamList, 0, nullptr, 0), S_OK);

    // The list itself, directly or through Lab.
    SBinary labBin { static_cast<ULONG>(lab.size()), lab.data() };
    ENTRYLIST labList { 1, &labBin };
    // Adding Team to itself is the short cycle. Adding Lab is the long one: Lab already holds
    // Team, so the check has to look into the lists being added and not just compare identifiers.
    EXPECT_EQ(lpTeam->CopyEntries(&teamList, 0, nullptr, 0), MAPI_E_FOLDER_CYCLE);
    EXPECT_EQ(lpTeam->CopyEntries(&labList, 0, nullptr, 0), MAPI_E_FOLDER_CYCLE);

    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(lpTeam->GetContentsTable(0, &lpTable), S_OK);
    // The members appear in the order they were added. Just their identifiers were copied, yet
    // name and address are shown for each.
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME, PR_EMAIL_ADDRESS, PR_OBJECT_TYPE }),
        (std::vector<std::string> {
            "Eve Stone|eve@home|6", "Ann Smith|ann@po.example|6", "Zed|zed@else.example|6" }));
    lpTable->Release();

    // Deleting a member entry from the book leaves the list valid without it.
    IABContainer* lpPab = openPabRoot();
    SBinary eveBin { static_cast<ULONG>(eve.size()), eve.data() };
    ENTRYLIST eveList { 1, &eveBin };
    ASSERT_EQ(lpPab->DeleteEntries(&eveList, 0), S_OK);
    lpPab->Release();
    // A fresh table is fetched after the deletion. Eve's row is gone without an error or a gap,
    // and the other two keep their order.
    ASSERT_EQ(lpTeam->GetContentsTable(0, &lpTable), S_OK);
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME, PR_OBJECT_TYPE }),
        (std::vector<std::string> { "Ann Smith|6", "Zed|6" }));
    lpTable->Release();
    // Removing a member through the list.
    SBinary annBin { static_cast<ULONG>(ann.size()), ann.data() };
    ENTRYLIST annList { 1, &annBin };
    // This takes Ann off the list and nothing more; her mailbox belongs to the read-only directory
    // and is not touched.
    EXPECT_EQ(lpTeam->DeleteEntries(&annList, 0), S_OK);
    ASSERT_EQ(lpTeam->GetContentsTable(0, &lpTable), S_OK);
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME }), std::vector<std::string> { "Zed" });
    lpTable->Release();
    ASSERT_EQ(lpLab->GetContentsTable(0, &lpTable), S_OK);
    // Lab shows Team as one row of its own kind; nested lists are not expanded into their members.
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME, PR_OBJECT_TYPE, PR_DISPLAY_TYPE }),
        std::vector<std::string> { "Team|8|1" });
    lpTable->Release();
    lpTeam->Release();
    lpLab->Release();
}

TEST_F(AddrBook, PersonalContentsSortAndRestrict)
{
    // The entries are made out of alphabetical order, so the sorted result cannot come about by
    // chance.
    newEntry("Zoe Hart", "SMTP", "zoe@home");
    newEntry("Team");
    newEntry("Abe Lind", "FAX", "+44 1");
    IABContainer* lpPab = openPabRoot(0);
    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(lpPab->GetContentsTable(0, &lpTable), S_OK);
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME, PR_OBJECT_TYPE, PR_DISPLAY_TYPE }, PR_DISPLAY_NAME),
        (std::vector<std::string> { "Abe Lind|6|0", "Team|8|1", "Zoe Hart|6|0" }));
    // Every row carries a distinct instance key from the table.
    auto keys = AllRows(lpTable, { PR_INSTANCE_KEY });
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].substr(0, 4), "bin:");
    EXPECT_NE(keys[0], keys[1]);
    SPropValue list {};
    list.ulPropTag = PR_OBJECT_TYPE;
    list.Value.l = MAPI_DISTLIST;
    SRestriction res {};
    res.rt = RES_PROPERTY;
    // Matches rows whose object type equals 8, which leaves the list and drops both users.
    res.res.resProperty = { RELOP_EQ, PR_OBJECT_TYPE, &list };
    ASSERT_EQ(lpTable->Restrict(&res, 0), S_OK);
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME }), std::vector<std::string> { "Team" });
    SPropValue prefix {};
    prefix.ulPropTag = PR_EMAIL_ADDRESS;
    // Written in upper case to show that FL_IGNORECASE counts: "ZOE" is a prefix of "zoe@home".
    // Team, which has no address, does not match.
    prefix.Value.lpszA = const_cast<LPSTR>("ZOE");
    res.rt = RES_CONTENT;
    res.res.resContent = { FL_PREFIX | FL_IGNORECASE, PR_EMAIL_ADDRESS, &prefix };
    // A second restriction replaces the first. Were both in force the result would be empty, since
    // Zoe is a mail user and not a list.
    ASSERT_EQ(lpTable->Restrict(&res, 0), S_OK);
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME }), std::vector<std::string> { "Zoe Hart" });
    lpTable->Release();
    lpPab->Release();
}

TEST_F(AddrBook, IdentityIsTheOwnMailbox)
{
    ULONG cb = 0;
    LPENTRYID lpId = nullptr;
    // The provider is asked directly, and its answer must equal the identifier a test builds for
    // "ann", byte for byte.
    ASSERT_EQ(m_directory->QueryIdentity(&cb, &lpId), S_OK);
    EXPECT_EQ(Bytes(cb, lpId), dirId("ann"));
    // Bytes makes a copy for the call, so the buffer can be freed on the next line while the
    // opened object lives on.
    IMailUser* lpSelf = openEntry<IMailUser>(Bytes(cb, lpId), 0, MAPI_MAILUSER);
    MAPIFreeBuffer(lpId);
    ASSERT_TRUE(lpSelf);
    EXPECT_EQ(Props(lpSelf, { PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS }),
        (std::vector<std::string> { "Ann Smith", "SMTP", "ann@po.example" }));
    lpSelf->Release();

    CDirectoryProvider anonymous(m_po, "");
    EXPECT_EQ(anonymous.QueryIdentity(&cb, &lpId), MAPI_E_NOT_FOUND);
}

TEST_F(AddrBook, OneOffAddressesAndMalformedIdentifiers)
{
    ULONG cb = 0;
    LPENTRYID lpId = nullptr;
    // The type comes back in upper case and the address with its capitals kept, as the properties
    // below show.
    ASSERT_EQ(m_lpAdrBook->CreateOneOff("Zed", "smtp", "Zed@Else.example", 0, &cb, &lpId), S_OK);
    auto zed = Bytes(cb, lpId);
    MAPIFreeBuffer(lpId);
    IMailUser* lpUser = openEntry<IMailUser>(zed, 0, MAPI_MAILUSER);
    ASSERT_TRUE(lpUser);
    EXPECT_EQ(Props(lpUser, { PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_OBJECT_TYPE }),
        (std::vector<std::string> { "Zed", "SMTP", "Zed@Else.example", "6" }));
    lpUser->Release();

    // Same address, but with another display name and other capitals. The comparison must still
    // say equal, so it goes by type and address and ignores case.
    ASSERT_EQ(m_lpAdrBook->CreateOneOff("", "SMTP", "zed@else.example", 0, &cb, &lpId), S_OK);
    auto zedLower = Bytes(cb, lpId);
    MAPIFreeBuffer(lpId);
    ULONG ulResult = 0;
    ASSERT_EQ(m_lpAdrBook->CompareEntryIDs(static_cast<ULONG>(zed.size()), Eid(zed),
                  static_cast<ULONG>(zedLower.size()), Eid(zedLower), 0, &ulResult),
        S_OK);
    EXPECT_TRUE(ulResult);
    auto ann = dirId("ann"), ann2 = dirId("ann"), bob = dirId("bob");
    // Byte 0 belongs to the flags, which do not take part in the comparison.
    ann2[0] = 0x80;
    ASSERT_EQ(m_lpAdrBook->CompareEntryIDs(static_cast<ULONG>(ann.size()), Eid(ann),
                  static_cast<ULONG>(ann2.size()), Eid(ann2), 0, &ulResult),
        S_OK);
    EXPECT_TRUE(ulResult);
    ASSERT_EQ(m_lpAdrBook->CompareEntryIDs(static_cast<ULONG>(ann.size()), Eid(ann),
                  static_cast<ULONG>(bob.size()), Eid(bob), 0, &ulResult),
        S_OK);
    EXPECT_FALSE(ulResult);

    // Refused while the identifier is being made: an SMTP address needs a domain, and a type may
    // not contain a colon.
    EXPECT_EQ(m_lpAdrBook->CreateOneOff("Zed", "SMTP", "zed", 0, &cb, &lpId), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(m_lpAdrBook->CreateOneOff("Zed", "S:MTP", "zed@x", 0, &cb, &lpId), MAPI_E_INVALID_PARAMETER);

    auto cut = zed;
    cut.pop_back();
    auto otherUid = dirId("ann");
    // Byte 10 lies within the uid (4 to 19), so no provider recognises the identifier: "unknown"
    // and not "invalid".
    otherUid[10] ^= 0xFF;
    auto badDir = dirId("ann");
    // The uid still leads to the directory, but the recorded name length is 3 and four bytes
    // follow, so the provider itself refuses it.
    badDir.push_back('x');
    auto pabCut = m_pab->RootContainerEntryId();
    pabCut.pop_back();
    const struct {
        const char* name;
        std::vector<std::uint8_t> id;
        HRESULT expected;
    } cases[] = {
        { "four bytes", { 0, 0, 0, 0 }, MAPI_E_INVALID_ENTRYID },
        { "one-off cut short", cut, MAPI_E_INVALID_ENTRYID },
        { "unknown provider", otherUid, MAPI_E_UNKNOWN_ENTRYID },
        { "directory identifier with a trailing byte", badDir, MAPI_E_INVALID_ENTRYID },
        { "personal identifier cut short", pabCut, MAPI_E_INVALID_ENTRYID },
        { "personal entry that does not exist", EncodePabEntryId(m_pab->uid(), { AbObject::MailUser, 999 }),
            MAPI_E_NOT_FOUND },
    };
    // Each case is copied because Eid needs a vector it may change, and the table is const.
    for (auto c : cases) {
        ULONG ulType = 0;
        LPUNKNOWN lpUnk = nullptr;
        EXPECT_EQ(
            m_lpAdrBook->OpenEntry(static_cast<ULONG>(c.id.size()), Eid(c.id), nullptr, 0, &ulType, &lpUnk),
            c.expected)
            << c.name;
        // A failed open must not hand out an object, whatever the error code.
        EXPECT_EQ(lpUnk, nullptr) << c.name;
    }
}

TEST_F(AddrBook, DialogsRunTheRegisteredHooks)
{
    // The hooks are set through a free function and not on the address book, so they outlast a
    // single book. Clearing them first makes the test independent of what ran before.
    tlv::mapi::SetAddressBookDialogs({});
    auto pab = m_pab->RootContainerEntryId();
    ULONG_PTR ulUI = 0;
    EXPECT_EQ(
        m_lpAdrBook->NewEntry(0, 0, static_cast<ULONG>(pab.size()), Eid(pab), 0, nullptr, nullptr, nullptr),
        MAPI_E_NO_SUPPORT);
    EXPECT_EQ(m_lpAdrBook->Details(&ulUI, nullptr, nullptr, static_cast<ULONG>(pab.size()), Eid(pab), nullptr,
                  nullptr, nullptr, DIALOG_MODAL),
        MAPI_E_NO_SUPPORT);
    LPADRLIST lpList = nullptr;
    EXPECT_EQ(m_lpAdrBook->Address(&ulUI, nullptr, &lpList), MAPI_E_NO_SUPPORT);

    std::vector<std::string> calls;
    tlv::mapi::AddressBookDialogs dialogs;
    dialogs.newEntry = [&](IAddrBook* lpAB, ULONG_PTR, ULONG, ULONG cbCont, LPENTRYID lpCont, ULONG,
                           LPENTRYID, ULONG*, LPENTRYID*) {
        // Records whether the hook got this very address book and the container the caller passed,
        // so a mix-up shows as "?" in the text.
        calls.push_back(std::string("new ") + (lpAB == m_lpAdrBook ? "ab " : "? ")
            + (Bytes(cbCont, lpCont) == pab ? "pab" : "?"));
        // A distinct code shows that the caller receives the hook's own result unchanged.
        return MAPI_E_USER_CANCEL;
    };
    dialogs.details = [&](IAddrBook*, ULONG_PTR*, LPFNDISMISS, LPVOID, ULONG cb, LPENTRYID, LPFNBUTTON,
                          LPVOID, LPCSTR, ULONG ulFlags) {
        calls.push_back("details " + std::to_string(cb) + " " + std::to_string(ulFlags));
        return S_OK;
    };
    tlv::mapi::SetAddressBookDialogs(dialogs);
    EXPECT_EQ(
        m_lpAdrBook->NewEntry(0, 0, static_cast<ULONG>(pab.size()), Eid(pab), 0, nullptr, nullptr, nullptr),
        MAPI_E_USER_CANCEL);
    EXPECT_EQ(m_lpAdrBook->Details(&ulUI, nullptr, nullptr, static_cast<ULONG>(pab.size()), Eid(pab), nullptr,
                  nullptr, nullptr, DIALOG_MODAL),
        S_OK);
    // Still without support, since its hook was left empty: each dialog depends on its own hook
    // alone.
    EXPECT_EQ(m_lpAdrBook->Address(&ulUI, nullptr, &lpList), MAPI_E_NO_SUPPORT);
    // 32 is the length of a personal identifier and 1 the value of DIALOG_MODAL, so both arguments
    // arrived intact.
    EXPECT_EQ(calls, (std::vector<std::string> { "new ab pab", "details 32 1" }));
    // The hooks hold references to local variables of this test and must be removed before those
    // go out of scope.
    tlv::mapi::SetAddressBookDialogs({});
}

TEST_F(AddrBook, SearchPathAndDefaults)
{
    LPSRowSet lpPath = nullptr;
    ASSERT_EQ(m_lpAdrBook->GetSearchPath(0, &lpPath), S_OK);
    std::vector<std::string> rows;
    // No columns are chosen here, so the expected texts also fix what each row consists of: the
    // identifier, then the display name.
    for (ULONG i = 0; i < lpPath->cRows; ++i)
        rows.push_back(RowText(lpPath->aRow[i].cValues, lpPath->aRow[i].lpProps));
    FreeProws(lpPath);
    EXPECT_EQ(rows,
        (std::vector<std::string> { BinText(dirId(nullptr)) + "|Lab Post Office",
            BinText(m_pab->RootContainerEntryId()) + "|Personal Address Book" }));
    ULONG cb = 0;
    LPENTRYID lpId = nullptr;
    // The defaults match the fixture's two containers: the personal book's top container here, the
    // directory's below. Each call allocates a new buffer, which is freed before the pointer is
    // used again.
    ASSERT_EQ(m_lpAdrBook->GetPAB(&cb, &lpId), S_OK);
    EXPECT_EQ(Bytes(cb, lpId), m_pab->RootContainerEntryId());
    MAPIFreeBuffer(lpId);
    ASSERT_EQ(m_lpAdrBook->GetDefaultDir(&cb, &lpId), S_OK);
    EXPECT_EQ(Bytes(cb, lpId), dirId(nullptr));
    MAPIFreeBuffer(lpId);
}

} // namespace
} // namespace tlv::mapi::abook::test
