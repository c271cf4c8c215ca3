// Tests of the Object Properties inspector, opened by a harness on real store, folder and message
// objects of a scratch profile: the list of tag names, the type label, value text and Open...
// state of each property type, the hexadecimal dump, and the walk through entry identifiers.
#include "diagnostics/PROPDLG.h"
#include "app/HeronFixture.h"
#include "diagnostics/DEBUG.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// What the dialog shows for the selected line, read from its controls.
struct Shown {
    std::string strType;
    std::string strValue;
    bool fOpen;
    // Lets a test compare type, value and button state in one step, so a value that is right with
    // a button left in the wrong state still fails.
    bool operator==(const Shown&) const = default;
};

// Prints all three fields, so that a failed comparison shows which one was off.
std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << "{type \"" << s.strType << "\", value \"" << s.strValue << "\", open " << s.fOpen << "}";
}

// The third SYSTEMTIME field is the day of the week, which the conversion ignores, so 0 will do;
// the last is milliseconds. No time zone is applied, and the expected texts show the same hours as
// the arguments.
FILETIME FileTimeOf(WORD wYear, WORD wMonth, WORD wDay, WORD wHour, WORD wMinute, WORD wSecond)
{
    SYSTEMTIME st { wYear, wMonth, 0, wDay, wHour, wMinute, wSecond, 0 };
    FILETIME ft {};
    EXPECT_TRUE(::SystemTimeToFileTime(&st, &ft));
    return ft;
}

// An object with the given values and nothing else, which can be told to fail its calls.
class CScriptedProp final : public IMAPIProp {
public:
    std::vector<SPropValue> m_values; // binary values point at the caller's bytes
    // The two result codes can be set separately, and also while a dialog is open, so a test can
    // let the list load and then make the values fail.
    HRESULT m_hrPropList = S_OK;
    HRESULT m_hrProps = S_OK;

    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    // Counts but never deletes: the tests keep these objects on the stack, and they must outlive
    // the dialog whatever the count says.
    STDMETHODIMP_(ULONG) Release() override { return --m_cRef; }
    STDMETHODIMP GetLastError(HRESULT, ULONG, LPMAPIERROR* pp) override
    {
        *pp = nullptr;
        return S_OK;
    }
    STDMETHODIMP SaveChanges(ULONG) override { return MAPI_E_NO_SUPPORT; }
    // Gives one value for each tag asked for, in the same order, so a caller can rely on the
    // positions. ptags must not be null; a request for all properties is not handled.
    STDMETHODIMP GetProps(LPSPropTagArray ptags, ULONG, ULONG* pcValues, LPSPropValue* ppvals) override
    {
        if (FAILED(m_hrProps))
            return m_hrProps;
        LPSPropValue pvals = nullptr;
        MAPIAllocateBuffer(ULONG(ptags->cValues * sizeof(SPropValue)), reinterpret_cast<LPVOID*>(&pvals));
        for (ULONG i = 0; i < ptags->cValues; ++i) {
            pvals[i] = {};
            // Starts each entry as "not found" under the asked-for id with type PT_ERROR, the MAPI
            // form for a single missing value. A match below overwrites it.
            pvals[i].ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(ptags->aulPropTag[i]));
            pvals[i].Value.err = MAPI_E_NOT_FOUND;
            // Compares the whole tag, type included, so the same id asked for with another type
            // counts as not found.
            for (const SPropValue& v : m_values)
                if (v.ulPropTag == ptags->aulPropTag[i]) {
                    pvals[i] = v;
                    // The plain copy above still points at the test's own bytes. They are copied
                    // into memory chained to pvals, so that one MAPIFreeBuffer on the array frees
                    // everything. An empty binary has nothing to copy.
                    if (PROP_TYPE(v.ulPropTag) == PT_BINARY && v.Value.bin.cb) {
                        MAPIAllocateMore(
                            v.Value.bin.cb, pvals, reinterpret_cast<LPVOID*>(&pvals[i].Value.bin.lpb));
                        std::memcpy(pvals[i].Value.bin.lpb, v.Value.bin.lpb, v.Value.bin.cb);
                    }
                }
        }
        *pcValues = ptags->cValues;
        *ppvals = pvals;
        return S_OK;
    }
    STDMETHODIMP GetPropList(ULONG, LPSPropTagArray* pptags) override
    {
        if (FAILED(m_hrPropList))
            return m_hrPropList;
        LPSPropTagArray ptags = nullptr;
        // With no values this still returns an array, with a count of 0, so "no properties" is a
        // different case from a list that could not be read.
        MAPIAllocateBuffer(ULONG(CbNewSPropTagArray(m_values.size())), reinterpret_cast<LPVOID*>(&ptags));
        ptags->cValues = ULONG(m_values.size());
        for (size_t i = 0; i < m_values.size(); ++i)
            ptags->aulPropTag[i] = m_values[i].ulPropTag;
        *pptags = ptags;
        return S_OK;
    }
    // The remaining calls refuse, since the inspector is expected to read the object through
    // GetPropList and GetProps alone.
    STDMETHODIMP OpenProperty(ULONG, LPCIID, ULONG, ULONG, LPUNKNOWN*) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP SetProps(ULONG, LPSPropValue, LPSPropProblemArray*) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP DeleteProps(LPSPropTagArray, LPSPropProblemArray*) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP CopyTo(ULONG, LPCIID, LPSPropTagArray, ULONG_PTR, LPMAPIPROGRESS, LPCIID, LPVOID, ULONG,
        LPSPropProblemArray*) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP CopyProps(
        LPSPropTagArray, ULONG_PTR, LPMAPIPROGRESS, LPCIID, LPVOID, ULONG, LPSPropProblemArray*) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP GetNamesFromIDs(LPSPropTagArray*, LPGUID, ULONG, ULONG*, LPMAPINAMEID**) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP GetIDsFromNames(ULONG, LPMAPINAMEID*, ULONG, LPSPropTagArray*) override
    {
        return MAPI_E_NO_SUPPORT;
    }

