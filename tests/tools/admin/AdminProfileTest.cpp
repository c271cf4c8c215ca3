// telvane-admin profile and postoffice: profiles are made with their services and files, shown,
// changed and deleted (with or without their files); post office mailboxes are listed with the
// names the profiles gave them.
#include "AdminRunner.h"
#include "MiniJson.h"

#include <filesystem>
#include <set>

namespace tlv::admin::test {
namespace {

// Takes two profiles through their whole life in one scratch home: made, shown, changed, deleted
// and made again. The steps build on each other, so their order matters: file paths are noted from
// show while a profile still exists and checked on disk after it is deleted. ParseOk turns command
// output into a value and records a failure, without stopping the test, when the output is not
// valid JSON.
JValue ParseOk(const std::string& out)
{
    JValue v;
    EXPECT_TRUE(JsonReader::Parse(out, v)) << out;
    return v;
}

TEST(AdminProfile, CreateShowSetAndDelete)
{
    ScratchHome home;
    EXPECT_NE(
        home.Ok({ "postoffice", "create", "po", "--domain", "corp.example", "--name", "Corp" }).find("Corp"),
        std::string::npos);
    std::string made = home.Ok({ "profile", "create", "ann", "--display-name", "Ann Archer", "--mailbox",
        "ann.archer", "--post-office", "po" });
    EXPECT_NE(made.find("ann.archer@corp.example (Ann Archer)"), std::string::npos) << made;
    // No --mailbox is given, and the mailbox listing below expects one named bob, after the
    // profile. --default takes the default away from ann.
    home.Ok(
        { "profile", "create", "bob", "--display-name", "Bob Baker", "--post-office", "po", "--default" });

    JValue list = ParseOk(home.Ok({ "profile", "list", "--format", "json" }));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["name"].s, "ann");
    EXPECT_FALSE(list[0]["default"].b);
    EXPECT_EQ(list[1]["name"].s, "bob");
    EXPECT_TRUE(list[1]["default"].b);

    JValue ann = ParseOk(home.Ok({ "profile", "show", "ann", "--format", "json" }));
    EXPECT_EQ(ann["settings"]["DisplayName"].s, "Ann Archer");
    EXPECT_EQ(ann["settings"]["Mailbox"].s, "ann.archer");
    // The post office was given as the relative name po, but the profile must hold the full path.
    EXPECT_EQ(ann["settings"]["PostOffice"].s, home.Path("po"));
    std::set<std::string> providers;
    for (const JValue& s : ann["services"].items)
        providers.insert(s["provider"].s);
    EXPECT_TRUE(providers.count("telvane.store") && providers.count("telvane.postoffice"))
        << providers.size();
    ASSERT_GE(ann["files"].size(), 2u);
    // Kept for the check after the deletion, when show can no longer name ann's files.
    std::vector<std::string> files;
    for (const JValue& f : ann["files"].items) {
        EXPECT_TRUE(f["exists"].b) << f["path"].s;
        EXPECT_GT(f["size"].n, 0);
        files.push_back(f["path"].s);
    }

    // The new display name must reach the post office as well as the profile; the mailbox listing
    // below checks that.
    home.Ok(
        { "profile", "set", "ann", "--receipts", "never", "--display-name", "Ann A. Archer", "--default" });
    EXPECT_EQ(home.Ok({ "profile", "list" }), "ann (default)\nbob\n"); // the order stays
    ann = ParseOk(home.Ok({ "profile", "show", "ann", "--format", "json" }));
    EXPECT_EQ(ann["settings"]["Receipts"].s, "never");
    EXPECT_TRUE(ann["default"].b);
    JValue po = ParseOk(home.Ok({ "postoffice", "list", "po", "--format", "json" }));
    EXPECT_EQ(po["domain"].s, "corp.example");
    // Fatal, because the lines after it index both entries.
    ASSERT_EQ(po["mailboxes"].size(), 2u);
    EXPECT_EQ(po["mailboxes"][0]["address"].s, "ann.archer@corp.example");
    EXPECT_EQ(po["mailboxes"][0]["displayName"].s, "Ann A. Archer");
    EXPECT_TRUE(po["mailboxes"][0]["enabled"].b);
    EXPECT_EQ(po["mailboxes"][1]["name"].s, "bob");

    // Deleting keeps the files only when asked.
    JValue bob = ParseOk(home.Ok({ "profile", "show", "bob", "--format", "json" }));
    // bob's paths were read just before, as the profile that lists them is now gone.
    home.Ok({ "profile", "delete", "bob", "--keep-files" });
    for (const JValue& f : bob["files"].items)
        EXPECT_TRUE(std::filesystem::exists(f["path"].s)) << f["path"].s;
    home.Ok({ "profile", "delete", "ann" });
    for (const std::string& f : files)
        EXPECT_FALSE(std::filesystem::exists(f)) << f;
    EXPECT_EQ(home.Ok({ "profile", "list" }), "");

    // A profile made again under the same name starts with an empty store.
    home.Ok({ "profile", "create", "ann", "--post-office", "po", "--mailbox", "ann.archer" });
    // Three messages go into the old store, so the count of 0 at the end proves that the new
    // profile did not pick it up.
    home.Ok({ "seed", "--profile", "ann", "--folder", "Inbox", "--count", "3" });
    home.Ok({ "profile", "delete", "ann" });
    // Succeeds without --take-over, so deleting the first ann must have freed the mailbox.
    home.Ok({ "profile", "create", "ann", "--post-office", "po", "--mailbox", "ann.archer" });
    EXPECT_EQ(ParseOk(home.Ok({ "list", "--profile", "ann", "--format", "json" }))["count"].n, 0);
}

} // namespace
} // namespace tlv::admin::test
