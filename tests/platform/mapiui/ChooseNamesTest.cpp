// Choose Names driven with keys and clicks: names chosen into the wells come back as the address
// list with every value a recipient needs; entries given in keep their place; Cancel leaves the
// caller's list alone.
#include "MapiUiFixture.h"
#include "resource.h"

namespace mapiuitest {
namespace {

// Runs the address book's modal Address call inside Drive while a script of steps types, clicks
// and waits in the dialog it opens, then checks the result code and the address list once the call
// has returned. The steps run from timers inside the modal loop, so an input is mostly followed by
// a wait for its visible effect before the next one is sent. Each test builds its own parameters
// and list, and the small readers turn a missing property into a value that a comparison can show.
std::string Str(const ADRENTRY& e, ULONG tag)
{
    const SPropValue* p = PpropFindProp(e.rgPropVals, e.cValues, tag);
    // The tag is compared again so that a value of another type, such as PT_ERROR, is not read
    // through the string member of the union. A null string pointer reads as empty too.
    return p && p->ulPropTag == tag && p->Value.lpszA ? p->Value.lpszA : "";
}

// Gives -1 for a missing property, which cannot be taken for a recipient type: MAPI_TO, MAPI_CC
// and MAPI_BCC are 1, 2 and 3.
LONG Long(const ADRENTRY& e, ULONG tag)
{
    const SPropValue* p = PpropFindProp(e.rgPropVals, e.cValues, tag);
    return p && p->ulPropTag == tag ? p->Value.l : -1;
}

// A property that is there with zero bytes counts as missing. The bytes themselves are not
// compared.
bool HasBinary(const ADRENTRY& e, ULONG tag)
{
    const SPropValue* p = PpropFindProp(e.rgPropVals, e.cValues, tag);
    return p && p->ulPropTag == tag && p->Value.bin.cb > 0;
}

// One entry given in: an unresolved name of type To with a value of the caller's own.
LPADRLIST GivenList()
{
    LPADRLIST list = nullptr;
    // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that returns
    // void.
    EXPECT_EQ(
        MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(1)), reinterpret_cast<LPVOID*>(&list)), S_OK);
    list->cEntries = 1;
    ADRENTRY& e = list->aEntries[0];
    e.ulReserved1 = 0;
    // There is no PR_ENTRYID among the three values, which is what leaves the entry unresolved.
    // The cancel test checks this count, so a fourth value has to be added there as well.
    e.cValues = 3;
    // The property array is an allocation of its own, not chained to the list, because
    // FreePadrlist frees each entry's array separately and then the list.
    EXPECT_EQ(MAPIAllocateBuffer(3 * sizeof(SPropValue), reinterpret_cast<LPVOID*>(&e.rgPropVals)), S_OK);
    e.rgPropVals[0].ulPropTag = PR_RECIPIENT_TYPE;
    e.rgPropVals[0].Value.l = MAPI_TO;
    e.rgPropVals[1].ulPropTag = PR_DISPLAY_NAME;
    ScCopyStringMore("Given Person", e.rgPropVals, &e.rgPropVals[1].Value.lpszA);
    e.rgPropVals[2].ulPropTag = PR_COMMENT;
    ScCopyStringMore("kept", e.rgPropVals, &e.rgPropVals[2].Value.lpszA);
    return list;
}

ADRPARM ChooseNamesParams()
{
    // Value-initialised, so every field not set below, callbacks included, is zero.
    ADRPARM p {};
    p.ulFlags = DIALOG_MODAL | DIALOG_OPTIONS;
    // The scripts find the dialog by this caption; change it together with the constant in each
    // test.
    p.lpszCaption = "Pick Recipients";
    p.cDestFields = 3;
    return p;
}

using ChooseNames = MapiUiTest;

