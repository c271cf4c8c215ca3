// Mailbox ownership through telvane-admin: a mailbox belongs to one profile at a time, a second
// profile on it is refused unless it takes the mailbox over (and then the first can neither collect
// nor send), deleting a profile frees its mailbox, another user's claim is never taken silently,
// and an old post office is upgraded in place with its profiles' mailboxes claimed at logon.
#include "AdminRunner.h"
#include "MiniJson.h"

#include <fstream>
#include <regex>
#include <sqlite3.h>

namespace tlv::admin::test {
namespace {

class AdminOwnership : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.Ok({ "postoffice", "create", "po", "--domain", "example.org" });
        home.Ok({ "profile", "create", "ann", "--display-name", "Ann Archer", "--mailbox", "ann",
            "--post-office", "po" });
        home.Ok({ "profile", "create", "bob", "--display-name", "Bob Baker", "--mailbox", "bob",
            "--post-office", "po" });
    }

    std::vector<std::string> Create(const std::string& name, const std::string& mailbox) const
    {
        return { "profile", "create", name, "--mailbox", mailbox, "--post-office", home.Path("po") };
    }
    std::vector<std::string> SendAs(const std::string& profile, const std::string& subject) const
    {
        return { "send", "--profile", profile, "--to", "ann@example.org", "--subject", subject };
    }

    // Each command fails naming the profile that owns the mailbox now.
    void ExpectRefused(const std::vector<std::vector<std::string>>& commands, const std::string& owner) const
    {
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
            SRun r = home.Run(args);
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_NE(r.err.find("belongs to profile \"" + owner + "\""), std::string::npos) << r.err;
        }
    }

    ScratchHome home;
};

TEST_F(AdminOwnership, ASecondProfileIsRefusedUnlessItTakesTheMailboxOver)
{
    SRun refused = home.Run(Create("mallory", "bob"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("the mailbox bob@example.org belongs to profile \"bob\""), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--take-over"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(home.Path(".local/share/telvane/profiles/mallory")));
    EXPECT_EQ(home.Ok({ "profile", "list" }), "ann (default)\nbob\n");

    home.Ok({ "send", "--profile", "ann", "--to", "bob@example.org", "--subject", "for bob" });
    std::string took = home.Ok({ "profile", "create", "mallory", "--mailbox", "bob", "--post-office",
        home.Path("po"), "--take-over" });
    EXPECT_NE(took.find("Took the mailbox over from profile \"bob\""), std::string::npos) << took;

    // bob's profile can no longer collect or send; mallory collects what waited for the mailbox.
    ExpectRefused({ { "fetch", "--profile", "bob" }, SendAs("bob", "as bob") }, "mallory");
    EXPECT_EQ(home.Ok({ "fetch", "--profile", "mallory" }), "1 message arrived\n");
    EXPECT_EQ(home.Ok({ "fetch", "--profile", "ann" }), "0 messages arrived\n");

    // Taking it back works the same way round.
    std::string back = home.Ok({ "profile", "set", "bob", "--take-over" });
    EXPECT_NE(back.find("Took the mailbox over from profile \"mallory\""), std::string::npos) << back;
    ExpectRefused({ { "fetch", "--profile", "mallory" }, SendAs("mallory", "as mallory") }, "bob");
    home.Ok(SendAs("bob", "from bob"));
    EXPECT_EQ(home.Ok({ "fetch", "--profile", "ann" }), "1 message arrived\n");

    // Deleting a profile that does not own the mailbox leaves the owner's claim; deleting the owner
    // frees it for a new profile without --take-over.
    home.Ok({ "profile", "delete", "mallory" });
    EXPECT_EQ(home.Run(Create("eve", "bob")).status, 1);
    home.Ok({ "profile", "delete", "bob" });
    std::string eve = home.Ok(Create("eve", "bob"));
    EXPECT_EQ(eve.find("Took"), std::string::npos) << eve;
    home.Ok({ "fetch", "--profile", "eve" });
}

TEST_F(AdminOwnership, ProfilesMadeAtOnceAreAllKeptAndAMailboxGoesToOneOfThem)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string r = std::to_string(round);
        // Four creates at once: two of their own mailboxes, two on one mailbox.
        const std::vector<std::vector<std::string>> creates { Create("own" + r + "a", "own" + r + "a"),
            Create("own" + r + "b", "own" + r + "b"), Create("twin" + r + "a", "shared" + r),
            Create("twin" + r + "b", "shared" + r) };
        std::vector<pid_t> pids;
        for (size_t i = 0; i < creates.size(); ++i)
            pids.push_back(home.Start(creates[i], std::to_string(i)));
        std::vector<SRun> runs;
        for (size_t i = 0; i < pids.size(); ++i)
            runs.push_back(home.Wait(pids[i], std::to_string(i)));
        EXPECT_EQ(runs[0].status, 0) << runs[0].err;
        EXPECT_EQ(runs[1].status, 0) << runs[1].err;
        EXPECT_EQ(runs[2].status + runs[3].status, 1) << runs[2].err << runs[3].err;
        const std::string winner = runs[2].status == 0 ? "twin" + r + "a" : "twin" + r + "b";
        const SRun& loser = runs[2].status == 0 ? runs[3] : runs[2];
        EXPECT_NE(loser.err.find("belongs to profile \"" + winner + "\""), std::string::npos) << loser.err;
        // Nothing is left of the profile that was refused.
        const std::string loserName = runs[2].status == 0 ? "twin" + r + "b" : "twin" + r + "a";
        EXPECT_FALSE(std::filesystem::exists(home.Path(".local/share/telvane/profiles/" + loserName)));

        std::string list = home.Ok({ "profile", "list" });
        for (const std::string& name : { "own" + r + "a", "own" + r + "b", winner })
            EXPECT_NE(list.find(name + "\n"), std::string::npos) << name << " lost from:\n" << list;
        home.Ok({ "fetch", "--profile", winner });
    }
}

