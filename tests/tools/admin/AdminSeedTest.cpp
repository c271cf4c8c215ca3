// telvane-admin seed: the same seed gives the same messages in any store, another seed other
// ones; the messages vary as mail does (senders, years, sizes, unread, attachments); the folder
// path is made when missing; progress goes to standard error.
#include "AdminRunner.h"
#include "MiniJson.h"

#include <set>

namespace tlv::admin::test {
namespace {

JValue ParseOk(const std::string& out)
{
    JValue v;
    EXPECT_TRUE(JsonReader::Parse(out, v)) << out.substr(0, 200);
    return v;
}

// The listing without the fields that depend on the store rather than the generator.
std::string Fingerprint(const JValue& list)
{
    std::string s;
    for (const JValue& m : list["messages"].items)
        s += m["subject"].s + "|" + m["sender"].s + "|" + m["senderAddress"].s + "|" + m["delivered"].s + "|"
            + (m["read"].b ? "r" : "u") + (m["hasAttachments"].b ? "a" : "-") + "\n";
    return s;
}

TEST(AdminSeed, SameSeedSameMessagesWithVariety)
{
    ScratchHome home;
    home.Ok({ "postoffice", "create", "po" });
    home.Ok({ "profile", "create", "ann", "--display-name", "Ann Archer", "--post-office", "po" });
    home.Ok({ "profile", "create", "bob", "--display-name", "Bob Baker", "--post-office", "po" });

    SRun r = home.Run(
        { "seed", "--profile", "ann", "--folder", "Projects/2026", "--count", "400", "--seed", "5" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Added 400 messages to 'Projects/2026'"), std::string::npos) << r.out;
    // Not a terminal: plain progress lines, ending with the total.
    EXPECT_NE(r.err.find("400/400 messages (100%)"), std::string::npos) << r.err;
    home.Ok({ "seed", "--profile", "bob", "--folder", "Projects/2026", "--count", "400", "--seed", "5" });
    home.Ok({ "seed", "--profile", "bob", "--folder", "Other", "--count", "400", "--seed", "6" });

    const std::vector<std::string> listAnn { "list", "--profile", "ann", "--folder", "Projects/2026",
        "--format", "json" };
    JValue a = ParseOk(home.Ok(listAnn));
    JValue b
        = ParseOk(home.Ok({ "list", "--profile", "bob", "--folder", "projects/2026", "--format", "json" }));
    JValue other = ParseOk(home.Ok({ "list", "--profile", "bob", "--folder", "Other", "--format", "json" }));
    ASSERT_EQ(a["count"].n, 400);
    EXPECT_EQ(Fingerprint(a), Fingerprint(b));
    EXPECT_NE(Fingerprint(a), Fingerprint(other));

    std::set<std::string> senders, years;
    int unread = 0, attached = 0, small = 0, large = 0;
    for (const JValue& m : a["messages"].items) {
        senders.insert(m["senderAddress"].s);
        years.insert(m["delivered"].s.substr(0, 4));
        unread += !m["read"].b;
        attached += m["hasAttachments"].b;
        small += m["size"].n < 3000;
        large += m["size"].n > 10000;
        EXPECT_EQ(m["class"].s, "IPM.Note");
        EXPECT_FALSE(m["subject"].s.empty());
    }
    EXPECT_GT(senders.size(), 100u);
    EXPECT_GE(years.size(), 8u);
    EXPECT_GT(unread, 20);
    EXPECT_LT(unread, 120);
    EXPECT_GT(attached, 10);
    EXPECT_LT(attached, 80);
    EXPECT_GT(small, 100);
    EXPECT_GT(large, 10);

    // A seeded message reads back whole, addressed to the profile's user.
    JValue m = ParseOk(home.Ok(
        { "show", "--profile", "ann", "--folder", "Projects/2026", "--index", "1", "--format", "json" }));
    EXPECT_NE(m["body"].s.find("Best regards"), std::string::npos);
    ASSERT_GE(m["recipients"].size(), 1u);
    EXPECT_EQ(m["recipients"][0]["type"].s, "to");
    EXPECT_EQ(m["recipients"][0]["name"].s, "Ann Archer");
    EXPECT_EQ(m["recipients"][0]["address"].s, "ann@localhost");

    // The folder was made under Projects; seeding again adds to it.
    home.Ok({ "seed", "--profile", "ann", "--folder", "Projects/2026", "--count", "10" });
    JValue tree = ParseOk(home.Ok({ "folders", "--profile", "ann", "--format", "json" }));
    bool found = false;
    for (const JValue& f : tree.items)
        if (f["name"].s == "Projects") {
            ASSERT_EQ(f["folders"].size(), 1u);
            EXPECT_EQ(f["folders"][0]["path"].s, "Projects/2026");
            EXPECT_EQ(f["folders"][0]["count"].n, 410);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST(AdminSeed, DrawsABarOnATerminal)
{
    ScratchHome home;
    home.Ok({ "postoffice", "create", "po" });
    home.Ok({ "profile", "create", "ann", "--post-office", "po" });
    SRun r = home.RunOnTerminal({ "seed", "--profile", "ann", "--folder", "Demo", "--count", "50" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("\r[##############################] 100%  50/50 messages"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("50/50 messages (100%)"), std::string::npos) << "no log lines on a terminal";
}

} // namespace
} // namespace tlv::admin::test
