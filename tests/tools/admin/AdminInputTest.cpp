// telvane-admin's input: body files and attachments must be regular files (a directory, FIFO,
// device or missing file is refused at once, without sending or hanging), a body with a NUL byte is
// refused, names with control characters are refused and echoed escaped, and a body too big to
// store either arrives whole or the send fails saying so.
#include "AdminRunner.h"
#include "MiniJson.h"

#include <fstream>
#include <sys/stat.h>

namespace tlv::admin::test {
namespace {

// Sends files and names that must be turned down, then a body larger than the store takes as one
// value, and looks at both ends of the mail path afterwards. The fixture gives each test its own
// home with two profiles, ann and bob, on one post office, so that a message sent by ann could
// really reach bob. The tests build their arguments with the fixture's Send, run them, and read
// the folders back through this JSON helper. An empty Outbox for ann and a fetch that brings bob
// nothing together show that a refused send left no message.
JValue Json(const ScratchHome& home, const std::vector<std::string>& args)
{
    JValue v;
    std::string out = home.Ok(args);
    // EXPECT is used because the ASSERT macros cannot stand in a function that returns a value;
    // after a failed parse the caller still gets v.
    EXPECT_TRUE(JsonReader::Parse(out, v)) << out;
    return v;
}

class AdminInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.Ok({ "postoffice", "create", "po", "--domain", "example.org" });
        home.Ok({ "profile", "create", "ann", "--display-name", "Ann Archer", "--mailbox", "ann",
            "--post-office", "po" });
        home.Ok({ "profile", "create", "bob", "--display-name", "Bob Baker", "--mailbox", "bob",
            "--post-office", "po" });
    }

    // Only builds the argument list; the caller runs it. The recipient and subject are valid, so a
    // refusal must come from the extra arguments.
    std::vector<std::string> Send(std::vector<std::string> extra) const
    {
        std::vector<std::string> args { "send", "--profile", "ann", "--to", "Bob Baker", "--subject", "S" };
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    ScratchHome home;
};

TEST_F(AdminInput, BadFilesNulBodiesAndControlCharactersAreRefusedAndNothingIsSent)
{
    std::filesystem::create_directory(home.Path("dir"));
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would wait forever
    // and hang the test.
    ASSERT_EQ(mkfifo(home.Path("fifo").c_str(), 0600), 0);
    // The length is given because a string made from the bare literal would stop at the NUL. Six
    // letters, the NUL and five letters make 12 bytes, which puts the NUL at byte 6 counted from
    // 0, as the expected message says.
    std::ofstream(home.Path("nul.txt"), std::ios::binary) << std::string("before\0after", 12);
    std::ofstream(home.Path("ok.txt")) << "fine";

    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message; // on standard error
    } cases[] = {
        { "body file is a directory", Send({ "--body-file", "dir" }),
            "the body file 'dir' cannot be read: it is a directory" },
        { "body file is a FIFO", Send({ "--body-file", "fifo" }),
            "the body file 'fifo' cannot be read: it is a FIFO" },
        { "body file is a device", Send({ "--body-file", "/dev/zero" }),
            "the body file '/dev/zero' cannot be read: it is a device" },
        { "body file is missing", Send({ "--body-file", "none.txt" }),
            "the body file 'none.txt' cannot be read: it does not exist" },
        { "body holds a NUL", Send({ "--body-file", "nul.txt" }),
            "the body file 'nul.txt' holds a NUL byte (at byte 6)" },
        { "attachment is a directory", Send({ "--attach", "ok.txt", "--attach", "dir" }),
            "the attachment 'dir' is not a readable file: it is a directory" },
        { "attachment is a FIFO", Send({ "--attach", "fifo" }),
            "the attachment 'fifo' is not a readable file: it is a FIFO" },
        { "attachment is a device", Send({ "--attach", "/dev/null" }),
            "the attachment '/dev/null' is not a readable file: it is a device" },
        { "profile name with an escape", { "profile", "create", "ev\x1bil" },
            "the profile name 'ev\\x1Bil' is not allowed: it holds a control character" },
        { "profile name with a line break", { "list", "--profile", "a\nb" },
            "the profile name 'a\\nb' is not allowed: it holds a control character" },
        { "display name with a tab", { "profile", "create", "carl", "--display-name", "C\tarl" },
            "the display name 'C\\tarl' is not allowed" },
        { "mailbox with a bell", { "profile", "create", "carl", "--mailbox", "car\al" },
            "the mailbox name 'car\\x07l' is not allowed" },
        { "folder with a control character", { "list", "--profile", "ann", "--folder", "In\x01" },
            "the folder name 'In\\x01' is not allowed: it holds a control character" },
        { "seed folder with DEL", { "seed", "--profile", "ann", "--folder", "Demo\x7f", "--count", "1" },
            "the folder name 'Demo\\x7F' is not allowed" },
        { "post office mailbox display",
            { "postoffice", "add-mailbox", "po", "cy", "--display-name", "C\ry" },
            "the display name 'C\\ry' is not allowed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SRun r = home.Run(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative
        // and be taken for a control character.
        for (char ch : r.err) // nothing raw reaches the terminal but line ends
            EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\n') << r.err;
    }

    // Nothing left the Outbox for bob, and no profile was made.
    EXPECT_EQ(
        Json(home, { "list", "--profile", "ann", "--folder", "Outbox", "--format", "json" })["count"].n, 0);
    EXPECT_EQ(home.Ok({ "fetch", "--profile", "bob" }), "0 messages arrived\n");
    EXPECT_EQ(home.Ok({ "profile", "list" }), "ann (default)\nbob\n");
}

TEST_F(AdminInput, ABodyTooBigToStoreArrivesWholeOrIsRefused)
{
    // Past the store's 16 MiB limit for one value.
    std::string body(17 * 1024 * 1024, 'x');
    // Puts a line break at 0, 1000, 2000 and so on, which leaves lines of 999 characters.
    // Characters are replaced, not inserted, so the size stays at 17825792 bytes.
    for (size_t i = 0; i < body.size(); i += 1000)
        body[i] = '\n';
    std::ofstream(home.Path("big.txt"), std::ios::binary) << body;

    SRun sent = home.Run(Send({ "--body-file", "big.txt" }));
    home.Ok({ "fetch", "--profile", "bob" });
    JValue inbox = Json(home, { "list", "--profile", "bob", "--format", "json" });
    // Either outcome passes, but nothing in between: a successful send must deliver the full
    // length, and a refused one must name the property and leave bob's list empty, so a shortened
    // body fails both ways.
    if (sent.status == 0) {
        ASSERT_EQ(inbox["count"].n, 1);
        JValue shown = Json(
            home, { "show", "--profile", "bob", "--folder", "Inbox", "--index", "1", "--format", "json" });
        EXPECT_EQ(shown["body"].s.size(), body.size());
    } else {
        EXPECT_EQ(sent.status, 1);
        EXPECT_NE(sent.err.find("not stored: PR_BODY (MAPI_E_TOO_BIG)"), std::string::npos) << sent.err;
        EXPECT_EQ(sent.out, "");
        EXPECT_EQ(inbox["count"].n, 0);
    }
}

} // namespace
} // namespace tlv::admin::test
