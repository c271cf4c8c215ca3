// Values far beyond a page: a body of tens of MiB and a large binary property through SetProps and
// GetProps, and attachment data through its stream in chunks, come back whole and byte-identical
// after the store is closed and opened again. (A 2 GiB attachment is measured by bench_attach.)
#include "MapiStoreFixture.h"

#include <cstdint>
#include <cstring>

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// Deterministic bytes of one of two kinds: printable text (no NUL) or any byte value.
std::string Generated(std::size_t size, std::uint32_t seed, bool text)
{
    std::string s(size, '\0');
    std::uint32_t x = seed;
    for (char& c : s) {
        x = x * 1664525u + 1013904223u;
        std::uint8_t b = static_cast<std::uint8_t>(x >> 24);
        c = text ? static_cast<char>(b % 3 == 0 ? ' ' : 'a' + b % 26) : static_cast<char>(b);
    }
    return s;
}

class LargeValuesTest : public MapiStoreTest { };

TEST_F(LargeValuesTest, LargeValuesComeBackWhole)
{
    constexpr std::size_t MiB = 1024 * 1024;
    const std::string body = Generated(20 * MiB + 17, 1, true);
    const std::string blob = Generated(12 * MiB + 5, 2, false);
    const std::string data = Generated(40 * MiB + 3, 3, false);
    const ULONG kBigBinary = PROP_TAG(PT_BINARY, 0x6702);

    Ref<IMAPIFolder> f = MakeFolder(root.get(), "Large");
    std::string id;
    {
        Ref<IMessage> m;
        ASSERT_EQ(f->CreateMessage(nullptr, 0, m.put()), S_OK);
        SPropValue values[2] = { mapitest::Str(PR_BODY, body.c_str()), BinaryProp(kBigBinary, blob) };
        LPSPropProblemArray problems = nullptr;
        ASSERT_EQ(m->SetProps(2, values, &problems), S_OK);
        EXPECT_TRUE(!problems || problems->cProblem == 0) << "a value was refused";
        MAPIFreeBuffer(problems);

        Ref<IAttach> att;
        ULONG num = 0;
        ASSERT_EQ(m->CreateAttach(nullptr, 0, &num, att.put()), S_OK);
        Ref<IStream> stm;
        ASSERT_EQ(att->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, MAPI_CREATE | MAPI_MODIFY,
                      reinterpret_cast<LPUNKNOWN*>(stm.put())),
            S_OK);
        // Uneven pieces, as a caller copying from a file writes them.
        for (std::size_t at = 0; at < data.size();) {
            ULONG n = static_cast<ULONG>(std::min<std::size_t>(MiB + 3, data.size() - at));
            ULONG written = 0;
            ASSERT_EQ(stm->Write(data.data() + at, n, &written), S_OK);
            ASSERT_EQ(written, n);
            at += n;
        }
        stm.reset();
        ASSERT_EQ(att->SaveChanges(0), S_OK);
        ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        id = EntryIdOf(m.get());
    }
    // The staged data went into the store; nothing is left beside it.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_TRUE(e.path().filename().string().starts_with("store.tlvstore")) << e.path();

    Reopen();
    Ref<IMessage> back = OpenAs<IMessage>(store.get(), id);
    ASSERT_TRUE(back);
    struct Case {
        const char* name;
        ULONG tag;
        const std::string& expected;
    } cases[] = {
        { "a 20 MiB body", PR_BODY, body },
        { "a 12 MiB binary value", kBigBinary, blob },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneProp v = Get(back.get(), c.tag);
        ASSERT_EQ(v.hr, S_OK);
        EXPECT_EQ(v.s.size(), c.expected.size());
        EXPECT_TRUE(v.s == c.expected) << "the value changed";
    }
    EXPECT_GE(static_cast<std::size_t>(Get(back.get(), PR_MESSAGE_SIZE).l),
        body.size() + blob.size() + data.size());

    Ref<IMAPITable> atts;
    ASSERT_EQ(back->GetAttachmentTable(0, atts.put()), S_OK);
    auto rows = AllRows(atts.get(), { PR_ATTACH_NUM, PR_ATTACH_SIZE });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GE(static_cast<std::size_t>(rows[0][1].l), data.size());
    Ref<IAttach> att;
    ASSERT_EQ(back->OpenAttach(static_cast<ULONG>(rows[0][0].l), nullptr, 0, att.put()), S_OK);
    Ref<IStream> stm;
    ASSERT_EQ(
        att->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, 0, reinterpret_cast<LPUNKNOWN*>(stm.put())),
        S_OK);
    STATSTG stat {};
    ASSERT_EQ(stm->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, data.size());
    std::string chunk(MiB, '\0');
    std::size_t at = 0;
    bool same = true;
    for (;;) {
        ULONG n = 0;
        ASSERT_EQ(stm->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &n), S_OK);
        if (n == 0)
            break;
        same = same && at + n <= data.size() && std::memcmp(chunk.data(), data.data() + at, n) == 0;
        at += n;
    }
    EXPECT_EQ(at, data.size());
    EXPECT_TRUE(same) << "the attachment's data changed";
}

} // namespace
