// New Entry through IAddrBook::NewEntry, driven with keys: a distribution list is made in the
// personal address book with a member chosen in Choose Names; Cancel makes nothing.
#include "MapiUiFixture.h"
#include "resource.h"

namespace mapiuitest {
namespace {

class NewEntry : public MapiUiTest {
protected:
    // Gives the entry id of the personal address book as a copy, so the tests can keep it without
    // owning MAPI memory.
    std::vector<BYTE> Pab()
    {
        ULONG cb = 0;
        LPENTRYID lp = nullptr;
        EXPECT_EQ(m_adrBook->GetPAB(&cb, &lp), S_OK);
        std::vector<BYTE> id(reinterpret_cast<BYTE*>(lp), reinterpret_cast<BYTE*>(lp) + cb);
        MAPIFreeBuffer(lp);
        return id;
    }
    // The display names in a container's or list's contents table.
    std::vector<std::string> Names(const std::vector<BYTE>& id)
    {
        ULONG ulType = 0;
        LPUNKNOWN lpUnk = nullptr;
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // and the code goes on; hence the null checks on lpUnk and rows below.
        EXPECT_EQ(m_adrBook->OpenEntry(static_cast<ULONG>(id.size()),
                      reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(id.data())), nullptr, 0, &ulType, &lpUnk),
            S_OK);
        std::vector<std::string> out;
        LPMAPITABLE table = nullptr;
        // IMAPIContainer is the base of both address book containers and distribution lists, so
        // one cast serves for either kind of id.
        if (lpUnk && SUCCEEDED(static_cast<IMAPIContainer*>(lpUnk)->GetContentsTable(0, &table))) {
            SizedSPropTagArray(1, cols) = { 1, { PR_DISPLAY_NAME } };
            LPSRowSet rows = nullptr;
            EXPECT_EQ(HrQueryAllRows(table, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &rows), S_OK);
            for (ULONG i = 0; rows && i < rows->cRows; ++i)
                out.push_back(rows->aRow[i].lpProps[0].Value.lpszA);
            // The names were copied into strings above; the pointers in the rows end here.
            FreeProws(rows);
            table->Release();
        }
        if (lpUnk)
            lpUnk->Release();
        return out;
    }
};

TEST_F(NewEntry, DistributionListWithAMemberChosenInChooseNames)
{
    LogOnWithDirectory();
    std::vector<BYTE> pab = Pab();
    // The type question and the details that follow it are both captioned "New Entry", so the
    // steps name a control as well: IDC_MAPI_TYPE_DL for the first, IDC_MAPI_MEMBERS for the
    // second. In Choose Names the first Return puts the found name into the well, and the second
    // closes the dialog.
    const std::string n = "New Entry", c = "Choose Names";
    ULONG cbNew = 0;
    LPENTRYID lpNew = nullptr;
    HRESULT hr = E_FAIL;
    Drive(
        {
            WaitFocus(n, IDC_MAPI_TYPE_SMTP),
            WhenUp(
                n, [](HWND) { CDialogDriver::Alt('d'); }, IDC_MAPI_TYPE_DL),
            [n] {
                // Return pressed before the button is checked could go on with the type selected
                // at first.
                HWND h = CDialogDriver::Current()->Dialog(n);
                return h && ::IsDlgButtonChecked(h, IDC_MAPI_TYPE_DL) == BST_CHECKED;
            },
            WhenUp(
                n, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }, IDC_MAPI_TYPE_DL),
            // The list's details: its name, then Add... opens Choose Names with one well.
            WaitFocus(n, IDC_MAPI_DISPLAYNAME),
            WhenUp(
                n, [](HWND) { CDialogDriver::Type("team"); }, IDC_MAPI_MEMBERS),
            WaitText(n, IDC_MAPI_DISPLAYNAME, "team"),
            WhenUp(
                n, [](HWND) { CDialogDriver::Alt('a'); }, IDC_MAPI_MEMBERS),
            WaitFocus(c, IDC_MAPI_FIND),
            WhenUp(c, [](HWND) { CDialogDriver::Type("Bob"); }),
            WaitText(c, IDC_MAPI_FIND, "Bob"),
            WhenUp(c, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }),
            WaitCount(c, IDC_MAPI_WELL1, 1),
            WhenUp(c, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }),
            WaitCount(n, IDC_MAPI_MEMBERS, 1),
            WhenUp(
                n, [](HWND h) { CDialogDriver::Click(h, IDOK); }, IDC_MAPI_MEMBERS),
        },
        [&] {
            // No entry type is passed, which makes the call ask for one; the new entry's id comes
            // back in cbNew and lpNew.
            hr = m_adrBook->NewEntry(0, 0, static_cast<ULONG>(pab.size()),
                reinterpret_cast<LPENTRYID>(pab.data()), 0, nullptr, &cbNew, &lpNew);
        });
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(lpNew, nullptr);
    std::vector<BYTE> list(reinterpret_cast<BYTE*>(lpNew), reinterpret_cast<BYTE*>(lpNew) + cbNew);
    MAPIFreeBuffer(lpNew);
    // The list holds the full name of the entry found, although only "Bob" was typed, and nothing
    // besides it.
    EXPECT_EQ(Names(list), std::vector<std::string> { "Bob Smith" });
    std::vector<std::string> entries = Names(pab);
    // Looks for the new list among the entries, without requiring it to be the only one.
    EXPECT_NE(std::find(entries.begin(), entries.end(), "team"), entries.end());
}

TEST_F(NewEntry, CancelMakesNothing)
{
    LogOnWithDirectory();
    std::vector<BYTE> pab = Pab();
    // Taken before the dialog opens, to compare with the contents after the cancel.
    std::vector<std::string> before = Names(pab);
    const std::string n = "New Entry";
    HRESULT hr = S_OK;
    Drive(
        {
            WhenUp(
                n, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }, IDC_MAPI_TYPE_SMTP),
            WaitFocus(n, IDC_MAPI_DISPLAYNAME),
            WhenUp(
                n, [](HWND) { CDialogDriver::Type("half made"); }, IDC_MAPI_EMAIL),
            WaitText(n, IDC_MAPI_DISPLAYNAME, "half made"),
            WhenUp(
                n, [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }, IDC_MAPI_EMAIL),
        },
        [&] {
            // The last two arguments are null as no id of a new entry is wanted.
            hr = m_adrBook->NewEntry(0, 0, static_cast<ULONG>(pab.size()),
                reinterpret_cast<LPENTRYID>(pab.data()), 0, nullptr, nullptr, nullptr);
        });
    EXPECT_EQ(hr, MAPI_E_USER_CANCEL);
    // Comparing all the names shows that neither "half made" nor an entry without that name was
    // added.
    EXPECT_EQ(Names(pab), before);
}

} // namespace
} // namespace mapiuitest
