// telvane-admin import and export: a folder written out as mbox, maildir or .eml files and read
// back into another folder gives the same messages, duplicates are skipped on request, and 10,000
// seeded messages survive the round trip with every property the mapping carries.
#include "AdminRunner.h"
#include "MiniJson.h"

#include <filesystem>
#include <map>
#include <set>

namespace tlv::admin::test {
namespace {

namespace fs = std::filesystem;

JValue Json(const ScratchHome& home, const std::vector<std::string>& args)
{
    std::string out = home.Ok(args);
    JValue v;
    EXPECT_TRUE(JsonReader::Parse(out, v)) << out.substr(0, 200);
    return v;
}

// What list shows of each message, in the folder's order (newest first).
std::string Fingerprint(const ScratchHome& home, const std::string& folder)
{
    JValue list = Json(home, { "list", "--profile", "ann", "--folder", folder, "--format", "json" });
    std::string s;
    for (const JValue& m : list["messages"].items)
        s += m["class"].s + "|" + m["subject"].s + "|" + m["sender"].s + "|" + m["senderAddress"].s + "|"
            + m["delivered"].s + "|" + (m["read"].b ? "r" : "u") + (m["hasAttachments"].b ? "a" : "-") + "\n";
    return s;
}

// Every property show gives, less those the store makes for each message anew (identifiers, keys,
// size, times of the copy).
std::map<std::string, std::string> Properties(const ScratchHome& home, const std::string& folder, int index)
{
    JValue m = Json(home,
        { "show", "--profile", "ann", "--folder", folder, "--index", std::to_string(index), "--format",
            "json" });
    static const std::set<std::string> own { "0x0E080003", "0x0E090102", "0x0FF60102", "0x0FF90102",
        "0x0FFA0102", "0x0FFB0102", "0x0FFF0102", "0x30070040", "0x30080040", "0x300B0102", "0x0E070003" };
    std::map<std::string, std::string> out;
    for (const JValue& p : m["properties"].items)
        if (!own.count(p["tag"].s))
            out[p["tag"].s] = p["value"].s;
    for (const JValue& r : m["recipients"].items)
        out["recipient " + r["name"].s] = r["type"].s + " " + r["address"].s + " " + r["addressType"].s;
    for (const JValue& a : m["attachments"].items)
        out["attachment " + a["filename"].s]
            = a["method"].s + " " + std::to_string(static_cast<long long>(a["size"].n));
    return out;
}

// Every property of the original is on the copy with the same value (the copy may carry more: the
// header it was read from, search keys, its Message-ID).
void ExpectKept(
    const std::map<std::string, std::string>& original, const std::map<std::string, std::string>& copy)
{
    for (const auto& [tag, value] : original) {
        auto it = copy.find(tag);
        if (it == copy.end())
            ADD_FAILURE() << tag << " is missing";
        else
            EXPECT_EQ(it->second, value) << tag;
    }
}

std::multiset<std::string> MaildirContents(const std::string& dir)
{
    std::multiset<std::string> out;
    for (const char* sub : { "cur", "new" })
        for (const auto& e : fs::directory_iterator(dir + "/" + sub))
            out.insert(std::string(sub) + ":" + ReadAll(e.path().string()));
    return out;
}

void MakeProfile(const ScratchHome& home)
{
    home.Ok({ "postoffice", "create", "po" });
    home.Ok({ "profile", "create", "ann", "--display-name", "Ann Archer", "--post-office", "po" });
}

TEST(AdminMailFiles, EachFormatRoundTripsAndSkipsDuplicates)
{
    ScratchHome home;
    MakeProfile(home);
    home.Ok({ "seed", "--profile", "ann", "--folder", "Src", "--count", "60", "--seed", "3" });
    const std::string src = Fingerprint(home, "Src");
    struct Case {
        const char* format;
        const char* path;
    } cases[] = { { "mbox", "mail.mbox" }, { "maildir", "Maildir" }, { "eml", "eml" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string path = home.Path(c.path);
        std::string out
            = home.Ok({ "export", "--profile", "ann", "--folder", "Src", "--format", c.format, path });
        EXPECT_NE(out.find("Exported 60 messages"), std::string::npos) << out;
        const std::string dst = std::string("Dst-") + c.format;
        SRun r = home.Run({ "import", "--profile", "ann", "--folder", dst, path });
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Imported 60 messages"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("60/60 messages (100%)"), std::string::npos) << r.err;
        EXPECT_EQ(Fingerprint(home, dst), src);
        ExpectKept(Properties(home, "Src", 7), Properties(home, dst, 7));
        // Again with --skip-duplicates: the folder has them all.
        out = home.Ok({ "import", "--profile", "ann", "--folder", dst, "--skip-duplicates", path });
        EXPECT_NE(
            out.find("Imported 0 messages into '" + dst + "' (60 duplicates skipped"), std::string::npos)
            << out;
        // Without it, they come in twice.
        out = home.Ok({ "import", "--profile", "ann", "--folder", dst, path });
        EXPECT_NE(out.find("Imported 60 messages"), std::string::npos) << out;
    }
}

TEST(AdminMailFiles, ImportRefusesWhatIsNotThere)
{
    ScratchHome home;
    MakeProfile(home);
    SRun r = home.Run({ "import", "--profile", "ann", "--folder", "X", home.Path("missing") });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("there is no mail at"), std::string::npos) << r.err;
    r = home.Run({ "export", "--profile", "ann", "--folder", "Nowhere", "--format", "mbox", home.Path("x") });
    EXPECT_EQ(r.status, 1);
    r = home.Run({ "export", "--profile", "ann", "--folder", "Inbox", "--format", "pst", home.Path("x") });
    EXPECT_EQ(r.status, 2);
}

TEST(AdminMailFiles, TenThousandSeededMessagesKeepTheirProperties)
{
    ScratchHome home;
    MakeProfile(home);
    home.Ok({ "seed", "--profile", "ann", "--folder", "Src", "--count", "10000", "--seed", "11" });
    home.Ok({ "export", "--profile", "ann", "--folder", "Src", "--format", "maildir", home.Path("one") });
    home.Ok({ "import", "--profile", "ann", "--folder", "Dst", home.Path("one") });
    home.Ok({ "export", "--profile", "ann", "--folder", "Dst", "--format", "maildir", home.Path("two") });
    // What the imported messages give is byte for byte what the originals gave.
    EXPECT_TRUE(MaildirContents(home.Path("one")) == MaildirContents(home.Path("two")));
    EXPECT_EQ(Fingerprint(home, "Dst"), Fingerprint(home, "Src"));
    for (int index : { 1, 2, 777, 5000, 9999, 10000 }) {
        SCOPED_TRACE(index);
        ExpectKept(Properties(home, "Src", index), Properties(home, "Dst", index));
    }
}

} // namespace
} // namespace tlv::admin::test
