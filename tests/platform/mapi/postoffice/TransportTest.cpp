// Integration tests of the post office transport: two profiles on one post office in one process
// exchange messages through their spoolers, with every report request answered as asked.
#include "PoSession.h"

#include "mapi/postoffice/Reports.h"
#include "mapi/postoffice/TransportProps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace tlv::postoffice {
namespace {

using namespace test;
using namespace std::chrono_literals;

class TwoProfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseScratchConfig(dir);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        SetSpoolerIdleInterval(0ms);
        po = dir.path("po");
        ASSERT_EQ(::mapi::HrCreateProfile("A",
                      { { "Mailbox", "ann" }, { "DisplayName", "Ann Archer" }, { "PostOffice", po } }, true),
            S_OK);
        ASSERT_EQ(::mapi::HrCreateProfile("B",
                      { { "Mailbox", "bob" }, { "DisplayName", "Bob Baker" }, { "PostOffice", po },
                          { "Receipts", receiptsB } },
                      false),
            S_OK);
        a = std::make_unique<CProfileSession>("A");
        b = std::make_unique<CProfileSession>("B");
        ASSERT_TRUE(a->Ok() && b->Ok());
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
        MAPIUninitialize();
    }

    // The reports in A's inbox about the message with this subject: class and subject of each.
    std::vector<std::string> ReportsAbout(
        const std::string& subject, std::vector<SMessageImage>* out = nullptr)
    {
        std::vector<std::string> found;
        for (SMessageImage& m : a->Messages(a->Inbox())) {
            if (!IsReportClass(BagString(m.props, PR_MESSAGE_CLASS))
                || BagString(m.props, PR_ORIGINAL_SUBJECT) != subject)
                continue;
            found.push_back(BagString(m.props, PR_MESSAGE_CLASS) + "|" + BagString(m.props, PR_SUBJECT));
            if (out)
                out->push_back(std::move(m));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // The message with this subject in B's inbox. out flags: its PR_MESSAGE_FLAGS.
    bool Received(const std::string& subject, SMessageImage& out, ULONG* flags = nullptr)
    {
        std::vector<ULONG> f;
        std::vector<SMessageImage> all = b->Messages(b->Inbox(), &f);
        for (size_t i = 0; i < all.size(); ++i) {
            if (BagString(all[i].props, PR_SUBJECT) == subject) {
                if (flags)
                    *flags = f[i];
                out = std::move(all[i]);
                return true;
            }
        }
        return false;
    }

    ScratchDir dir;
    std::string po;
    std::string receiptsB = "always";
    std::unique_ptr<CProfileSession> a, b;
};

TEST_F(TwoProfiles, DeliversWithSenderTimesAndOptions)
{
    SOutgoing o;
    o.subject = "Budget";
    o.to = { { MAPI_TO, "bob@localhost" } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();

    SMessageImage m;
    ULONG flags = 0;
    ASSERT_TRUE(Received("Budget", m, &flags));
    EXPECT_EQ(BagString(m.props, PR_SENDER_NAME), "Ann Archer");
    EXPECT_EQ(BagString(m.props, PR_SENDER_EMAIL_ADDRESS), "ann@localhost");
    EXPECT_EQ(BagString(m.props, PR_SENT_REPRESENTING_NAME), "Ann Archer");
    EXPECT_FALSE(BagBinary(m.props, PR_SENDER_ENTRYID).empty());
    EXPECT_TRUE(m.props.Find(PR_MESSAGE_DELIVERY_TIME));
    EXPECT_TRUE(m.props.Find(PR_CLIENT_SUBMIT_TIME));
    EXPECT_TRUE(m.props.Find(PR_PROVIDER_SUBMIT_TIME));
    EXPECT_EQ(BagBinary(m.props, PR_MESSAGE_SUBMISSION_ID).size(), 16u);
    EXPECT_NE(BagString(m.props, PR_INTERNET_MESSAGE_ID).find("@localhost>"), std::string::npos);
    EXPECT_EQ(BagString(m.props, PR_RECEIVED_BY_NAME), "Bob Baker");
    EXPECT_EQ(BagString(m.props, PR_RCVD_REPRESENTING_EMAIL_ADDRESS), "bob@localhost");
    EXPECT_TRUE(BagBool(m.props, PR_MESSAGE_TO_ME));
    EXPECT_FALSE(BagBool(m.props, PR_MESSAGE_CC_ME));
    EXPECT_TRUE(BagBool(m.props, PR_MESSAGE_RECIP_ME));
    EXPECT_EQ(BagLong(m.props, PR_PRIORITY), 2);
    EXPECT_EQ(BagLong(m.props, PR_IMPORTANCE), 2);
    EXPECT_EQ(BagLong(m.props, PR_SENSITIVITY), 3);
    EXPECT_EQ(BagString(m.props, PR_BODY), "Body text");
    EXPECT_FALSE(m.props.Find(PR_SENTMAIL_ENTRYID));
    EXPECT_EQ(flags & (MSGFLAG_READ | MSGFLAG_UNSENT | MSGFLAG_SUBMIT), 0u);
    ASSERT_EQ(m.recipients.size(), 1u);

    // The sent copy: in Sent Mail, no longer unsent or submitted, with the same submission id.
    std::vector<ULONG> sentFlags;
    std::vector<SMessageImage> sent = a->Messages(a->Sent(), &sentFlags);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sentFlags[0] & (MSGFLAG_UNSENT | MSGFLAG_SUBMIT), 0u);
    EXPECT_EQ(
        BagBinary(sent[0].props, PR_MESSAGE_SUBMISSION_ID), BagBinary(m.props, PR_MESSAGE_SUBMISSION_ID));
    EXPECT_TRUE(a->Contents(a->Outbox()).empty());
    EXPECT_TRUE(ReportsAbout("Budget").empty());
}

} // namespace
} // namespace tlv::postoffice
