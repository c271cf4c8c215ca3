// The Tracking page of a kept sent message: present only where reports were asked for and a copy
// kept, one line per recipient from the reports of the real post office, brought up to date while
// the window is open as further reports arrive.
#include "TwoProfileFixture.h"

#include "store/FOLDERVW.h"
#include "store/STOREDOC.h"

namespace {

namespace po = tlv::mapi::postoffice;

// The program runs as Ann; Bob, Cy and Dee have mailboxes of their own, zed is unknown.
class TrackingTest : public TwoProfileTest {
protected:
    // The base SetUp has to come first: it fills m_strBase, initialises MAPI and creates profiles
    // A and B, and C and D are then added to the same post office directory so that all four can
    // exchange mail.
    void SetUp() override
    {
        TwoProfileTest::SetUp();
        const std::string strPostOffice = m_strBase + "/postoffice";
        // The first element fixes the tuple type, so the second can be a plain braced list.
        for (const auto& [profile, mailbox, name] :
            { std::tuple { "C", "cy", "Cy Cole" }, { "D", "dee", "Dee Dunn" } })
            ASSERT_EQ(tlv::mapi::HrCreateProfile(profile,
                          { { "Mailbox", mailbox }, { "DisplayName", name }, { "PostOffice", strPostOffice },
                              { "Receipts", "always" } },
                          false),
                S_OK);
        // A session opens by profile name, so both profiles must exist by now; the check after
        // this stops the setup if either session did not open.
        m_pC = std::make_unique<po::test::CProfileSession>("C");
        m_pD = std::make_unique<po::test::CProfileSession>("D");
        ASSERT_TRUE(m_pC->Ok() && m_pD->Ok());
    }
    void TearDown() override
    {
        // Both sessions end before the base TearDown, which closes with MAPIUninitialize; a
        // session released after that would outlive the MAPI it depends on.
        m_pC.reset();
        m_pD.reset();
        TwoProfileTest::TearDown();
    }

