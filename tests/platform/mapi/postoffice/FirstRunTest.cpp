// Tests of the transport's part in a new profile: the first run's default profile joins the
// default post office (made when missing) with a mailbox for the user, and a profile of another
// user joins the same post office.
#include "PoSession.h"

#include "mapi/abook/AbEntryIds.h"
#include "mapi/postoffice/PostOffice.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tlv::mapi::postoffice {
namespace {

using namespace test;

TEST(MailboxNames, FromUserNames)
{
    struct Case {
        const char* user;
        const char* mailbox;
    } cases[] = {
        { "ann", "ann" },
        { "Ann.Archer", "ann.archer" },
        { "ann archer", "annarcher" },
        { "..ann..b.", "ann.b" },
        { "_svc", "svc" },
        { "Jürgen", "jrgen" },
        { "", "user" },
        { "@@@", "user" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MailboxNameFor(c.user), c.mailbox) << c.user;
}

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseScratchConfig(dir);
        const char* user = std::getenv("USER");
        savedUser = user ? user : "";
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    }
    void TearDown() override
    {
        MAPIUninitialize();
        ::setenv("USER", savedUser.c_str(), 1);
    }
    // Logs on without a profile name, as the program's first start does. out: the identity.
    std::vector<BYTE> FirstLogon(const std::string& user)
    {
        ::setenv("USER", user.c_str(), 1);
        std::filesystem::remove(tlv::mapi::ProfilesFilePath());
        LPMAPISESSION s = nullptr;
        EXPECT_EQ(MAPILogon(0, nullptr, nullptr, MAPI_NEW_SESSION, 0, &s), S_OK);
        std::vector<BYTE> identity;
        if (!s)
            return identity;
        ULONG cb = 0;
        LPENTRYID eid = nullptr;
        EXPECT_EQ(s->QueryIdentity(&cb, &eid), S_OK);
        if (eid)
            identity.assign(reinterpret_cast<BYTE*>(eid), reinterpret_cast<BYTE*>(eid) + cb);
        MAPIFreeBuffer(eid);
        s->Logoff(0, 0, 0);
        s->Release();
        return identity;
    }

    mapitest::ScratchFolder dir { "postoffice-tests" };
    std::string savedUser;
};

TEST_F(FirstRun, DefaultProfileJoinsTheDefaultPostOffice)
{
    std::vector<BYTE> zoe = FirstLogon("zoe");
    tlv::mapi::ProfileFile file;
    ASSERT_EQ(file.Load(), S_OK);
    const tlv::mapi::ProfileConfig* profile = file.Find(file.DefaultProfile());
    ASSERT_NE(profile, nullptr);
    const tlv::mapi::ServiceConfig* transport = nullptr;
    for (const auto& svc : profile->services)
        if (svc.provider == kPostOfficeProviderName)
            transport = &svc;
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->Get(kFolderSetting), dir.path("data") + "/telvane/postoffice");
    EXPECT_EQ(transport->Get(kMailboxSetting), "zoe");

    std::unique_ptr<CPostOffice> po;
    ASSERT_TRUE(CPostOffice::Open(CPostOffice::DefaultFolder(), po));
    EXPECT_EQ(po->Domain(), kDefaultMailDomain);
    SMailboxInfo mb;
    ASSERT_TRUE(po->FindMailbox("zoe", mb));
    EXPECT_EQ(mb.displayName, profile->Get("DisplayName"));
    // The session's identity is the directory's entry of that mailbox, as reports name senders.
    EXPECT_EQ(zoe, abook::EncodeDirEntryId(po->Uid(), { abook::AbObject::MailUser, "zoe" }));

    FirstLogon("yan");
    std::vector<SMailboxInfo> all;
    ASSERT_TRUE(po->ListMailboxes(all));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "yan");
    EXPECT_EQ(all[1].name, "zoe");
}

} // namespace
} // namespace tlv::mapi::postoffice
