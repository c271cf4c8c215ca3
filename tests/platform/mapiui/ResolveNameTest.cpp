// The name-resolution dialog driven with keys: the second of two candidates is picked; an unknown
// name becomes a new personal address-book entry and resolves to it; Cancel ends ResolveName.
#include "MapiUiFixture.h"
#include "resource.h"

namespace mapiuitest {
namespace {

// Gives the string property of a recipient, or "" when it is absent or null. Comparing the full
// tag makes sure the value really has the string type before lpszA is read from the union.
std::string Str(const ADRENTRY& e, ULONG tag)
{
    const SPropValue* p = PpropFindProp(e.rgPropVals, e.cValues, tag);
    return p && p->ulPropTag == tag && p->Value.lpszA ? p->Value.lpszA : "";
}

// A one-entry list holding an unresolved name of type To.
LPADRLIST NameList(const char* name)
{
    LPADRLIST list = nullptr;
    // The list is sized for exactly one entry. It has to come from the MAPI allocator because
    // FreePadrlist releases it.
    EXPECT_EQ(
        MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(1)), reinterpret_cast<LPVOID*>(&list)), S_OK);
    list->cEntries = 1;
    ADRENTRY& e = list->aEntries[0];
    e.ulReserved1 = 0;
    // Two properties and no PR_ENTRYID: the missing entry ID is what marks the name as unresolved.
    e.cValues = 2;
    // The property array is a separate allocation, not part of the list's block, so that
    // ResolveName can replace it with a larger one and FreePadrlist can free it entry by entry.
    EXPECT_EQ(MAPIAllocateBuffer(2 * sizeof(SPropValue), reinterpret_cast<LPVOID*>(&e.rgPropVals)), S_OK);
    e.rgPropVals[0].ulPropTag = PR_RECIPIENT_TYPE;
    // The type is Cc. The tests read it back after the resolution to see that the caller's
    // recipient type survives the exchange of properties.
    e.rgPropVals[0].Value.l = MAPI_CC;
    e.rgPropVals[1].ulPropTag = PR_DISPLAY_NAME;
    ScCopyStringMore(name, e.rgPropVals, &e.rgPropVals[1].Value.lpszA);
    return list;
}

std::string ListText(HWND h, int nID, int index)
{
    // LB_GETTEXT takes no buffer size, so an item must fit in 255 characters plus the terminator.
    // The zeroed buffer yields "" if the message fails.
    char buf[256] = {};
    ::SendDlgItemMessage(h, nID, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf));
    return buf;
}

using ResolveNames = MapiUiTest;

TEST_F(ResolveNames, TheSecondOfTwoCandidatesIsPicked)
{
    LogOnWithDirectory();
    LPADRLIST list = NameList("Ann");
    // Filled by a step while the dialog is up and compared after it has closed, when the list box
    // can no longer be asked.
    std::string second;
    HRESULT hr = E_FAIL;
    Drive(
        {
            WhenUp("Check Names",
                [&](HWND h) {
                    char prompt[256] = {};
                    ::GetDlgItemText(h, IDC_MAPI_PROMPT, prompt, sizeof prompt);
                    // Two candidates are needed for index 1 to exist. The prompt is printed on
                    // failure to show what the dialog was asking.
                    EXPECT_EQ(::SendDlgItemMessage(h, IDC_MAPI_CANDIDATES, LB_GETCOUNT, 0, 0), 2) << prompt;
                    second = ListText(h, IDC_MAPI_CANDIDATES, 1);
                    CDialogDriver::Key(Qt::Key_Down);
                }),
            [] {
                // The Down key has to take effect before Return is pressed, or the first candidate
                // could be accepted. The step holds until the selection is 1, and it also copes
                // with the dialog not being found.
                HWND h = CDialogDriver::Current()->Dialog("Check Names");
                return h && ::SendDlgItemMessage(h, IDC_MAPI_CANDIDATES, LB_GETCURSEL, 0, 0) == 1;
            },
            WhenUp("Check Names", [](HWND) { CDialogDriver::Key(Qt::Key_Return); }),
        },
        [&] { hr = m_adrBook->ResolveName(0, MAPI_DIALOG, "New Entry", list); });
    EXPECT_EQ(hr, S_OK);
    const ADRENTRY& e = list->aEntries[0];
    ASSERT_FALSE(second.empty());
    // rfind with position 0 can match only at the start, so this tests for a prefix: the list line
    // may show more after the display name.
    EXPECT_EQ(second.rfind(Str(e, PR_DISPLAY_NAME), 0), 0u) << second;
    // An entry ID among the properties is the sign that the name was resolved.
    EXPECT_NE(PpropFindProp(e.rgPropVals, e.cValues, PR_ENTRYID), nullptr);
    const SPropValue* type = PpropFindProp(e.rgPropVals, e.cValues, PR_RECIPIENT_TYPE);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Value.l, MAPI_CC);
    FreePadrlist(list);
}