    // Sends from A's store as the form's Send does, to every (name, address), asking for the
    // reports given; with fKeep a copy goes to Sent Mail.
    static void SendFromA(const char* pszSubject, const std::vector<std::pair<const char*, const char*>>& to,
        std::vector<ULONG> requests, bool fKeep = true)
    {
        std::vector<SPropValue> values { StringValue(PR_SUBJECT, pszSubject),
            StringValue(PR_MESSAGE_CLASS, "IPM.Note") };
        // A report that is not asked for leaves its property absent rather than set to false.
        for (ULONG tag : requests)
            values.push_back(BoolValue(tag, true));
        SPropValue sent {};
        sent.ulPropTag = PR_SENTMAIL_ENTRYID;
        // The binary points at the application's own identifier and is not a copy, so nothing here
        // frees it.
        sent.Value.bin = { theApp.m_cbEntryIDSentMail, reinterpret_cast<LPBYTE>(theApp.m_pEntryIDSentMail) };
        // Exactly one of the two properties is set: either the folder that receives the copy after
        // sending, or the request to delete the message once it is submitted.
        if (fKeep)
            values.push_back(sent);
        else
            values.push_back(BoolValue(PR_DELETE_AFTER_SUBMIT, true));
        IMessage* pMsg = NewMessage(values, false);
        // Recipients go in one call each, because an ADRLIST declared this way has room for a
        // single entry. The property array and the identifier bytes are locals that must stay
        // alive until ModifyRecipients returns.
        for (const auto& [pszName, pszAddress] : to) {
            Bytes eid = OneOff(pszName, pszAddress);
            SPropValue vals[5] {};
            vals[0] = LongValue(PR_RECIPIENT_TYPE, MAPI_TO);
            vals[1] = StringValue(PR_DISPLAY_NAME, pszName);
            vals[2] = StringValue(PR_ADDRTYPE, "SMTP");
            vals[3] = StringValue(PR_EMAIL_ADDRESS, pszAddress);
            vals[4].ulPropTag = PR_ENTRYID;
            vals[4].Value.bin = { ULONG(eid.size()), eid.data() };
            ADRLIST al {};
            al.cEntries = 1;
            al.aEntries[0].cValues = 5;
            al.aEntries[0].rgPropVals = vals;
            EXPECT_EQ(pMsg->ModifyRecipients(MODRECIP_ADD, &al), S_OK);
        }
        // KEEP_OPEN_READWRITE keeps the message usable after the save, so the same object can be
        // submitted. Submitting does not wait for delivery: callers run PumpUntilIdle before they
        // look for the copy or the reports.
        EXPECT_EQ(pMsg->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        EXPECT_EQ(pMsg->SubmitMessage(0), S_OK);
        pMsg->Release();
    }

    // The entry identifier of the message in A's Sent Mail with this subject.
    static Bytes SentCopy(const char* pszSubject)
    {
        IMAPIFolder* pfldr
            = OpenFolder(theApp.m_pDefaultStore, BinaryProp(theApp.m_pDefaultStore, PR_IPM_SENTMAIL_ENTRYID));
        LPMAPITABLE ptbl = nullptr;
        EXPECT_EQ(pfldr->GetContentsTable(0, &ptbl), S_OK);
        SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_SUBJECT } };
        LPSRowSet prws = nullptr;
        EXPECT_EQ(HrQueryAllRows(ptbl, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &prws), S_OK);
        Bytes eid;
        // A row without a subject carries an error tag in that column, so the tag is compared
        // before the string is read. If several messages share the subject, the last row wins;
        // with no match the result stays empty, which OpenSentCopy checks for.
        for (ULONG i = 0; prws && i < prws->cRows; ++i)
            if (prws->aRow[i].lpProps[1].ulPropTag == PR_SUBJECT
                && std::string(prws->aRow[i].lpProps[1].Value.lpszA) == pszSubject)
                eid.assign(prws->aRow[i].lpProps[0].Value.bin.lpb,
                    prws->aRow[i].lpProps[0].Value.bin.lpb + prws->aRow[i].lpProps[0].Value.bin.cb);
        // The identifier was copied into eid above, because the row memory goes away here.
        FreeRowSet(prws);
        ptbl->Release();
        pfldr->Release();
        return eid;
    }

