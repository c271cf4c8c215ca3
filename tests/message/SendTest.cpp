// The form against the real subsystem with a post office shared by several profiles: Check Names
// (with the resolution dialog for an ambiguous name), Address replacing the recipients from Choose
// Names, Send from profile A arriving in profile B's inbox with its reports coming back, the
// save-copy flag deciding PR_DELETE_AFTER_SUBMIT, a failed submission, and Reply, Reply All and
// Forward of a received message.
#include "FormFixture.h"
#include "controls/TAB.h"
#include "platform/mapi/postoffice/PoSession.h"
#include "platform/mapiui/MapiUiFixture.h"

#include "mapi/postoffice/Transport.h"

#include <chrono>

namespace {

using mapiuitest::CDialogDriver;
using mapiuitest::WhenUp;
using namespace std::chrono_literals;
namespace po = tlv::mapi::postoffice;

// Each test runs the program logged on as A while a second session, on B, looks at the receiving
// side. Both share one post office directory below the test's own base directory, so no mail is
// carried from one test to the next.
class SendTest : public FormTest {
protected:
    // Calls HeronTest::SetUp and not FormTest::SetUp, because the program may start only once its
    // profiles exist. The order is fixed: MAPIInitialize, then the profiles, then InitInstance,
    // which logs on to the default one, and last B's session.
    void SetUp() override
    {
        HeronTest::SetUp();
        DropPendingMessages();
        // With no idle interval the spoolers need no waiting time between passes, so the tests can
        // pump messages instead of sleeping.
        po::SetSpoolerIdleInterval(0ms);
        // All four profiles get this same path, which is what lets mail sent from one reach
        // another.
        m_strPostOffice = m_strBase + "/postoffice";
        // The providers' profile hooks are registered by the subsystem's start.
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        // Reached only when MAPIInitialize succeeded, since the assertion above leaves SetUp
        // otherwise. TearDown relies on this to balance the call exactly once.
        m_fInitialized = true;
        struct User {
            const char* profile;
            const char* mailbox;
            // Two display names begin with Bob and one with Carol, so "Bob" is ambiguous and
            // "Carol" is not. The Check Names test depends on that.
            const char* name;
        } users[] = { { "A", "ann", "Ann Archer" }, { "B", "bob", "Bob Baker" }, { "C", "bobb", "Bob Brown" },
            { "D", "carol", "Carol Jones" } };
        for (const User& u : users) {
            std::map<std::string, std::string> settings { { "Mailbox", u.mailbox }, { "DisplayName", u.name },
                { "PostOffice", m_strPostOffice } };
            // B answers read-receipt requests without asking, so marking a message read in B's
            // session is enough to send the receipt to A.
            if (std::string(u.profile) == "B")
                settings["Receipts"] = "always";
            // The last argument is true for A alone and makes it the default profile.
            ASSERT_EQ(tlv::mapi::HrCreateProfile(u.profile, settings, std::string(u.profile) == "A"), S_OK);
        }
        // The program runs as A, on the default profile.
        static char cmdLine[] = "";
        // The program keeps only the pointer, so the empty command line is a static array that
        // outlives SetUp.
        theApp.m_lpCmdLine = cmdLine;
        theApp.m_nCmdShow = SW_SHOWNORMAL;
        ASSERT_TRUE(theApp.InitInstance());
        m_pB = std::make_unique<po::test::CProfileSession>("B");
        ASSERT_TRUE(m_pB->Ok());
        // Drops what the start-up traced, so that a test reading the last trace line sees the
        // result of its own commands.
        ClearTrace();
    }
    void TearDown() override
    {
        // B's session goes first, while the subsystem is still initialized. MAPIUninitialize has
        // to come last, after the base class has taken down the program and its own session.
        m_pB.reset();
        FormTest::TearDown();
        if (m_fInitialized)
            MAPIUninitialize();
    }

