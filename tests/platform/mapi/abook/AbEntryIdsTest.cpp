// Entry identifiers of the root, the directory and the personal address book: round trips, and a
// table of malformed identifiers that must be refused.
#include "mapi/abook/AbEntryIds.h"

#include <gtest/gtest.h>

namespace tlv::mapi::abook {
namespace {

// The two uids differ in every byte (1 against 16, 2 against 15 and so on), so an identifier made
// for one provider cannot pass for the other's.
const Uid kDir = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
const Uid kPab = { 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 };

TEST(AbEntryIds, RoundTrips)
{
    for (const SDirRef& ref : { SDirRef { AbObject::Container, "" }, SDirRef { AbObject::MailUser, "ann" },
             SDirRef { AbObject::MailUser, "ann.smith-2" } }) {
        auto id = EncodeDirEntryId(kDir, ref);
        SDirRef back;
        ASSERT_TRUE(DecodeDirEntryId(kDir, id.data(), id.size(), back)) << ref.strMailbox;
        EXPECT_EQ(back, ref);
        EXPECT_FALSE(DecodeDirEntryId(kPab, id.data(), id.size(), back)) << "other provider";
    }
    // 0x0102030405060708 needs all eight bytes of the record number; a codec that kept the lower
    // four would give back 0x05060708 and fail the comparison.
    for (const SPabRef& ref : { SPabRef { AbObject::Container, 1 }, SPabRef { AbObject::MailUser, 42 },
             SPabRef { AbObject::DistList, 0x0102030405060708 } }) {
        auto id = EncodePabEntryId(kPab, ref);
        ASSERT_EQ(id.size(), 32u);
        SPabRef back;
        ASSERT_TRUE(DecodePabEntryId(kPab, id.data(), id.size(), back));
        EXPECT_EQ(back, ref);
    }
    auto root = RootEntryId();
    EXPECT_TRUE(IsRootEntryId(root.data(), root.size()));
    Uid uid;
    ASSERT_TRUE(EntryIdUid(root.data(), root.size(), uid));
    EXPECT_EQ(uid, kAbRootUid);
}

TEST(AbEntryIds, MalformedIdentifiersAreRefused)
{
    const auto user = EncodeDirEntryId(kDir, { AbObject::MailUser, "ann" });
    const auto pab = EncodePabEntryId(kPab, { AbObject::MailUser, 7 });
    // The vector is taken by value, so each case damages its own copy and the two sound
    // identifiers stay intact for the next case.
    auto edit = [](std::vector<std::uint8_t> v, auto change) {
        change(v);
        return v;
    };
    // The edits follow the layout: flags in bytes 0 to 3, uid in 4 to 19, version at 20, object
    // type at 22, name length at 24, name from 26. A length of 200 or 2 therefore disagrees with
    // the three bytes of "ann".
    const struct {
        const char* name;
        std::vector<std::uint8_t> id;
        bool directory; // which decoder is asked
    } cases[] = {
        { "empty", {}, true },
        { "flags only", { 0, 0, 0, 0 }, false },
        { "uid only", edit(user, [](auto& v) { v.resize(20); }), true },
        { "version 2", edit(user, [](auto& v) { v[20] = 2; }), true },
        { "object type 5", edit(user, [](auto& v) { v[22] = 5; }), true },
        { "list in directory", edit(user, [](auto& v) { v[22] = 8; }), true },
        { "name length past end", edit(user, [](auto& v) { v[24] = 200; }), true },
        { "name length short", edit(user, [](auto& v) { v[24] = 2; }), true },
        { "empty name",
            edit(user,
                [](auto& v) {
                    // With the name cut off and the length set to 0 the two agree, so the refusal
                    // is due to the mail user having no name and not to a length mismatch.
                    v.resize(26);
                    v[24] = 0;
                }),
            true },
        { "name not a mailbox", edit(user, [](auto& v) { v[26] = ' '; }), true },
        { "container with trailing bytes",
            edit(EncodeDirEntryId(kDir, { AbObject::Container, "" }), [](auto& v) { v.push_back(0); }),
            true },
        { "pab id cut short", edit(pab, [](auto& v) { v.pop_back(); }), false },
        { "pab id too long", edit(pab, [](auto& v) { v.push_back(0); }), false },
        { "pab record zero", EncodePabEntryId(kPab, { AbObject::MailUser, 0 }), false },
        { "pab record negative", EncodePabEntryId(kPab, { AbObject::MailUser, -5 }), false },
        { "pab other uid", EncodePabEntryId(kDir, { AbObject::MailUser, 7 }), false },
    };
    for (const auto& c : cases) {
        if (c.directory) {
            // The output starts with a known value that must survive the refusal, so a decoder may
            // fill it in only once its checks have passed.
            SDirRef out { AbObject::MailUser, "unchanged" };
            EXPECT_FALSE(DecodeDirEntryId(kDir, c.id.data(), c.id.size(), out)) << c.name;
            EXPECT_EQ(out.strMailbox, "unchanged") << c.name;
        } else {
            SPabRef out { AbObject::MailUser, 99 };
            EXPECT_FALSE(DecodePabEntryId(kPab, c.id.data(), c.id.size(), out)) << c.name;
            EXPECT_EQ(out.id, 99) << c.name;
        }
        EXPECT_FALSE(IsRootEntryId(c.id.data(), c.id.size())) << c.name;
    }
}

TEST(AbEntryIds, SameEntryIdIgnoresOnlyTheFlags)
{
    auto a = EncodePabEntryId(kPab, { AbObject::MailUser, 7 });
    auto b = a;
    b[0] = 0x80;
    EXPECT_TRUE(SameEntryId(a.data(), a.size(), b.data(), b.size()));
    // Byte 31 is the last of the 32, beyond the flags, so one flipped bit there makes a different
    // entry.
    b[31] ^= 1;
    EXPECT_FALSE(SameEntryId(a.data(), a.size(), b.data(), b.size()));
    EXPECT_FALSE(SameEntryId(a.data(), a.size(), a.data(), a.size() - 1));
}

} // namespace
} // namespace tlv::mapi::abook
