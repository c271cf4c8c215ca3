// telvane-admin profile set --ldap: a profile gets a directory service with the server, base and
// bind DN it names, changes it in place when given the same address again, refuses what the
// provider could not use, and never writes the bind password anywhere.
#include "AdminRunner.h"

#include <filesystem>

namespace tlv::admin::test {
namespace {

// Every file under the home, read whole.
bool AnyFileHolds(const std::string& dir, const std::string& text)
{
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename() != "secret.txt"
            && ReadAll(e.path().string()).find(text) != std::string::npos)
            return true;
    return false;
}

TEST(AdminLdap, ADirectoryIsAddedChangedAndItsPasswordNeverWritten)
{
    // No secret service here, and none of the user's may be touched.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ScratchHome home;
    home.Ok({ "profile", "create", "ann" });
    const std::string password = "pw-" + std::to_string(getpid()) + "-" + std::to_string(time(nullptr));
    {
        std::ofstream(home.Path("secret.txt")) << password << "\n";
    }
    std::string out = home.Ok(
        { "profile", "set", "ann", "--ldap", "ldaps://dir.example:636", "--ldap-base", "dc=example,dc=test",
            "--ldap-bind", "cn=reader,dc=example,dc=test", "--password-file", home.Path("secret.txt") });
    EXPECT_NE(out.find("No secret service runs"), std::string::npos) << out;
    std::string ini = ReadAll(home.Path(".config/telvane/profiles.ini"));
    for (const char* line : { "Directory.Provider=telvane.ldap", "Directory.Uri=ldaps://dir.example:636",
             "Directory.Base=dc=example,dc=test", "Directory.BindDn=cn=reader,dc=example,dc=test" })
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
    EXPECT_FALSE(AnyFileHolds(home.Path(), password));

    // The same address changes that directory; another one adds a second.
    home.Ok({ "profile", "set", "ann", "--ldap", "ldaps://dir.example:636", "--ldap-base",
        "ou=people,dc=example,dc=test" });
    home.Ok({ "profile", "set", "ann", "--ldap", "ldap://other.example", "--ldap-base", "dc=other" });
    ini = ReadAll(home.Path(".config/telvane/profiles.ini"));
    EXPECT_NE(ini.find("Directory.Base=ou=people,dc=example,dc=test"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Directory2.Uri=ldap://other.example"), std::string::npos) << ini;

    struct SCase {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        { { "--ldap", "http://dir.example", "--ldap-base", "dc=x" }, 1, "is not an ldap://" },
        { { "--ldap", "ldap://new.example" }, 1, "has no base DN" },
        { { "--ldap-base", "dc=x" }, 2, "go with --ldap URI" },
        { { "--ldap", "ldap://new.example", "--ldap-base", "dc=x", "--ldap-ca", "/nonexistent/ca.pem" }, 1,
            "cannot be read" },
        { { "--ldap", "ldap://new.example", "--ldap-base", "dc=x", "--ldap-bind", "cn=r", "--password-file",
              home.Path("missing.txt") },
            1, "cannot be read" },
    };
    for (const SCase& c : cases) {
        std::vector<std::string> args = { "profile", "set", "ann" };
        args.insert(args.end(), c.args.begin(), c.args.end());
        SRun r = home.Run(args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // Nothing refused was written.
    EXPECT_EQ(ReadAll(home.Path(".config/telvane/profiles.ini")), ini);
}

} // namespace
} // namespace tlv::admin::test
