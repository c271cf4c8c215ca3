// Tests of the X.400 header table and the status code table: every row read back as written, and
// the codes a server's status gives.
#include "mapi/mime/HeaderMap.h"
#include "mapi/mime/MimeProps.h"
#include "mapi/mime/StatusCodes.h"

#include <gtest/gtest.h>

#include <map>

namespace tlv::mapi::mime {
namespace {

using namespace postoffice;

// Takes each row of the table through X400Headers and back through ReadX400Headers, once for every
// value worth testing. As it is driven by the table itself, a new row of a known kind is covered
// without a change here.
TEST(HeaderMap, EveryRowReadsBackAsWritten)
{
    // Mail dates are whole seconds: 2 Jan 2020 00:00:00 UTC.
    unsigned long long t = (1577923200ULL + 11644473600ULL) * 10000000ULL;
    // A FILETIME counts units of 100 ns from 1601, which is 11644473600 seconds before the Unix
    // epoch: (1577923200 + 11644473600) * 10000000 = 132223968000000000. It is split into its low
    // and high 32 bits.
    FILETIME when { static_cast<DWORD>(t), static_cast<DWORD>(t >> 32) };
    for (const SHeaderField& f : X400HeaderFields()) {
        SCOPED_TRACE(f.name);
        std::vector<LONG> values;
        switch (f.kind) {
        case FieldKind::Token:
        case FieldKind::YesNo:
            for (const SFieldWord& w : f.words)
                values.push_back(w.value);
            break;
        case FieldKind::Presence:
            // A presence field can state just one value, the one its being there stands for, so
            // only that value is tried.
            values = { f.fValueWhenPresent ? 1 : 0 };
            break;
        case FieldKind::Time:
            // The 0 only makes the loop below run once; the value written is the time in when.
            values = { 0 };
            break;
        }
        for (LONG v : values) {
            SMessageImage m;
            if (f.kind == FieldKind::Time)
                BagSetTime(m.props, f.ulPropTag, when);
            else if (PROP_TYPE(f.ulPropTag) == PT_BOOLEAN)
                BagSetBool(m.props, f.ulPropTag, v != 0);
            else
                BagSetLong(m.props, f.ulPropTag, v);
            std::map<std::string, std::string> fields;
            for (auto& [name, value] : X400Headers(m))
                fields[name] = value;
            SMessageImage back;
            // The reader gets null for a header that was not written. The pointers it gets
            // otherwise lead into fields, which outlives the call.
            ReadX400Headers(
                [&](const char* name) { return fields.count(name) ? fields[name].c_str() : nullptr; }, back);
            // A token at its default value produces no header, so there is nothing to read back
            // and the comparison is skipped.
            if (f.kind == FieldKind::Token && v == f.omittedValue) {
                EXPECT_TRUE(fields.empty()) << "the default is not written";
                continue;
            }
            const SPropValue* a = m.props.Find(f.ulPropTag);
            const SPropValue* b = back.props.Find(f.ulPropTag);
            ASSERT_NE(b, nullptr) << v;
            if (f.kind == FieldKind::Time)
                EXPECT_EQ(0, memcmp(&a->Value.ft, &b->Value.ft, sizeof(FILETIME)));
            else if (PROP_TYPE(f.ulPropTag) == PT_BOOLEAN)
                EXPECT_EQ(a->Value.b != 0, b->Value.b != 0);
            else
                EXPECT_EQ(a->Value.l, b->Value.l);
        }
    }
}

TEST(HeaderMap, DispositionOptionsAskForWhatWasRequested)
{
    // A receipt alone is the default and needs no options, so an empty string must also parse back
    // as receipt and no non-receipt. Asking for a non-receipt alone leaves "displayed" out of the
    // list.
    struct Case {
        bool receipt, nonReceipt;
        const char* options;
    } cases[] = {
        { true, false, "" },
        { false, true, "X-Dispositions=optional,deleted" },
        { true, true, "X-Dispositions=optional,displayed,deleted" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DispositionOptions(c.receipt, c.nonReceipt), c.options);
        bool r = false, n = false;
        ParseDispositionOptions(c.options, r, n);
        EXPECT_EQ(r, c.receipt) << c.options;
        EXPECT_EQ(n, c.nonReceipt) << c.options;
    }
    // Both start as the opposite of what is expected, so the parser must set each of them. Options
    // that say nothing of dispositions count as a plain receipt request.
    bool r = false, n = true;
    ParseDispositionOptions("signed-receipt-protocol=optional,pkcs7-signature", r, n);
    EXPECT_TRUE(r);
    EXPECT_FALSE(n);
}

TEST(StatusCodes, StatusGivesReasonAndDiagnostic)
{
    // Text after a space is ignored, as in "5.1.4 ambiguous". An unlisted detail falls back on its
    // group, so 5.1.9 gives the same codes as 5.1.1; 5.9.9 ends with no diagnostic at all.
    struct Case {
        const char* status;
        LONG reason, diag;
    } cases[] = {
        { "5.1.1", MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_OR_NAME_UNRECOGNIZED },
        { "5.1.4 ambiguous", MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_OR_NAME_AMBIGUOUS },
        { "5.1.9", MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_OR_NAME_UNRECOGNIZED },
        { "5.2.2", MAPI_REASON_TRANSFER_FAILED, MAPI_DIAG_RECIPIENT_UNAVAILABLE },
        { "5.3.4", MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_CONTENT_TOO_LONG },
        { "4.4.7", MAPI_REASON_TRANSFER_FAILED, MAPI_DIAG_MAXIMUM_TIME_EXPIRED },
        { "5.6.1", MAPI_REASON_CONVERSION_NOT_PERFORMED, MAPI_DIAG_CONTENT_TYPE_UNSUPPORTED },
        { "5.7.1", MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_NO_BILATERAL_AGREEMENT },
        { "5.9.9", MAPI_REASON_TRANSFER_FAILED, MAPI_DIAG_NO_DIAGNOSTIC },
    };
    for (const Case& c : cases) {
        SStatusCode code;
        ASSERT_TRUE(ParseStatusCode(c.status, code)) << c.status;
        // The start value is one that no case expects, so a code left unset shows up. -1 would not
        // do, as that is MAPI_DIAG_NO_DIAGNOSTIC.
        LONG reason = -5, diag = -5;
        NdrCodesOf(code, reason, diag);
        EXPECT_EQ(reason, c.reason) << c.status;
        EXPECT_EQ(diag, c.diag) << c.status;
        // The status written for the codes gives the same diagnostic back.
        NdrCodesOf(StatusOfNdr(reason, diag), reason, diag);
        // Only the diagnostic is compared after the way back. Since 5.1.1 and 5.1.9 share their
        // codes, the exact status cannot be recovered from them.
        EXPECT_EQ(diag, c.diag) << c.status;
    }
    SStatusCode code;
    // In turn: nothing at all, a reply code without dots, a first digit of 3, a missing third
    // part, a letter directly after the last digit, and a first part that is not a number.
    for (const char* bad : { "", "550", "3.1.1", "5.1", "5.1.1x", "x.1.1" })
        EXPECT_FALSE(ParseStatusCode(bad, code)) << bad;
}

} // namespace
} // namespace tlv::mapi::mime
