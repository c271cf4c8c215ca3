// Filling a reply or forward from a real message: the subject derivation, the sender and the
// recipients with their types (the user's own entry without its identifier), the copied body,
// and the parts left out when the source lacks them.
#include "MessageFixture.h"
#include "resource.h"

namespace {

// Pairs a source document with the new one that is filled from it.
class ReplyTest : public MessageTest {
protected:
    void TearDown() override
    {
        delete m_pSource;
        delete m_pTarget;
        MessageTest::TearDown();
    }
    // A source document over a stored message with these values, and a new target document.
    void Make(std::vector<SPropValue> values)
    {
        // Both documents are replaced, so nothing written for an earlier case can satisfy a later
        // one.
        delete m_pSource;
        delete m_pTarget;
        m_pSource = new CMessageDoc;
        m_pSource->m_pMsg = NewMessage(std::move(values));
        m_pTarget = new CMessageDoc;
        // A failing ASSERT here leaves only Make, not the test that called it. OnNewDocument gives
        // the target the message that the tests write to.
        ASSERT_TRUE(m_pTarget->OnNewDocument());
    }
    // The tag comes back with the value: a type of PT_ERROR in it means the property is absent,
    // which an empty text alone would not tell.
    std::pair<ULONG, std::string> Target(ULONG ulPropTag) { return RawProp(m_pTarget->m_pMsg, ulPropTag); }