    // Finds the copy by subject, opens it for modification and hands the message to the template,
    // whose path parameter carries the interface pointer in place of a file name. Returns the form
    // that is then active, or null after a recorded failure when there is no such message.
    CMessageView* OpenSentCopy(const char* pszSubject)
    {
        Bytes eid = SentCopy(pszSubject);
        EXPECT_FALSE(eid.empty()) << pszSubject;
        if (eid.empty())
            return nullptr;
        IMessage* pMsg = nullptr;
        ULONG ulType = 0;
        EXPECT_EQ(
            theApp.m_pDefaultStore->OpenEntry(ULONG(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()),
                nullptr, MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pMsg)),
            S_OK);
        EXPECT_NE(theApp.m_ptplMessage->OpenDocumentFile(reinterpret_cast<LPCSTR>(pMsg)), nullptr);
        return ActiveForm();
    }

    // Names come in page order, so a position in the result is also the index that SelectPage
    // takes.
    static std::vector<std::string> TabNames(CMessageView* pView)
    {
        std::vector<std::string> names;
        for (int i = 0; i < pView->m_adpPages.GetSize(); ++i)
            names.push_back(std::string(static_cast<CDialogPage*>(pView->m_adpPages[i])->GetName()));
        return names;
    }

    // The lines of the Tracking page's list, with the times taken out ("<t>").
    static std::vector<std::string> Lines(CMessageView* pView)
    {
        std::vector<std::string> out;
        // Without the list control the result is empty, so a caller's comparison fails instead of
        // a null window being used.
        CWnd* plb = pView->GetDlgItem(IDC_TRACKLIST);
        if (!plb)
            return out;
        // The text is read back from the control itself through list box messages, so the tests
        // compare what the window shows and not the data behind it.
        int c = int(plb->SendMessage(LB_GETCOUNT));
        for (int i = 0; i < c; ++i) {
            char sz[512] = {};
            plb->SendMessage(LB_GETTEXT, i, reinterpret_cast<LPARAM>(sz));
            std::string s = sz;
            // The program's date form: "dd/mm/yyyy hh:mm:ss", the day padded to two characters.
            for (size_t at = s.find('/'); at != std::string::npos && at >= 2 && at + 17 <= s.size();
                 at = s.find('/', at + 1)) {
                // With the first slash at index at, the 19 characters run from at - 2 up to at +
                // 17. In "Cy Cole: read dd/mm/yyyy hh:mm:ss" the stamp starts at 14, so at is 16,
                // the second slash is at 19 and the space before the time at 24. A slash that does
                // not fit this pattern is passed over for the next one, and only the first stamp
                // in a line is replaced.
                if (s[at + 3] == '/' && s[at + 8] == ' ') {
                    s.replace(at - 2, 19, "<t>");
                    break;
                }
            }
            out.push_back(s);
        }
        return out;
    }

    // Makes the reader of pSession read the message with this subject, or delete it unread.
    static void Read(po::test::CProfileSession& s, const char* pszSubject)
    {
        for (po::SMessageImage& m : s.Messages(s.Inbox()))
            if (po::BagString(m.props, PR_SUBJECT) == pszSubject) {
                IMessage* pMsg = s.OpenMessage(po::BagBinary(m.props, PR_ENTRYID));
                // Flags of 0 mark the message read and let the read receipt go out if one was
                // requested; the sender sees it only after the next PumpUntilIdle.
                EXPECT_EQ(pMsg->SetReadFlag(0), S_OK);
                pMsg->Release();
                return;
            }
        ADD_FAILURE() << "nothing to read";
    }
    static void DeleteUnread(po::test::CProfileSession& s, const char* pszSubject)
    {
        for (po::SMessageImage& m : s.Messages(s.Inbox()))
            if (po::BagString(m.props, PR_SUBJECT) == pszSubject) {
                Bytes eid = po::BagBinary(m.props, PR_ENTRYID);
                IMAPIFolder* pfldr = s.OpenFolder(s.Inbox());
                // The entry list only points into eid, which therefore has to live until
                // DeleteMessages returns. The message is never marked read first, and that is what
                // makes this a deletion of unread mail.
                SBinary bin { ULONG(eid.size()), eid.data() };
                ENTRYLIST list { 1, &bin };
                EXPECT_EQ(pfldr->DeleteMessages(&list, 0, nullptr, 0), S_OK);
                pfldr->Release();
                return;
            }
        ADD_FAILURE() << "nothing to delete";
    }

    // The contents pane of the store browser that start-up opened, showing the folder eid.
    static CFolderView* ShowFolder(const Bytes& eid)
    {
        // Takes the first document of the store template; the result is null if there is none or
        // it is of another type.
        POSITION pos = theApp.m_ptplStore->GetFirstDocPosition();
        auto* pDoc = pos ? dynamic_cast<CStoreDoc*>(theApp.m_ptplStore->GetNextDoc(pos)) : nullptr;
        if (!pDoc)
            return nullptr;
        pDoc->SetSelectedFolder(OpenFolder(theApp.m_pDefaultStore, eid));
        // A null sender means that no view is left out of the update, so the contents pane takes
        // up the new folder as well.
        pDoc->UpdateAllViews(nullptr);
        for (POSITION v = pDoc->GetFirstViewPosition(); v;)
            if (auto* pPane = dynamic_cast<CFolderView*>(pDoc->GetNextView(v)))
                return pPane;
        return nullptr;
    }
    static std::vector<std::string> Headings(CFolderView* pPane)
    {
        std::vector<std::string> out;
        for (int i = 0; i < pPane->GetColumnCount(); ++i)
            out.push_back(StringOf(pPane->GetColumn(i).m_nIDHeading));
        return out;
    }
    // Subject and tracking cell of every row the pane's list shows, as it draws them.
    static std::vector<std::string> SubjectAndTracking(CFolderView* pPane)
    {
        std::vector<std::string> out;
        // The columns are located by property tag, not by position; if either is missing, -1
        // remains and the result is empty.
        int iSubject = -1, iTracking = -1;
        for (int i = 0; i < pPane->GetColumnCount(); ++i) {
            if (pPane->GetColumn(i).m_ulPropTag == PR_SUBJECT)
                iSubject = i;
            if (pPane->GetColumn(i).m_ulPropTag == PR_TRACK_SUMMARY)
                iTracking = i;
        }
        LPMAPITABLE ptbl = nullptr;
        if (iSubject < 0 || iTracking < 0 || FAILED(pPane->GetList().GetTable(&ptbl)) || !ptbl)
            return out;
        // QueryRows reads on from the table's current position, so the table is rewound first;
        // otherwise rows before that position would be missed.
        EXPECT_EQ(ptbl->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
        LPSRowSet prws = nullptr;
        EXPECT_EQ(ptbl->QueryRows(100, 0, &prws), S_OK);
        // RowCellText takes the pane's column index, not a property tag. An empty tracking cell
        // leaves the separator at the end, as in "Nothing asked|".
        for (ULONG r = 0; prws && r < prws->cRows; ++r)
            out.push_back(std::string(pPane->GetList().RowCellText(prws->aRow[r], UINT(iSubject))) + "|"
                + std::string(pPane->GetList().RowCellText(prws->aRow[r], UINT(iTracking))));
        FreeRowSet(prws);
        return out;
    }

    // Sessions of Cy and Dee, held from SetUp to TearDown; Bob's is m_pB in the base class.
    std::unique_ptr<po::test::CProfileSession> m_pC, m_pD;
};