    // Lets mail and reports travel in both directions. One delivery can give another spooler new
    // work, such as a report going back, so the rounds repeat until no spooler is busy. After 50
    // rounds it gives up silently, and a test then fails on what has not arrived.
    static void PumpUntilIdle()
    {
        for (int i = 0; i < 50; ++i) {
            // The qualified name calls the helper of the post office tests; without it this
            // function would call itself.
            po::test::PumpUntilIdle();
            Pump();
            if (!po::SpoolersBusy())
                break;
        }
    }

    // Messages of A's folder with their class and subject, "class|subject".
    std::vector<std::string> FolderOfA(ULONG ulPropTagFolder)
    {
        // A tag of 0 stands for the inbox, whose identifier is read from the folder the program
        // already holds open. Any other tag names a store property holding the folder's
        // identifier, such as PR_IPM_SENTMAIL_ENTRYID.
        Bytes eid = ulPropTagFolder ? BinaryProp(theApp.m_pDefaultStore, ulPropTagFolder)
                                    : BinaryProp(theApp.m_pfldrInBox, PR_ENTRYID);
        IMAPIFolder* pfldr = OpenFolder(theApp.m_pDefaultStore, eid);
        LPMAPITABLE ptbl = nullptr;
        // The checks here are EXPECT and not ASSERT, because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_EQ(pfldr->GetContentsTable(0, &ptbl), S_OK);
        SizedSPropTagArray(2, cols) = { 2, { PR_MESSAGE_CLASS, PR_SUBJECT } };
        EXPECT_EQ(ptbl->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
        LPSRowSet prws = nullptr;
        EXPECT_EQ(ptbl->QueryRows(1000, 0, &prws), S_OK);
        std::vector<std::string> out;
        for (ULONG i = 0; prws && i < prws->cRows; ++i) {
            const SPropValue* pv = prws->aRow[i].lpProps;
            // The columns come in the order asked for, but a property that a message lacks comes
            // back under an error tag. Comparing the tag first avoids reading an invalid string: a
            // row without a class gives "?", one without a subject ends at the bar.
            out.push_back(std::string(pv[0].ulPropTag == PR_MESSAGE_CLASS ? pv[0].Value.lpszA : "?") + "|"
                + (pv[1].ulPropTag == PR_SUBJECT ? pv[1].Value.lpszA : ""));
        }
        if (prws)
            FreeRowSet(prws);
        ptbl->Release();
        pfldr->Release();
        // Sorted, so that comparisons do not depend on the order of the table's rows.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Ticks a box of the Reports page as a click would.
    static void Tick(CMessageView* pView, int nID)
    {
        // The Reports page is brought to the front before its box is touched.
        pView->GetTabControl()->SetCurSel(1);
        // CheckDlgButton changes the box but sends no notification. The BN_CLICKED that a real
        // click would cause is therefore sent by hand, otherwise the view would not hear of the
        // change.
        pView->CheckDlgButton(nID, BST_CHECKED);
        pView->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
            reinterpret_cast<LPARAM>(pView->GetDlgItem(nID)->m_hWnd));
    }

    std::string m_strPostOffice;
    bool m_fInitialized = false;
    // Reset explicitly in TearDown; left to the fixture's destructor, the session would outlive
    // MAPIUninitialize.
    std::unique_ptr<po::test::CProfileSession> m_pB;
};

TEST_F(SendTest, CheckNamesResolvesTypedNamesAndAsksAboutAnAmbiguousOne)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    Type(pView, IDC_TO, "Carol");
    Type(pView, IDC_CC, "Bob");
    std::string strOffered;
    {
        // The driver has to exist before the command is given: the dialog is modal, so Command
        // returns only after the dialog has closed, and the steps run while it is up.
        CDialogDriver driver({
            WhenUp("Check Names",
                [&](HWND h) {
                    EXPECT_EQ(::SendDlgItemMessage(h, IDC_MAPI_CANDIDATES, LB_GETCOUNT, 0, 0), 2);
                    char sz[256] = {};
                    ::SendDlgItemMessage(h, IDC_MAPI_CANDIDATES, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(sz));
                    // The second candidate is remembered and selected. OK is posted and not sent,
                    // so that this step returns before the dialog starts to close.
                    strOffered = sz;
                    ::SendDlgItemMessage(h, IDC_MAPI_CANDIDATES, LB_SETCURSEL, 1, 0);
                    ::PostMessage(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                }),
        });
        Command(pView, ID_MESSAGE_CHECKNAMES);
        EXPECT_TRUE(driver.Finished()) << driver.Failure();
    }
    ASSERT_FALSE(strOffered.empty());
    // The test does not presume an order of the candidates. It takes whichever stands in row 1 and
    // compares only the start of the row, which may hold more than the name.
    std::string strChosen = strOffered.rfind("Bob Baker", 0) == 0 ? "Bob Baker" : "Bob Brown";
    EXPECT_EQ(Field(pView, IDC_TO), "Carol Jones");
    EXPECT_EQ(Field(pView, IDC_CC), strChosen);
    // The last member of SRecip tells whether the recipient has an entry identifier, so true means
    // that the name was resolved in the message itself and not just in the field.
    EXPECT_EQ(Recipients(pView->GetDocument()->m_pMsg),
        (std::vector<SRecip> { { MAPI_TO, "Carol Jones", true }, { MAPI_CC, strChosen, true } }));
    EXPECT_TRUE(pView->GetDocument()->IsModified());
}

TEST_F(SendTest, AddressReplacesTheRecipientsWithTheChosenOnes)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    // This name matches no user. It is there to show that Address takes over the recipients
    // already typed and can remove them.
    Type(pView, IDC_TO, "Typed Name");
    const std::string c = "Choose Names";
    {
        // Each action is followed by a wait for its visible effect: focus in the find box, the
        // typed text, then one entry in the second well. Without the waits the button could be
        // clicked before the list has moved to Carol.
        CDialogDriver driver({
            mapiuitest::WaitFocus(c, IDC_MAPI_FIND),
            WhenUp(c, [](HWND) { CDialogDriver::Type("Carol"); }),
            mapiuitest::WaitText(c, IDC_MAPI_FIND, "Carol"),
            WhenUp(c, [](HWND h) { CDialogDriver::Click(h, IDC_MAPI_DEST2); }),
            mapiuitest::WaitCount(c, IDC_MAPI_WELL2, 1),
            // The typed name is taken out of the To well.
            WhenUp(c,
                [](HWND h) {
                    ::SendDlgItemMessage(h, IDC_MAPI_WELL1, LB_SETSEL, TRUE, 0);
                    ::SendDlgItemMessage(h, IDC_MAPI_WELL1, LB_SETCURSEL, 0, 0);
                    ::SetFocus(::GetDlgItem(h, IDC_MAPI_WELL1));
                    // The key goes to the window with the focus, so the entry is selected and the
                    // well focused before it is pressed.
                    CDialogDriver::Key(Qt::Key_Delete);
                }),
            mapiuitest::WaitCount(c, IDC_MAPI_WELL1, 0),
            WhenUp(c, [](HWND h) { CDialogDriver::Click(h, IDOK); }),
        });
        Command(pView, ID_MESSAGE_ADDRESS);
        EXPECT_TRUE(driver.Finished()) << driver.Failure();
    }
    // The second well belongs to Cc: Carol was put there, and To is left empty.
    EXPECT_EQ(Field(pView, IDC_TO), "");
    EXPECT_EQ(Field(pView, IDC_CC), "Carol Jones");
    EXPECT_EQ(
        Recipients(pView->GetDocument()->m_pMsg), (std::vector<SRecip> { { MAPI_CC, "Carol Jones", true } }));
    EXPECT_TRUE(pView->GetDocument()->IsModified());

