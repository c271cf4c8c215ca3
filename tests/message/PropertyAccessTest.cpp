// The message document's property accessors against real messages of the store: defaults for
// absent properties and other types, dates in the message's own time whatever the time zone, the
// save-copy flag, empty texts, and the failure traces.
#include "MessageFixture.h"
#include "diagnostics/DEBUG.h"

#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

// The FILETIME of a UTC date and time (100-nanosecond steps since 1601).
FILETIME FileTimeOf(int year, int month, int day, int hour, int minute, int second)
{
    // Days since 1970-01-01 of a proleptic Gregorian date.
    int y = year - (month <= 2 ? 1 : 0);
    // A 400-year cycle holds a fixed number of days, so the cycle is split off first. Subtracting
    // 399 from a negative year makes the integer division round down instead of towards zero.
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    // The year is counted from 1 March, which puts a leap day at its very end, so no month needs a
    // leap-year test. March becomes month 0 and February month 11, and January and February belong
    // to the year before, as y already allows for.
    int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 the days from 1 March of year 0 to
    // 1970-01-01. For 7 March 1994, era is 4, yoe 394, doy 6 and doe 143911, which gives 584388 +
    // 143911 - 719468 = 8831 days.
    long long days = static_cast<long long>(era) * 146097 + doe - 719468;
    // The constant added is the number of seconds from 1601 to 1970. A date before 1970 gives a
    // negative count, which wraps when cast to unsigned and wraps back in this addition, so dates
    // from 1601 on come out right.
    unsigned long long seconds
        = static_cast<unsigned long long>(days * 86400 + hour * 3600 + minute * 60 + second) + 11644473600ULL;
    unsigned long long ticks = seconds * 10000000ULL;
    // A FILETIME keeps its 64 bits as two halves, the low one first.
    return FILETIME { DWORD(ticks & 0xFFFFFFFF), DWORD(ticks >> 32) };
}

// Holds one document at a time for the tests below; each call of Doc replaces it.
class PropertyAccessTest : public MessageTest {
protected:
    void TearDown() override
    {
        // The document goes before the base fixture is taken down, while everything its message
        // may depend on is still there.
        delete m_pDoc;
        MessageTest::TearDown();
    }
    // A document holding pMsg (it takes the reference over).
    CMessageDoc* Doc(IMessage* pMsg)
    {
        // Pointers from an earlier call of Doc are dead after this, so a test must take the new
        // return value. The argument has already been evaluated by then, so a message passed as
        // Doc(Reopen(eid)) is opened while the old document still exists.
        delete m_pDoc;
        m_pDoc = new CMessageDoc;
        m_pDoc->m_pMsg = pMsg;
        return m_pDoc;
    }
    CMessageDoc* m_pDoc = nullptr;
};

TEST_F(PropertyAccessTest, AbsentPropertiesGiveTheDefaultsAndGetPropsWarning)
{
    CMessageDoc* pDoc = Doc(NewMessage());
    // Filled beforehand, so that an accessor which returns the warning but leaves its output
    // untouched is caught.
    CString str = "left over";
    HRESULT hr = pDoc->GetStringProp(PR_SUBJECT, &str);
    EXPECT_EQ(hr, MAPI_W_ERRORS_RETURNED);
    EXPECT_STREQ(str, "");
    str = "left over";
    EXPECT_EQ(pDoc->GetDateProp(PR_MESSAGE_DELIVERY_TIME, &str), MAPI_W_ERRORS_RETURNED);
    EXPECT_STREQ(str, "");
    // 7 is neither a default nor a value in the store, so the zeros expected below must have been
    // written by the accessors.
    int b = 7, n = 7;
    LONG l = 7;
    EXPECT_EQ(pDoc->GetBoolProp(PR_READ_RECEIPT_REQUESTED, &b), MAPI_W_ERRORS_RETURNED);
    EXPECT_EQ(pDoc->GetIntProp(PR_PRIORITY, &n), MAPI_W_ERRORS_RETURNED);
    EXPECT_EQ(pDoc->GetLongProp(PR_IMPORTANCE, &l), MAPI_W_ERRORS_RETURNED);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(l, 0);
    EXPECT_FALSE(pDoc->GetSaveCopyFlag());
    // A warning is no failure: nothing is traced.
    EXPECT_TRUE(TraceLines().empty());
}