private:
    ULONG m_cRef = 1;
};

// Fixture that runs modal dialogs without a user. A test hands Inspect a list of actions; the
// modal hook gives one to each inspector as it comes up and then closes it with OK. Because an
// action may itself open another inspector, the actions run nested: the second starts and ends
// inside the first.
class PropertiesDlgTest : public HeronTest {
protected:
    using Action = std::function<void(CPropertiesDlg&)>;

    void SetUp() override
    {
        HeronTest::SetUp();
        // The tests work on the application's store and inbox, so the logon and the opening of its
        // MAPI resources must come before anything else.
        LogonForApp();
        ASSERT_TRUE(HeronTestAccess::OpenStdMAPIResources(theApp));
        ClearTrace();
        // Each inspector that comes up, the first and then the nested ones, gets the next action and
        // is closed after it; message boxes are recorded and confirmed.
        tlv::win::SetModalHook([this](HWND hwnd) {
            // An inspector is known by its C++ object in the permanent map. A message box has
            // none, so the cast gives null and the code goes on to the part for boxes.
            if (auto* pDlg = dynamic_cast<CPropertiesDlg*>(CWnd::FromHandlePermanent(hwnd))) {
                ++m_cInspectors;
                // The index moves on before the action runs. If the action opens a nested
                // inspector, the hook is entered again and must find the next action, not the same
                // one.
                if (m_iAction < m_actions.size())
                    m_actions[m_iAction++](*pDlg);
                // The action may have closed the dialog already, in which case there is nothing
                // left to send OK to.
                if (::IsWindow(hwnd))
                    pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                        reinterpret_cast<LPARAM>(pDlg->GetDlgItem(IDOK)->m_hWnd));
                return;
            }
            // Read before the button is pressed, because the box and its text are gone afterwards.
            std::string text = tlv::win::GetMessageBoxText(hwnd);
            if (tlv::win::PressMessageBoxButton(hwnd, IDOK))
                m_boxes.push_back(text);
            else
                ADD_FAILURE() << "an unexpected modal window";
        });
    }
    // Messages are released before the base fixture ends the session they belong to.
    void TearDown() override
    {
        for (IMessage* pmsg : m_messages)
            pmsg->Release();
        HeronTest::TearDown();
    }

    // The harness: the inspector on pObj, modal and without a parent, as the browsers open it.
    void Inspect(IMAPIProp* pObj, std::vector<Action> actions)
    {
        // Replaces the list and starts again at the first action, so a test can call Inspect
        // several times. m_cInspectors is not reset and counts over the whole test.
        m_actions = std::move(actions);
        m_iAction = 0;
        CPropertiesDlg dlg;
        dlg.m_pObj = pObj;
        // Returns only when the hook has run the actions and pressed OK, so locals of the test
        // that the actions capture by reference are still alive.
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // Fewer actions run than given means that a nested inspector did not open; without this
        // check its expectations would be skipped unnoticed.
        EXPECT_EQ(m_iAction, m_actions.size()) << "every action ran";
        EXPECT_EQ(dlg.m_ppta, nullptr) << "the list is freed with the window";
    }

    // The dialog's list box, through its messages (the dialog keeps no list-box object).
    struct PropList {
        HWND hwnd;
        int GetCount() const { return int(::SendMessage(hwnd, LB_GETCOUNT, 0, 0)); }
        int GetCurSel() const { return int(::SendMessage(hwnd, LB_GETCURSEL, 0, 0)); }
        // The list box searches from the line after nStart, so -1 covers the list from its first
        // line. Upper and lower case count as equal.
        int FindStringExact(int nStart, const char* psz) const
        {
            return int(
                ::SendMessage(hwnd, LB_FINDSTRINGEXACT, WPARAM(nStart), reinterpret_cast<LPARAM>(psz)));
        }
        std::string GetText(int nIndex) const
        {
            // The length comes without the terminating zero that LB_GETTEXT writes, hence the
            // extra byte, which the resize then cuts off.
            std::string text(size_t(::SendMessage(hwnd, LB_GETTEXTLEN, WPARAM(nIndex), 0)) + 1, '\0');
            ::SendMessage(hwnd, LB_GETTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(text.data()));
            text.resize(std::strlen(text.c_str()));
            return text;
        }
    };
    static PropList List(CPropertiesDlg& dlg) { return { dlg.GetDlgItem(IDC_PROPLIST)->m_hWnd }; }
    static std::vector<std::string> Lines(CPropertiesDlg& dlg)
    {
        std::vector<std::string> lines;
        const PropList list = List(dlg);
        for (int i = 0; i < list.GetCount(); ++i)
            lines.push_back(list.GetText(i));
        return lines;
    }
    // Reads the controls afresh on every call, so two results taken before and after an action can
    // be compared.
    static Shown State(CPropertiesDlg& dlg)
    {
        CString strType, strValue;
        dlg.GetDlgItemText(IDC_PROPTYPE, strType);
        dlg.GetDlgItemText(IDC_PROPVALUE, strValue);
        return { std::string(strType), std::string(strValue),
            dlg.GetDlgItem(IDC_PROPOPEN)->IsWindowEnabled() != 0 };
    }
    // Clicks the line naming pszName (scrolled into view), as a user selects it.
    static void Select(CPropertiesDlg& dlg, const char* pszName)
    {
        // A real click is used because LB_SETCURSEL sends the parent no LBN_SELCHANGE, and the
        // dialog would not update its other controls.
        const PropList list = List(dlg);
        const int nIndex = list.FindStringExact(-1, pszName);
        ASSERT_NE(nIndex, LB_ERR) << pszName;
        ::SendMessage(list.hwnd, LB_SETTOPINDEX, WPARAM(nIndex), 0);
        // Fetched after the scroll, since the rectangle is relative to the list's current top
        // line.
        RECT rc {};
        ::SendMessage(list.hwnd, LB_GETITEMRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(&rc));
        ::SendMessage(list.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left + 2, rc.top + 1));
        ::SendMessage(list.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(rc.left + 2, rc.top + 1));
        // An assertion here ends only this helper; the calling action goes on.
        ASSERT_EQ(list.GetCurSel(), nIndex);
    }
    static void ClickOpen(CPropertiesDlg& dlg)
    {
        // Sends the command straight to the dialog and comes back when its handler is done, nested
        // dialogs and message boxes included. It works even if the button is disabled, so tests
        // check fOpen separately.
        CWnd* pOpen = dlg.GetDlgItem(IDC_PROPOPEN);
        dlg.SendMessage(
            WM_COMMAND, MAKEWPARAM(IDC_PROPOPEN, BN_CLICKED), reinterpret_cast<LPARAM>(pOpen->m_hWnd));
    }

    // A saved message in the inbox with the given values.
    IMessage* NewMessage(std::vector<SPropValue> values)
    {
        IMessage* pmsg = nullptr;
        EXPECT_EQ(theApp.m_pfldrInBox->CreateMessage(nullptr, 0, &pmsg), S_OK);
        // A function that returns a value cannot use ASSERT, so a failed creation gives null and
        // the tests assert on that.
        if (!pmsg)
            return nullptr;
        // Stored before the next calls can fail, so TearDown releases the message either way. The
        // pointer returned is borrowed.
        m_messages.push_back(pmsg);
        LPSPropProblemArray pProblems = nullptr;
        EXPECT_EQ(pmsg->SetProps(ULONG(values.size()), values.data(), &pProblems), S_OK);
        EXPECT_EQ(pProblems, nullptr) << "every value was stored";
        MAPIFreeBuffer(pProblems);
        EXPECT_EQ(pmsg->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        return pmsg;
    }

    // The tag names the object's own property list gives, in its order.
    static std::vector<std::string> NamesOfPropList(IMAPIProp* pObj)
    {
        LPSPropTagArray ptags = nullptr;
        EXPECT_EQ(pObj->GetPropList(0, &ptags), S_OK);
        std::vector<std::string> names;
        // The check for null is needed because a failed EXPECT_EQ above does not stop the
        // function.
        for (ULONG i = 0; ptags && i < ptags->cValues; ++i)
            names.emplace_back(SzDecodeUlPropTagFn(ptags->aulPropTag[i]));
        MAPIFreeBuffer(ptags);
        return names;
    }

    std::vector<Action> m_actions;
    size_t m_iAction = 0;
    // Counts nested inspectors too, which lets a test show that Open... brought up a dialog or did
    // not.
    int m_cInspectors = 0;
    // One reference each, owned by the fixture.
    std::vector<IMessage*> m_messages;
};