    // Cancelled, the dialog changes nothing.
    {
        CDialogDriver driver({ WhenUp(c, [](HWND h) { CDialogDriver::Click(h, IDCANCEL); }) });
        Command(pView, ID_MESSAGE_ADDRESS);
        EXPECT_TRUE(driver.Finished()) << driver.Failure();
    }
    EXPECT_EQ(Field(pView, IDC_CC), "Carol Jones");
    // Cancelling shows no change in the fields but is still traced as a failure of Address, with
    // the status for a user's cancel.
    EXPECT_EQ(TraceLines().back(), FailureLine("Address", MAPI_E_USER_CANCEL));
}

TEST_F(SendTest, AMessageTypedInAArrivesInBsInboxAndItsReportsComeBack)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    Type(pView, IDC_TO, "Bob Baker");
    Type(pView, IDC_CC, "Carol Jones");
    Type(pView, IDC_SUBJECT, "Budget");
    Type(pView, IDC_BODY, "The figures\r\nfor March.");
    Tick(pView, IDC_REQUESTDR); // "Delivery"
    Tick(pView, IDC_REQUESTRN); // "Non-Receipt", the read-receipt request
    // Fixes the starting point, so that a count of 0 after sending can only mean that this window
    // has closed.
    ASSERT_EQ(FormCount(), 1);
    Command(pView, ID_MESSAGE_SEND);
    EXPECT_EQ(FormCount(), 0) << "the window closes after a submission";
    EXPECT_TRUE(m_boxes.empty());
    PumpUntilIdle();

