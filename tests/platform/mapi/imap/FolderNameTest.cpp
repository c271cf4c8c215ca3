// Folder names and the parts of server answers that no server test reaches on its own: modified
// UTF-7 both ways (including what a hostile server may send) and uid sets.
#include "mapi/imap/ImapClient.h"
#include "mapi/imap/detail/ImapWire.h"

#include <gtest/gtest.h>

namespace tlv::mapi::imap {
namespace {

TEST(FolderNameTest, ModifiedUtf7RoundTripsAndRejectsMalformedNames)
{
    struct Case {
        const char* utf8;
        const char* wire;
    };
    const Case cases[] = {
        { "INBOX", "INBOX" },
        { "Tom & Jerry", "Tom &- Jerry" },
        { "~peter/mail/\xE5\x8F\xB0\xE5\x8C\x97/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
            "~peter/mail/&U,BTFw-/&ZeVnLIqe-" },
        { "\xC3\x84rger", "&AMQ-rger" },
        { "Smile \xF0\x9F\x98\x80", "Smile &2D3eAA-" }, // outside the BMP: a surrogate pair
        { "a/b", "a/b" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeFolderName(c.utf8), c.wire) << c.utf8;
        std::string back;
        EXPECT_TRUE(DecodeFolderName(c.wire, back)) << c.wire;
        EXPECT_EQ(back, c.utf8) << c.wire;
    }
    // A lone surrogate, bad base64, an unterminated shift, leftover bits and raw 8-bit bytes.
    for (const char* bad : { "&2D0-", "&A*Q-", "&AMQ", "&AMR-", "caf\xC3\xA9" }) {
        std::string out = "unchanged";
        EXPECT_FALSE(DecodeFolderName(bad, out)) << bad;
        EXPECT_EQ(out, "unchanged");
    }
    for (const char* unsafe : { "", "a\r\nb", "x\ny" })
        EXPECT_FALSE(IsSafeFolderName(unsafe)) << unsafe;
    EXPECT_FALSE(IsSafeFolderName(std::string("a\0b", 3)));
}

TEST(ImapWireTest, ResponsesParseWithLiteralsBracketsAndNil)
{
    std::vector<detail::SItem> items;
    const std::string text
        = "(UID 7 FLAGS (\\Seen $Junk) BODY[HEADER] {9}\r\nA: b)\r\n\r\n INTERNALDATE \"1-Feb-2024 "
          "10:00:00 +0100\" X NIL)";
    ASSERT_TRUE(detail::ParseItems(text, items));
    ASSERT_EQ(items.size(), 1u);
    const auto& kv = items[0].items;
    ASSERT_EQ(kv.size(), 10u);
    EXPECT_TRUE(kv[4].IsAtom("body[header]"));
    EXPECT_EQ(kv[5].text, "A: b)\r\n\r\n"); // a literal's bytes are never parsed
    int64_t t = 0;
    EXPECT_TRUE(detail::ParseInternalDate(kv[7].text, t));
    EXPECT_EQ(t, 1706778000); // 09:00 UTC
    EXPECT_EQ(detail::FormatInternalDate(t), "01-Feb-2024 09:00:00 +0000");
    EXPECT_EQ(kv[9].kind, detail::SItem::Kind::Nil);

    // A literal longer than what follows, unbalanced parentheses and bare CRs fail.
    for (const char* bad : { "({50}\r\nshort)", "((a)", "a)", "\"open", "(a\rb)" }) {
        items.clear();
        EXPECT_FALSE(detail::ParseItems(bad, items)) << bad;
    }
}

TEST(ImapWireTest, UidSetsCompressAndExpandWithinLimits)
{
    EXPECT_EQ(detail::UidSet({ 9, 1, 2, 3, 5, 3, 10 }), "1:3,5,9:10");
    std::vector<uint32_t> uids;
    ASSERT_TRUE(detail::ParseUidSet("3:1,7,9:12", uids, 10));
    EXPECT_EQ(uids, (std::vector<uint32_t> { 1, 2, 3, 7, 9, 10 }));
    // A server cannot make us hold four billion numbers, and 0 is no uid.
    uids.clear();
    EXPECT_FALSE(detail::ParseUidSet("1:4294967295", uids));
    for (const char* bad : { "0", "1:", "a", "1,,2", "4294967296" }) {
        uids.clear();
        EXPECT_FALSE(detail::ParseUidSet(bad, uids)) << bad;
    }
    EXPECT_EQ(detail::LiteralAtEnd("* 1 FETCH (BODY[] {123}"), 123);
    EXPECT_EQ(detail::LiteralAtEnd("a APPEND x {5+}"), 5);
    EXPECT_EQ(detail::LiteralAtEnd("* OK done"), -1);
}

} // namespace
} // namespace tlv::mapi::imap