TEST_F(PropertyAccessTest, AValueOfAnotherTypeGivesTheDefaultAndTheStatusOfGetProps)
{
    // A report request stored as a number, and two properties of the message's own range stored
    // with a type other than the one the reader asks for.
    const ULONG ulBoolAsLong = CHANGE_PROP_TYPE(PR_READ_RECEIPT_REQUESTED, PT_LONG);
    // A property tag has the identifier in its upper 16 bits and the type in its lower 16, so the
    // same identifier can be asked for under another type.
    const ULONG ulLongAsString = PROP_TAG(PT_STRING8, 0x6701);
    const ULONG ulStringAsBool = PROP_TAG(PT_BOOLEAN, 0x6702);
    IMessage* pMsg = NewMessage(
        { LongValue(ulBoolAsLong, 1), StringValue(ulLongAsString, "2"), BoolValue(ulStringAsBool, true) });
    CMessageDoc* pDoc = Doc(pMsg);

    // Asks the message itself for a single tag. The accessors are compared with this answer and
    // not with a fixed code, because they are expected to hand on whatever status GetProps gives
    // for a mismatched type.
    auto statusOf = [&](ULONG ulPropTag) {
        SizedSPropTagArray(1, tags) = { 1, { ulPropTag } };
        ULONG c = 0;
        LPSPropValue pval = nullptr;
        HRESULT hr = pMsg->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, &pval);
        // The array that GetProps allocates belongs to the caller. Only the status is wanted, so
        // the array is freed at once.
        MAPIFreeBuffer(pval);
        return hr;
    };
    int b = 7, n = 7;
    CString str = "left over";
    EXPECT_EQ(pDoc->GetBoolProp(PR_READ_RECEIPT_REQUESTED, &b), statusOf(PR_READ_RECEIPT_REQUESTED));
    // Same identifier as the stored text, but with the number type in the low half of the tag.
    const ULONG ulAsLong = CHANGE_PROP_TYPE(ulLongAsString, PT_LONG);
    const ULONG ulAsString = CHANGE_PROP_TYPE(ulStringAsBool, PT_STRING8);
    EXPECT_EQ(pDoc->GetIntProp(ulAsLong, &n), statusOf(ulAsLong));
    EXPECT_EQ(pDoc->GetStringProp(ulAsString, &str), statusOf(ulAsString));
    EXPECT_EQ(b, 0);
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(str, "");
}

TEST_F(PropertyAccessTest, ValuesWrittenAreReadBackAndLastOnceSaved)
{
    CMessageDoc* pDoc = Doc(NewMessage({}, false));
    ASSERT_EQ(pDoc->SetStringProp(PR_SUBJECT, "Quarterly figures"), S_OK);
    ASSERT_EQ(pDoc->SetStringProp(PR_BODY, ""), S_OK);
    ASSERT_EQ(pDoc->SetBoolProp(PR_READ_RECEIPT_REQUESTED, TRUE), S_OK);
    // Only the low 16 bits of a boolean are written.
    ASSERT_EQ(pDoc->SetBoolProp(PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, 0x10000), S_OK);
    ASSERT_EQ(pDoc->SetIntProp(PR_PRIORITY, -1), S_OK);
    ASSERT_EQ(pDoc->SetLongProp(PR_IMPORTANCE, 2), S_OK);
    // Saved before the identifier is read, since a new message need not have one until its first
    // save. The reading below then goes through a freshly opened message, not the one written to.
    ASSERT_EQ(pDoc->m_pMsg->SaveChanges(0), S_OK);
    Bytes eid = EntryIdOf(pDoc->m_pMsg);

    pDoc = Doc(Reopen(eid));
    CString str;
    int b = 0, n = 0;
    LONG l = 0;
    EXPECT_EQ(pDoc->GetStringProp(PR_SUBJECT, &str), S_OK);
    EXPECT_STREQ(str, "Quarterly figures");
    // An empty text is an empty value, not a deleted property.
    EXPECT_EQ(RawProp(pDoc->m_pMsg, PR_BODY), std::make_pair(PR_BODY, std::string()));
    EXPECT_EQ(pDoc->GetStringProp(PR_BODY, &str), S_OK);
    EXPECT_STREQ(str, "");
    EXPECT_EQ(pDoc->GetBoolProp(PR_READ_RECEIPT_REQUESTED, &b), S_OK);
    EXPECT_EQ(b, TRUE);
    // b is TRUE from the read before, so FALSE here is really read. The value written was 0x10000,
    // whose low 16 bits are zero.
    EXPECT_EQ(pDoc->GetBoolProp(PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, &b), S_OK);
    EXPECT_EQ(b, FALSE);
    EXPECT_EQ(pDoc->GetIntProp(PR_PRIORITY, &n), S_OK);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(pDoc->GetLongProp(PR_IMPORTANCE, &l), S_OK);
    EXPECT_EQ(l, 2);
}