    // B has it, with what was typed and the requests ticked.
    po::SMessageImage img;
    std::vector<po::SMessageImage> all = m_pB->Messages(m_pB->Inbox());
    // Looked up by subject, so other messages in B's inbox do not matter. The iterator points into
    // the vector above, which has to stay alive until the identifier is read further down.
    auto it = std::find_if(all.begin(), all.end(),
        [](const po::SMessageImage& m) { return po::BagString(m.props, PR_SUBJECT) == "Budget"; });
    // Fatal, because every check below dereferences the iterator.
    ASSERT_NE(it, all.end());
    EXPECT_EQ(po::BagString(it->props, PR_BODY), "The figures\r\nfor March.");
    EXPECT_EQ(po::BagString(it->props, PR_SENDER_NAME), "Ann Archer");
    EXPECT_TRUE(po::BagBool(it->props, PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED));
    EXPECT_TRUE(po::BagBool(it->props, PR_READ_RECEIPT_REQUESTED));
    std::vector<std::pair<LONG, std::string>> recips;
    for (const auto& r : it->recipients)
        recips.emplace_back(po::BagLong(r, PR_RECIPIENT_TYPE), po::BagString(r, PR_DISPLAY_NAME));
    EXPECT_EQ(recips,
        (std::vector<std::pair<LONG, std::string>> { { MAPI_TO, "Bob Baker" }, { MAPI_CC, "Carol Jones" } }));

    // Without a save copy the sent message is deleted; the delivery report is back at once.
    EXPECT_EQ(FolderOfA(PR_IPM_SENTMAIL_ENTRYID), std::vector<std::string> {});
    std::vector<std::string> inbox = FolderOfA(0);
    // The bar belongs to the prefix, so the whole class has to match. Two reports are due, for Bob
    // in To and Carol in Cc, although no session is open for Carol's profile.
    EXPECT_EQ(std::count_if(inbox.begin(), inbox.end(),
                  [](const std::string& s) { return s.rfind("REPORT.IPM.Note.DR|", 0) == 0; }),
        2)
        << "one for each recipient";
    EXPECT_EQ(std::count(inbox.begin(), inbox.end(), "IPM.Note|Budget"), 0);

    // B reads it: the receipt comes back to A.
    Bytes eid = po::BagBinary(it->props, PR_ENTRYID);
    IMessage* pMsgB = m_pB->OpenMessage(eid);
    // Setting the read flag without further flags marks the message read and, as a receipt was
    // requested, sends it.
    ASSERT_EQ(pMsgB->SetReadFlag(0), S_OK);
    pMsgB->Release();
    PumpUntilIdle();
    inbox = FolderOfA(0);
    // Exactly one receipt: Carol was asked as well, but nobody reads her copy in this test.
    EXPECT_EQ(std::count_if(inbox.begin(), inbox.end(),
                  [](const std::string& s) { return s.rfind("REPORT.IPM.Note.IPNRN|", 0) == 0; }),
        1)
        << ::testing::PrintToString(inbox);
}

