// The whole loop of Internet mail with reports: profile A sends through a real Postfix with both
// report requests, profile B reads the message from its IMAP store and consents to the receipt,
// and A's IMAP Inbox receives the delivery report and the receipt as report messages. Postfix's
// deliveries are handed to Dovecot as a local delivery agent would hand them.
#include "ImapStoreSession.h"
#include "platform/mapi/smtp/PostfixServer.h"

#include "mapi/mime/MimeProps.h"
#include "mapi/postoffice/ReceiptDialog.h"
#include "mapi/postoffice/StoreImage.h"
#include "mapi/smtp/SmtpTransport.h"

#include <set>

namespace tlv::mapi::imap::test {
namespace {

class ImapLoopTest : public ImapStoreTest {
protected:
    bool WithTls() const override { return true; }

    // Moves what Postfix delivered into a mailbox's maildir into the same user's Dovecot Inbox.
    size_t HandOver(const smtp::test::CPostfix& postfix, const std::string& box)
    {
        size_t n = 0;
        const std::filesystem::path dir = std::filesystem::path(postfix.Maildir(box)) / "new";
        if (!std::filesystem::exists(dir))
            return 0;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (Server().Deliver(box, text)) {
                std::filesystem::remove(e.path());
                ++n;
            }
        }
        return n;
    }

