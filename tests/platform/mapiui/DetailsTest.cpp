// The details dialog driven with keys: edits confirmed with OK are stored, edits cancelled are
// not; both pages are reached with their buttons' mnemonics; a directory entry is read-only.
#include "MapiUiFixture.h"
#include "resource.h"

namespace mapiuitest {
namespace {

// The tests show the modal details dialog for an address book entry, drive it with keys and read
// the entry back to see what was stored. MakePabUser creates and saves a mail user, RunDetails
// shows an entry's dialog under a script and returns the call's result, and Read opens the entry
// anew, so it sees stored values and not those of an object still open. The only link between
// these steps is the entry identifier, copied into a byte vector.
class Details : public MapiUiTest {
protected:
    // A mail user in the personal address book. out: its identifier.
    std::vector<BYTE> MakePabUser()
    {
        ULONG cb = 0;
        LPENTRYID lp = nullptr;
        EXPECT_EQ(m_adrBook->GetPAB(&cb, &lp), S_OK);
        ULONG ulType = 0;
        LPUNKNOWN lpUnk = nullptr;
        EXPECT_EQ(m_adrBook->OpenEntry(cb, lp, nullptr, MAPI_MODIFY, &ulType, &lpUnk), S_OK);
        MAPIFreeBuffer(lp);
        auto* lpContainer = static_cast<IABContainer*>(lpUnk);
        LPSPropValue lpTpl = nullptr;
        // The container itself names the template for a new mail user; its bytes are passed to
        // CreateEntry, so the buffer is freed only after that call.
        EXPECT_EQ(HrGetOneProp(lpContainer, PR_DEF_CREATE_MAILUSER, &lpTpl), S_OK);
        LPMAPIPROP lpUser = nullptr;
        // Flags of 0 request no check for duplicates, which matters because EditsAreStoredOnOkOnly
        // creates the same person twice.
        EXPECT_EQ(lpContainer->CreateEntry(
                      lpTpl->Value.bin.cb, reinterpret_cast<LPENTRYID>(lpTpl->Value.bin.lpb), 0, &lpUser),
            S_OK);
        MAPIFreeBuffer(lpTpl);
        SPropValue v[3] {};
        v[0].ulPropTag = PR_DISPLAY_NAME;
        v[0].Value.lpszA = const_cast<LPSTR>("Erin Example");
        v[1].ulPropTag = PR_ADDRTYPE;
        v[1].Value.lpszA = const_cast<LPSTR>("SMTP");
        v[2].ulPropTag = PR_EMAIL_ADDRESS;
        v[2].Value.lpszA = const_cast<LPSTR>("erin@example.com");
        EXPECT_EQ(lpUser->SetProps(3, v, nullptr), S_OK);
        // KEEP_OPEN_READWRITE leaves the object usable after the save, so the identifier can be
        // read from the saved entry.
        EXPECT_EQ(lpUser->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        LPSPropValue lpId = nullptr;
        EXPECT_EQ(HrGetOneProp(lpUser, PR_ENTRYID, &lpId), S_OK);
        std::vector<BYTE> id(lpId->Value.bin.lpb, lpId->Value.bin.lpb + lpId->Value.bin.cb);
        MAPIFreeBuffer(lpId);
        lpUser->Release();
        lpContainer->Release();
        return id;
    }

    // Only for string properties, since the value is read through lpszA. A property that cannot be
    // read gives "(none)" and no test failure, because after a cancelled edit a missing value is a
    // normal outcome.
    std::string Read(const std::vector<BYTE>& id, ULONG tag)
    {
        ULONG ulType = 0;
        LPUNKNOWN lpUnk = nullptr;
        EXPECT_EQ(m_adrBook->OpenEntry(static_cast<ULONG>(id.size()),
                      reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(id.data())), nullptr, 0, &ulType, &lpUnk),
            S_OK);
        LPSPropValue lpValue = nullptr;
        std::string out = "(none)";
        if (SUCCEEDED(HrGetOneProp(static_cast<IMailUser*>(lpUnk), tag, &lpValue))) {
            out = lpValue->Value.lpszA ? lpValue->Value.lpszA : "";
            MAPIFreeBuffer(lpValue);
        }
        lpUnk->Release();
        return out;
    }