TEST_F(SendTest, ASaveCopyGoesToSentMailAndOnlyWithoutOneIsTheMessageDeletedAfterSubmission)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    // Set before the message is sent, since the flag is looked at during submission.
    ASSERT_EQ(pView->GetDocument()->SetSaveCopyFlag(TRUE), S_OK);
    Type(pView, IDC_TO, "Bob Baker");
    Type(pView, IDC_SUBJECT, "Kept copy");
    Command(pView, ID_MESSAGE_SEND);
    PumpUntilIdle();
    EXPECT_EQ(FolderOfA(PR_IPM_SENTMAIL_ENTRYID), std::vector<std::string> { "IPM.Note|Kept copy" });

    // A submission that fails shows what was asked of the message: PR_DELETE_AFTER_SUBMIT only
    // without a save copy.
    for (BOOL fSaveCopy : { TRUE, FALSE }) {
        SCOPED_TRACE(fSaveCopy ? "with a copy" : "without");
        pView = NewForm();
        ASSERT_NE(pView, nullptr);
        ASSERT_EQ(pView->GetDocument()->SetSaveCopyFlag(fSaveCopy), S_OK);
        Type(pView, IDC_SUBJECT, "Nobody to send to");
        IMessage* pMsg = pView->GetDocument()->m_pMsg;
        // A failed submission makes the document let go of its message, so the test keeps a
        // reference of its own to read the property afterwards.
        pMsg->AddRef();
        AnswerBoxes({});
        // The box texts pile up from round to round; cleared here, the list holds only this
        // round's failure message.
        m_boxes.clear();
        Command(pView, ID_MESSAGE_SEND);
        EXPECT_EQ(m_boxes, std::vector<std::string> { StringOf(IDS_SUBMITFAILED) });
        std::pair<ULONG, std::string> deleteAfter = RawProp(pMsg, PR_DELETE_AFTER_SUBMIT);
        // RawProp gives the tag as it came back. A tag of type PT_ERROR means the property was
        // never set; the real tag means it is present.
        if (fSaveCopy) {
            EXPECT_EQ(PROP_TYPE(deleteAfter.first), PT_ERROR);
        } else {
            EXPECT_EQ(deleteAfter.first, PR_DELETE_AFTER_SUBMIT);
        }
        pMsg->Release();
        // The window stays open after a failure, so it is closed here before the next round makes
        // its own.
        Command(pView, ID_FILE_CLOSE);
    }
}

TEST_F(SendTest, AfterAFailedSubmissionTheWindowStaysWithItsFieldsAndNothingReachesTheMessage)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    Type(pView, IDC_SUBJECT, "Nobody to send to");
    Type(pView, IDC_BODY, "Keep me");
    AnswerBoxes({});
    Command(pView, ID_MESSAGE_SEND);
    EXPECT_EQ(m_boxes, std::vector<std::string> { StringOf(IDS_SUBMITFAILED) });
    // The fields were complete except for the recipients, and the trace names exactly that as the
    // reason.
    EXPECT_EQ(TraceLines().back(), FailureLine("SubmitMessage", MAPI_E_NO_RECIPIENTS));
    ASSERT_EQ(FormCount(), 1);
    ASSERT_EQ(ActiveForm(), pView);
    // The document has no message any more. This is the state in which the commands below must be
    // disabled, since they would have nothing to work on.
    EXPECT_EQ(pView->GetDocument()->m_pMsg, nullptr);
    EXPECT_EQ(Field(pView, IDC_SUBJECT), "Nobody to send to");
    EXPECT_EQ(Field(pView, IDC_BODY), "Keep me");

    for (UINT nID : { ID_FILE_SAVE, ID_MESSAGE_SEND, ID_MESSAGE_CHECKNAMES, ID_MESSAGE_ADDRESS,
             ID_MESSAGE_REPLY, ID_MESSAGE_REPLYALL, ID_MESSAGE_FORWARD, ID_DEBUG_OBJECTPROPERTIES })
        EXPECT_FALSE(Enabled(nID)) << nID;
    EXPECT_TRUE(Enabled(ID_FILE_CLOSE));
    // Typing on is harmless, and the window closes without a question: nothing is left to save.
    Type(pView, IDC_SUBJECT, "Still typing");
    Type(pView, IDC_TO, "Ann");
    // Forgets the box about the failed submission, so an empty list after closing proves that no
    // question was asked.
    m_boxes.clear();
    Command(pView, ID_FILE_CLOSE);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(FormCount(), 0);
}

