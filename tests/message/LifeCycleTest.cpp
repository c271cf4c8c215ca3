// The message document's life cycle on a real store: new messages in the inbox, opened messages
// marked read, the title from the subject, saving and its failure, and the question on closing.
#include "MessageFixture.h"
#include "resource.h"

namespace {

// Exercises CMessageDoc directly, without a view or frame, against the inbox of a real store. A
// document gets its message from OnNewDocument, from OnOpenDocument or by a test setting m_pMsg,
// and is then changed, saved or asked to close. Message boxes are answered through AnswerBoxes and
// their texts gathered in m_boxes. What was really stored is checked by opening the message again
// by its identifier, since the document's own object also shows changes that were never saved.
class LifeCycleTest : public MessageTest { };

TEST_F(LifeCycleTest, ANewMessageIsMadeInTheInboxTitledNewMessageAndUnmodified)
{
    ULONG cBefore = InboxCount();
    auto* pDoc = new CMessageDoc;
    ASSERT_TRUE(pDoc->OnNewDocument());
    ASSERT_NE(pDoc->m_pMsg, nullptr);
    EXPECT_STREQ(pDoc->GetTitle(), "New Message");
    EXPECT_STREQ(pDoc->GetPathName(), "New Message");
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_TRUE(pDoc->SaveModified()); // nothing to ask
    EXPECT_TRUE(m_boxes.empty());
    // No property was set on it, and unsaved it leaves nothing behind.
    EXPECT_EQ(PROP_TYPE(RawProp(pDoc->m_pMsg, PR_SUBJECT).first), PT_ERROR);
    delete pDoc;
    EXPECT_EQ(InboxCount(), cBefore);

    pDoc = new CMessageDoc;
    ASSERT_TRUE(pDoc->OnNewDocument());
    ASSERT_EQ(pDoc->SetStringProp(PR_SUBJECT, "Kept"), S_OK);
    pDoc->SetModifiedFlag(TRUE);
    ASSERT_TRUE(pDoc->OnSaveDocument(nullptr));
    EXPECT_FALSE(pDoc->IsModified());
    // Equal identifiers show that the saved message lies in the inbox itself, which the count
    // alone would not prove.
    EXPECT_EQ(BinaryProp(pDoc->m_pMsg, PR_PARENT_ENTRYID), BinaryProp(theApp.m_pfldrInBox, PR_ENTRYID));
    delete pDoc;
    EXPECT_EQ(InboxCount(), cBefore + 1);
}

TEST_F(LifeCycleTest, AnOpenedMessageIsMarkedReadAndTitledBySubject)
{
    struct Case {
        const char* name;
        std::vector<SPropValue> values;
        const char* title;
    } cases[] = {
        { "with a subject", { StringValue(PR_SUBJECT, "Budget") }, "Budget" },
        { "without one", {}, "New Message" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMessage* pMsg = NewMessage(c.values);
        Bytes eid = EntryIdOf(pMsg);
        pMsg->Release();
        pMsg = Reopen(eid);
        // The flag is cleared first, so that finding it set at the end can only come from opening
        // the document.
        ASSERT_EQ(pMsg->SetReadFlag(CLEAR_READ_FLAG), S_OK);
        ASSERT_EQ(MessageFlags(pMsg) & MSGFLAG_READ, 0u);

        auto* pDoc = new CMessageDoc;
        // The message pointer travels in the path argument. The document keeps that very pointer,
        // and the test does not release it afterwards.
        ASSERT_TRUE(pDoc->OnOpenDocument(reinterpret_cast<LPCSTR>(pMsg)));
        EXPECT_EQ(pDoc->m_pMsg, pMsg);
        EXPECT_STREQ(pDoc->GetTitle(), c.title);
        EXPECT_FALSE(pDoc->IsModified());
        delete pDoc; // closed without any change

        // A fresh open shows that the read flag reached the store although the document was never
        // saved.
        pMsg = Reopen(eid);
        EXPECT_NE(MessageFlags(pMsg) & MSGFLAG_READ, 0u);
        pMsg->Release();
    }
}

TEST_F(LifeCycleTest, TheTitleFollowsTheSubjectAndThePathNameAlone)
{
    CMessageDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(doc.SetStringProp(PR_SUBJECT, "Plans"), S_OK);
    doc.UpdateSubject();
    EXPECT_STREQ(doc.GetTitle(), "Plans");
    EXPECT_STREQ(doc.GetPathName(), "Plans");
    ASSERT_EQ(doc.SetStringProp(PR_SUBJECT, ""), S_OK);
    doc.UpdateSubject();
    EXPECT_STREQ(doc.GetTitle(), "New Message");
    // The link runs one way: SetPathName leaves the title alone, while SetTitle below changes
    // both.
    doc.SetPathName("Elsewhere");
    EXPECT_STREQ(doc.GetPathName(), "Elsewhere");
    EXPECT_STREQ(doc.GetTitle(), "New Message");
    doc.SetTitle("Both");
    EXPECT_STREQ(doc.GetPathName(), "Both");
}

TEST_F(LifeCycleTest, ClosingAModifiedMessageAsksAndDoesWhatTheUserAnswers)
{
    struct Case {
        const char* name;
        int nAnswer;
        BOOL fCloses;
        bool fSaved;
    } cases[] = {
        { "cancel keeps the window", IDCANCEL, FALSE, false },
        { "no closes without saving", IDNO, TRUE, false },
        { "yes saves and closes", IDYES, TRUE, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMessage* pMsg = NewMessage({ StringValue(PR_SUBJECT, "Budget") });
        Bytes eid = EntryIdOf(pMsg);
        CMessageDoc doc;
        doc.m_pMsg = pMsg;
        doc.UpdateSubject();
        ASSERT_EQ(doc.SetStringProp(PR_BODY, "typed"), S_OK);
        doc.SetModifiedFlag(TRUE);
        // The list keeps growing from case to case unless it is cleared, and the comparison below
        // expects exactly one box.
        m_boxes.clear();
        AnswerBoxes({ c.nAnswer });
        // The result says whether closing may go on, so it is FALSE only for Cancel; No gives TRUE
        // although nothing was saved.
        EXPECT_EQ(doc.SaveModified(), c.fCloses);
        EXPECT_EQ(m_boxes, std::vector<std::string> { "Save Changes to Budget?" });
        IMessage* pStored = Reopen(eid);
        EXPECT_EQ(RawProp(pStored, PR_BODY).second, c.fSaved ? "typed" : "");
        pStored->Release();
    }
}

TEST_F(LifeCycleTest, AFailedSaveIsTracedToldAndLeavesTheMessageModified)
{
    IMessage* pWritable = NewMessage({ StringValue(PR_SUBJECT, "Budget") });
    Bytes eid = EntryIdOf(pWritable);
    pWritable->Release();
    IMessage* pMsg = nullptr;
    ULONG ulType = 0;
    // Flags of 0 ask for read-only access, which is what makes the later SaveChanges fail with
    // MAPI_E_NO_ACCESS.
    ASSERT_EQ(theApp.m_pfldrInBox->OpenEntry(ULONG(eid.size()), (LPENTRYID)eid.data(), nullptr, 0, &ulType,
                  reinterpret_cast<LPUNKNOWN*>(&pMsg)),
        S_OK);
    CMessageDoc doc;
    doc.m_pMsg = pMsg;
    doc.SetModifiedFlag(TRUE);
    AnswerBoxes({});
    EXPECT_FALSE(doc.OnSaveDocument(nullptr));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(m_boxes, std::vector<std::string> { StringOf(IDS_SAVEFAILED) });
    // The whole list is compared, so the failure must be traced once and nothing else may be.
    EXPECT_EQ(TraceLines(), std::vector<std::string> { FailureLine("SaveChanges", MAPI_E_NO_ACCESS) });
}

} // namespace
