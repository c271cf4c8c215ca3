// Tests of account settings and the password store without a desktop: host and port parsing, the
// checks an account must pass, and passwords kept in memory only when no secret service runs.
#include "mapi/smtp/SmtpAccount.h"
#include "mapi/smtp/Secrets.h"

#include "mapi/MapiCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tlv::mapi::smtp {
namespace {

// Runs a table of texts through ParseHostPort. A text without a port parses with port 0, which
// stands for "none given", so an explicit "host:0" is refused. A port that is written must lie in
// 1 to 65535.
TEST(SmtpAccount, HostAndPort)
{
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        { "mail.example.org", true, "mail.example.org", 0 },
        { "mail.example.org:2525", true, "mail.example.org", 2525 },
        { "127.0.0.1:25", true, "127.0.0.1", 25 },
        { "", false, "", 0 },
        { ":25", false, "", 0 },
        { "host:", false, "", 0 },
        { "host:0", false, "", 0 },
        { "host:65536", false, "", 0 },
        { "host:-1", false, "", 0 },
        { "ho st:25", false, "", 0 },
        { "user@host", false, "", 0 },
    };
    for (const Case& c : cases) {
        std::string host;
        // Starts at -1 so that the expected 0 for a bare host shows that the parser wrote it.
        int port = -1;
        EXPECT_EQ(ParseHostPort(c.text, host, port), c.ok) << c.text;
        // Host and port are compared only after a success; what a refused text leaves in them is
        // not fixed here.
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST(SmtpAccount, DefaultsAndChecks)
{
    ProfileConfig p;
    // No port is set, so 465 and 993 below follow from "tls" alone.
    p.settings = { { kAddressSetting, "ann@example.org" }, { kSmtpHostSetting, "mail.example.org" },
        { kSecuritySetting, "tls" } };
    SAccount a = AccountOf(p);
    EXPECT_EQ(a.smtpPort, 465);
    EXPECT_EQ(a.imapPort, 993);
    EXPECT_EQ(CheckAccount(a), "");
    // Without TLS the account passes only while it has no user name, since a login would expose
    // the password.
    a.security = Security::None;
    a.user = "ann";
    EXPECT_NE(CheckAccount(a).find("in the clear"), std::string::npos);
    a.user.clear();
    EXPECT_EQ(CheckAccount(a), "");
    a.smtpHost.clear();
    EXPECT_NE(CheckAccount(a), "");
    std::map<std::string, std::string> back;
    a.smtpHost = "relay";
    a.smtpPort = 2525;
    StoreAccount(a, back);
    EXPECT_EQ(back[kSmtpPortSetting], "2525");
    EXPECT_EQ(back[kSecuritySetting], "none");
    // Uses count because operator[] would insert the key; the user emptied above must leave no
    // entry.
    EXPECT_EQ(back.count(kUserSetting), 0u);
}

TEST(Secrets, WithoutASecretServiceOnlyThisProcessKeepsThePassword)
{
    // Changes the environment of the whole process, and nothing here sets it back.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(SecretServiceAvailable());
    std::string pw;
    EXPECT_EQ(HrLookupPassword("p", "a@example.org", pw), MAPI_E_NOT_FOUND);
    // Starts at the other value, so Memory below must come from the call.
    SecretPlace place = SecretPlace::SecretService;
    ASSERT_EQ(HrStorePassword("p", "a@example.org", "secret", place), S_OK);
    EXPECT_EQ(place, SecretPlace::Memory);
    ASSERT_EQ(HrLookupPassword("p", "a@example.org", pw), S_OK);
    EXPECT_EQ(pw, "secret");
    EXPECT_EQ(HrLookupPassword("other", "a@example.org", pw), MAPI_E_NOT_FOUND);
    ForgetPassword("p", "a@example.org");
    EXPECT_EQ(HrLookupPassword("p", "a@example.org", pw), MAPI_E_NOT_FOUND);
}

} // namespace
} // namespace tlv::mapi::smtp
