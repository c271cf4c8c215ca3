// Tests of the password keeper without a secret service: each kind has its own entries, and
// forgetting in memory leaves the others.
#include "mapi/Secrets.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tlv::mapi {
namespace {

TEST(SecretsTest, EachKindAndKeyKeepsItsOwnPassword)
{
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The same two strings under both kinds, and keys that differ in one part only.
    const SSecretKey account { SecretKind::MailAccount, "ldap://dir", "cn=ann" };
    const SSecretKey directory { SecretKind::Directory, "ldap://dir", "cn=ann" };
    const SSecretKey otherName { SecretKind::Directory, "ldap://dir", "cn=bob" };
    EXPECT_FALSE(KeepSecret(account, "mail"));
    EXPECT_FALSE(KeepSecret(directory, "dir"));
    EXPECT_EQ(FindSecret(account), "mail");
    EXPECT_EQ(FindSecret(directory), "dir");
    EXPECT_EQ(FindSecret(otherName), std::nullopt);

    EXPECT_FALSE(KeepSecret(directory, "changed"));
    EXPECT_EQ(FindSecret(directory), "changed");
    ForgetSecret(directory, ForgetScope::Memory);
    EXPECT_EQ(FindSecret(directory), std::nullopt);
    EXPECT_EQ(FindSecret(account), "mail");
    ForgetSecret(account, ForgetScope::Everywhere);
    EXPECT_EQ(FindSecret(account), std::nullopt);
}

} // namespace
} // namespace tlv::mapi
