// One-off entry identifiers: encoding round trips and a table of malformed identifiers.
#include "mapi/abook/OneOff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tlv::mapi::abook {
namespace {

// Turns one-off recipients into entry identifiers and back, and pins the byte layout both
// directions rely on. This helper encodes values that are expected to be valid and reports a
// failure if they are not; its result is then compared, decoded or deliberately damaged by the
// tests. Encoding and decoding must agree on what is valid, so the rules appear once as values
// refused by the encoder and again as bytes refused by the decoder.
std::vector<std::uint8_t> Encode(const SOneOff& o)
{
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(EncodeOneOffEntryId(o, out));
    return out;
}

TEST(OneOffEntryId, RoundTrips)
{
    // An empty display name is allowed, unlike an empty type or address. The last row sets all
    // three fields to their maximum length at once.
    const SOneOff cases[] = {
        { "Ann Smith", "SMTP", "ann@example.org" },
        { "", "X400", "c=GB;a= ;p=Lab;s=Smith" },
        { "Jürgen Groß", "SMTP", "j@x.de" },
        { std::string(kOneOffMaxName, 'n'), std::string(kOneOffMaxType, 'T'),
            std::string(kOneOffMaxAddress, 'a') },
    };
    for (const SOneOff& o : cases) {
        std::vector<std::uint8_t> id = Encode(o);
        // The fixed part is a 24-byte header and three 2-byte lengths. The first row gives 24 + 6
        // + 9 + 4 + 15 = 58. Lengths count UTF-8 bytes, so "ü" and "ß" take two each.
        ASSERT_EQ(id.size(), 24 + 6 + o.strDisplayName.size() + o.strAddrType.size() + o.strAddress.size());
        EXPECT_TRUE(IsOneOffEntryId(id.data(), id.size()));
        SOneOff back;
        ASSERT_TRUE(DecodeOneOffEntryId(id.data(), id.size(), back)) << o.strAddress;
        EXPECT_EQ(back, o);
    }
}

TEST(OneOffEntryId, ExactBytesOfASmallIdentifier)
{
    std::vector<std::uint8_t> id = Encode({ "A", "FAX", "12" });
    // Four zero flag bytes and the provider's Uid come first, then version 1 and a reserved word
    // of zero. Each field follows as a low-byte-first length and its text without a terminator: 1,
    // 0, 'A' for the name.
    std::vector<std::uint8_t> expected(4, 0);
    expected.insert(expected.end(), kOneOffUid.begin(), kOneOffUid.end());
    for (int b : std::initializer_list<int> { 1, 0, 0, 0, 1, 0, 'A', 3, 0, 'F', 'A', 'X', 2, 0, '1', '2' })
        expected.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(id, expected);
}

TEST(OneOffEntryId, RefusesToEncodeWhatItCouldNotParse)
{
    // The colon is refused because it divides type from address in the bracketed text form. "\xC3"
    // opens a two-byte UTF-8 sequence that never continues.
    const struct {
        const char* name;
        SOneOff o;
    } cases[] = {
        { "empty type", { "A", "", "a@b" } },
        { "type with colon", { "A", "SM:TP", "a@b" } },
        { "empty address", { "A", "SMTP", "" } },
        { "NUL in name", { std::string("A\0B", 3), "SMTP", "a@b" } },
        { "bad UTF-8 in address", { "A", "X400", "\xC3" } },
        { "name too long", { std::string(kOneOffMaxName + 1, 'n'), "SMTP", "a@b" } },
        { "type too long", { "A", std::string(kOneOffMaxType + 1, 'T'), "a@b" } },
    };
    for (const auto& c : cases) {
        // The buffer starts with one byte so that the check for emptiness proves a refused
        // encoding clears it.
        std::vector<std::uint8_t> out { 1 };
        EXPECT_FALSE(EncodeOneOffEntryId(c.o, out)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

TEST(OneOffEntryId, MalformedIdentifiersAreRefused)
{
    const std::vector<std::uint8_t> good = Encode({ "Ann", "SMTP", "ann@example.org" });
    // Each row damages a fresh copy of the valid identifier, so no change carries over to the
    // next.
    auto with = [&](auto change) {
        std::vector<std::uint8_t> id = good;
        change(id);
        return id;
    };
    // Positions of the three length fields: the name's at 24, the type's at 29 after 2 + 3 bytes
    // for "Ann", the address's at 35 after 2 + 4 for "SMTP". They hold only for this sample;
    // another name or type moves them.
    const std::size_t nameLen = 24, typeLen = 24 + 2 + 3, addrLen = typeLen + 2 + 4;
    // A name length of 2 shifts the next read by one byte: the last 'n' and the 4 are taken as a
    // type length of 1134, far past the end. An address length of 16 exceeds the 15 bytes present
    // by just one.
    const struct {
        const char* name;
        std::vector<std::uint8_t> id;
    } cases[] = {
        { "empty", {} },
        { "flags only", { 0, 0, 0, 0 } },
        { "uid cut short", with([](auto& v) { v.resize(12); }) },
        { "header only", with([](auto& v) { v.resize(24); }) },
        { "other provider", with([](auto& v) { v[4] ^= 0xFF; }) },
        { "unknown version", with([](auto& v) { v[20] = 2; }) },
        { "reserved word set", with([](auto& v) { v[23] = 1; }) },
        { "name length past end", with([&](auto& v) {
             v[nameLen] = 0xFF;
             v[nameLen + 1] = 0xFF;
         }) },
        { "name length one short", with([&](auto& v) { v[nameLen] = 2; }) },
        { "address cut by one byte", with([](auto& v) { v.pop_back(); }) },
        { "trailing byte", with([](auto& v) { v.push_back(0); }) },
        { "address length too big", with([&](auto& v) { v[addrLen] = 16; }) },
        { "empty type", with([&](auto& v) {
             // Removing the four letters along with zeroing the length keeps the identifier
             // consistent, so only the rule against an empty type can refuse it.
             v.erase(v.begin() + typeLen + 2, v.begin() + typeLen + 6);
             v[typeLen] = 0;
         }) },
        { "NUL inside type", with([&](auto& v) { v[typeLen + 3] = 0; }) },
        { "invalid UTF-8 in name", with([&](auto& v) { v[nameLen + 2] = 0xC3; }) },
        { "overlong UTF-8 in name", with([&](auto& v) {
             // C0 80 is a two-byte spelling of NUL, which strict UTF-8 forbids; it must not slip
             // past the check for zero bytes.
             v[nameLen + 2] = 0xC0;
             v[nameLen + 3] = 0x80;
         }) },
        { "address field missing", with([&](auto& v) { v.resize(addrLen); }) },
    };
    for (const auto& c : cases) {
        // The output is filled beforehand to show that a refused identifier leaves the display
        // name untouched, whereas the encoder clears its buffer.
        SOneOff out { "unchanged", "X", "y" };
        EXPECT_FALSE(DecodeOneOffEntryId(c.id.data(), c.id.size(), out)) << c.name;
        EXPECT_EQ(out.strDisplayName, "unchanged") << c.name;
    }
    SOneOff out;
    // A null pointer is refused even with a plausible length, so it must be tested before any byte
    // is read.
    EXPECT_FALSE(DecodeOneOffEntryId(nullptr, 40, out));
}

TEST(OneOffEntryId, FlagBytesDoNotMatter)
{
    std::vector<std::uint8_t> id = Encode({ "Ann", "SMTP", "ann@example.org" });
    // Changing the first flag byte must not affect recognition, so the provider check has to begin
    // after the flags.
    id[0] = 0x80;
    SOneOff out;
    ASSERT_TRUE(DecodeOneOffEntryId(id.data(), id.size(), out));
    EXPECT_EQ(out.strAddress, "ann@example.org");
}

} // namespace
} // namespace tlv::mapi::abook
