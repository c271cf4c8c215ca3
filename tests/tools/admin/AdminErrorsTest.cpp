// telvane-admin's failures: bad usage exits with 2 and points to --help, each kind of reported
// error exits with 1 naming what was wrong, and neither prints anything on standard output or
// leaves a half-made message behind.
#include "AdminRunner.h"
#include "MiniJson.h"

#include <filesystem>
#include <fstream>

namespace tlv::admin::test {
namespace {

// Runs the command line with wrong arguments and with well-formed requests that cannot be met,
// then asks for the help of a list of commands. The first test sets up one home with a post office
// and three profiles, and a table of cases runs against it in order. Every case is expected to
// fail without side effects, so the cases can share that home, and the state is looked at once
// after the last of them. The second test needs no setup, because help must not depend on any
// profile.
TEST(AdminErrors, BadUsageAndReportedErrorsGiveTheirStatusAndName)
{
    ScratchHome home;
    home.Ok({ "postoffice", "create", "po", "--domain", "example.org" });
    // Bobby Tables exists to make the name 'Bob' match two people in the ambiguous case, where
    // both must be listed with their addresses. The full name 'Bob Baker' must still resolve,
    // since many send cases use it as their valid recipient.
    home.Ok({ "postoffice", "add-mailbox", "po", "bobby", "--display-name", "Bobby Tables" });
    home.Ok({ "profile", "create", "ann", "--display-name", "Ann Archer", "--mailbox", "ann", "--post-office",
        "po" });
    // This profile takes the mailbox 'bob', which the case that adds 'BOB' later collides with.
    // That case therefore also checks that mailbox names differing just in letter case count as
    // the same.
    home.Ok({ "profile", "create", "bob", "--display-name", "Bob Baker", "--mailbox", "bob", "--post-office",
        "po" });
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // command runs. The file really exists, so the case giving both body options can fail for no
    // other reason.
    std::ofstream(home.Path("body.txt")) << "text";
    // A profile whose post office has gone cannot log on.
    home.Ok({ "postoffice", "create", "lost" });
    // The profile has to be created while its post office is still there, because creating one on
    // a missing post office is itself refused, as a later case checks.
    home.Ok({ "profile", "create", "cy", "--post-office", "lost" });
    std::filesystem::remove_all(home.Path("lost"));

    // Leaves out --to on purpose: used as it stands, this is the missing recipient case, and the
    // other send cases add their own recipient.
    const std::vector<std::string> send { "send", "--profile", "ann", "--subject", "S" };
    // Works on a copy, so the shared arguments stay the same from case to case. For example,
    // with({ "--to", "Bob" }) gives the base send command followed by those two arguments.
    auto with = [&send](std::vector<std::string> extra) {
        std::vector<std::string> args = send;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> messages; // each must appear on standard error
    } cases[] = {
        // Bad usage.
        { "no command", {}, 2, { "no command given" } },
        { "unknown command", { "frobnicate" }, 2,
            { "unknown command 'frobnicate'", "telvane-admin --help" } },
        { "family without command", { "profile" }, 2, { "no command given", "profile create" } },
        { "unknown subcommand", { "profile", "rename", "x" }, 2, { "unknown command 'profile rename'" } },
        { "missing profile", { "send", "--to", "Bob Baker", "--subject", "S" }, 2,
            { "missing option --profile NAME", "telvane-admin send --help" } },
        { "missing recipient", send, 2, { "missing option --to NAMES" } },
        { "recipient list of commas", with({ "--to", " , ," }), 2, { "no recipient" } },
        { "bad priority", with({ "--to", "Bob Baker", "--priority", "urgent" }), 2,
            { "'--priority' does not accept 'urgent'" } },
        { "bad sensitivity", with({ "--to", "Bob Baker", "--sensitivity", "secret" }), 2,
            { "'--sensitivity' does not accept 'secret'" } },
        { "body twice", with({ "--to", "Bob Baker", "--body", "a", "--body-file", "body.txt" }), 2,
            { "give --body or --body-file, not both" } },
        { "unknown option", { "fetch", "--profile", "ann", "--all" }, 2, { "unknown option '--all'" } },
        { "limit not a number", { "list", "--profile", "ann", "--limit", "many" }, 2,
            { "'--limit' needs a whole number, not 'many'" } },
        { "bad format", { "list", "--profile", "ann", "--format", "xml" }, 2,
            { "'--format' does not accept 'xml'" } },
        { "index zero", { "show", "--profile", "ann", "--folder", "Inbox", "--index", "0" }, 2,
            { "--index counts from 1" } },
        { "show without folder", { "show", "--profile", "ann", "--index", "1" }, 2,
            { "missing option --folder PATH" } },
        { "nothing to set", { "profile", "set", "ann" }, 2, { "nothing to set" } },
        { "bad receipts policy", { "profile", "set", "ann", "--receipts", "sometimes" }, 2,
            { "'--receipts' does not accept 'sometimes'" } },
        { "mailbox without display name", { "postoffice", "add-mailbox", "po", "carl" }, 2,
            { "missing option --display-name TEXT" } },
        { "seed without count", { "seed", "--profile", "ann", "--folder", "Demo" }, 2,
            { "missing option --count N" } },
        { "extra argument", { "profile", "show", "ann", "bob" }, 2, { "unexpected argument 'bob'" } },

        // Reported errors.
        { "unknown profile", { "list", "--profile", "nobody" }, 1, { "no profile named 'nobody'" } },
        { "post office gone", { "fetch", "--profile", "cy" }, 1, { "cannot log on to profile 'cy'" } },
        { "ambiguous name", with({ "--to", "Bob" }), 1,
            { "'Bob' is ambiguous", "Bob Baker <bob@example.org>", "Bobby Tables <bobby@example.org>" } },
        { "unknown name", with({ "--to", "Bob Baker, Zed Nobody" }), 1, { "'Zed Nobody' is unknown" } },
        { "missing body file", with({ "--to", "Bob Baker", "--body-file", "missing.txt" }), 1,
            { "the body file 'missing.txt' cannot be read" } },
        { "missing attachment", with({ "--to", "Bob Baker", "--attach", "missing.bin" }), 1,
            { "the attachment 'missing.bin' is not a readable file" } },
        { "missing folder", { "list", "--profile", "ann", "--folder", "Projects/2026" }, 1,
            { "no folder 'Projects' in profile 'ann'" } },
        { "empty folder name", { "list", "--profile", "ann", "--folder", "Inbox//x" }, 1,
            { "has an empty name" } },
        { "seed into empty folder name", { "seed", "--profile", "ann", "--folder", "/Demo", "--count", "1" },
            1, { "has an empty name" } },
        { "index past the end", { "show", "--profile", "ann", "--folder", "Inbox", "--index", "5" }, 1,
            { "no message 5 in 'Inbox': it holds 0 messages" } },
        { "post office exists", { "postoffice", "create", "po" }, 1,
            { "the post office in 'po' cannot be created" } },
        { "no post office", { "postoffice", "list", "nowhere" }, 1,
            { "the post office in 'nowhere' cannot be opened" } },
        { "mailbox exists", { "postoffice", "add-mailbox", "po", "BOB", "--display-name", "Other Bob" }, 1,
            { "the mailbox 'BOB' cannot be added" } },
        { "bad mailbox name", { "postoffice", "add-mailbox", "po", "no way", "--display-name", "X" }, 1,
            { "the mailbox name 'no way' is not allowed" } },
        { "bad domain", { "postoffice", "create", "po2", "--domain", "bad_domain" }, 1,
            { "the domain 'bad_domain' is not allowed" } },
        { "profile exists", { "profile", "create", "ann" }, 1, { "a profile named 'ann' exists already" } },
        { "profile on a missing post office", { "profile", "create", "carl", "--post-office", "nowhere" }, 1,
            { "the post office in 'nowhere' cannot be used", "postoffice create" } },
        { "bad profile mailbox", { "profile", "create", "carl", "--mailbox", "-carl" }, 1,
            { "the mailbox name '-carl' is not allowed" } },
        { "bad display name", { "profile", "set", "ann", "--display-name", "two\nlines" }, 1,
            { "the display name 'two\\nlines' is not allowed" } }, // printed escaped
        { "delete unknown profile", { "profile", "delete", "nobody" }, 1, { "no profile named 'nobody'" } },
        { "show unknown profile", { "profile", "show", "nobody" }, 1, { "no profile named 'nobody'" } },
    };
    // The cases share one home, so a command that wrongly succeeded could change what later ones
    // find. For instance, the index case relies on Ann's Inbox holding 0 messages, and two cases
    // try to create a profile 'carl' that must not exist yet.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SRun r = home.Run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, "");
        // Each text is searched for on its own, so the wording between them and their order are
        // free. The ambiguous name case needs three: the complaint and both candidates.
        for (const std::string& m : c.messages)
            EXPECT_NE(r.err.find(m), std::string::npos) << "missing: " << m << "\nstderr: " << r.err;
    }

