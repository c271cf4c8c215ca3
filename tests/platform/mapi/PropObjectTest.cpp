// Tests of the property-bag base that providers build on: absent properties, PT_UNSPECIFIED,
// problem arrays, deletion, change tracking through SaveChanges, access and GetLastError.
#include "MapiTestSupport.h"

#include <cstring>

using namespace mapitest;

namespace {

// An object with one computed property (PR_OBJECT_TYPE) that refuses to have it set, and that
// records what SaveChanges was asked to persist.
class TestObject : public tlv::mapi::MAPIPropT<IMailUser> {
public:
    // Both lists are replaced, not appended to, by each save that succeeds, so a test sees just
    // what the latest successful SaveChanges was given.
    std::vector<ULONG> savedTags;
    std::vector<ULONG> deletedIds;
    // A test sets this to a failure code to make OnSaveChanges fail before it records anything;
    // the two lists above then keep their previous contents.
    HRESULT saveResult = S_OK;

protected:
    // Matches on the property identifier and leaves the type out, so a request with PT_UNSPECIFIED
    // is answered too. The answer carries the full PR_OBJECT_TYPE tag, whatever type was asked
    // for.
    HRESULT GetComputedProp(ULONG tag, LPVOID, LPSPropValue prop) override
    {
        if (PROP_ID(tag) != PROP_ID(PR_OBJECT_TYPE))
            return MAPI_E_NOT_FOUND;
        prop->ulPropTag = PR_OBJECT_TYPE;
        prop->Value.ul = MAPI_MAILUSER;
        return S_OK;
    }
    // Listing the tag here brings the computed property into GetPropList and into GetProps without
    // a tag list: two set properties then count as 3.
    void GetComputedTags(std::vector<ULONG>& tags) override { tags.push_back(PR_OBJECT_TYPE); }
    // The code returned for a value ends up as the scode of its entry in the problem array.
    SCODE CheckSetProp(const SPropValue& v) override
    {
        return PROP_ID(v.ulPropTag) == PROP_ID(PR_OBJECT_TYPE) ? MAPI_E_COMPUTED : S_OK;
    }
    HRESULT OnSaveChanges(ULONG) override
    {
        if (FAILED(saveResult))
            return saveResult;
        savedTags = Bag().ChangedTags();
        deletedIds = Bag().DeletedIds();
        return S_OK;
    }
    // Adds IID_IMailUser to what the base accepts; without the base call, the interfaces that only
    // the base knows would be refused.
    bool SupportsInterface(REFIID riid) const override
    {
        return IsEqualIID(riid, IID_IMailUser) || MAPIPropT::SupportsInterface(riid);
    }
};

// Owns the one reference that new gives and releases it on leaving the scope, also when an ASSERT
// ends the test early.
struct Obj {
    TestObject* p = new TestObject;
    ~Obj() { p->Release(); }
    void Set(std::initializer_list<SPropValue> values)
    {
        // Elements of an initializer_list are const, while SetProps takes a writable array, so
        // they are copied first.
        std::vector<SPropValue> v(values);
        // A failed ASSERT leaves only Set, not the calling test, which then carries on.
        ASSERT_EQ(p->SetProps(static_cast<ULONG>(v.size()), v.data(), nullptr), S_OK);
    }
};

TEST(PropObjectTest, AbsentPropertiesComeBackAsErrorsWithTheWarning)
{
    Obj o;
    o.Set({ Str(PR_DISPLAY_NAME, "Ann"), Long(PR_IMPORTANCE, 2) });
    Tags tags { PR_DISPLAY_NAME, PR_SUBJECT, PR_OBJECT_TYPE, PR_IMPORTANCE };
    ULONG c = 0;
    LPSPropValue v = nullptr;
    // One missing property out of four is enough to turn S_OK into the warning. The call still
    // succeeds, so v is filled and has to be freed.
    ASSERT_EQ(o.p->GetProps(tags.get(), 0, &c, &v), MAPI_W_ERRORS_RETURNED);
    ASSERT_EQ(c, 4u);
    EXPECT_EQ(v[0].ulPropTag, PR_DISPLAY_NAME);
    EXPECT_STREQ(v[0].Value.lpszA, "Ann");
    // The slot of a missing property stays in place with its identifier, but its type becomes
    // PT_ERROR and its value the reason. Positions in v therefore keep matching positions in tags.
    EXPECT_EQ(v[1].ulPropTag, CHANGE_PROP_TYPE(PR_SUBJECT, PT_ERROR));
    EXPECT_EQ(v[1].Value.err, MAPI_E_NOT_FOUND);
    EXPECT_EQ(v[2].Value.ul, MAPI_MAILUSER);
    EXPECT_EQ(v[3].Value.l, 2);
    MAPIFreeBuffer(v);

    Tags present { PR_DISPLAY_NAME, PR_OBJECT_TYPE };
    ASSERT_EQ(o.p->GetProps(present.get(), 0, &c, &v), S_OK) << "no warning when everything is there";
    MAPIFreeBuffer(v);
}

TEST(PropObjectTest, TypeMismatchAndUnspecifiedTypes)
{
    Obj o;
    o.Set({ Str(PR_SUBJECT, "Hello") });
    Tags tags { CHANGE_PROP_TYPE(PR_SUBJECT, PT_UNSPECIFIED), CHANGE_PROP_TYPE(PR_SUBJECT, PT_LONG) };
    ULONG c = 0;
    LPSPropValue v = nullptr;
    ASSERT_EQ(o.p->GetProps(tags.get(), 0, &c, &v), MAPI_W_ERRORS_RETURNED);
    EXPECT_EQ(v[0].ulPropTag, PR_SUBJECT) << "PT_UNSPECIFIED gets the stored type";
    EXPECT_STREQ(v[0].Value.lpszA, "Hello");
    EXPECT_EQ(v[1].ulPropTag, CHANGE_PROP_TYPE(PR_SUBJECT, PT_ERROR))
        << "a value counts only with the asked tag";
    MAPIFreeBuffer(v);
}

TEST(PropObjectTest, AllPropertiesAndThePropertyList)
{
    Obj o;
    o.Set({ Str(PR_DISPLAY_NAME, "Ann"), Long(PR_IMPORTANCE, 2) });
    ULONG c = 0;
    LPSPropValue v = nullptr;
    ASSERT_EQ(o.p->GetProps(nullptr, 0, &c, &v), S_OK);
    EXPECT_EQ(c, 3u);
    EXPECT_NE(PpropFindProp(v, c, PR_OBJECT_TYPE), nullptr);
    EXPECT_NE(PpropFindProp(v, c, PR_IMPORTANCE), nullptr);
    MAPIFreeBuffer(v);
    LPSPropTagArray list = nullptr;
    ASSERT_EQ(o.p->GetPropList(0, &list), S_OK);
    EXPECT_EQ(list->cValues, 3u);
    MAPIFreeBuffer(list);
}

TEST(PropObjectTest, SetPropsReportsEachProblemAndKeepsTheRest)
{
    Obj o;
    // Index 0 is stored and index 2 is skipped silently; 1, 3, 4, 5 and 6 each give a problem, in
    // that order. So aProblem[2] belongs to index 4 and aProblem[4] to index 6.
    SPropValue values[] = {
        Str(PR_SUBJECT, "kept"), Long(PR_OBJECT_TYPE, 3), // computed
        Long(CHANGE_PROP_TYPE(PR_BODY, PT_ERROR), 0), // an error value passed back: ignored
        Long(CHANGE_PROP_TYPE(PR_COMMENT, PT_NULL), 0), // not a storable type
        Long(PROP_TAG(PT_LONG, 0), 1), // identifier 0
        Str(PR_COMMENT, nullptr), // a string without its characters
        {}, // a multi-valued value without its array
    };
    // Claims 3 elements with no array behind them, so copying the value unchecked would read
    // through a null pointer.
    values[6].ulPropTag = PROP_TAG(PT_MV_LONG, 0x6001);
    values[6].Value.MVl = { 3, nullptr };
    LPSPropProblemArray problems = nullptr;
    // Problems with single values do not fail the call: the result stays S_OK, and the caller
    // learns of them only through the array.
    ASSERT_EQ(o.p->SetProps(7, values, &problems), S_OK);
    ASSERT_NE(problems, nullptr);
    ASSERT_EQ(problems->cProblem, 5u);
    EXPECT_EQ(problems->aProblem[3].scode, MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(problems->aProblem[4].ulIndex, 6u);
    EXPECT_EQ(problems->aProblem[4].scode, MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(problems->aProblem[0].ulIndex, 1u);
    EXPECT_EQ(problems->aProblem[0].scode, MAPI_E_COMPUTED);
    EXPECT_EQ(problems->aProblem[1].ulIndex, 3u);
    EXPECT_EQ(problems->aProblem[1].scode, MAPI_E_INVALID_TYPE);
    EXPECT_EQ(problems->aProblem[2].scode, MAPI_E_INVALID_PARAMETER);
    MAPIFreeBuffer(problems);
    LPSPropValue v = nullptr;
    ASSERT_EQ(HrGetOneProp(o.p, PR_SUBJECT, &v), S_OK);
    EXPECT_STREQ(v->Value.lpszA, "kept");
    MAPIFreeBuffer(v);
    EXPECT_EQ(HrGetOneProp(o.p, PR_BODY, &v), MAPI_E_NOT_FOUND);
}

TEST(PropObjectTest, DeletePropsReportsAbsentOnes)
{
    Obj o;
    o.Set({ Str(PR_SUBJECT, "x") });
    Tags tags { PR_SUBJECT, PR_BODY };
    LPSPropProblemArray problems = nullptr;
    ASSERT_EQ(o.p->DeleteProps(tags.get(), &problems), S_OK);
    ASSERT_NE(problems, nullptr);
    ASSERT_EQ(problems->cProblem, 1u);
    EXPECT_EQ(problems->aProblem[0].ulPropTag, PR_BODY);
    EXPECT_EQ(problems->aProblem[0].scode, MAPI_E_NOT_FOUND);
    MAPIFreeBuffer(problems);
    LPSPropValue v = nullptr;
    EXPECT_EQ(HrGetOneProp(o.p, PR_SUBJECT, &v), MAPI_E_NOT_FOUND);
}

TEST(PropObjectTest, SaveChangesPersistsTheChangesOnceAndKeepsOrDropsAccess)
{
    Obj o;
    // Puts PR_BODY in as if it had been persisted earlier, so that deleting it is a change the
    // save has to pass on.
    o.p->Bag().Load(1, std::vector<SPropValue> { Str(PR_BODY, "stored") }.data());
    o.Set({ Str(PR_SUBJECT, "a"), Long(PR_IMPORTANCE, 1) });
    Tags del { PR_BODY };
    ASSERT_EQ(o.p->DeleteProps(del.get(), nullptr), S_OK);

    o.p->saveResult = MAPI_E_DISK_ERROR;
    EXPECT_EQ(o.p->SaveChanges(KEEP_OPEN_READWRITE), MAPI_E_DISK_ERROR);
    EXPECT_TRUE(o.p->Bag().IsDirty()) << "a failed save keeps the changes for a retry";

    o.p->saveResult = S_OK;
    ASSERT_EQ(o.p->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    // Tags come in ascending order, not in the order of setting: PR_SUBJECT was set first but has
    // the higher identifier (0x0037 against 0x0017).
    EXPECT_EQ(o.p->savedTags, (std::vector<ULONG> { PR_IMPORTANCE, PR_SUBJECT }));
    EXPECT_EQ(o.p->deletedIds, (std::vector<ULONG> { PROP_ID(PR_BODY) }));
    EXPECT_FALSE(o.p->Bag().IsDirty());

    o.Set({ Str(PR_SUBJECT, "b") });
    ASSERT_EQ(o.p->SaveChanges(KEEP_OPEN_READONLY), S_OK);
    // Just the change since the previous save: PR_IMPORTANCE, persisted there, must not turn up
    // again.
    EXPECT_EQ(o.p->savedTags, (std::vector<ULONG> { PR_SUBJECT }));
    SPropValue v = Str(PR_SUBJECT, "c");
    EXPECT_EQ(o.p->SetProps(1, &v, nullptr), MAPI_E_NO_ACCESS);
    EXPECT_EQ(o.p->DeleteProps(del.get(), nullptr), MAPI_E_NO_ACCESS);
    EXPECT_EQ(o.p->SaveChanges(0), MAPI_E_NO_ACCESS);
}

TEST(PropObjectTest, GetLastErrorGivesTheTextOfTheLastFailure)
{
    Obj o;
    o.p->SetLastError(MAPI_E_CORRUPT_STORE, "the store file is damaged");
    LPMAPIERROR err = nullptr;
    ASSERT_EQ(o.p->GetLastError(MAPI_E_CORRUPT_STORE, 0, &err), S_OK);
    ASSERT_NE(err, nullptr);
    EXPECT_STREQ(err->lpszError, "the store file is damaged");
    EXPECT_NE(err->lpszComponent, nullptr);
    MAPIFreeBuffer(err);
    // At this point err still holds the freed pointer, so the null expected below has to be
    // written by the call.
    ASSERT_EQ(o.p->GetLastError(MAPI_E_NOT_FOUND, 0, &err), S_OK);
    EXPECT_EQ(err, nullptr) << "no text for another result";
}

TEST(PropObjectTest, QueryInterfaceAndCopyTo)
{
    Obj o;
    o.Set({ Str(PR_SUBJECT, "copied"), Long(PR_IMPORTANCE, 2) });
    IMAPIProp* prop = nullptr;
    ASSERT_EQ(o.p->QueryInterface(IID_IMAPIProp, reinterpret_cast<void**>(&prop)), S_OK);
    prop->Release();
    IUnknown* table = nullptr;
    EXPECT_EQ(o.p->QueryInterface(IID_IMAPITable, reinterpret_cast<void**>(&table)),
        MAPI_E_INTERFACE_NOT_SUPPORTED);
    EXPECT_EQ(table, nullptr);

    Obj dest;
    Tags exclude { PR_IMPORTANCE };
    // dest refuses to have PR_OBJECT_TYPE set, yet the copy as a whole is expected to give S_OK.
    ASSERT_EQ(o.p->CopyTo(0, nullptr, exclude.get(), 0, nullptr, nullptr, dest.p, 0, nullptr), S_OK);
    LPSPropValue v = nullptr;
    ASSERT_EQ(HrGetOneProp(dest.p, PR_SUBJECT, &v), S_OK);
    EXPECT_STREQ(v->Value.lpszA, "copied");
    MAPIFreeBuffer(v);
    EXPECT_EQ(HrGetOneProp(dest.p, PR_IMPORTANCE, &v), MAPI_E_NOT_FOUND);
}

} // namespace
