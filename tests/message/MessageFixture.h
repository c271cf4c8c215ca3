// The fixture of the message document and form tests: the application object with a session on a
// scratch profile and its standard resources, and helpers that make real messages in the inbox
// and read their properties and recipients back.
#pragma once

#include "app/HeronFixture.h"
#include "message/MSGDOC.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

// One recipient as a test sees it: type, display name and whether it is resolved.
struct SRecip {
    LONG lType;
    std::string strName;
    bool fHasEntryId;
    bool operator==(const SRecip&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SRecip& r)
{
    return os << "{" << r.lType << ", " << r.strName << (r.fHasEntryId ? ", resolved}" : "}");
}

class MessageTest : public HeronTest {
protected:
    void SetUp() override
    {
        HeronTest::SetUp();
        LogonForApp();
        ASSERT_TRUE(HeronTestAccess::OpenStdMAPIResources(theApp));
        ClearTrace();
    }

    // A new message in the inbox with the given values (none: no property set), saved when
    // fSave. The caller owns the reference.
    static IMessage* NewMessage(std::vector<SPropValue> values = {}, bool fSave = true)
    {
        IMessage* pMsg = nullptr;
        EXPECT_EQ(theApp.m_pfldrInBox->CreateMessage(nullptr, 0, &pMsg), S_OK);
        if (!values.empty()) {
            LPSPropProblemArray pProblems = nullptr;
            EXPECT_EQ(pMsg->SetProps(ULONG(values.size()), values.data(), &pProblems), S_OK);
            EXPECT_EQ(pProblems, nullptr);
            MAPIFreeBuffer(pProblems);
        }
        if (fSave) {
            EXPECT_EQ(pMsg->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        }
        return pMsg;
    }

    static SPropValue StringValue(ULONG ulPropTag, const char* psz)
    {
        SPropValue v {};
        v.ulPropTag = ulPropTag;
        v.Value.lpszA = const_cast<char*>(psz);
        return v;
    }
    static SPropValue LongValue(ULONG ulPropTag, LONG l)
    {
        SPropValue v {};
        v.ulPropTag = ulPropTag;
        v.Value.l = l;
        return v;
    }
    static SPropValue BoolValue(ULONG ulPropTag, bool f)
    {
        SPropValue v {};
        v.ulPropTag = ulPropTag;
        v.Value.b = f ? 1 : 0;
        return v;
    }

    // The entry identifier of a saved message.
    static Bytes EntryIdOf(IMessage* pMsg) { return BinaryProp(pMsg, PR_ENTRYID); }

    // The message with this entry identifier, opened again from the inbox for writing.
    static IMessage* Reopen(const Bytes& eid)
    {
        IMessage* pMsg = nullptr;
        ULONG ulType = 0;
        EXPECT_EQ(theApp.m_pfldrInBox->OpenEntry(ULONG(eid.size()), (LPENTRYID)eid.data(), nullptr,
                      MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pMsg)),
            S_OK);
        return pMsg;
    }

    // One property as GetProps gives it back: its tag (PT_ERROR when absent) and, for strings,
    // its text.
    static std::pair<ULONG, std::string> RawProp(IMessage* pMsg, ULONG ulPropTag)
    {
        SizedSPropTagArray(1, tags) = { 1, { ulPropTag } };
        ULONG cValues = 0;
        LPSPropValue pval = nullptr;
        std::pair<ULONG, std::string> result { PR_NULL, "" };
        if (SUCCEEDED(pMsg->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &pval)) && cValues == 1) {
            result.first = pval->ulPropTag;
            if (PROP_TYPE(pval->ulPropTag) == PT_STRING8 && pval->Value.lpszA)
                result.second = pval->Value.lpszA;
            MAPIFreeBuffer(pval);
        }
        return result;
    }

    // The recipient table of pMsg in table order.
    static std::vector<SRecip> Recipients(IMessage* pMsg)
    {
        std::vector<SRecip> result;
        LPMAPITABLE ptbl = nullptr;
        EXPECT_EQ(pMsg->GetRecipientTable(0, &ptbl), S_OK);
        SizedSPropTagArray(3, cols) = { 3, { PR_RECIPIENT_TYPE, PR_DISPLAY_NAME, PR_ENTRYID } };
        EXPECT_EQ(ptbl->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
        LPSRowSet prws = nullptr;
        EXPECT_EQ(ptbl->QueryRows(1000, 0, &prws), S_OK);
        for (ULONG i = 0; prws && i < prws->cRows; ++i) {
            const SPropValue* pv = prws->aRow[i].lpProps;
            result.push_back({ pv[0].ulPropTag == PR_RECIPIENT_TYPE ? pv[0].Value.l : -1,
                pv[1].ulPropTag == PR_DISPLAY_NAME ? pv[1].Value.lpszA : "(none)",
                pv[2].ulPropTag == PR_ENTRYID });
        }
        if (prws)
            FreeRowSet(prws);
        ptbl->Release();
        return result;
    }
};
