// The JSON writer: every string comes back unchanged through a JSON reader (escapes, control
// characters, UTF-8), invalid UTF-8 still gives valid JSON, and nesting and key order are kept.
#include "Json.h"
#include "MiniJson.h"

#include <gtest/gtest.h>

namespace tlv::admin {
namespace {

using test::JsonReader;
using test::JValue;

// Writes values with JsonWriter or JsonQuote and reads them back with JsonReader, so the tests
// judge the meaning of the output and not its spacing or choice of escapes. A fault in either the
// writer or the reader can therefore fail a test here.
TEST(JsonWriter, StringsRoundTrip)
{
    struct Case {
        const char* name;
        // A std::string, as one case holds a zero byte and needs its length of 17 given. That
        // literal is split because a hex escape takes in every hex digit after it: the "e" of
        // "esc" would join \x07.
        std::string text;
    } cases[] = {
        { "plain", "Budget 2026" },
        { "quote and backslash", "say \"hi\" \\ bye" },
        { "line breaks and tab", "a\r\nb\tc" },
        { "other control characters",
            std::string("nul\0bell\x07"
                        "esc\x1b"
                        "del\x7f",
                17) },
        { "utf-8", "Zo\xc3\xabl \xe2\x82\xac \xf0\x9f\x93\xa7" },
        { "slash", "Projects/2026" },
        { "empty", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        JsonWriter w(out);
        w.BeginObject();
        w.Field("v", c.text);
        w.EndObject();
        JValue v;
        ASSERT_TRUE(JsonReader::Parse(out, v)) << out;
        EXPECT_EQ(v["v"].s, c.text);
    }
}

TEST(JsonWriter, InvalidUtf8BecomesReplacementCharacters)
{
    struct Case {
        const char* name;
        // One replacement character (ef bf bd) is expected for each bad byte, not for each bad
        // sequence: the two bytes e2 82 give two, the three bytes ed a0 80 give three.
        std::string text, expect;
    } cases[] = {
        { "lone continuation byte", "a\x80z", "a\xef\xbf\xbdz" },
        { "truncated sequence", "a\xe2\x82", "a\xef\xbf\xbd\xef\xbf\xbd" },
        { "overlong slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd" },
        { "surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JValue v;
        ASSERT_TRUE(JsonReader::Parse(JsonQuote(c.text), v));
        EXPECT_EQ(v.s, c.expect);
    }
}

TEST(JsonWriter, NestsValuesAndKeepsKeyOrder)
{
    std::string out;
    JsonWriter w(out);
    w.BeginObject();
    // "z" goes before "a" so that a writer or reader that sorted its keys would be caught below.
    w.Field("z", 1);
    w.Field("a", true);
    w.Key("list");
    w.BeginArray();
    w.Number(-5);
    w.BeginObject();
    w.EndObject();
    w.BeginArray();
    w.EndArray();
    w.Null();
    w.EndArray();
    // 2 to the power 40 does not fit in 32 bits, yet a double holds it exactly, so the comparison
    // with 1099511627776.0 can be exact.
    w.Field("big", static_cast<std::int64_t>(1) << 40);
    w.EndObject();
    JValue v;
    ASSERT_TRUE(JsonReader::Parse(out, v)) << out;
    ASSERT_EQ(v.members.size(), 4u);
    EXPECT_EQ(v.members[0].first, "z");
    EXPECT_EQ(v.members[1].first, "a");
    EXPECT_EQ(v["list"].size(), 4u);
    EXPECT_EQ(v["list"][0].n, -5);
    EXPECT_EQ(v["list"][1].kind, JValue::Object);
    EXPECT_EQ(v["list"][2].kind, JValue::Array);
    EXPECT_EQ(v["list"][3].kind, JValue::Null);
    EXPECT_EQ(v["big"].n, 1099511627776.0);
}

} // namespace
} // namespace tlv::admin