TEST_F(PropertiesDlgTest, ListsEveryPropertyOfStoreFolderAndMessageByName)
{
    IMessage* pmsg = NewMessage({ { PR_SUBJECT, 0, { .lpszA = const_cast<LPSTR>("Quarterly figures") } } });
    ASSERT_NE(pmsg, nullptr);
    struct Case {
        const char* pszName;
        IMAPIProp* pObj;
        const char* pszLine; // a line the object must show
    };
    const Case cases[] = {
        { "store", theApp.m_pDefaultStore, "PR_IPM_SUBTREE_ENTRYID" },
        { "folder", theApp.m_pfldrInBox, "PR_DISPLAY_NAME" },
        { "message", pmsg, "PR_SUBJECT" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Taken from the object itself, so the test does not depend on which properties the store
        // happens to give it.
        const std::vector<std::string> expected = NamesOfPropList(c.pObj);
        ASSERT_FALSE(expected.empty());
        Inspect(c.pObj, { [&](CPropertiesDlg& dlg) {
            CString strTitle;
            dlg.GetWindowText(strTitle);
            EXPECT_STREQ(strTitle, "Object Properties");
            EXPECT_EQ(Lines(dlg), expected) << "one line per tag, in the list's order";
            ASSERT_VALID(&dlg);
            EXPECT_NE(List(dlg).FindStringExact(-1, c.pszLine), LB_ERR);
            EXPECT_EQ(List(dlg).GetCurSel(), 0) << "the first line is selected and shown";
            EXPECT_FALSE(State(dlg).strType.empty());
            // The columns of the hexadecimal dump line up only in a font with a fixed width.
            EXPECT_EQ(dlg.GetDlgItem(IDC_PROPVALUE)->GetFont()->m_hObject, ::GetStockObject(ANSI_FIXED_FONT));
        } });
    }

    Inspect(theApp.m_pfldrInBox, { [](CPropertiesDlg& dlg) {
        Select(dlg, "PR_DISPLAY_NAME");
        // The size is the length of the text without its terminating zero: "Inbox" is 5 bytes.
        EXPECT_EQ(State(dlg), (Shown { "PT_STRING8 (5 bytes)", "Inbox", false }));
    } });
}

TEST_F(PropertiesDlgTest, EachTypeShowsItsLabelValueAndOpenState)
{
    // Nine bytes are one more than a dump line holds, so a second, mostly empty line appears. The
    // values test the text column: 0x41 and 0x7E print as A and ~, 0x20 stays a space, and 0x0A,
    // 0x00, 0x7F, 0xFF and 0x09 become dots, which gives "A..~. ..".
    BYTE abNine[] = { 0x41, 0x0A, 0x00, 0x7E, 0x7F, 0x20, 0xFF, 0x09, 0x5A };
    const ULONG tagNine = PROP_TAG(PT_BINARY, 0x6700);
    const ULONG tagEmpty = PROP_TAG(PT_BINARY, 0x6701);
    const ULONG tagLong = PROP_TAG(PT_LONG, 0x6702);
    const ULONG tagNegative = PROP_TAG(PT_LONG, 0x6703);
    const ULONG tagTrue = PROP_TAG(PT_BOOLEAN, 0x6704);
    const ULONG tagFalse = PROP_TAG(PT_BOOLEAN, 0x6705);
    const ULONG tagWinter = PROP_TAG(PT_SYSTIME, 0x6706);
    const ULONG tagSpring = PROP_TAG(PT_SYSTIME, 0x6707);
    const ULONG tagShort = PROP_TAG(PT_I2, 0x6708);
    const ULONG tagWide = PROP_TAG(PT_UNICODE, 0x6709);
    LONG alMany[] = { 1, 2 };
    const ULONG tagMany = PROP_TAG(PT_MV_LONG, 0x670A);
    WCHAR wszWide[] = u"wide";

    // The size must match the entries filled in below: an entry left over would be sent to
    // SetProps as an empty value.
    std::vector<SPropValue> values(12);
    values[0] = { tagNine, 0, { .bin = { sizeof(abNine), abNine } } };
    values[1] = { tagEmpty, 0, { .bin = { 0, nullptr } } };
    values[2] = { tagLong, 0, { .l = 42 } };
    values[3] = { tagNegative, 0, { .l = -2 } };
    // Shows that a PT_LONG is printed as its 32 bits, not as a signed number: -2 becomes
    // 0xFFFFFFFE.
    values[4] = { tagTrue, 0, { .b = 7 } };
    // Seven, not one, because anything but zero has to show as TRUE.
    values[5] = { tagFalse, 0, { .b = 0 } };
    values[6] = { tagWinter, 0, { .ft = FileTimeOf(1994, 12, 20, 14, 3, 5) } };
    values[7] = { tagSpring, 0, { .ft = FileTimeOf(1995, 3, 5, 8, 0, 9) } };
    // A day below ten is filled with a space while the month and the time get zeros: " 5/03/1995
    // 08:00:09".
    values[8] = { tagShort, 0, { .i = -1 } };
    values[9] = { tagWide, 0, { .lpszW = wszWide } };
    values[10] = { tagMany, 0, { .MVl = { 2, alMany } } };
    // Thirteen bytes: eight for "Re: line", two for the line break and three for "two". The break
    // must arrive in the value control unchanged.
    values[11] = { PR_SUBJECT, 0, { .lpszA = const_cast<LPSTR>("Re: line\r\ntwo") } };
    IMessage* pmsg = NewMessage(values);
    ASSERT_NE(pmsg, nullptr);

    struct Case {
        ULONG ulPropTag;
        Shown shown;
    };
    // In this order: every value after a binary one must take Open... back.
    const Case cases[] = {
        { tagNine,
            { "PT_BINARY (9 bytes)",
                "00000000: 41 0A 00 7E 7F 20 FF 09  A..~. ..\r\n"
                "00000008: 5A ?? ?? ?? ?? ?? ?? ??  Z\r\n",
                true } },
        { tagLong, { "PT_LONG", "0x0000002A", false } },
        { tagEmpty, { "PT_BINARY (0 bytes)", "", true } },
        { tagNegative, { "PT_LONG", "0xFFFFFFFE", false } },
        { tagTrue, { "PT_BOOLEAN", "TRUE", false } },
        { tagFalse, { "PT_BOOLEAN", "FALSE", false } },
        { tagWinter, { "PT_SYSTIME", "20/12/1994 14:03:05", false } },
        { tagSpring, { "PT_SYSTIME", " 5/03/1995 08:00:09", false } },
        { tagShort, { "Unrecognised type (0x0002)", "", false } },
        { tagWide, { "Unrecognised type (0x001F)", "", false } },
        { tagMany, { "Unrecognised type (0x1003)", "", false } },
        { PR_SUBJECT, { "PT_STRING8 (13 bytes)", "Re: line\r\ntwo", false } },
    };
    Inspect(pmsg, { [&](CPropertiesDlg& dlg) {
        for (const Case& c : cases) {
            // The same function that names the lines in the dialog, so the line can be found even
            // for tags without a PR_ name.
            const std::string strName = SzDecodeUlPropTagFn(c.ulPropTag);
            SCOPED_TRACE(strName);
            Select(dlg, strName.c_str());
            EXPECT_EQ(State(dlg), c.shown);
        }
    } });
}

TEST_F(PropertiesDlgTest, ObjectsWithoutPropertiesOrWhoseCallsFailShowNothing)
{
    BYTE abId[] = { 1, 2, 3 };
    CScriptedProp obj;
    // The last value is a time with all bits set, which is past the range that can be turned into
    // a calendar date.
    obj.m_values = { { PROP_TAG(PT_BINARY, 0x6600), 0, { .bin = { sizeof(abId), abId } } },
        { PROP_TAG(PT_NULL, 0x6601), 0, { .l = 0 } },
        { PROP_TAG(PT_ERROR, 0x6602), 0, { .err = MAPI_E_NOT_FOUND } },
        { PROP_TAG(PT_SYSTIME, 0x6603), 0, { .ft = { 0xFFFFFFFF, 0xFFFFFFFF } } } };
    const Shown blank { "", "", false };

    Inspect(&obj, { [&](CPropertiesDlg& dlg) {
        EXPECT_EQ(Lines(dlg),
            (std::vector<std::string> { "PROP_TAG(PT_BINARY, 0x6600)", "PROP_TAG(PT_NULL, 0x6601)",
                "PROP_TAG(PT_ERROR, 0x6602)", "PROP_TAG(PT_SYSTIME, 0x6603)" }));
        EXPECT_EQ(State(dlg),
            (Shown { "PT_BINARY (3 bytes)", "00000000: 01 02 03 ?? ?? ?? ?? ??  ...\r\n", true }));
        Select(dlg, "PROP_TAG(PT_NULL, 0x6601)");
        EXPECT_EQ(State(dlg), (Shown { "PT_NULL", "", false }));
        Select(dlg, "PROP_TAG(PT_ERROR, 0x6602)");
        EXPECT_EQ(State(dlg), (Shown { "Unrecognised type (0x000A)", "", false }));
        // A time the calendar cannot hold shows no value, and Open... goes off even after a binary.
        Select(dlg, "PROP_TAG(PT_BINARY, 0x6600)");
        // The binary line was selected just before to switch Open... on; otherwise a button that
        // was never enabled would pass.
        Select(dlg, "PROP_TAG(PT_SYSTIME, 0x6603)");
        EXPECT_EQ(State(dlg), (Shown { "PT_SYSTIME", "", false }));

        // A property that cannot be read now leaves type and value empty.
        obj.m_hrProps = MAPI_E_NO_ACCESS;
        // Choosing another line makes the dialog read a value again, now with the failing result
        // code in place.
        Select(dlg, "PROP_TAG(PT_NULL, 0x6601)");
        EXPECT_EQ(State(dlg).strType, "");
        EXPECT_EQ(State(dlg).strValue, "");
        obj.m_hrProps = S_OK;
    } });

    struct Case {
        const char* pszName;
        IMAPIProp* pObj;
    };
    CScriptedProp empty;
    CScriptedProp unlisted;
    // Has the same values as the first object, so the empty dialog can only be due to the list
    // that fails to load.
    unlisted.m_values = obj.m_values;
    unlisted.m_hrPropList = MAPI_E_CALL_FAILED;
    const Case cases[] = { { "no properties", &empty }, { "a list that cannot be read", &unlisted },
        { "no object", nullptr } };
    // The actions compare against blank, which also requires Open... to be off when nothing is
    // selected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Inspect(c.pObj, { [&](CPropertiesDlg& dlg) {
            EXPECT_TRUE(Lines(dlg).empty());
            EXPECT_EQ(State(dlg), blank);
        } });
    }
    EXPECT_TRUE(m_boxes.empty()) << "nothing is reported to the user";
}