    // The failed sends left nothing in the Outbox, and the failed profile commands nothing in the file.
    JValue outbox;
    ASSERT_TRUE(JsonReader::Parse(
        home.Ok({ "list", "--profile", "ann", "--folder", "Outbox", "--format", "json" }), outbox));
    EXPECT_EQ(outbox["count"].n, 0);
    // The whole output is compared, so a leftover 'carl' or a lost profile would fail here. The
    // profile 'cy' must still be listed although its post office is gone.
    EXPECT_EQ(home.Ok({ "profile", "list" }), "ann (default)\nbob\ncy\n");
}

TEST(AdminErrors, HelpForEveryCommandExitsZero)
{
    // The home stays empty, and options that a command needs are left out too. 'send --help' has
    // no --profile, which would be bad usage without --help, so the request for help must win over
    // the check for missing options.
    ScratchHome home;
    const std::vector<std::vector<std::string>> commands { { "--help" }, { "profile", "--help" },
        { "profile", "list" }, { "profile", "create" }, { "profile", "delete" }, { "profile", "show" },
        { "profile", "set" }, { "postoffice", "create" }, { "postoffice", "add-mailbox" },
        { "postoffice", "list" }, { "send" }, { "fetch" }, { "list" }, { "show" }, { "folders" }, { "check" },
        { "seed" } };
    // Takes a copy of each command, because --help may be appended to it below.
    for (std::vector<std::string> args : commands) {
        std::string name;
        for (const std::string& a : args)
            name += a + " ";
        SCOPED_TRACE(name);
        // The first two entries end in --help already and run as they are; 'profile list' becomes
        // 'profile list --help'.
        if (args.back() != "--help")
            args.push_back("--help");
        SRun r = home.Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Usage: telvane-admin"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

} // namespace
} // namespace tlv::admin::test
