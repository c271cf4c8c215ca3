// Two telvane-admin commands started together on a profile that was never used both make its
// standard folders: the one that loses the race opens the folder the other made, so both succeed
// and the store ends with one of each folder.
#include "AdminRunner.h"
#include "MiniJson.h"

#include <map>

namespace tlv::admin::test {
namespace {

TEST(AdminFolderRace, TwoFirstCommandsAtOnceBothSucceedWithOneSetOfFolders)
{
    ScratchHome home;
    home.Ok({ "postoffice", "create", "po" });
    // Commands that each make the folders first, in pairs of different kinds and of the same kind.
    const std::vector<std::vector<std::string>> pairs[] = {
        { { "folders" }, { "fetch" } },
        { { "list", "--folder", "Outbox" }, { "list", "--folder", "Sent Mail" } },
        { { "fetch" }, { "fetch" } },
    };
    int n = 0;
    for (int round = 0; round < 4; ++round) {
        for (const auto& pair : pairs) {
            const std::string profile = "fresh" + std::to_string(n++);
            SCOPED_TRACE(profile + ": " + pair[0][0] + " with " + pair[1][0]);
            home.Ok({ "profile", "create", profile, "--post-office", "po" });
            std::vector<pid_t> pids;
            for (size_t i = 0; i < 2; ++i) {
                std::vector<std::string> args = pair[i];
                args.insert(args.begin() + 1, { "--profile", profile });
                pids.push_back(home.Start(args, std::to_string(i)));
            }
            for (size_t i = 0; i < 2; ++i) {
                SRun r = home.Wait(pids[i], std::to_string(i));
                EXPECT_EQ(r.status, 0) << r.err;
            }
            JValue tree;
            ASSERT_TRUE(
                JsonReader::Parse(home.Ok({ "folders", "--profile", profile, "--format", "json" }), tree));
            std::map<std::string, int> names;
            for (const JValue& f : tree.items)
                ++names[f["name"].s];
            EXPECT_EQ(names,
                (std::map<std::string, int> {
                    { "Deleted Mail", 1 }, { "Inbox", 1 }, { "Outbox", 1 }, { "Sent Mail", 1 } }));
        }
    }
}

} // namespace
} // namespace tlv::admin::test