// The given entry already stands in the To well, so the counts waited for there are 2 after Bob
// and 3 after Ann, and 1 in the Bcc well. "Ann S" is typed and not "Ann", which would also fit Ann
// Jones.
TEST_F(ChooseNames, TwoNamesIntoToAndOneIntoBccComeBackInWellOrder)
{
    LogOnWithDirectory();
    LPADRLIST list = GivenList();
    ADRPARM params = ChooseNamesParams();
    // Starts as a failure, so the test cannot pass on a call that was never made. The cancel test
    // starts from S_OK for the same reason.
    HRESULT hr = E_FAIL;
    const std::string c = "Pick Recipients";
    Drive(
        {
            // The find field has the focus: typing finds the name, Enter puts it in the To well.
            WaitFocus(c, IDC_MAPI_FIND),
            WhenUp(c, [](HWND) { CDialogDriver::Type("Bob"); }),
            WaitText(c, IDC_MAPI_FIND, "Bob"),
            WhenUp(c, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }),
            WaitCount(c, IDC_MAPI_WELL1, 2),
            // A click on the To button adds the selected name.
            WhenUp(c, [](HWND) { CDialogDriver::Type("Ann S"); }),
            WaitText(c, IDC_MAPI_FIND, "Ann S"),
            WhenUp(c, [](HWND h) { CDialogDriver::Click(h, IDC_MAPI_DEST1); }),
            WaitCount(c, IDC_MAPI_WELL1, 3),
            // Back to the find field and the Bcc button by their mnemonics.
            WhenUp(c, [](HWND) { CDialogDriver::Alt('y'); }),
            WaitFocus(c, IDC_MAPI_FIND),
            WhenUp(c, [](HWND) { CDialogDriver::Type("Carol"); }),
            WaitText(c, IDC_MAPI_FIND, "Carol"),
            WhenUp(c, [](HWND) { CDialogDriver::Alt('b'); }),
            WaitCount(c, IDC_MAPI_WELL3, 1),
            WhenUp(c, [](HWND h) { CDialogDriver::Click(h, IDOK); }),
        },
        [&] {
            ULONG_PTR ui = 0;
            // The list goes in by address since the call may put another in its place; from here
            // on only the pointer it leaves is used.
            hr = m_adrBook->Address(&ui, &params, &list);
        });
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(list, nullptr);
    struct Want {
        const char* name;
        LONG type;
        const char* email; // empty: not an address-book entry
    };
    // Well order, not the order of any sorting: the To well with the given entry first, then the
    // names in the order they were added, then Bcc.
    const Want want[] = {
        { "Given Person", MAPI_TO, "" },
        { "Bob Smith", MAPI_TO, "bob" },
        { "Ann Smith", MAPI_TO, "ann" },
        { "Carol Jones", MAPI_BCC, "carol" },
    };
    // Fatal, because the loop below uses the same index for both arrays.
    ASSERT_EQ(list->cEntries, std::size(want));
    for (ULONG i = 0; i < list->cEntries; ++i) {
        const ADRENTRY& e = list->aEntries[i];
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(Str(e, PR_DISPLAY_NAME), want[i].name);
        EXPECT_EQ(Long(e, PR_RECIPIENT_TYPE), want[i].type);
        if (*want[i].email) {
            // rfind with position 0 is a test for a prefix: "bob@localhost" gives 0, while an
            // address that does not begin with "bob" gives npos. The domain is left open.
            EXPECT_EQ(Str(e, PR_EMAIL_ADDRESS).rfind(want[i].email, 0), 0u) << Str(e, PR_EMAIL_ADDRESS);
            EXPECT_FALSE(Str(e, PR_ADDRTYPE).empty());
            EXPECT_TRUE(HasBinary(e, PR_ENTRYID));
            EXPECT_TRUE(HasBinary(e, PR_SEARCH_KEY));
        } else {
            // A value the caller made up comes back only if the entry was carried over with its
            // own properties and not built anew from its name.
            EXPECT_EQ(Str(e, PR_COMMENT), "kept");
        }
    }
    FreePadrlist(list);
}