TEST_F(PropertyAccessTest, DatesReadInTheMessagesOwnTimeWhateverTheTimeZone)
{
    struct Case {
        const char* name;
        FILETIME ft;
        const char* text;
    } cases[] = {
        { "last second of 1994", FileTimeOf(1994, 12, 31, 23, 59, 59), "31/12/1994 23:59:59" },
        { "one-digit day padded with a blank", FileTimeOf(1994, 3, 7, 9, 5, 3), " 7/03/1994 09:05:03" },
        { "midnight of a leap day", FileTimeOf(2024, 2, 29, 0, 0, 0), "29/02/2024 00:00:00" },
    };
    // Behind UTC, ahead of it, and off by half an hour. A conversion to local time would show:
    // 31/12/1994 23:59:59 would become 01/01/1995 05:29:59 in Kolkata, and the leap-day midnight
    // 28/02/2024 16:00:00 in Los Angeles.
    const char* zones[] = { "UTC", "America/Los_Angeles", "Asia/Kolkata", "Pacific/Kiritimati" };
    const char* pszOldTZ = std::getenv("TZ");
    // Copied, because the setenv calls below may invalidate the text getenv points to. Afterwards
    // the old pointer is only tested for null.
    std::string strOldTZ = pszOldTZ ? pszOldTZ : "";
    for (const Case& c : cases) {
        SPropValue v {};
        v.ulPropTag = PR_MESSAGE_DELIVERY_TIME;
        v.Value.ft = c.ft;
        CMessageDoc* pDoc = Doc(NewMessage({ v }));
        for (const char* zone : zones) {
            SCOPED_TRACE(std::string(c.name) + " in " + zone);
            setenv("TZ", zone, 1);
            // Makes the C library take up the changed TZ before the date is read.
            tzset();
            CString str;
            EXPECT_EQ(pDoc->GetDateProp(PR_MESSAGE_DELIVERY_TIME, &str), S_OK);
            EXPECT_STREQ(str, c.text);
        }
    }
    // An unset TZ and an empty one mean different things, so the variable is removed if it was
    // absent at the start. The checks in the loops are EXPECTs, which do not leave the test, so a
    // mismatch cannot skip this.
    if (pszOldTZ)
        setenv("TZ", strOldTZ.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(PropertyAccessTest, TheSaveCopyFlagRoundTripsThroughTheSentMailIdentifier)
{
    // The flag is on when the property holds this identifier and off when it is empty; with no
    // identifier known the two states would look alike.
    ASSERT_GT(theApp.m_cbEntryIDSentMail, 0u);
    const BYTE* pbSent = reinterpret_cast<const BYTE*>(theApp.m_pEntryIDSentMail);
    const Bytes sentMail(pbSent, pbSent + theApp.m_cbEntryIDSentMail);

    CMessageDoc* pDoc = Doc(NewMessage({}, false));
    EXPECT_FALSE(pDoc->GetSaveCopyFlag());
    ASSERT_EQ(pDoc->SetSaveCopyFlag(TRUE), S_OK);
    EXPECT_TRUE(pDoc->GetSaveCopyFlag());
    EXPECT_EQ(BinaryProp(pDoc->m_pMsg, PR_SENTMAIL_ENTRYID), sentMail);

    ASSERT_EQ(pDoc->SetSaveCopyFlag(FALSE), S_OK);
    EXPECT_FALSE(pDoc->GetSaveCopyFlag());
    // Emptied, not deleted.
    EXPECT_EQ(RawProp(pDoc->m_pMsg, PR_SENTMAIL_ENTRYID).first, PR_SENTMAIL_ENTRYID);
    EXPECT_TRUE(BinaryProp(pDoc->m_pMsg, PR_SENTMAIL_ENTRYID).empty());

    // Both states survive a save and a reopening.
    for (BOOL fSaveCopy : { TRUE, FALSE }) {
        SCOPED_TRACE(fSaveCopy ? "on" : "off");
        // The first pass saves the flag on. The second turns it off on the reopened message, so
        // clearing a stored identifier is covered too.
        ASSERT_EQ(pDoc->SetSaveCopyFlag(fSaveCopy), S_OK);
        ASSERT_EQ(pDoc->m_pMsg->SaveChanges(0), S_OK);
        Bytes eid = EntryIdOf(pDoc->m_pMsg);
        pDoc = Doc(Reopen(eid));
        EXPECT_EQ(pDoc->GetSaveCopyFlag(), fSaveCopy);
        EXPECT_EQ(RawProp(pDoc->m_pMsg, PR_SENTMAIL_ENTRYID).first, PR_SENTMAIL_ENTRYID);
    }
}

TEST_F(PropertyAccessTest, AFailingWriteIsTracedAndReturned)
{
    IMessage* pWritable = NewMessage({ StringValue(PR_SUBJECT, "Kept") });
    Bytes eid = EntryIdOf(pWritable);
    pWritable->Release();
    IMessage* pMsg = nullptr;
    ULONG ulType = 0;
    // Opened with flags 0, so without MAPI_MODIFY: the message is read-only and the writes below
    // have to fail.
    ASSERT_EQ(theApp.m_pfldrInBox->OpenEntry(ULONG(eid.size()), (LPENTRYID)eid.data(), nullptr, 0, &ulType,
                  reinterpret_cast<LPUNKNOWN*>(&pMsg)),
        S_OK);
    CMessageDoc* pDoc = Doc(pMsg);

    struct Case {
        const char* name;
        std::function<HRESULT()> write;
    } cases[] = {
        { "string", [&] { return pDoc->SetStringProp(PR_SUBJECT, "Changed"); } },
        { "boolean", [&] { return pDoc->SetBoolProp(PR_READ_RECEIPT_REQUESTED, TRUE); } },
        { "number", [&] { return pDoc->SetIntProp(PR_PRIORITY, 1); } },
        { "save-copy flag", [&] { return pDoc->SetSaveCopyFlag(TRUE); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only the lines of this one case in the trace.
        ClearTrace();
        HRESULT hr = c.write();
        EXPECT_TRUE(FAILED(hr));
        CString strExpected;
        // The expected line is built from the status returned, so the test ties the trace to the
        // result without fixing which error the store gives.
        strExpected.Format(
            "SetProps returns 0x%08lX %s", ULONG(MAPI_SCODE(hr)), SzDecodeScodeFn(MAPI_SCODE(hr)));
        EXPECT_EQ(TraceLines(), std::vector<std::string> { std::string(strExpected) });
    }
    // Reading still works on the read-only message, and the failed write has left the subject
    // alone.
    CString str;
    EXPECT_EQ(pDoc->GetStringProp(PR_SUBJECT, &str), S_OK);
    EXPECT_STREQ(str, "Kept");
}

} // namespace