TEST_F(AdminOwnership, AnotherUsersClaimIsNeverTakenSilentlyButALostProfileFileIsNoClaim)
{
    // Another user's home, sharing the post office folder.
    ScratchHome other("other");
    SRun r = other.Run(Create("bob", "bob"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("belongs to profile \"bob\""), std::string::npos) << r.err;
    other.Ok(Create("cy", "cy"));

    // This user's profiles file is lost: the profiles it held own nothing any more, so making
    // them again needs no --take-over, while the other user's claim on cy still holds.
    std::filesystem::remove(home.Path(".config/telvane/profiles.ini"));
    std::string again = home.Ok(Create("bob", "bob"));
    EXPECT_EQ(again.find("Took"), std::string::npos) << again;
    EXPECT_EQ(home.Run(Create("cy", "cy")).status, 1);
    EXPECT_EQ(other.Ok({ "fetch", "--profile", "cy" }), "0 messages arrived\n");
}

TEST_F(AdminOwnership, AnOldPostOfficeIsUpgradedAndItsProfilesClaimTheirMailboxesAtLogon)
{
    // As an earlier version left them: a post office of schema 1 without owners, profiles
    // without identities.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(home.Path("po/postoffice.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(
            sqlite3_exec(db, "DROP TABLE mailbox_owner; PRAGMA user_version=1;", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string ini = home.Path(".config/telvane/profiles.ini");
    std::string text = ReadAll(ini);
    text = std::regex_replace(text, std::regex("ProfileId=[0-9a-f]+\n"), "");
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
    ASSERT_EQ(text.find("ProfileId"), std::string::npos);

    home.Ok(SendAs("bob", "after the upgrade"));
    EXPECT_EQ(home.Ok({ "fetch", "--profile", "ann" }), "1 message arrived\n");
    JValue check;
    ASSERT_TRUE(JsonReader::Parse(home.Ok({ "check", "--profile", "ann", "--format", "json" }), check));
    for (const JValue& f : check["files"].items) {
        if (f["kind"].s == "post office") {
            EXPECT_EQ(f["version"].n, 2);
        }
    }
    // Each profile got an identity, and with it its mailbox.
    text = ReadAll(ini);
    size_t ids = 0;
    for (size_t at = text.find("ProfileId="); at != std::string::npos; at = text.find("ProfileId=", at + 1))
        ++ids;
    EXPECT_EQ(ids, 2u) << text;
    SRun r = home.Run(Create("mallory", "ann"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("belongs to profile \"ann\""), std::string::npos) << r.err;
}

} // namespace
} // namespace tlv::admin::test