TEST_F(ChooseNames, CancelReturnsUserCancelAndLeavesTheList)
{
    LogOnWithDirectory();
    LPADRLIST list = GivenList();
    // Kept to show that the very same list comes back, not an equal copy.
    LPADRLIST before = list;
    ADRPARM params = ChooseNamesParams();
    HRESULT hr = S_OK;
    const std::string c = "Pick Recipients";
    // The name is added to the Cc well, deleted and added again, so that Escape comes while a
    // choice is pending. The given entry is of type To, which is why the Cc counts run 1, 0, 1.
    Drive(
        {
            WaitFocus(c, IDC_MAPI_FIND),
            WhenUp(c, [](HWND) { CDialogDriver::Type("Dave"); }),
            WaitText(c, IDC_MAPI_FIND, "Dave"),
            WhenUp(c, [](HWND h) { CDialogDriver::Click(h, IDC_MAPI_DEST2); }),
            WaitCount(c, IDC_MAPI_WELL2, 1),
            // From the Cc button Tab reaches its well; Delete there removes the chosen name.
            WhenUp(c, [](HWND) { CDialogDriver::Key(Qt::Key_Tab); }),
            WaitFocus(c, IDC_MAPI_WELL2),
            WhenUp(c, [](HWND) { CDialogDriver::Key(Qt::Key_Home); }),
            WhenUp(c, [](HWND) { CDialogDriver::Key(Qt::Key_Delete); }),
            WaitCount(c, IDC_MAPI_WELL2, 0),
            WhenUp(c, [](HWND) { CDialogDriver::Alt('y'); }),
            WaitFocus(c, IDC_MAPI_FIND),
            WhenUp(c, [](HWND) { CDialogDriver::Type("Dave"); }),
            WaitText(c, IDC_MAPI_FIND, "Dave"),
            WhenUp(c, [](HWND) { CDialogDriver::Alt('c'); }),
            WaitCount(c, IDC_MAPI_WELL2, 1),
            WhenUp(c, [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }),
        },
        [&] {
            ULONG_PTR ui = 0;
            hr = m_adrBook->Address(&ui, &params, &list);
        });
    EXPECT_EQ(hr, MAPI_E_USER_CANCEL);
    ASSERT_EQ(list, before);
    // Fatal, because the next lines read the first entry.
    ASSERT_EQ(list->cEntries, 1u);
    EXPECT_EQ(Str(list->aEntries[0], PR_DISPLAY_NAME), "Given Person");
    // Still the three values given: nothing was resolved or added on the way out.
    EXPECT_EQ(list->aEntries[0].cValues, 3u);
    FreePadrlist(list);
}

TEST_F(ChooseNames, UnmatchedTextAddsNothingAndPropertiesShowsAWellsName)
{
    LogOnWithDirectory();
    // With no list given in, the To well starts empty and its counts start from 0.
    LPADRLIST list = nullptr;
    ADRPARM params = ChooseNamesParams();
    const std::string c = "Pick Recipients";
    HRESULT hr = E_FAIL;
    Drive(
        {
            WaitFocus(c, IDC_MAPI_FIND),
            WhenUp(c, [](HWND) { CDialogDriver::Type("zzz"); }),
            WaitText(c, IDC_MAPI_FIND, "zzz"),
            WhenUp(c, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }),
            // Nothing matched: nothing was added and the text stays to be corrected.
            WhenUp(c,
                [](HWND h) {
                    EXPECT_EQ(::SendDlgItemMessage(h, IDC_MAPI_WELL1, LB_GETCOUNT, 0, 0), 0);
                    // The mnemonic has to leave the old text selected: the steps that follow type
                    // "Dave" and wait for exactly that, not for "zzzDave".
                    CDialogDriver::Alt('y');
                }),
            WaitText(c, IDC_MAPI_FIND, "zzz"),
            WhenUp(c, [](HWND) { CDialogDriver::Type("Dave"); }),
            WaitText(c, IDC_MAPI_FIND, "Dave"),
            WhenUp(c, [](HWND) { CDialogDriver::Alt('t'); }),
            WaitCount(c, IDC_MAPI_WELL1, 1),
            // A click into the To well, its name selected, and Properties... shows that entry's details.
            WhenUp(c, [](HWND h) { CDialogDriver::Click(h, IDC_MAPI_WELL1); }),
            WaitFocus(c, IDC_MAPI_WELL1),
            WhenUp(c, [](HWND) { CDialogDriver::Key(Qt::Key_Home); }),
            WhenUp(c, [](HWND) { CDialogDriver::Alt('p'); }),
            WhenUp(
                "Dave Brown", [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }, IDC_MAPI_EMAIL),
            WhenUp(c, [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }),
        },
        [&] {
            ULONG_PTR ui = 0;
            hr = m_adrBook->Address(&ui, &params, &list);
        });
    EXPECT_EQ(hr, MAPI_E_USER_CANCEL);
    // A name stood in the To well at Escape, yet no list is made for the caller.
    EXPECT_EQ(list, nullptr);
}

