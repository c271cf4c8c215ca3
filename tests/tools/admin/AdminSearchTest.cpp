// telvane-admin list --search: over a seeded folder, each query lists exactly the messages whose
// subject or sender has a word starting with the query's word (worked out here from the plain
// listing), newest first as list gives them; punctuation and operator words stay literal.
#include "AdminRunner.h"
#include "MiniJson.h"

#include <cctype>
#include <set>

namespace tlv::admin::test {
namespace {

JValue ParseOk(const std::string& out)
{
    JValue v;
    EXPECT_TRUE(JsonReader::Parse(out, v)) << out.substr(0, 200);
    return v;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> out;
    std::string w;
    for (char ch : text + " ") {
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c >= 0x80) {
            w += static_cast<char>(std::tolower(c));
        } else if (!w.empty()) {
            out.push_back(w);
            w.clear();
        }
    }
    return out;
}

bool HasWordStarting(const std::string& text, const std::string& prefix)
{
    for (const std::string& w : Words(text))
        if (w.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

std::vector<std::string> Keys(const JValue& list)
{
    std::vector<std::string> out;
    for (const JValue& m : list["messages"].items)
        out.push_back(m["subject"].s + "|" + m["delivered"].s + "|" + m["senderAddress"].s);
    return out;
}

TEST(AdminSearch, ListSearchGivesTheMatchingMessagesNewestFirst)
{
    ScratchHome home;
    home.Ok({ "postoffice", "create", "po" });
    home.Ok({ "profile", "create", "ann", "--display-name", "Ann Archer", "--post-office", "po" });
    home.Ok({ "seed", "--profile", "ann", "--folder", "Inbox", "--count", "300", "--seed", "3" });
    JValue all = ParseOk(home.Ok({ "list", "--profile", "ann", "--format", "json" }));
    ASSERT_EQ(all["count"].n, 300);

    // Queries from the seeded text: a whole subject word, its first letters, a sender's name.
    const JValue& first = all["messages"].items[0];
    const std::string subjectWord = Words(first["subject"].s).back();
    const std::string senderWord = Words(first["sender"].s).front();
    struct Case {
        std::string query;
        std::string word; // the oracle: the word prefix
        bool inSubject, inSender;
    } cases[] = {
        { "subject:" + subjectWord, subjectWord, true, false },
        { "subject:" + subjectWord.substr(0, 3), subjectWord.substr(0, 3), true, false },
        { "from:" + senderWord, senderWord, false, true },
        { "FROM:" + senderWord + "*", senderWord, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<std::string> expected;
        for (const JValue& m : all["messages"].items)
            if ((c.inSubject && HasWordStarting(m["subject"].s, c.word))
                || (c.inSender
                    && (HasWordStarting(m["sender"].s, c.word)
                        || HasWordStarting(m["senderAddress"].s, c.word))))
                expected.push_back(m["subject"].s + "|" + m["delivered"].s + "|" + m["senderAddress"].s);
        ASSERT_FALSE(expected.empty());
        JValue found
            = ParseOk(home.Ok({ "list", "--profile", "ann", "--search", c.query, "--format", "json" }));
        EXPECT_EQ(Keys(found), expected);
        EXPECT_EQ(found["count"].n, static_cast<double>(expected.size()));
    }
    // Operator words and punctuation find nothing they do not contain.
    for (const char* q : { "zzqx OR a", "NOT zzqx", "zzqx*)", "\"zzqx" }) {
        SCOPED_TRACE(q);
        JValue found = ParseOk(home.Ok({ "list", "--profile", "ann", "--search", q, "--format", "json" }));
        EXPECT_EQ(found["count"].n, 0);
    }
    // Every folder: the same search over Inbox and a second folder finds the matches of both.
    home.Ok({ "seed", "--profile", "ann", "--folder", "Archive", "--count", "100", "--seed", "4" });
    JValue archive = ParseOk(home.Ok({ "list", "--profile", "ann", "--folder", "Archive", "--search",
        "subject:" + subjectWord, "--format", "json" }));
    JValue inbox = ParseOk(
        home.Ok({ "list", "--profile", "ann", "--search", "subject:" + subjectWord, "--format", "json" }));
    JValue both = ParseOk(home.Ok({ "list", "--profile", "ann", "--all-folders", "--search",
        "subject:" + subjectWord, "--format", "json" }));
    EXPECT_EQ(both["folder"].s, "All folders");
    EXPECT_EQ(both["count"].n, inbox["count"].n + archive["count"].n);
    std::multiset<std::string> expectedBoth, foundBoth;
    for (const JValue* list : { &inbox, &archive })
        for (const std::string& k : Keys(*list))
            expectedBoth.insert(k);
    for (const std::string& k : Keys(both))
        foundBoth.insert(k);
    EXPECT_EQ(foundBoth, expectedBoth);
    std::string text = home.Ok({ "list", "--profile", "ann", "--search", "subject:" + subjectWord });
    EXPECT_NE(text.find("Inbox: "), std::string::npos);
}

} // namespace
} // namespace tlv::admin::test