    // The identifier is cast from const only because Details takes a plain pointer. The result
    // starts as E_FAIL, which neither test expects, so a call that never ran is noticed.
    HRESULT RunDetails(const std::vector<BYTE>& id, std::vector<CDialogDriver::Step> steps)
    {
        HRESULT hr = E_FAIL;
        Drive(std::move(steps), [&] {
            ULONG_PTR ui = 0;
            hr = m_adrBook->Details(&ui, nullptr, nullptr, static_cast<ULONG>(id.size()),
                reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(id.data())), nullptr, nullptr, nullptr,
                DIALOG_MODAL);
        });
        return hr;
    }
};

TEST_F(Details, EditsAreStoredOnOkOnly)
{
    struct Case {
        const char* name;
        Qt::Key endKey;
        HRESULT hr;
        bool fStored;
    };
    // Both cases run the same script and differ only in the last key, so a difference in what is
    // stored comes from how the dialog was closed.
    const Case cases[] = {
        { "confirmed", Qt::Key_Return, S_OK, true },
        { "cancelled", Qt::Key_Escape, MAPI_E_USER_CANCEL, false },
    };
    LogOnWithDirectory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new user for each pass: with a shared one, the comment and company stored by the
        // confirmed pass would still be there and make the cancelled pass fail.
        std::vector<BYTE> id = MakePabUser();
        const std::string t = "Erin Example";
        HRESULT hr = RunDetails(id,
            {
                // General page: the comment; the other page: the company.
                WhenUp(t, [](HWND) { CDialogDriver::Alt('c'); }),
                WaitFocus(t, IDC_MAPI_COMMENT),
                WhenUp(t, [](HWND) { CDialogDriver::Type("met at the fair"); }),
                WaitText(t, IDC_MAPI_COMMENT, "met at the fair"),
                WhenUp(t, [](HWND) { CDialogDriver::Alt('h'); }),
                WaitFocus(t, IDC_MAPI_GIVENNAME),
                WhenUp(t,
                    [](HWND h) {
                        // The e-mail field belongs to the general page and the company field to
                        // the other, so this pair shows that the mnemonic really switched pages
                        // before the script goes on to the company.
                        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, IDC_MAPI_EMAIL)));
                        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(h, IDC_MAPI_COMPANY)));
                        CDialogDriver::Alt('o');
                    }),
                WaitFocus(t, IDC_MAPI_COMPANY),
                WhenUp(t, [](HWND) { CDialogDriver::Type("Acme"); }),
                WaitText(t, IDC_MAPI_COMPANY, "Acme"),
                WhenUp(t, [key = c.endKey](HWND) { CDialogDriver::Key(key); }),
            });
        EXPECT_EQ(hr, c.hr);
        // Compares two truth values: after Return the text must equal what was typed, after Escape
        // it must merely differ from it, so "(none)" and an empty comment both pass. The value is
        // printed on failure.
        EXPECT_EQ(Read(id, PR_COMMENT) == "met at the fair", c.fStored) << Read(id, PR_COMMENT);
        EXPECT_EQ(Read(id, PR_COMPANY_NAME) == "Acme", c.fStored) << Read(id, PR_COMPANY_NAME);
        EXPECT_EQ(Read(id, PR_EMAIL_ADDRESS), "erin@example.com");
    }
}

TEST_F(Details, DirectoryEntriesAreReadOnly)
{
    LogOnWithDirectory();
    ULONG cb = 0;
    LPENTRYID lp = nullptr;
    ASSERT_EQ(m_adrBook->GetDefaultDir(&cb, &lp), S_OK);
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    ASSERT_EQ(m_adrBook->OpenEntry(cb, lp, nullptr, 0, &ulType, &lpUnk), S_OK);
    MAPIFreeBuffer(lp);
    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(static_cast<IABContainer*>(lpUnk)->GetContentsTable(0, &lpTable), S_OK);
    // The column order fixes the positions used below: lpProps[0] is the identifier and lpProps[1]
    // the name.
    SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_DISPLAY_NAME } };
    LPSRowSet lpRows = nullptr;
    ASSERT_EQ(HrQueryAllRows(lpTable, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows), S_OK);
    lpTable->Release();
    lpUnk->Release();
    // Has to end the test on an empty directory, because row 0 is read next.
    ASSERT_GT(lpRows->cRows, 0u);
    const SPropValue& idValue = lpRows->aRow[0].lpProps[0];
    // The identifier and the name are copied here because idValue and both pointers refer to
    // memory that FreeProws releases. The name also serves as the caption by which the script
    // finds the dialog.
    std::vector<BYTE> id(idValue.Value.bin.lpb, idValue.Value.bin.lpb + idValue.Value.bin.cb);
    std::string name = lpRows->aRow[0].lpProps[1].Value.lpszA;
    FreeProws(lpRows);
    HRESULT hr = RunDetails(id,
        {
            WhenUp(name, [](HWND) { CDialogDriver::Alt('d'); }),
            WaitFocus(name, IDC_MAPI_DISPLAYNAME),
            WhenUp(name, [](HWND) { CDialogDriver::Type("Changed"); }),
            WhenUp(name,
                [&](HWND h) {
                    char buf[128] = {};
                    ::GetDlgItemText(h, IDC_MAPI_DISPLAYNAME, buf, sizeof buf);
                    // Checked inside the dialog, after "Changed" was typed into the focused field:
                    // the field itself must refuse the text, not just the store.
                    EXPECT_EQ(std::string(buf), name);
                    CDialogDriver::Key(Qt::Key_Return);
                }),
        });
    // Return still closes the dialog with S_OK, so the unchanged name read below is not the effect
    // of a cancel.
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Read(id, PR_DISPLAY_NAME), name);
}

} // namespace
} // namespace mapiuitest