// The names selected in the entry list.
std::string SelectedEntries(HWND h)
{
    std::string out;
    auto n = ::SendDlgItemMessage(h, IDC_MAPI_ENTRIES, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETSEL gives a positive value for a selected item, 0 for one that is not and LB_ERR,
        // which is negative, on failure.
        if (::SendDlgItemMessage(h, IDC_MAPI_ENTRIES, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
            continue;
        // LB_GETTEXT takes no length, so a name has to fit in 127 characters and the terminator.
        char buf[128] = {};
        ::SendDlgItemMessage(
            h, IDC_MAPI_ENTRIES, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        // Joins the names, so that two selected entries show up as "Ann Jones, Ann Smith" and fail
        // a comparison with one name.
        out += (out.empty() ? "" : ", ") + std::string(buf);
    }
    return out;
}

TEST_F(ChooseNames, TypeToFindFollowsTheNameMatchingRule)
{
    LogOnWithDirectory(); // Ann Jones, Ann Smith, Bob Smith, Carol Jones, Dave Brown
    const struct {
        const char* typed;
        const char* selected;
    } cases[] = {
        { "Smith", "Ann Smith" }, // a surname: the first entry, by display name, it begins a word of
        { "jones", "Ann Jones" },
        { "bro", "Dave Brown" },
        { "Carol", "Carol Jones" },
        { "Ann Smith", "Ann Smith" }, // the whole name, in the middle of the prefix matches
        { "ANN s", "Ann Smith" },
        { "bob@", "Bob Smith" }, // the address before the "@"
        { "annj", "Ann Jones" }, // a mailbox name
        { "ones", "" }, // inside a word: nothing
        { "zzz", "" },
    };
    std::vector<std::string> found;
    std::vector<CDialogDriver::Step> steps = { WaitFocus("Pick Recipients", IDC_MAPI_FIND) };
    for (const auto& c : cases) {
        // Copied into the closure, since the step runs later, inside Drive, when the loop variable
        // is gone.
        std::string typed = c.typed;
        // Sets the whole text at once in place of typing, so nothing of the case before is left in
        // the field.
        steps.push_back(WhenUp(
            "Pick Recipients", [typed](HWND h) { ::SetDlgItemText(h, IDC_MAPI_FIND, typed.c_str()); }));
        // Reading is a step of its own, run in a later timer turn than the change of text. One
        // result is added per case, which keeps found in step with cases.
        steps.push_back(WhenUp("Pick Recipients", [&found](HWND h) { found.push_back(SelectedEntries(h)); }));
    }
    steps.push_back(WhenUp("Pick Recipients", [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }));
    LPADRLIST list = nullptr;
    ADRPARM params = ChooseNamesParams();
    Drive(std::move(steps), [&] {
        ULONG_PTR ui = 0;
        EXPECT_EQ(m_adrBook->Address(&ui, &params, &list), MAPI_E_USER_CANCEL);
    });
    // A script that stopped early leaves fewer results than the ten cases; the loop below needs
    // both to be the same length.
    ASSERT_EQ(found.size(), std::size(cases));
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i], cases[i].selected) << cases[i].typed;
}

TEST_F(ChooseNames, WellsFollowTheRequestedCount)
{
    LogOnWithDirectory();
    LPADRLIST list = nullptr;
    ADRPARM params = ChooseNamesParams();
    params.cDestFields = 1;
    // Both start at the opposite of what is expected, so a step that never ran fails the test.
    bool fSecondShown = true, fFirstShown = false;
    Drive({ WhenUp("Pick Recipients",
              [&](HWND h) {
                  fFirstShown = ::IsWindowVisible(::GetDlgItem(h, IDC_MAPI_WELL1));
                  // A control that does not exist counts as not shown, as IsWindowVisible is false
                  // for a null handle. The second well and the third button stand for the rest.
                  fSecondShown = ::IsWindowVisible(::GetDlgItem(h, IDC_MAPI_WELL2))
                      || ::IsWindowVisible(::GetDlgItem(h, IDC_MAPI_DEST3));
                  CDialogDriver::Key(Qt::Key_Escape);
              }) },
        [&] {
            ULONG_PTR ui = 0;
            EXPECT_EQ(m_adrBook->Address(&ui, &params, &list), MAPI_E_USER_CANCEL);
        });
    EXPECT_TRUE(fFirstShown);
    EXPECT_FALSE(fSecondShown);
    EXPECT_EQ(list, nullptr);
}

} // namespace
} // namespace mapiuitest
