// telvane-admin profile create and profile set with an Internet mail account: the account's
// settings are checked and kept in the profile, and the password never reaches a file.
#include "AdminRunner.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace tlv::admin::test {
namespace {

// Runs telvane-admin commands in scratch homes and judges them by exit status and printed text. A
// table first tries account options on profile create; the later tests build a profile, change it
// with profile set and read the result back through profile show. Run is used where the status or
// the error text matters, Ok where a step is only preparation or its output is wanted.
TEST(AdminAccount, CreateChecksTheAccount)
{
    // Status 2 goes with options that are missing, unknown or do not belong together, status 1
    // with values that fail a check, such as port 99999, which is above 65535.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        { "a whole account",
            { "--address", "ann@example.org", "--smtp", "mail.example.org:2525", "--imap", "imap.example.org",
                "--user", "ann", "--security", "tls" },
            0, "sending as ann@example.org through mail.example.org" },
        { "no sending server", { "--address", "ann@example.org" }, 2, "needs --address and --smtp" },
        { "a bad address", { "--address", "ann", "--smtp", "mail.example.org" }, 1, "the address 'ann'" },
        { "a bad port", { "--address", "a@b.org", "--smtp", "mail.example.org:99999" }, 1,
            "is not HOST or HOST:PORT" },
        { "a password in the clear",
            { "--address", "a@b.org", "--smtp", "m.b.org", "--user", "a", "--security", "none" }, 1,
            "in the clear" },
        { "an unknown security", { "--address", "a@b.org", "--smtp", "m.b.org", "--security", "ssl" }, 2,
            "ssl" },
        { "with a post office", { "--address", "a@b.org", "--smtp", "m.b.org", "--mailbox", "a" }, 2,
            "no post office mailbox" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row creates a profile named "p", so each needs a home of its own.
        ScratchHome home;
        std::vector<std::string> args { "profile", "create", "p" };
        args.insert(args.end(), c.args.begin(), c.args.end());
        SRun r = home.Run(args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        // Both outputs are searched together, so a row need not say which one carries its text.
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
}

TEST(AdminAccount, SettingsAreKeptAndThePasswordIsNot)
{
    ScratchHome home;
    // A random password cannot occur in the files by chance, so finding it later means it was
    // written there.
    std::mt19937_64 rng(std::random_device {}());
    const std::string password = "pw-" + std::to_string(rng());
    {
        // The temporary stream closes at the end of the statement, so the password is on disk
        // before the command reads it.
        std::ofstream(home.Path("pw")) << password << "\n";
    }
    SRun r = home.Run(
        { "profile", "create", "ann", "--display-name", "Ann Archer", "--address", "ann@example.org",
            "--smtp", "mail.example.org", "--user", "ann", "--password-file", home.Path("pw") });
    ASSERT_EQ(r.status, 0) << r.err;
    // The test's own copy has to go before the home is searched below, or the search would find
    // it.
    std::filesystem::remove(home.Path("pw"));
    std::string shown = home.Ok({ "profile", "show", "ann" });
    // No security was given, so starttls is the default being checked.
    for (const char* line : { "Address = ann@example.org", "SmtpHost = mail.example.org",
             "Security = starttls", "User = ann", "(telvane.smtp)" })
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
    // An Internet mail profile must not mention a post office anywhere in what it shows.
    EXPECT_EQ(shown.find("post"), std::string::npos) << shown;

    // Host and port are given as one argument but kept apart: relay.example.org:465 becomes
    // SmtpHost and SmtpPort = 465.
    home.Ok({ "profile", "set", "ann", "--smtp", "relay.example.org:465", "--security", "tls", "--imap",
        "imap.example.org:993" });
    shown = home.Ok({ "profile", "show", "ann" });
    for (const char* line : { "SmtpHost = relay.example.org", "SmtpPort = 465", "Security = tls",
             "ImapHost = imap.example.org", "ImapPort = 993" })
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
    // Changing a profile applies the same rule as creating one: a user name without encryption is
    // refused.
    r = home.Run({ "profile", "set", "ann", "--user", "x", "--security", "none" });
    EXPECT_EQ(r.status, 1) << r.err;

    // Nowhere in the profile's files, its output or its logs.
    EXPECT_EQ((r.out + r.err + shown).find(password), std::string::npos);
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.Path())) {
        if (e.is_regular_file()) {
            EXPECT_EQ(ReadAll(e.path().string()).find(password), std::string::npos) << e.path();
        }
    }
}

TEST(AdminAccount, AnImapServerGivesTheProfileTheImapStore)
{
    ScratchHome home;
    home.Ok({ "profile", "create", "ann", "--address", "ann@example.org", "--smtp", "mail.example.org",
        "--imap", "imap.example.org", "--user", "ann", "--security", "tls" });
    std::string shown = home.Ok({ "profile", "show", "ann" });
    // Naming an IMAP server replaces the default store; the profile must not list both.
    EXPECT_NE(shown.find("(telvane.imap)"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("(telvane.store)"), std::string::npos) << shown;

    // A profile that sends only gets the IMAP store once it names the server, and only once.
    home.Ok({ "profile", "create", "bob", "--address", "bob@example.org", "--smtp", "mail.example.org" });
    shown = home.Ok({ "profile", "show", "bob" });
    EXPECT_NE(shown.find("(telvane.store)"), std::string::npos) << shown;
    // The second, identical call must find the IMAP store already there and not add another.
    for (int i = 0; i < 2; ++i)
        home.Ok({ "profile", "set", "bob", "--imap", "imap.example.org:143" });
    shown = home.Ok({ "profile", "show", "bob" });
    EXPECT_EQ(shown.find("(telvane.store)"), std::string::npos) << shown;
    size_t first = shown.find("(telvane.imap)");
    // Has to stop the test on failure: npos + 1 wraps to 0, and the search below would start from
    // the beginning.
    ASSERT_NE(first, std::string::npos) << shown;
    EXPECT_EQ(shown.find("(telvane.imap)", first + 1), std::string::npos) << shown;
}

TEST(AdminAccount, APostOfficeProfileHasNoAccountToSet)
{
    ScratchHome home;
    home.Ok({ "postoffice", "create", "po" });
    home.Ok({ "profile", "create", "bob", "--post-office", "po" });
    // The profile exists but uses a post office, so setting a server must fail with status 1 and
    // not add an account to it.
    SRun r = home.Run({ "profile", "set", "bob", "--smtp", "mail.example.org" });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("has no Internet mail account"), std::string::npos) << r.err;
}

} // namespace
} // namespace tlv::admin::test