TEST_F(PropertiesDlgTest, OpenOnAnEntryIdentifierInspectsTheObjectInANestedDialog)
{
    IMessage* pmsg = NewMessage({ { PR_SUBJECT, 0, { .lpszA = const_cast<LPSTR>("Walk from here") } } });
    ASSERT_NE(pmsg, nullptr);
    const std::vector<std::string> inboxLines = NamesOfPropList(theApp.m_pfldrInBox);
    // Worked out when it is called, inside the second action, from the folder itself and not from
    // what the dialog displays.
    auto ParentIdSize = [] { return BinaryProp(theApp.m_pfldrInBox, PR_PARENT_ENTRYID).size(); };

    // The three actions belong to the message, the inbox and the inbox's parent, in the order in
    // which the dialogs open. Each of the first two opens the next with ClickOpen and continues
    // only when that one has closed.
    Inspect(pmsg,
        {
            [&](CPropertiesDlg& dlg) {
                Select(dlg, "PR_PARENT_ENTRYID");
                const Shown before = State(dlg);
                EXPECT_TRUE(before.fOpen);
                ClickOpen(dlg); // runs the nested inspectors (the next actions) to their end
                // Already three here, because both nested dialogs opened and closed inside the
                // single ClickOpen.
                EXPECT_EQ(m_cInspectors, 3);
                EXPECT_EQ(State(dlg), before) << "the outer dialog is as it was";
            },
            [&](CPropertiesDlg& dlg) {
                EXPECT_EQ(Lines(dlg), inboxLines) << "the parent folder's own properties";
                Select(dlg, "PR_DISPLAY_NAME");
                EXPECT_EQ(State(dlg).strValue, "Inbox");
                Select(dlg, "PR_PARENT_ENTRYID");
                ClickOpen(dlg);
                // Checked after the third dialog has closed: the middle one must still show its
                // own selected line, not something left by the nested one.
                EXPECT_EQ(State(dlg).strType, "PT_BINARY (" + std::to_string(ParentIdSize()) + " bytes)");
            },
            [&](CPropertiesDlg& dlg) {
                Select(dlg, "PR_DISPLAY_NAME");
                EXPECT_EQ(State(dlg).strValue, "IPM_SUBTREE") << "the inbox's parent, one more level";
            },
        });
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(PropertiesDlgTest, OpenOnBytesThatAreNoIdentifierTracesAndSaysSo)
{
    // Readable text, far from the form of an entry identifier, but stored as binary, so the dialog
    // still offers Open... for it.
    BYTE abJunk[] = { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'd' };
    const ULONG tagJunk = PROP_TAG(PT_BINARY, 0x6710);
    IMessage* pmsg = NewMessage({ { tagJunk, 0, { .bin = { sizeof(abJunk), abJunk } } } });
    ASSERT_NE(pmsg, nullptr);
    // Drops the lines written while the message was made, so the count at the end covers the
    // dialog alone.
    ClearTrace();

    Inspect(pmsg, { [&](CPropertiesDlg& dlg) {
        Select(dlg, SzDecodeUlPropTagFn(tagJunk));
        const Shown before = State(dlg);
        ClickOpen(dlg);
        // The hook has already pressed OK on the box by the time ClickOpen returns, so its text
        // can be checked at once.
        EXPECT_EQ(m_boxes, (std::vector<std::string> { "MAPI could not open selected item." }));
        EXPECT_EQ(State(dlg), before) << "the dialog stays as it was";
        EXPECT_EQ(m_cInspectors, 1) << "no nested inspector";
    } });

    std::vector<std::string> opens;
    for (const std::string& line : TraceLines())
        if (line.starts_with("OpenEntry returns "))
            opens.push_back(line);
    // Exactly one line: the dialog tries once and does not go on to a second attempt with the same
    // bytes.
    ASSERT_EQ(opens.size(), 1u);
    // Either code means that the bytes were turned down as an identifier, so the test does not
    // insist on which of the two comes back.
    EXPECT_TRUE(opens[0] == "OpenEntry returns 0x80040107 MAPI_E_INVALID_ENTRYID"
        || opens[0] == "OpenEntry returns 0x80040201 MAPI_E_UNKNOWN_ENTRYID")
        << opens[0];
}

} // namespace
