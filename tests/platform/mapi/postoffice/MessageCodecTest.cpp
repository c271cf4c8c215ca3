// Tests of the post office's byte form of messages: every property type survives a round trip,
// recipients, attachments and embedded messages keep their shape, and malformed input is refused.
#include "mapi/postoffice/MessageCodec.h"

#include "mapi/MapiFlags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tlv::mapi::postoffice {
namespace {

// A message with one value of every carried type, two recipients and an embedded message.
SMessageImage RichMessage()
{
    // Each value gets an id of its own, so none replaces another and the bag ends with 22
    // properties. Many values point at local arrays while the message is returned to the caller,
    // so this relies on Set taking its own copy.
    SMessageImage m;
    SPropValue v {};
    // Stores v under the tag and then clears it, so that no bytes of one value remain in the union
    // for the next, shorter one. PT_NULL is set straight from such a cleared value.
    auto set = [&](ULONG tag) {
        v.ulPropTag = tag;
        EXPECT_EQ(m.props.Set(v), S_OK);
        v = SPropValue {};
    };
    v.Value.i = -12;
    set(PROP_TAG(PT_I2, 0x6001));
    v.Value.l = -123456;
    set(PROP_TAG(PT_LONG, 0x6002));
    v.Value.flt = 1.5f;
    set(PROP_TAG(PT_R4, 0x6003));
    v.Value.dbl = -2.25e100;
    set(PROP_TAG(PT_DOUBLE, 0x6004));
    // Wider than 32 bits, like the PT_I8 value below, so losing the upper half would change it.
    v.Value.cur.int64 = 0x123456789ALL;
    set(PROP_TAG(PT_CURRENCY, 0x6005));
    v.Value.at = 36000.5;
    set(PROP_TAG(PT_APPTIME, 0x6006));
    v.Value.b = 1;
    set(PROP_TAG(PT_BOOLEAN, 0x6007));
    v.Value.li.QuadPart = -0x7FFFFFFFFFFFLL;
    set(PROP_TAG(PT_I8, 0x6008));
    v.Value.ft = FILETIME { 0x89ABCDEF, 0x01D00000 };
    set(PROP_TAG(PT_SYSTIME, 0x6009));
    char subject[] = "Grüße";
    v.Value.lpszA = subject;
    set(PR_SUBJECT);
    char16_t wide[] = u"w\u00e9de";
    v.Value.lpszW = wide;
    set(PROP_TAG(PT_UNICODE, 0x600A));
    // Zero bytes stand first and last, so code that takes binary data for a terminated string
    // would lose some of it.
    BYTE bytes[] = { 0, 1, 2, 0xFF, 0 };
    v.Value.bin = SBinary { sizeof bytes, bytes };
    set(PROP_TAG(PT_BINARY, 0x600B));
    // An empty value must still arrive as a property that is present, although there are no bytes
    // to carry.
    v.Value.bin = SBinary { 0, nullptr };
    set(PROP_TAG(PT_BINARY, 0x600C));
    GUID guid {};
    std::memset(&guid, 0xA5, sizeof guid);
    v.Value.lpguid = &guid;
    set(PROP_TAG(PT_CLSID, 0x600D));
    set(PROP_TAG(PT_NULL, 0x600E));
    LONG longs[] = { 1, -2, 3 };
    v.Value.MVl = SLongArray { 3, longs };
    set(PROP_TAG(PT_MV_LONG, 0x6010));
    short shorts[] = { 7, -7 };
    v.Value.MVi = SShortArray { 2, shorts };
    set(PROP_TAG(PT_MV_I2, 0x6011));
    // The second string is empty, so the array has to be rebuilt from its count and not by
    // stopping at an empty element.
    char a[] = "one", b[] = "";
    LPSTR strs[] = { a, b };
    v.Value.MVszA = SLPSTRArray { 2, strs };
    set(PROP_TAG(PT_MV_STRING8, 0x6012));
    char16_t wa[] = u"x";
    LPWSTR wstrs[] = { wa };
    v.Value.MVszW = SWStringArray { 1, wstrs };
    set(PROP_TAG(PT_MV_UNICODE, 0x6013));
    SBinary bins[] = { { sizeof bytes, bytes }, { 0, nullptr } };
    v.Value.MVbin = SBinaryArray { 2, bins };
    set(PROP_TAG(PT_MV_BINARY, 0x6014));
    FILETIME fts[] = { { 1, 2 }, { 3, 4 } };
    v.Value.MVft = SDateTimeArray { 2, fts };
    set(PROP_TAG(PT_MV_SYSTIME, 0x6015));
    // An array without elements is a present property too, and its null pointer must not be read.
    v.Value.MVl = SLongArray { 0, nullptr };
    set(PROP_TAG(PT_MV_LONG, 0x6016));

    for (const char* name : { "Ann", "Bob" }) {
        m.recipients.emplace_back();
        BagSetString(m.recipients.back(), PR_DISPLAY_NAME, name);
        BagSetLong(m.recipients.back(), PR_RECIPIENT_TYPE, MAPI_TO);
    }
    m.attachments.emplace_back();
    BagSetLong(m.attachments.back().props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    BagSetBinary(m.attachments.back().props, PR_ATTACH_DATA_BIN, { 'd', 'a', 't', 'a', 0 });
    // This attachment has no data value: its content is a whole message with its own subject and
    // recipient, which takes the codec through its recursion.
    m.attachments.emplace_back();
    BagSetLong(m.attachments.back().props, PR_ATTACH_METHOD, ATTACH_EMBEDDED_MSG);
    m.attachments.back().embedded = std::make_unique<SMessageImage>();
    BagSetString(m.attachments.back().embedded->props, PR_SUBJECT, "inner");
    m.attachments.back().embedded->recipients.emplace_back();
    BagSetString(m.attachments.back().embedded->recipients.back(), PR_DISPLAY_NAME, "Cy");
    return m;
}

// Values compare equal when they encode to the same bytes alone.
std::vector<BYTE> Bytes(const mapi::PropBag& bag)
{
    // The message holds these properties and nothing else, so recipients and attachments cannot
    // influence the comparison. Values the codec does not carry drop out on both sides.
    SMessageImage m;
    std::vector<SPropValue> values = ShallowValues(bag);
    m.props.Load(static_cast<ULONG>(values.size()), values.data());
    return EncodeMessage(m);
}

// Encoding the decoded message again and comparing the bytes covers all values at once. The single
// checks after it are still needed: a mistake made the same way in both directions would give
// equal bytes.
TEST(MessageCodec, RoundTripKeepsEveryTypeAndTheShape)
{
    SMessageImage m = RichMessage();
    std::vector<BYTE> bytes = EncodeMessage(m);
    SMessageImage back;
    ASSERT_EQ(DecodeMessage(bytes.data(), bytes.size(), back), DecodeError::None);
    // A value dropped while encoding would be missing from both byte forms, so only the count
    // shows it.
    EXPECT_EQ(back.props.Count(), m.props.Count());
    EXPECT_EQ(EncodeMessage(back), bytes);

    EXPECT_EQ(BagString(back.props, PR_SUBJECT), "Grüße");
    const SPropValue* bin = back.props.Find(PROP_TAG(PT_BINARY, 0x600B));
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(bin->Value.bin.cb, 5u);
    // Index 3 lies behind the zero byte at index 0, out of reach for a copy that stops at a zero.
    EXPECT_EQ(bin->Value.bin.lpb[3], 0xFF);
    const SPropValue* w = back.props.Find(PROP_TAG(PT_UNICODE, 0x600A));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::u16string(w->Value.lpszW), u"w\u00e9de");
    const SPropValue* mv = back.props.Find(PROP_TAG(PT_MV_LONG, 0x6010));
    ASSERT_NE(mv, nullptr);
    ASSERT_EQ(mv->Value.MVl.cValues, 3u);
    EXPECT_EQ(mv->Value.MVl.lpl[1], -2);
    const SPropValue* mvs = back.props.Find(PROP_TAG(PT_MV_STRING8, 0x6012));
    ASSERT_NE(mvs, nullptr);
    ASSERT_EQ(mvs->Value.MVszA.cValues, 2u);
    EXPECT_STREQ(mvs->Value.MVszA.lppszA[0], "one");
    EXPECT_STREQ(mvs->Value.MVszA.lppszA[1], "");
    const SPropValue* g = back.props.Find(PROP_TAG(PT_CLSID, 0x600D));
    ASSERT_NE(g, nullptr);
    // Byte 15 is the last of the GUID's 16, so a copy that is too short shows here.
    EXPECT_EQ(reinterpret_cast<const BYTE*>(g->Value.lpguid)[15], 0xA5);
    const SPropValue* d = back.props.Find(PROP_TAG(PT_DOUBLE, 0x6004));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Value.dbl, -2.25e100);