TEST_F(ResolveNames, NewEntryCreatesThePersonalEntryAndResolvesToIt)
{
    LogOnWithDirectory();
    LPADRLIST list = NameList("Zoe Quinn");
    HRESULT hr = E_FAIL;
    // The type choice and the details dialog carry the same title, "New Entry". The control ID
    // given to a step tells them apart: IDC_MAPI_TYPE_SMTP exists for the first, IDC_MAPI_EMAIL
    // for the second. The focus and text waits between the keys keep Return from being pressed
    // before the address is complete.
    Drive(
        {
            // Nothing matches: New Entry... by its mnemonic.
            WhenUp("Check Names", [](HWND) { CDialogDriver::Alt('n'); }),
            // The caller's title on the type choice; a mail user with an SMTP address is chosen.
            WhenUp(
                "New Entry", [](HWND) { CDialogDriver::Key(Qt::Key_Return); }, IDC_MAPI_TYPE_SMTP),
            // The details of the new entry: the typed name is there; the address is typed in.
            WhenUp(
                "New Entry", [](HWND) { CDialogDriver::Alt('e'); }, IDC_MAPI_EMAIL),
            WaitFocus("New Entry", IDC_MAPI_EMAIL),
            WhenUp(
                "New Entry", [](HWND) { CDialogDriver::Type("zoe@example.com"); }, IDC_MAPI_EMAIL),
            WaitText("New Entry", IDC_MAPI_EMAIL, "zoe@example.com"),
            WhenUp(
                "New Entry", [](HWND) { CDialogDriver::Key(Qt::Key_Return); }, IDC_MAPI_EMAIL),
        },
        [&] { hr = m_adrBook->ResolveName(0, MAPI_DIALOG, "New Entry", list); });
    EXPECT_EQ(hr, S_OK);
    const ADRENTRY& e = list->aEntries[0];
    EXPECT_EQ(Str(e, PR_DISPLAY_NAME), "Zoe Quinn");
    EXPECT_EQ(Str(e, PR_EMAIL_ADDRESS), "zoe@example.com");
    EXPECT_EQ(Str(e, PR_ADDRTYPE), "SMTP");
    const SPropValue* id = PpropFindProp(e.rgPropVals, e.cValues, PR_ENTRYID);
    // Fatal on failure, because the pointer is dereferenced just below.
    ASSERT_NE(id, nullptr);

    // The entry is in the personal address book, and a later resolution finds it alone.
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    // id points into the resolved list's properties, so that list is freed only at the end of the
    // test.
    ASSERT_EQ(m_adrBook->OpenEntry(id->Value.bin.cb, reinterpret_cast<LPENTRYID>(id->Value.bin.lpb), nullptr,
                  0, &ulType, &lpUnk),
        S_OK);
    EXPECT_EQ(ulType, MAPI_MAILUSER);
    lpUnk->Release();
    LPADRLIST again = NameList("Zoe Quinn");
    // Without MAPI_DIALOG nobody can be asked, so S_OK means that the name led to a single entry
    // without help.
    EXPECT_EQ(m_adrBook->ResolveName(0, 0, nullptr, again), S_OK);
    EXPECT_EQ(Str(again->aEntries[0], PR_EMAIL_ADDRESS), "zoe@example.com");
    FreePadrlist(again);
    FreePadrlist(list);
}

TEST_F(ResolveNames, BrowseChoosesTheEntryInChooseNames)
{
    LogOnWithDirectory();
    // The typed name has nothing in common with the entry chosen later, so "Carol Jones" in the
    // result can only come from the browse dialog.
    LPADRLIST list = NameList("the boss");
    const std::string c = "Choose Names";
    HRESULT hr = E_FAIL;
    // Return is pressed twice with different effects. The first moves the name found for "Carol"
    // into the well, the count of 1 confirms it, and the second accepts the dialog.
    Drive(
        {
            WhenUp("Check Names", [](HWND) { CDialogDriver::Alt('b'); }),
            // One well only, then the name found from the find field.
            WaitFocus(c, IDC_MAPI_FIND),
            WhenUp(c,
                [](HWND h) {
                    // One name is being resolved, so a single well is offered and the second is
                    // hidden.
                    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(h, IDC_MAPI_WELL1)));
                    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, IDC_MAPI_WELL2)));
                    CDialogDriver::Type("Carol");
                }),
            WaitText(c, IDC_MAPI_FIND, "Carol"),
            WhenUp(c, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }),
            WaitCount(c, IDC_MAPI_WELL1, 1),
            WhenUp(c, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }),
        },
        [&] { hr = m_adrBook->ResolveName(0, MAPI_DIALOG, "New Entry", list); });
    EXPECT_EQ(hr, S_OK);
    const ADRENTRY& e = list->aEntries[0];
    EXPECT_EQ(Str(e, PR_DISPLAY_NAME), "Carol Jones");
    EXPECT_NE(PpropFindProp(e.rgPropVals, e.cValues, PR_ENTRYID), nullptr);
    const SPropValue* type = PpropFindProp(e.rgPropVals, e.cValues, PR_RECIPIENT_TYPE);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Value.l, MAPI_CC);
    FreePadrlist(list);
}

TEST_F(ResolveNames, CancelLeavesTheNameUnresolved)
{
    LogOnWithDirectory();
    LPADRLIST list = NameList("Nobody Here");
    // Starts as success here, the reverse of the other tests, so the cancel must really be
    // reported.
    HRESULT hr = S_OK;
    Drive({ WhenUp("Check Names", [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }) },
        [&] { hr = m_adrBook->ResolveName(0, MAPI_DIALOG, "New Entry", list); });
    EXPECT_EQ(hr, MAPI_E_USER_CANCEL);
    // A cancelled call leaves the entry without an ID, and the list still belongs to the caller,
    // who frees it.
    EXPECT_EQ(PpropFindProp(list->aEntries[0].rgPropVals, list->aEntries[0].cValues, PR_ENTRYID), nullptr);
    FreePadrlist(list);
}

} // namespace
} // namespace mapiuitest