// The Tracking page is expected to list its lines in this same order. No profile is created for
// zed, which provides the undeliverable case.
const std::vector<std::pair<const char*, const char*>> kFour { { "Bob Baker", "bob@localhost" },
    { "Cy Cole", "cy@localhost" }, { "Dee Dunn", "dee@localhost" }, { "Zed", "zed@localhost" } };
const std::vector<ULONG> kAllReports { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, PR_READ_RECEIPT_REQUESTED,
    PR_NON_RECEIPT_NOTIFICATION_REQUESTED };

TEST_F(TrackingTest, FourRecipientsShowFourStatesAndTheWindowFollowsNewReports)
{
    SendFromA("Plans", kFour, kAllReports);
    // The reports must have come back before the copy is opened, since the first check expects all
    // four results to be there already.
    PumpUntilIdle();
    CMessageView* pView = OpenSentCopy("Plans");
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(TabNames(pView), (std::vector<std::string> { "Heading", "Reports", "Tracking" }));
    // Pages count from 0, so 2 is Tracking, the last of the three names just checked.
    pView->SelectPage(2);
    EXPECT_EQ(Lines(pView),
        (std::vector<std::string> { "Bob Baker: delivered <t>", "Cy Cole: delivered <t>",
            "Dee Dunn: delivered <t>", "Zed: not delivered <t> (The recipient's name is not known)" }));

    // With the window open Cy reads the message and Dee deletes it unread; Bob does neither.
    Read(*m_pC, "Plans");
    DeleteUnread(*m_pD, "Plans");
    PumpUntilIdle();
    // The form is neither reopened nor switched to another page in between, so changed lines can
    // only come from the window updating itself.
    EXPECT_EQ(Lines(pView),
        (std::vector<std::string> { "Bob Baker: delivered <t>", "Cy Cole: read <t>",
            "Dee Dunn: deleted unread <t>", "Zed: not delivered <t> (The recipient's name is not known)" }));
    // Cy counts as read, Zed as not delivered and Dee as deleted unread. Bob, whose message is
    // merely delivered, appears only in the total of 4.
    EXPECT_EQ(
        std::string(pView->m_pgTracking.m_strSummary), "1 of 4 read, 1 not delivered, 1 deleted unread");
}

