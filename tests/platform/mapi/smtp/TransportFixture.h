// Test support: two profiles, A (ann) and B (bob), whose transport is an SMTP account on a
// Postfix of the test's own, logged on, with helpers that pump, send and file what the server
// delivered into a profile's inbox as collecting it would.
#pragma once

#include "mapi/smtp/SmtpTransport.h"

#include "PostfixServer.h"
#include "platform/mapi/postoffice/PoSession.h"

#include "mapi/MapiFlags.h"
#include "mapi/mime/MimeProps.h"
#include "mapi/postoffice/OwedReports.h"
#include "mapi/postoffice/TransportProps.h"

#include <thread>
#include <tuple>

namespace tlv::mapi::smtp::test {

using namespace postoffice;
using postoffice::test::CProfileSession;
using postoffice::test::SOutgoing;

class TransportTest : public PostfixTest {
protected:
    // receiveClasses: the classes the inbox is registered for ("IPM" alone, as the program does, or
    // besides the default and reports).
    void Start(const std::string& receiptsB,
        const std::vector<std::string>& receiveClasses = { "", "IPM", "REPORT.IPM" })
    {
        PostfixTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        postoffice::test::UseScratchConfig(m_dir);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        m_fInit = true;
        for (const auto& [name, box, receipts] :
            { std::tuple<std::string, std::string, std::string> { "A", "ann", "always" },
                { "B", "bob", receiptsB } })
            ASSERT_EQ(tlv::mapi::HrCreateProfile(name,
                          { { tlv::mapi::kTransportSetting, kSmtpProviderName },
                              { "Address", box + "@test.example" },
                              { "DisplayName", box == "ann" ? "Ann Archer" : "Bob Baker" },
                              { "SmtpHost", "127.0.0.1" }, { "SmtpPort", std::to_string(Server().port()) },
                              { "Security", "none" }, { "Receipts", receipts } },
                          name == "A"),
                S_OK);
        m_a = std::make_unique<CProfileSession>("A", receiveClasses);
        m_b = std::make_unique<CProfileSession>("B", receiveClasses);
        ASSERT_TRUE(m_a->Ok() && m_b->Ok());
    }
    void SetUp() override { }
    void TearDown() override
    {
        m_a.reset();
        m_b.reset();
        if (m_fInit)
            MAPIUninitialize();
    }

    template<class Done> static bool PumpUntil(Done done)
    {
        for (int i = 0; i < 1500; ++i) {
            HrDispatchNotifications(0);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Ann sends Bob a message with one report request and waits until it is in her Sent Mail.
    bool SendToBob(const std::string& subject, ULONG request)
    {
        SOutgoing o;
        o.subject = subject;
        o.to = { { MAPI_TO, "bob@test.example" } };
        o.flags = { { request, true } };
        return m_a->Send(o) == S_OK && PumpUntil([&] { return m_a->Contents(m_a->Sent()).size() == 1; });
    }

    // Files what the server delivered to a mailbox into a profile's inbox, as collecting it would:
    // unread, owing the receipts it asks for.
    void Collect(const CProfileSession& s, const std::vector<SMessageImage>& messages)
    {
        IMAPIFolder* inbox = s.OpenFolder(s.Inbox());
        for (const SMessageImage& m : messages) {
            LPMESSAGE msg = nullptr;
            ASSERT_EQ(inbox->CreateMessage(nullptr, 0, &msg), S_OK);
            ASSERT_EQ(HrWriteMessageImage(msg, m), S_OK);
            SPropValue unread {};
            unread.ulPropTag = PR_MESSAGE_FLAGS;
            unread.Value.l = static_cast<LONG>(PendingReportFlags(m.props));
            ASSERT_EQ(msg->SetProps(1, &unread, nullptr), S_OK);
            ASSERT_EQ(msg->SaveChanges(0), S_OK);
            msg->Release();
        }
        inbox->Release();
    }

    // Reads every message of the inbox that carries a receipt request, as opening it would.
    void ReadAll(const CProfileSession& s)
    {
        for (const auto& eid : s.Contents(s.Inbox())) {
            IMessage* m = s.OpenMessage(eid);
            EXPECT_EQ(m->SetReadFlag(0), S_OK);
            m->Release();
        }
    }

    mapitest::ScratchFolder m_dir;
    bool m_fInit = false;
    std::unique_ptr<CProfileSession> m_a, m_b;
};

} // namespace tlv::mapi::smtp::test