    ASSERT_EQ(back.recipients.size(), 2u);
    EXPECT_EQ(BagString(back.recipients[1], PR_DISPLAY_NAME), "Bob");
    ASSERT_EQ(back.attachments.size(), 2u);
    EXPECT_EQ(BagBinary(back.attachments[0].props, PR_ATTACH_DATA_BIN),
        (std::vector<BYTE> { 'd', 'a', 't', 'a', 0 }));
    EXPECT_FALSE(back.attachments[0].embedded);
    ASSERT_TRUE(back.attachments[1].embedded);
    EXPECT_EQ(BagString(back.attachments[1].embedded->props, PR_SUBJECT), "inner");
    EXPECT_EQ(BagString(back.attachments[1].embedded->recipients.at(0), PR_DISPLAY_NAME), "Cy");
}

// The decoder refuses PT_OBJECT as a bad type, so the encoder has to leave such a value out;
// otherwise one of them would make the whole message unreadable. The remaining count of 1 is the
// subject.
TEST(MessageCodec, LeavesOutValuesItDoesNotCarry)
{
    SMessageImage m;
    SPropValue v {};
    v.ulPropTag = PROP_TAG(PT_OBJECT, 0x3701);
    m.props.Set(v);
    BagSetString(m.props, PR_SUBJECT, "s");
    std::vector<BYTE> bytes = EncodeMessage(m);
    SMessageImage back;
    ASSERT_EQ(DecodeMessage(bytes.data(), bytes.size(), back), DecodeError::None);
    EXPECT_EQ(back.props.Count(), 1u);
    EXPECT_EQ(Bytes(back.props), Bytes(m.props));
}