TEST_F(TrackingTest, SentMailShowsATrackingColumnThatFollowsTheReports)
{
    SendFromA("Plans", kFour, kAllReports);
    // A kept message without any request: its row must be there, with an empty tracking cell.
    SendFromA("Nothing asked", { { "Bob Baker", "bob@localhost" } }, {});
    PumpUntilIdle();
    CFolderView* pPane = ShowFolder(BinaryProp(theApp.m_pDefaultStore, PR_IPM_SENTMAIL_ENTRYID));
    ASSERT_NE(pPane, nullptr);
    EXPECT_EQ(
        Headings(pPane), (std::vector<std::string> { "", "From", "Subject", "Date", "Size", "Tracking" }));
    std::vector<std::string> rows = SubjectAndTracking(pPane);
    // Sorting makes the comparison independent of the order in which the pane shows its rows.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(
        rows, (std::vector<std::string> { "Nothing asked|", "Plans|3 of 4 delivered, 1 not delivered" }));

    Read(*m_pC, "Plans");
    DeleteUnread(*m_pD, "Plans");
    PumpUntilIdle();
    // The same pane is read again without another ShowFolder, so the new text shows that the
    // column follows the reports. Once somebody has read the message the summary counts readers
    // instead of deliveries: "3 of 4 delivered" becomes "1 of 4 read".
    rows = SubjectAndTracking(pPane);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows,
        (std::vector<std::string> {
            "Nothing asked|", "Plans|1 of 4 read, 1 not delivered, 1 deleted unread" }));

    // Other folders go without the column it added.
    pPane = ShowFolder(BinaryProp(theApp.m_pfldrInBox, PR_ENTRYID));
    ASSERT_NE(pPane, nullptr);
    EXPECT_EQ(Headings(pPane), (std::vector<std::string> { "", "From", "Subject", "Date", "Size" }));
}

TEST_F(TrackingTest, OnlyAKeptSentCopyThatAskedForReportsHasTheTrackingPage)
{
    struct Case {
        const char* pszSubject;
        std::vector<ULONG> requests;
        // True in every case of the table; the message sent without a kept copy is handled after
        // the loop.
        bool fKeep;
        bool fTracked;
    } cases[] = {
        { "Asked for a delivery report", { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED }, true, true },
        { "Asked for a receipt", { PR_READ_RECEIPT_REQUESTED }, true, true },
        { "Asked for nothing", {}, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSubject);
        SendFromA(c.pszSubject, { { "Bob Baker", "bob@localhost" } }, c.requests, c.fKeep);
        PumpUntilIdle();
        CMessageView* pView = OpenSentCopy(c.pszSubject);
        ASSERT_NE(pView, nullptr);
        // Heading and Reports are there either way, so Tracking makes the difference between 2 and
        // 3.
        EXPECT_EQ(TabNames(pView).size(), c.fTracked ? 3u : 2u);
        Command(pView, ID_FILE_CLOSE);
    }
    // A message of the inbox, whatever it asks, and a new one have none.
    SendFromA("To myself", { { "Ann Archer", "ann@localhost" } }, kAllReports, false);
    PumpUntilIdle();
    // The message asks for every report, so reports may land in the same inbox; the lookup accepts
    // only class IPM.Note and so finds the message itself.
    Bytes eid = InboxMessageOfA("To myself");
    ASSERT_FALSE(eid.empty());
    CMessageView* pView = OpenForm(eid);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(TabNames(pView).size(), 2u);
    Command(pView, ID_FILE_CLOSE);
    pView = NewForm();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(TabNames(pView).size(), 2u);
}

} // namespace
