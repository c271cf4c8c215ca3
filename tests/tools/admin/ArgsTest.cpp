// The argument parser: positionals and options against a command's table, with the usage error
// each malformed command line gives, and the --help text made from the table.
#include "Args.h"

#include <gtest/gtest.h>

namespace tlv::admin {
namespace {

// Parses sample command lines against one made-up command table, then checks the values read back,
// the text of each usage error and the help made from the same table. The table is built once and
// shared by the tests, so changing a row can alter the errors and the help they expect. A test
// reads parsed values from ParsedArgs and the reason for a refusal from the error string.
const CommandInfo& Command()
{
    // In a row the fifth field makes the option required, the sixth lists its choices and the
    // seventh sets its value type. Only profile is required, which is why the lines expected to
    // parse with Ok pass it.
    static const CommandInfo cmd { "demo run", "Runs the demo.", { "DIR" },
        {
            { "profile", OptKind::Value, "NAME", "the profile", true },
            { "to", OptKind::List, "NAMES", "recipients" },
            { "level", OptKind::Value, "LEVEL", "how much", false, { "low", "high" } },
            { "limit", OptKind::Value, "N", "at most", false, {}, ValueType::Count },
            { "quiet", OptKind::Flag, "", "say less" },
        },
        nullptr };
    return cmd;
}

TEST(Args, AcceptsWellFormedLines)
{
    ParsedArgs a;
    std::string error;
    // Mixes the two spellings of a value, "--level low" and "--limit=12", which must parse alike.
    ASSERT_EQ(
        Parser::Parse(Command(),
            { "d", "--profile", "ann", "--to", "x,y", "--to=z", "--level", "low", "--limit=12", "--quiet" },
            a, error),
        ParseResult::Ok)
        << error;
    EXPECT_EQ(a.Positional(0), "d");
    EXPECT_EQ(a.Get("profile"), "ann");
    // A List option may be repeated. Its values keep their order and are not split at commas, so
    // "x,y" and "z" make two entries, not three.
    EXPECT_EQ(a.All("to"), (std::vector<std::string> { "x,y", "z" }));
    EXPECT_EQ(a.GetCount("limit", 0), 12u);
    EXPECT_TRUE(a.Has("quiet"));
    EXPECT_FALSE(a.Has("level") && a.Get("level") != "low");

    // After "--" a word that looks like an option is an argument.
    ASSERT_EQ(Parser::Parse(Command(), { "--profile", "a", "--", "--odd" }, a, error), ParseResult::Ok)
        << error;
    // The same ParsedArgs is used again, so this also shows that the "d" of the first parse does
    // not stay in front.
    EXPECT_EQ(a.Positional(0), "--odd");
    // Help is the result although DIR and the required --profile are both missing.
    EXPECT_EQ(Parser::Parse(Command(), { "--help" }, a, error), ParseResult::Help);
}

TEST(Args, RefusesMalformedLinesNamingTheProblem)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // A fragment that the message must contain, not the whole message.
        const char* error;
    } cases[] = {
        { "missing positional", { "--profile", "a" }, "missing DIR" },
        { "extra positional", { "d", "e", "--profile", "a" }, "unexpected argument 'e'" },
        { "missing required option", { "d" }, "missing option --profile NAME" },
        { "unknown option", { "d", "--profile", "a", "--colour", "red" }, "unknown option '--colour'" },
        { "single dash option", { "d", "--profile", "a", "-q" }, "unknown option '-q'" },
        { "value missing at end", { "d", "--profile" }, "option '--profile' needs a value" },
        { "value given twice", { "d", "--profile", "a", "--profile", "b" },
            "'--profile' is given more than once" },
        { "choice not offered", { "d", "--profile", "a", "--level", "mid" },
            "does not accept 'mid' (choose low, high)" },
        { "count not a number", { "d", "--profile", "a", "--limit", "ten" },
            "needs a whole number, not 'ten'" },
        { "negative count", { "d", "--profile", "a", "--limit", "-1" }, "needs a whole number, not '-1'" },
        { "count overflows", { "d", "--profile", "a", "--limit", "99999999999999999999" },
            "needs a whole number" },
        { "flag with a value", { "d", "--profile", "a", "--quiet=yes" }, "'--quiet' takes no value" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedArgs a;
        std::string error;
        EXPECT_EQ(Parser::Parse(Command(), c.args, a, error), ParseResult::Usage);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(Args, HelpListsEveryOptionWithItsValues)
{
    std::string help = HelpText(Command());
    // Checks the order of the usage line: positionals first, then the required option bare and an
    // optional one in brackets, with dots for a list.
    EXPECT_NE(
        help.find("Usage: telvane-admin demo run DIR --profile NAME [--to NAMES...]"), std::string::npos)
        << help;
    for (const char* part :
        { "--level low|high", "--limit N", "--quiet", "--help", "Runs the demo.", "(required)" })
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

} // namespace
} // namespace tlv::admin