// Byte-level builder for hand-made inputs.
struct Raw {
    // The bytes so far. Each method appends and returns the object, so an input can be written as
    // one chain in the order of its fields.
    std::vector<BYTE> b;
    Raw& u8(BYTE v)
    {
        b.push_back(v);
        return *this;
    }
    // Low byte first: 0x1234 becomes 34 12, and u32, which is built on this, turns 0x8004010F into
    // 0F 01 04 80.
    Raw& u16(WORD v) { return u8(v & 0xFF).u8(v >> 8); }
    Raw& u32(ULONG v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // Appends the characters alone, with neither a length nor a terminator. Callers write the
    // length themselves, which lets a test state a wrong one.
    Raw& str(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Raw& raw(const Raw& r)
    {
        b.insert(b.end(), r.b.begin(), r.b.end());
        return *this;
    }
    // Wraps b as the body of a message with the given version and reserved word.
    std::vector<BYTE> framed(WORD version = 1, WORD reserved = 0, long extra = 0) const
    {
        // The header is 12 bytes: magic, version, reserved word and the size of the body. extra
        // changes the stated size without adding bytes, so framed(1, 0, 1) on the 12-byte empty
        // body states 13. The body itself is not changed and can be framed again with another
        // version.
        Raw h;
        h.str("TLVM").u16(version).u16(reserved).u32(static_cast<ULONG>(b.size() + extra));
        h.b.insert(h.b.end(), b.begin(), b.end());
        return h.b;
    }
};

// A message body with one property (tag and value bytes given), no recipients, no attachments.
Raw OneProp(ULONG tag, const Raw& value)
{
    // The leading 1 is the property count and the two zeros at the end are the recipient and
    // attachment counts. The value is appended unchecked, so it may be malformed.
    Raw r;
    r.u32(1).u32(tag);
    r.b.insert(r.b.end(), value.b.begin(), value.b.end());
    return r.u32(0).u32(0);
}

Raw EmptyBody()
{
    // Three counts of zero, for properties, recipients and attachments: the smallest valid body,
    // 12 bytes long.
    return Raw().u32(0).u32(0).u32(0);
}

std::vector<BYTE> Nested(int depth)
{
    // props(0), recipients(0), one attachment with props(0) and an embedded message ... innermost plain.
    Raw r;
    // Each level takes 17 bytes, four counts and the flag 1 that says an embedded message follows.
    // Depth 2 gives 34 bytes and then the 12 of the innermost message. As each level has a single
    // attachment, nothing has to be closed afterwards.
    for (int i = 0; i < depth; ++i)
        r.u32(0).u32(0).u32(1).u32(0).u8(1);
    r.u32(0).u32(0).u32(0);
    return r.framed();
}

TEST(MessageCodec, RefusesMalformedInput)
{
    std::vector<BYTE> good = EncodeMessage(RichMessage());
    // The header of this one still states the full body, so it is already refused by comparing
    // that size with the input.
    std::vector<BYTE> cut = good;
    cut.resize(good.size() - 3);
    // The header's count matches the cut body, so the body itself runs out.
    std::vector<BYTE> cutBody(good.begin(), good.end() - 3);
    // The size of the body stands at offset 8, behind the magic and two words, and does not
    // include the 12 bytes of the header itself.
    ULONG cb = static_cast<ULONG>(cutBody.size() - 12);
    std::memcpy(cutBody.data() + 8, &cb, 4);

    // Each input breaks one rule and is well formed up to that point, so the expected error
    // belongs to that rule. The counts far beyond the input, such as 0x10000000 properties with no
    // bytes behind them, must end as Truncated and not as an attempt to make room for them. The
    // repeated property is written once as PR_SUBJECT and once by its type and id 0x0037, which is
    // the same tag.
    struct Case {
        const char* name;
        std::vector<BYTE> input;
        DecodeError expected;
    } cases[] = {
        { "empty", {}, DecodeError::Truncated },
        { "magic prefix only", Raw().str("TLV").b, DecodeError::Truncated },
        { "other magic", Raw().str("XLVM").u16(1).u16(0).u32(0).b, DecodeError::BadMagic },
        { "header without body count", Raw().str("TLVM").u16(1).u16(0).b, DecodeError::Truncated },
        { "newer version", EmptyBody().framed(kMessageCodecVersion + 1), DecodeError::NewerVersion },
        { "version zero", EmptyBody().framed(0), DecodeError::BadHeader },
        { "reserved word set", EmptyBody().framed(1, 7), DecodeError::BadHeader },
        { "body count beyond input", EmptyBody().framed(1, 0, 1), DecodeError::Truncated },
        { "bytes after body count",
            [] {
                // The header states 12 bytes of body and 13 follow.
                auto v = EmptyBody().framed();
                v.push_back(0);
                return v;
            }(),
            DecodeError::TrailingBytes },
        { "whole message cut", cut, DecodeError::Truncated },
        { "body cut inside a value", cutBody, DecodeError::Truncated },
        { "property count beyond input", Raw().u32(0x10000000).framed(), DecodeError::Truncated },
        { "string length beyond input", OneProp(PR_SUBJECT, Raw().u32(1000).str("ab")).framed(),
            DecodeError::Truncated },
        { "string with a NUL byte", OneProp(PR_SUBJECT, Raw().u32(3).str("a").u8(0).str("b")).framed(),
            DecodeError::BadValue },
        { "unicode with a NUL unit", OneProp(PROP_TAG(PT_UNICODE, 0x6000), Raw().u32(1).u16(0)).framed(),
            DecodeError::BadValue },
        { "boolean of 2", OneProp(PROP_TAG(PT_BOOLEAN, 0x6000), Raw().u16(2)).framed(),
            DecodeError::BadValue },
        { "error value", OneProp(PROP_TAG(PT_ERROR, 0x6000), Raw().u32(0x8004010F)).framed(),
            DecodeError::BadType },
        { "object value", OneProp(PROP_TAG(PT_OBJECT, 0x6000), Raw()).framed(), DecodeError::BadType },
        { "unknown type", OneProp(PROP_TAG(0x0099, 0x6000), Raw().u32(0)).framed(), DecodeError::BadType },
        { "multi-valued boolean", OneProp(PROP_TAG(MV_FLAG | PT_BOOLEAN, 0x6000), Raw().u32(0)).framed(),
            DecodeError::BadType },
        { "instance flag", OneProp(PROP_TAG(MV_INSTANCE | PT_MV_LONG, 0x6000), Raw().u32(0)).framed(),
            DecodeError::BadType },
        { "array count beyond input",
            OneProp(PROP_TAG(PT_MV_LONG, 0x6000), Raw().u32(0x40000000).u32(1)).framed(),
            DecodeError::Truncated },
        { "same property twice",
            Raw()
                .u32(2)
                .u32(PR_SUBJECT)
                .u32(1)
                .str("a")
                .u32(PROP_TAG(PT_STRING8, 0x0037))
                .u32(0)
                .u32(0)
                .u32(0)
                .framed(),
            DecodeError::DuplicateProperty },
        { "recipient count beyond input", Raw().u32(0).u32(5).framed(), DecodeError::Truncated },
        { "attachment count beyond input", Raw().u32(0).u32(0).u32(9).u32(0).framed(),
            DecodeError::Truncated },
        { "embedding flag of 2", Raw().u32(0).u32(0).u32(1).u32(0).u8(2).framed(), DecodeError::BadValue },
        { "embedded message missing", Raw().u32(0).u32(0).u32(1).u32(0).u8(1).framed(),
            DecodeError::Truncated },
        { "nested too deep", Nested(kMaxEmbeddingDepth + 1), DecodeError::TooDeep },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SMessageImage m;
        // The target starts with a property so that the count of 0 below proves something: a
        // refused input must leave the target empty, with neither its old content nor a partly
        // decoded message.
        BagSetString(m.props, PR_SUBJECT, "left over");
        EXPECT_EQ(DecodeMessage(c.input.data(), c.input.size(), m), c.expected) << c.name;
        EXPECT_EQ(m.props.Count(), 0u) << c.name;
    }
    // The limit is inclusive: kMaxEmbeddingDepth levels decode, and one more is the TooDeep case
    // in the table above.
    SMessageImage deepest;
    std::vector<BYTE> ok = Nested(kMaxEmbeddingDepth);
    EXPECT_EQ(DecodeMessage(ok.data(), ok.size(), deepest), DecodeError::None);
}

// A message whose first attachment's data is in the spool and whose embedded message has a second
// such attachment.
SMessageImage SpooledMessage()
{
    SMessageImage m;
    BagSetString(m.props, PR_SUBJECT, "spooled");
    m.attachments.emplace_back();
    BagSetLong(m.attachments.back().props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    BagSetString(m.attachments.back().props, PR_ATTACH_FILENAME, "big.bin");
    // The size does not fit in 32 bits, so both halves have to be carried. No such file exists:
    // the codec handles the reference alone and does not look into the spool.
    m.attachments.back().content = SContentRef { std::string(32, 'a'), 0x123456789ULL };
    m.attachments.emplace_back();
    BagSetLong(m.attachments.back().props, PR_ATTACH_METHOD, ATTACH_EMBEDDED_MSG);
    m.attachments.back().embedded = std::make_unique<SMessageImage>();
    SMessageImage& inner = *m.attachments.back().embedded;
    inner.attachments.emplace_back();
    // The name differs from the outer one because a message that names the same content twice is
    // refused on decoding.
    inner.attachments.back().content = SContentRef { "0123456789abcdef0123456789abcdef", 70000 };
    return m;
}

// Checks the outer and the nested reference, and the version in the header, which rises to 2 for
// this message and stays at 1 for one without references.
TEST(MessageCodec, ContentReferencesRoundTripAndOnlyThemNeedTheNewVersion)
{
    SMessageImage m = SpooledMessage();
    // Data left in the bag of a spooled attachment is not carried: the reference stands for it.
    BagSetBinary(m.attachments[0].props, PR_ATTACH_DATA_BIN, { 1, 2, 3 });
    // The decoder refuses data beside a reference, so if the encoder wrote both, its own output
    // could not be read back.
    std::vector<BYTE> bytes = EncodeMessage(m);
    ASSERT_GE(bytes.size(), 12u);
    // The version is the word at offset 4, low byte first; the size check before this makes both
    // bytes readable.
    EXPECT_EQ(bytes[4] | (bytes[5] << 8), 2);
    SMessageImage back;
    ASSERT_EQ(DecodeMessage(bytes.data(), bytes.size(), back), DecodeError::None);
    ASSERT_EQ(back.attachments.size(), 2u);
    ASSERT_TRUE(back.attachments[0].content);
    EXPECT_EQ(back.attachments[0].content->name, std::string(32, 'a'));
    EXPECT_EQ(back.attachments[0].content->cb, 0x123456789ULL);
    EXPECT_FALSE(back.attachments[0].props.Find(PR_ATTACH_DATA_BIN));
    EXPECT_EQ(BagString(back.attachments[0].props, PR_ATTACH_FILENAME), "big.bin");
    ASSERT_TRUE(back.attachments[1].embedded);
    ASSERT_TRUE(back.attachments[1].embedded->attachments.at(0).content);
    EXPECT_EQ(back.attachments[1].embedded->attachments[0].content->cb, 70000u);
    EXPECT_EQ(EncodeMessage(back), bytes);

    // Without references the message stays in the first version, which older readers take.
    std::vector<BYTE> plain = EncodeMessage(RichMessage());
    // Bytes 4 and 5 again, now of a message that has plain data and an embedded message but no
    // content reference.
    EXPECT_EQ(plain[4] | (plain[5] << 8), 1);
}

// Queued messages of versions 1 and 2 number PR_ATTACH_NUM 0x3706; they decode with the
// standard number, and only a message that has a property of either number is written as version 3.
TEST(MessageCodec, OldTagNumbersDecodeToTheStandardOnes)
{
    // This is 0x37060003, while PR_ATTACH_NUM appears below as 0x0E210003; both have the low word
    // 3 of PT_LONG.
    const ULONG kOld = PROP_TAG(PT_LONG, 0x3706);
    auto longValue = [](ULONG v) { return Raw().u32(v); };
    // Message props of the given values (tag, number), no recipients, one plain attachment with
    // the same props.
    auto body = [&](std::vector<std::pair<ULONG, ULONG>> props) {
        // The same property set is written for the message and for its attachment, so one input
        // shows whether the tags are changed in both places. The final 0 marks an attachment with
        // neither an embedded message nor a reference.
        Raw set;
        set.u32(static_cast<ULONG>(props.size()));
        for (auto [tag, v] : props)
            set.u32(tag).raw(longValue(v));
        return Raw().raw(set).u32(0).u32(1).raw(set).u8(0);
    };
    // Turns a bag into text such as 0E210003=7, so that a failure prints the tags. Reading Value.l
    // is right only because the bags here hold PT_LONG values alone. The expected lists are in
    // ascending order of tags, whatever the order in the input.
    auto values = [](const tlv::mapi::PropBag& bag) {
        std::vector<std::string> out;
        for (ULONG tag : bag.Tags()) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%08lX=%ld", static_cast<unsigned long>(tag),
                static_cast<long>(bag.Find(tag)->Value.l));
            out.push_back(buf);
        }
        return out;
    };
    // In versions 1 and 2 the old number becomes the new one: 9 under the new and 7 under the old
    // end as the single value 7. In version 3 the two are different properties, so the same pair
    // keeps both values.
    const struct {
        const char* name;
        std::vector<BYTE> input;
        std::vector<std::string> expected; // of the message and of its attachment
    } cases[] = {
        { "version 1", body({ { kOld, 7 } }).framed(1), { "0E210003=7" } },
        { "version 2", body({ { kOld, 7 } }).framed(2), { "0E210003=7" } },
        { "the old number wins over a value under the new one",
            body({ { PR_ATTACH_NUM, 9 }, { kOld, 7 } }).framed(1), { "0E210003=7" } },
        { "a value under the new number alone stays", body({ { PR_ATTACH_NUM, 9 } }).framed(1),
            { "0E210003=9" } },
        { "version 3 is read as it is", body({ { kOld, 7 }, { PR_ATTACH_NUM, 9 } }).framed(3),
            { "0E210003=9", "37060003=7" } },
    };
    for (const auto& c : cases) {
        SMessageImage m;
        ASSERT_EQ(DecodeMessage(c.input.data(), c.input.size(), m), DecodeError::None) << c.name;
        EXPECT_EQ(values(m.props), c.expected) << c.name;
        ASSERT_EQ(m.attachments.size(), 1u) << c.name;
        EXPECT_EQ(values(m.attachments[0].props), c.expected) << c.name;
    }

    // Gives -1 for output too short to hold a version, which matches none of the expected numbers.
    auto version = [](const SMessageImage& m) {
        std::vector<BYTE> bytes = EncodeMessage(m);
        return bytes.size() >= 6 ? bytes[4] | (bytes[5] << 8) : -1;
    };
    SMessageImage plain;
    BagSetString(plain.props, PR_SUBJECT, "s");
    EXPECT_EQ(version(plain), 1);
    // The property sits inside an embedded message. There is one version for the whole input, so a
    // property at any depth has to raise it.
    SMessageImage withNum;
    withNum.attachments.emplace_back();
    withNum.attachments[0].embedded = std::make_unique<SMessageImage>();
    BagSetLong(withNum.attachments[0].embedded->props, PR_ATTACH_NUM, 3);
    EXPECT_EQ(version(withNum), 3);
    // Written as version 1 or 2, this property would be renumbered on reading. Version 3 is what
    // lets it come back under its own tag, as the last check shows.
    SMessageImage withOld;
    BagSetLong(withOld.props, kOld, 3);
    EXPECT_EQ(version(withOld), 3);
    std::vector<BYTE> bytes = EncodeMessage(withOld);
    SMessageImage back;
    ASSERT_EQ(DecodeMessage(bytes.data(), bytes.size(), back), DecodeError::None);
    EXPECT_EQ(values(back.props), std::vector<std::string> { "37060003=3" });
}

TEST(MessageCodec, RefusesMalformedContentReferences)
{
    // The layout of a reference: the low half of the size, the high half, one byte for the length
    // of the name, then the name. A size of 0x8000000000000000 is written as seven zero bytes and
    // 80.
    auto ref = [](ULONGLONG cb, const std::string& name) {
        Raw r;
        r.u32(static_cast<ULONG>(cb)).u32(static_cast<ULONG>(cb >> 32)).u8(static_cast<BYTE>(name.size()));
        return r.str(name);
    };
    // No props, no recipients, one attachment with the given props bytes, kind 2 and the reference.
    auto oneRef = [](const Raw& props, const Raw& reference) {
        return Raw().u32(0).u32(0).u32(1).raw(props).u8(2).raw(reference);
    };
    const std::string good(32, 'c');
    const Raw noProps = Raw().u32(0);
    // The two references share the name but state different sizes, 5 and 6; the repeated name
    // alone is enough to refuse them.
    Raw twoRefs = Raw().u32(0).u32(0).u32(2).u32(0).u8(2).raw(ref(5, good)).u32(0).u8(2).raw(ref(6, good));
    // One binary property of length 1 holding the byte 9, valid by itself and wrong only next to a
    // reference.
    const Raw dataProp = Raw().u32(1).u32(PR_ATTACH_DATA_BIN).u32(1).u8(9);

    // The well-formed case comes first and shows that the builders produce valid input, so the
    // others fail for the one thing they change. Names must be exactly 32 characters: 31 and 33
    // are refused. The name with a NUL has the right length, so its characters must be checked
    // too, and upper-case digits do not pass. The refused size is the first that no longer fits a
    // signed 64-bit offset.
    struct Case {
        const char* name;
        std::vector<BYTE> input;
        DecodeError expected;
    } cases[] = {
        { "well formed", oneRef(noProps, ref(5, good)).framed(2), DecodeError::None },
        { "in the first version", oneRef(noProps, ref(5, good)).framed(1), DecodeError::BadValue },
        { "unknown attachment kind", Raw().u32(0).u32(0).u32(1).u32(0).u8(3).framed(2),
            DecodeError::BadValue },
        { "name too short", oneRef(noProps, ref(5, std::string(31, 'c'))).framed(2),
            DecodeError::BadReference },
        { "name too long", oneRef(noProps, ref(5, std::string(33, 'c'))).framed(2),
            DecodeError::BadReference },
        { "upper-case name", oneRef(noProps, ref(5, std::string(32, 'C'))).framed(2),
            DecodeError::BadReference },
        { "name leaving the spool", oneRef(noProps, ref(5, "../../../../../../../../etc/passwd")).framed(2),
            DecodeError::BadReference },
        { "name with a NUL", oneRef(noProps, ref(5, std::string(31, 'c') + '\0')).framed(2),
            DecodeError::BadReference },
        { "size beyond a file offset", oneRef(noProps, ref(0x8000000000000000ULL, good)).framed(2),
            DecodeError::BadReference },
        { "same name twice", twoRefs.framed(2), DecodeError::BadReference },
        { "data beside the reference", oneRef(dataProp, ref(5, good)).framed(2), DecodeError::BadReference },
        { "name cut", oneRef(noProps, Raw().u32(5).u32(0).u8(32).str("abc")).framed(2),
            DecodeError::Truncated },
        { "size cut", oneRef(noProps, Raw().u32(5)).framed(2), DecodeError::Truncated },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SMessageImage m;
        DecodeError e = DecodeMessage(c.input.data(), c.input.size(), m);
        EXPECT_EQ(e, c.expected) << c.name;
        // Ties the target to the result in both directions: an attachment is there after success,
        // and none is left after a refusal, even one found late in the input.
        EXPECT_EQ(m.attachments.empty(), e != DecodeError::None) << c.name;
    }
}

// Cuts at every length from 0 up to one byte short of the whole. The two messages bring both the
// plain form and the one with references. Which error is given does not matter here, only that no
// cut passes for a complete message.
TEST(MessageCodec, EveryPrefixOfAMessageIsRefused)
{
    for (const SMessageImage& message : { RichMessage(), SpooledMessage() }) {
        std::vector<BYTE> good = EncodeMessage(message);
        for (size_t n = 0; n < good.size(); ++n) {
            SMessageImage m;
            EXPECT_NE(DecodeMessage(good.data(), n, m), DecodeError::None) << n;
        }
    }
}

} // namespace
} // namespace tlv::mapi::postoffice