TEST_F(SendTest, ReplyReplyAllAndForwardOfAReceivedMessage)
{
    // A writes to B, Carol and itself; its own copy arrives in its inbox.
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    // A semicolon separates two names in one field. Writing to itself gives A a received message
    // to open, and one whose recipients include the user, which the Reply All case needs.
    Type(pView, IDC_TO, "Bob Baker; Ann Archer");
    Type(pView, IDC_CC, "Carol Jones");
    Type(pView, IDC_SUBJECT, "Plans");
    Type(pView, IDC_BODY, "Shall we meet?");
    Command(pView, ID_MESSAGE_SEND);
    PumpUntilIdle();
    LPMAPITABLE ptbl = nullptr;
    ASSERT_EQ(theApp.m_pfldrInBox->GetContentsTable(0, &ptbl), S_OK);
    // The order here fixes the indexes used below: 0 is the identifier, 1 the subject, 2 the
    // class.
    SizedSPropTagArray(3, cols) = { 3, { PR_ENTRYID, PR_SUBJECT, PR_MESSAGE_CLASS } };
    ASSERT_EQ(ptbl->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
    LPSRowSet prws = nullptr;
    ASSERT_EQ(ptbl->QueryRows(100, 0, &prws), S_OK);
    Bytes eid;
    for (ULONG i = 0; i < prws->cRows; ++i) {
        const SPropValue* pv = prws->aRow[i].lpProps;
        // The tag is compared first because a row may have no subject. The class has to be the
        // plain note, so that no report is picked in its place.
        if (pv[1].ulPropTag == PR_SUBJECT && std::string(pv[1].Value.lpszA) == "Plans"
            && std::string(pv[2].Value.lpszA) == "IPM.Note")
            eid.assign(pv[0].Value.bin.lpb, pv[0].Value.bin.lpb + pv[0].Value.bin.cb);
    }
    // The identifier was copied into eid, so it stays valid after the rows are freed.
    FreeRowSet(prws);
    ptbl->Release();
    ASSERT_FALSE(eid.empty());

    CMessageView* pSource = OpenForm(eid);
    ASSERT_NE(pSource, nullptr);
    std::vector<SRecip> received = Recipients(pSource->GetDocument()->m_pMsg);
    EXPECT_EQ(received,
        (std::vector<SRecip> { { MAPI_TO, "Bob Baker", true }, { MAPI_TO, "Ann Archer", true },
            { MAPI_CC, "Carol Jones", true } }));
    // Fatal, because the Reply All case below takes entries 0 and 2 of this list.
    ASSERT_EQ(received.size(), 3u);
    // The received message gets an attachment, which no reply or forward takes along.
    {
        IMessage* pMsg = pSource->GetDocument()->m_pMsg;
        ULONG ulAttachNum = 0;
        LPATTACH pAttach = nullptr;
        ASSERT_EQ(pMsg->CreateAttach(nullptr, 0, &ulAttachNum, &pAttach), S_OK);
        BYTE abData[] = { 'f', 'i', 'g', 's' };
        SPropValue vals[2] {};
        vals[0].ulPropTag = PR_ATTACH_METHOD;
        vals[0].Value.l = ATTACH_BY_VALUE;
        vals[1].ulPropTag = PR_ATTACH_DATA_BIN;
        vals[1].Value.bin = { ULONG(sizeof abData), abData };
        ASSERT_EQ(pAttach->SetProps(2, vals, nullptr), S_OK);
        // The attachment is saved first and the message after it; changes to an attachment become
        // part of the message only through both. KEEP_OPEN_READWRITE leaves the message usable for
        // the form that holds it.
        ASSERT_EQ(pAttach->SaveChanges(0), S_OK);
        pAttach->Release();
        ASSERT_EQ(pMsg->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    }
    const std::string strSender = Field(pSource, IDC_FROM);
    EXPECT_EQ(strSender, "Ann Archer");

    // What each command should fill in. For Reply All, Ann appears twice: first as the sender,
    // with an identifier, then as the user's own entry, without one. Bob stands between them and
    // Carol follows in Cc. A forward starts with no recipients.
    struct Case {
        const char* name;
        UINT nID;
        std::vector<SRecip> recips;
        const char* subject;
    } cases[] = {
        { "reply", ID_MESSAGE_REPLY, { { MAPI_TO, strSender, true } }, "RE: Plans" },
        { "reply all", ID_MESSAGE_REPLYALL,
            { { MAPI_TO, strSender, true }, received[0], { MAPI_TO, "Ann Archer", false }, received[2] },
            "RE: Plans" },
        { "forward", ID_MESSAGE_FORWARD, {}, "FW: Plans" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew in each round, so the check asks for one more window whatever is open.
        int cForms = FormCount();
        Command(pSource, c.nID);
        ASSERT_EQ(FormCount(), cForms + 1);
        CMessageView* pNew = ActiveForm();
        ASSERT_NE(pNew, pSource);
        CMessageDoc* pDoc = pNew->GetDocument();
        // Reply All: the sender first, then every recipient with its type, the user's own entry
        // without its identifier.
        EXPECT_EQ(Recipients(pDoc->m_pMsg), c.recips);
        EXPECT_EQ(RawProp(pDoc->m_pMsg, PR_SUBJECT).second, c.subject);
        // The original text follows an empty line and a separator line, leaving the top of the
        // body free for the answer.
        EXPECT_EQ(RawProp(pDoc->m_pMsg, PR_BODY).second, "\r\n----------\r\nShall we meet?");
        // The new window shows what was filled in, the body included.
        EXPECT_EQ(Field(pNew, IDC_SUBJECT), c.subject);
        EXPECT_EQ(Field(pNew, IDC_BODY), "\r\n----------\r\nShall we meet?");
        EXPECT_STREQ(pDoc->GetTitle(), "New Message");
        LPMAPITABLE ptblAttach = nullptr;
        ASSERT_EQ(pDoc->m_pMsg->GetAttachmentTable(0, &ptblAttach), S_OK);
        ULONG cAttach = 0;
        EXPECT_EQ(ptblAttach->GetRowCount(0, &cAttach), S_OK);
        EXPECT_EQ(cAttach, 0u);
        ptblAttach->Release();
        // The new document counts as changed because it was filled in. Without clearing the flag,
        // closing would ask whether to save.
        pNew->GetDocument()->SetModifiedFlag(FALSE);
        Command(pNew, ID_FILE_CLOSE);
        // The next command has to start from the received message, so its window is made the
        // active one again.
        MainFrame()->MDIActivate(pSource->GetParentFrame());
    }
}

// Once a reply, a reply to all or a forward is sent, the original says which and when; one
// closed unsent says nothing.
TEST_F(SendTest, ASentReplyOrForwardIsRecordedOnTheOriginal)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    // Addressed to the user itself, so that the original lands in the program's own inbox and
    // replies to it have a valid recipient.
    Type(pView, IDC_TO, "Ann Archer");
    Type(pView, IDC_SUBJECT, "Agenda");
    Type(pView, IDC_BODY, "Items");
    Command(pView, ID_MESSAGE_SEND);
    PumpUntilIdle();
    LPMAPITABLE ptbl = nullptr;
    ASSERT_EQ(theApp.m_pfldrInBox->GetContentsTable(0, &ptbl), S_OK);
    SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_SUBJECT } };
    ASSERT_EQ(ptbl->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
    LPSRowSet prws = nullptr;
    ASSERT_EQ(ptbl->QueryRows(100, 0, &prws), S_OK);
    Bytes eid;
    for (ULONG i = 0; i < prws->cRows; ++i) {
        const SPropValue* pv = prws->aRow[i].lpProps;
        if (pv[1].ulPropTag == PR_SUBJECT && std::string(pv[1].Value.lpszA) == "Agenda")
            eid.assign(pv[0].Value.bin.lpb, pv[0].Value.bin.lpb + pv[0].Value.bin.cb);
    }
    FreeRowSet(prws);
    ptbl->Release();
    ASSERT_FALSE(eid.empty());
    // The original as the store has it: the verb (-1 when absent) and its time.
    auto recorded = [&](FILETIME* pft) {
        ULONG ulType = 0;
        LPUNKNOWN punk = nullptr;
        // Opened afresh through the session and not taken from a form, so the values are those
        // saved in the store.
        EXPECT_EQ(theApp.m_pSession->OpenEntry(
                      ULONG(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()), nullptr, 0, &ulType, &punk),
            S_OK);
        // No interface was asked for, and for a message OpenEntry then returns IMessage, which
        // makes the plain cast enough.
        auto* pMsg = static_cast<IMessage*>(punk);
        SizedSPropTagArray(2, tags) = { 2, { PR_LAST_VERB_EXECUTED, PR_LAST_VERB_EXECUTION_TIME } };
        ULONG c = 0;
        LPSPropValue pv = nullptr;
        // An absent property makes GetProps return a warning and not S_OK. Before the first reply
        // that is the expected outcome, so only real failures count.
        EXPECT_TRUE(SUCCEEDED(pMsg->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, &pv)));
        LONG lVerb = pv && pv[0].ulPropTag == PR_LAST_VERB_EXECUTED ? pv[0].Value.l : -1;
        if (pft)
            *pft = pv && pv[1].ulPropTag == PR_LAST_VERB_EXECUTION_TIME ? pv[1].Value.ft : FILETIME {};
        MAPIFreeBuffer(pv);
        pMsg->Release();
        return lVerb;
    };

    {
        CMessageView* pSource = OpenForm(eid);
        ASSERT_NE(pSource, nullptr);
        Command(pSource, ID_MESSAGE_REPLY);
        CMessageView* pNew = ActiveForm();
        ASSERT_NE(pNew, pSource);
        // Lets the unsent reply close without a question.
        pNew->GetDocument()->SetModifiedFlag(FALSE);
        Command(pNew, ID_FILE_CLOSE);
        Command(pSource, ID_FILE_CLOSE);
        EXPECT_EQ(recorded(nullptr), -1) << "a reply closed unsent";
    }
    // Each case expects a different verb from the one before, so a round passes only if its own
    // sending has replaced the earlier record on the same original.
    struct Case {
        const char* name;
        UINT nID;
        LONG lVerb;
    } cases[] = { { "forward", ID_MESSAGE_FORWARD, EXCHIVERB_FORWARD },
        { "reply", ID_MESSAGE_REPLY, EXCHIVERB_REPLYTOSENDER },
        { "reply all", ID_MESSAGE_REPLYALL, EXCHIVERB_REPLYTOALL } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FILETIME ftBefore {};
        ::GetSystemTimeAsFileTime(&ftBefore);
        CMessageView* pSource = OpenForm(eid);
        ASSERT_NE(pSource, nullptr);
        Command(pSource, c.nID);
        CMessageView* pNew = ActiveForm();
        ASSERT_NE(pNew, pSource);
        // A forward has no recipients yet and could not be submitted; both kinds of reply already
        // have the sender.
        if (c.nID == ID_MESSAGE_FORWARD)
            Type(pNew, IDC_TO, "Bob Baker");
        Command(pNew, ID_MESSAGE_SEND);
        PumpUntilIdle();
        // The original is closed before it is read back.
        Command(pSource, ID_FILE_CLOSE);
        FILETIME ft {};
        EXPECT_EQ(recorded(&ft), c.lVerb);
        // Equal times are accepted, since the sending may fall within the same clock tick. A
        // message without the time gives a zero FILETIME, which is earlier than ftBefore and fails
        // here.
        EXPECT_GE(CompareFileTime(&ft, &ftBefore), 0) << "the time of the sending";
    }
}

} // namespace