    CMessageDoc* m_pSource = nullptr;
    CMessageDoc* m_pTarget = nullptr;
};

TEST_F(ReplyTest, TheReplySubjectCountsItsPrefix)
{
    // A prefix with no number counts as one, so RE: becomes RE(2):. In parentheses the number is
    // read and raised by one: 9 gives 10, a blank before the digits is passed over, and x reads as
    // 0, which gives RE(1):. Without a colon after the prefix or its parenthesis the subject is
    // taken as plain text and gets a new prefix.
    struct Case {
        const char* source;
        UINT idPrefix;
        const char* result;
    } cases[] = {
        { "Budget", IDS_REPLYPREFIX, "RE: Budget" },
        { "RE: Budget", IDS_REPLYPREFIX, "RE(2): Budget" },
        { "RE(2): Budget", IDS_REPLYPREFIX, "RE(3): Budget" },
        { "RE(9): Budget", IDS_REPLYPREFIX, "RE(10): Budget" },
        { "Re: Budget", IDS_REPLYPREFIX, "RE: Re: Budget" }, // no match: the case differs
        { "REPORT", IDS_REPLYPREFIX, "RE: REPORT" },
        { "RE(x): Budget", IDS_REPLYPREFIX, "RE(1): Budget" },
        { "RE(2) Budget", IDS_REPLYPREFIX, "RE: RE(2) Budget" }, // no colon after the parenthesis
        { "FW: Budget", IDS_REPLYPREFIX, "RE: FW: Budget" },
        { "RE: RE: Budget", IDS_REPLYPREFIX, "RE(2): RE: Budget" }, // only the first prefix counts
        // Further cases: one blank after the colon is dropped, others stay; forwards count alike.
        { "RE:Budget", IDS_REPLYPREFIX, "RE(2): Budget" },
        { "RE:  Budget", IDS_REPLYPREFIX, "RE(2):  Budget" },
        { "RE( 4):Budget", IDS_REPLYPREFIX, "RE(5): Budget" },
        { "RE", IDS_REPLYPREFIX, "RE: RE" },
        { "", IDS_REPLYPREFIX, "RE: " },
        { "Budget", IDS_FORWARDPREFIX, "FW: Budget" },
        { "FW: Budget", IDS_FORWARDPREFIX, "FW(2): Budget" },
        { "RE: Budget", IDS_FORWARDPREFIX, "FW: RE: Budget" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Make({ StringValue(PR_SUBJECT, c.source) });
        EXPECT_EQ(m_pSource->SetReplySubject(m_pTarget, c.idPrefix), S_OK);
        // Compares the tag as well, so the subject must be stored as a text and not merely read
        // back alike.
        EXPECT_EQ(Target(PR_SUBJECT), std::make_pair(PR_SUBJECT, std::string(c.result)));
    }
}

TEST_F(ReplyTest, RepliedAgainAndAgainTheCountGrowsAndOneBlankStays)
{
    Make({ StringValue(PR_SUBJECT, "Budget") });
    const char* expected[] = { "RE: Budget", "RE(2): Budget", "RE(3): Budget", "RE(4): Budget" };
    for (const char* psz : expected) {
        // The blank after the colon is dropped before a new prefix with its own blank goes on. If
        // it were kept, the subject would gain a blank with every round.
        ASSERT_EQ(m_pSource->SetReplySubject(m_pTarget, IDS_REPLYPREFIX), S_OK);
        EXPECT_EQ(Target(PR_SUBJECT).second, psz);
        // The reply becomes the source of the next one.
        Make({ StringValue(PR_SUBJECT, psz) });
    }
}

TEST_F(ReplyTest, ASourceWithoutSubjectOrBodyLeavesThemOut)
{
    Make({});
    // The three functions that need a property of the source report its absence. AddRecipients
    // below returns S_OK, because an empty recipient list is nothing missing.
    EXPECT_EQ(m_pSource->SetReplySubject(m_pTarget, IDS_REPLYPREFIX), MAPI_E_INVALID_TYPE);
    EXPECT_EQ(m_pSource->AddCopyOfBody(m_pTarget), MAPI_E_INVALID_TYPE);
    EXPECT_EQ(m_pSource->AddSenderToRecips(m_pTarget), MAPI_E_INVALID_TYPE);
    EXPECT_EQ(m_pSource->AddRecipients(m_pTarget), S_OK);
    // The target has no subject at all, not an empty one.
    EXPECT_EQ(PROP_TYPE(Target(PR_SUBJECT).first), PT_ERROR);
    EXPECT_EQ(PROP_TYPE(Target(PR_BODY).first), PT_ERROR);
    EXPECT_TRUE(Recipients(m_pTarget->m_pMsg).empty());
    // Absent values are no failures: nothing is traced.
    EXPECT_TRUE(TraceLines().empty());
}

TEST_F(ReplyTest, TheBodyFollowsASeparatorLine)
{
    Make({ StringValue(PR_BODY, "Line one\r\nLine two") });
    EXPECT_EQ(m_pSource->AddCopyOfBody(m_pTarget), S_OK);
    // The separator starts with a line break, which leaves an empty first line above the copied
    // text.
    EXPECT_EQ(Target(PR_BODY).second, "\r\n----------\r\nLine one\r\nLine two");
}

TEST_F(ReplyTest, TheSenderBecomesAToRecipientOnlyWithNameAndIdentifier)
{
    Bytes ann = OneOff("Ann Archer", "ann@localhost");
    SPropValue sender {};
    sender.ulPropTag = PR_SENDER_ENTRYID;
    // Points into ann without copying, so ann has to live until the message has been made.
    sender.Value.bin = { ULONG(ann.size()), ann.data() };
    Make({ StringValue(PR_SENDER_NAME, "Ann Archer"), sender });
    EXPECT_EQ(m_pSource->AddSenderToRecips(m_pTarget), S_OK);
    EXPECT_EQ(Recipients(m_pTarget->m_pMsg), (std::vector<SRecip> { { MAPI_TO, "Ann Archer", true } }));

    // The name alone is not enough: without an identifier no recipient is added, not even an
    // unresolved one.
    Make({ StringValue(PR_SENDER_NAME, "Ann Archer") });
    EXPECT_EQ(m_pSource->AddSenderToRecips(m_pTarget), MAPI_E_INVALID_TYPE);
    EXPECT_TRUE(Recipients(m_pTarget->m_pMsg).empty());
}

TEST_F(ReplyTest, AllRecipientsKeepTheirTypesAndTheUsersOwnEntryLosesItsIdentifier)
{
    // With no identifier for the user, the known and the unknown case below would be the same.
    ASSERT_GT(theApp.m_cbEntryIDSelf, 0u);
    const Bytes bob = OneOff("Bob Baker", "bob@localhost");
    const Bytes cy = OneOff("Cy Cole", "cy@localhost");
    struct Case {
        const char* name;
        bool fIdentityKnown;
        // The last field of each recipient tells whether it has an identifier. Only the user's own
        // entry differs between the two cases; Dee has none in either, because she is added
        // without one.
        std::vector<SRecip> expected;
    } cases[] = {
        { "own entry known", true,
            { { MAPI_TO, "Bob Baker", true }, { MAPI_CC, "Me", false }, { MAPI_BCC, "Cy Cole", true },
                { MAPI_CC, "Dee (unresolved)", false } } },
        { "own entry unknown", false,
            { { MAPI_TO, "Bob Baker", true }, { MAPI_CC, "Me", true }, { MAPI_BCC, "Cy Cole", true },
                { MAPI_CC, "Dee (unresolved)", false } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make({ StringValue(PR_SUBJECT, "Plans") });
        AddRecips(m_pSource->m_pMsg,
            { { MAPI_TO, "Bob Baker", bob }, { MAPI_CC, "Me", SelfId() }, { MAPI_BCC, "Cy Cole", cy },
                { MAPI_CC, "Dee (unresolved)", {} } });
        // A length of zero stands for an unknown identity. The real length is put back right after
        // the call and before any check, so neither the next case nor another test sees the zero.
        ULONG cbSelf = theApp.m_cbEntryIDSelf;
        if (!c.fIdentityKnown)
            theApp.m_cbEntryIDSelf = 0;
        HRESULT hr = m_pSource->AddRecipients(m_pTarget);
        theApp.m_cbEntryIDSelf = cbSelf;
        EXPECT_EQ(hr, S_OK);
        // The order is compared too: the recipients must reach the target as they stood in the
        // source.
        EXPECT_EQ(Recipients(m_pTarget->m_pMsg), c.expected);
        // The source keeps its own recipients as they were.
        EXPECT_EQ(Recipients(m_pSource->m_pMsg)[1], (SRecip { MAPI_CC, "Me", true }));
    }
}

} // namespace
