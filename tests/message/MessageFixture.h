// The fixture of the message document and form tests: the application object with a session on a
// scratch profile and its standard resources, and helpers that make real messages in the inbox
// and read their properties and recipients back.
#pragma once

#include "app/HeronFixture.h"
#include "diagnostics/DEBUG.h"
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
        DropPendingMessages();
        LogonForApp();
        ASSERT_TRUE(HeronTestAccess::OpenStdMAPIResources(theApp));
        ClearTrace();
    }

    // An earlier test's main window posted WM_QUIT when it went; it would end this test's modal
    // loops at once.
    static void DropPendingMessages()
    {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) { }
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

    // Message boxes from now on are answered with these buttons in turn (then OK) and recorded
    // in m_boxes.
    void AnswerBoxes(std::vector<int> answers)
    {
        m_answers = std::move(answers);
        tlv::win::SetModalHook([this](HWND hwnd) {
            std::string text = tlv::win::GetMessageBoxText(hwnd);
            int id = IDOK;
            if (!m_answers.empty()) {
                id = m_answers.front();
                m_answers.erase(m_answers.begin());
            }
            if (tlv::win::PressMessageBoxButton(hwnd, id)) {
                m_boxes.push_back(text);
                return;
            }
            ++m_cDialogsCancelled;
            ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
    }

    // The number of messages in the inbox.
    static ULONG InboxCount()
    {
        LPMAPITABLE ptbl = nullptr;
        EXPECT_EQ(theApp.m_pfldrInBox->GetContentsTable(0, &ptbl), S_OK);
        ULONG c = 0;
        EXPECT_EQ(ptbl->GetRowCount(0, &c), S_OK);
        ptbl->Release();
        return c;
    }

    static ULONG MessageFlags(IMessage* pMsg)
    {
        SizedSPropTagArray(1, tags) = { 1, { PR_MESSAGE_FLAGS } };
        ULONG c = 0;
        LPSPropValue pval = nullptr;
        ULONG ul = 0;
        if (SUCCEEDED(pMsg->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, &pval))
            && pval[0].ulPropTag == PR_MESSAGE_FLAGS)
            ul = ULONG(pval[0].Value.l);
        MAPIFreeBuffer(pval);
        return ul;
    }

    // A one-off address-book identifier for a name and an address.
    static Bytes OneOff(const char* pszName, const char* pszAddress)
    {
        ULONG cb = 0;
        LPENTRYID peid = nullptr;
        EXPECT_EQ(theApp.m_pAdrBook->CreateOneOff(pszName, "SMTP", pszAddress, 0, &cb, &peid), S_OK);
        Bytes eid(reinterpret_cast<BYTE*>(peid), reinterpret_cast<BYTE*>(peid) + cb);
        MAPIFreeBuffer(peid);
        return eid;
    }
    static Bytes SelfId()
    {
        const BYTE* pb = reinterpret_cast<const BYTE*>(theApp.m_pEntryIDSelf);
        return Bytes(pb, pb + theApp.m_cbEntryIDSelf);
    }

    // Adds recipients of these types and names (with an entry identifier when one is given).
    struct SNewRecip {
        LONG lType;
        const char* pszName;
        Bytes eid;
    };
    static void AddRecips(IMessage* pMsg, const std::vector<SNewRecip>& recips)
    {
        for (const SNewRecip& r : recips) {
            SPropValue vals[3] {};
            vals[0].ulPropTag = PR_RECIPIENT_TYPE;
            vals[0].Value.l = r.lType;
            vals[1].ulPropTag = PR_DISPLAY_NAME;
            vals[1].Value.lpszA = const_cast<char*>(r.pszName);
            vals[2].ulPropTag = PR_ENTRYID;
            vals[2].Value.bin = { ULONG(r.eid.size()), const_cast<BYTE*>(r.eid.data()) };
            ADRLIST al {};
            al.cEntries = 1;
            al.aEntries[0].cValues = r.eid.empty() ? 2 : 3;
            al.aEntries[0].rgPropVals = vals;
            EXPECT_EQ(pMsg->ModifyRecipients(MODRECIP_ADD, &al), S_OK);
        }
    }

    // The failure trace line of a call that gave hr.
    static std::string FailureLine(const char* pszCall, HRESULT hr)
    {
        CString str;
        str.Format("%s returns 0x%08lX %s", pszCall, ULONG(MAPI_SCODE(hr)), SzDecodeScodeFn(MAPI_SCODE(hr)));
        return std::string(str);
    }

    std::vector<int> m_answers;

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