    // Inbox rows by message class.
    std::multiset<std::string> Classes(CImapSession& s)
    {
        std::multiset<std::string> out;
        IMAPIFolder* f = s.OpenFolder(s.Inbox());
        LPMAPITABLE t = nullptr;
        EXPECT_EQ(f->GetContentsTable(0, &t), S_OK);
        SizedSPropTagArray(1, cols) = { 1, { PR_MESSAGE_CLASS } };
        LPSRowSet rows = nullptr;
        EXPECT_EQ(HrQueryAllRows(t, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &rows), S_OK);
        for (ULONG i = 0; rows && i < rows->cRows; ++i)
            if (rows->aRow[i].lpProps[0].ulPropTag == PR_MESSAGE_CLASS)
                out.insert(rows->aRow[i].lpProps[0].Value.lpszA);
        FreeProws(rows);
        t->Release();
        f->Release();
        return out;
    }
};

TEST_F(ImapLoopTest, AReportRequestAndAReceiptComeBackIntoTheSendersImapInbox)
{
    // One password for both servers and both users, made for the run; both authorities trusted.
    const std::string pw = m_dir.path("pw");
    {
        std::ofstream(pw) << Server().password() << "\n";
    }
    smtp::test::CPostfix postfix({ "ann", "bob" }, pw);
    std::filesystem::remove(pw);
    ASSERT_TRUE(postfix.ok()) << postfix.why();
    const std::string cas = m_dir.path("cas.pem");
    {
        std::ofstream out(cas);
        for (const std::string& f : { Server().CaFile(), postfix.CaFile() }) {
            std::ifstream in(f);
            out << in.rdbuf();
        }
    }
    for (const auto& [name, box, receipts] :
        { std::tuple<std::string, std::string, std::string> { "A", "ann", "never" },
            { "B", "bob", "always" } }) {
        ASSERT_EQ(HrCreateProfile(name,
                      { { kTransportSetting, smtp::kSmtpProviderName },
                          { smtp::kAddressSetting, box + "@test.example" },
                          { smtp::kDisplayNameSetting, box }, { smtp::kSmtpHostSetting, "127.0.0.1" },
                          { smtp::kSmtpPortSetting, std::to_string(postfix.port()) },
                          { smtp::kImapHostSetting, "127.0.0.1" },
                          { smtp::kImapPortSetting, std::to_string(Server().port()) },
                          { smtp::kSecuritySetting, "starttls" }, { smtp::kUserSetting, box },
                          { smtp::kCaFileSetting, cas }, { postoffice::kReceiptsSetting, receipts } },
                      name == "A"),
            S_OK);
        ProfilesFileLock lock;
        ProfileFile file;
        ASSERT_EQ(file.Load(), S_OK);
        ProfileConfig p = *file.Find(name);
        ASSERT_EQ(HrUseImapStore(p), S_OK);
        ASSERT_EQ(file.Remove(name), S_OK);
        ASSERT_EQ(file.Add(p), S_OK);
        ASSERT_EQ(file.Save(), S_OK);
        KeepSecretInMemory({ SecretKind::MailAccount, name, box + "@test.example" }, Server().password());
    }
    CImapSession a("A"), b("B");
    ASSERT_TRUE(a.Ok() && b.Ok());
    ASSERT_TRUE(a.Sync() && b.Sync());

    // Ann writes to Bob in her Outbox, asking for both reports, and sends.
    {
        IMAPIFolder* out = a.OpenFolder(a.Outbox());
        LPMESSAGE m = nullptr;
        ASSERT_EQ(out->CreateMessage(nullptr, 0, &m), S_OK);
        out->Release();
        postoffice::SMessageImage img;
        postoffice::BagSetString(img.props, PR_MESSAGE_CLASS, "IPM.Note");
        postoffice::BagSetString(img.props, PR_SUBJECT, "Plans");
        postoffice::BagSetString(img.props, PR_BODY, "Shall we?");
        postoffice::BagSetBool(img.props, PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true);
        postoffice::BagSetBool(img.props, PR_READ_RECEIPT_REQUESTED, true);
        postoffice::BagSetBinary(img.props, PR_SENTMAIL_ENTRYID, a.Sent());
        img.recipients.emplace_back();
        postoffice::BagSetLong(img.recipients.back(), PR_RECIPIENT_TYPE, MAPI_TO);
        postoffice::BagSetString(img.recipients.back(), PR_DISPLAY_NAME, "bob@test.example");
        postoffice::BagSetString(img.recipients.back(), PR_ADDRTYPE, "SMTP");
        postoffice::BagSetString(img.recipients.back(), PR_EMAIL_ADDRESS, "bob@test.example");
        ASSERT_EQ(postoffice::HrWriteMessageImage(m, img), S_OK);
        ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        ASSERT_EQ(m->SubmitMessage(0), S_OK);
        m->Release();
    }
    size_t toBob = 0, toAnn = 0;
    ASSERT_TRUE(a.PumpUntil(
        [&] {
            toBob += HandOver(postfix, "bob");
            toAnn += HandOver(postfix, "ann");
            return toBob >= 1 && toAnn >= 1;
        },
        60))
        << "Postfix delivered the message and its delivery report";
    // Sent, it is put away in Sent Mail and goes up to the server's Sent.
    ASSERT_TRUE(a.Sync());
    EXPECT_TRUE(ServerSubjects("Sent").count("Plans"));

    // Bob reads it in his IMAP store; his profile always sends receipts.
    std::vector<BYTE> plans;
    ASSERT_TRUE(b.PumpUntil([&] {
        b.Sync(5);
        auto rows = b.Contents(b.Inbox());
        if (rows.count("Plans"))
            plans = rows["Plans"].entryId;
        return !plans.empty();
    }));
    IMessage* m = b.OpenMessage(plans);
    ASSERT_EQ(m->SetReadFlag(0), S_OK);
    m->Release();
    ASSERT_TRUE(b.PumpUntil(
        [&] {
            toAnn += HandOver(postfix, "ann");
            return toAnn >= 2;
        },
        60))
        << "the receipt went out through Postfix";

    // Ann's IMAP Inbox has both reports.
    EXPECT_TRUE(a.PumpUntil(
        [&] {
            a.Sync(5);
            auto classes = Classes(a);
            return classes.count("REPORT.IPM.Note.DR") == 1 && classes.count("REPORT.IPM.Note.IPNRN") == 1;
        },
        60));
}

} // namespace
} // namespace tlv::mapi::imap::test
