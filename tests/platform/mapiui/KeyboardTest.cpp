// Every dialog can be used with the keyboard alone: Tab visits every control that takes the
// focus and comes back to the first, each dialog has a default button, and no two controls shown
// together share a mnemonic.
#include "MapiUiFixture.h"
#include "resource.h"

#include "mapi/Hooks.h"

#include <cctype>
#include <map>
#include <set>

namespace mapiuitest {
namespace {

// The controls Tab should reach: shown, enabled, with WS_TABSTOP.
std::set<HWND> TabStops(HWND hDlg)
{
    std::set<HWND> out;
    // Walks the direct children only, and takes their state as it is now: controls on a page that
    // is hidden at this moment are left out.
    for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        LONG style = ::GetWindowLong(h, GWL_STYLE);
        if ((style & WS_TABSTOP) && ::IsWindowVisible(h) && ::IsWindowEnabled(h))
            out.insert(h);
    }
    return out;
}

// The mnemonic letters of the controls shown, with how often each is used.
std::map<char, int> Mnemonics(HWND hDlg)
{
    std::map<char, int> out;
    for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(h))
            continue;
        std::string text = TextOf(h);
        // Comparing i + 1 with the size keeps text[i + 1] in range and copes with empty text,
        // where size() - 1 would wrap round.
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == '&' && text[i + 1] != '&') {
                // Letters are folded to lower case, so "&New" and "&next" both count for 'n'. The
                // cast keeps tolower defined for characters above 127.
                ++out[static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])))];
                // One control adds at most one letter.
                break;
            }
        }
    }
    return out;
}

// Steps that press Tab once for each tab stop (and once more) and check what they reached.
void AddTabCycle(std::vector<CDialogDriver::Step>& steps, const std::string& caption, int nNeedId)
{
    struct State {
        std::set<HWND> expected;
        std::set<HWND> reached;
        HWND first = nullptr;
        HWND last = nullptr;
        std::size_t presses = 0;
    };
    // Shared by the steps, which hold it by value, because they run long after this function has
    // returned.
    auto st = std::make_shared<State>();
    steps.push_back(WhenUp(
        caption,
        [st](HWND h) {
            // Taken when the dialog is up, not when the steps are built: only then do its controls
            // exist.
            st->expected = TabStops(h);
            // The cycle starts wherever the dialog put the focus, and must come back to that
            // control.
            st->first = st->last = ::GetFocus();
            st->reached.insert(st->first);
            // DM_GETDEFID gives DC_HASDEFID in the high word when there is a default button, and
            // its ID in the low word.
            LRESULT def = ::SendMessage(h, DM_GETDEFID, 0, 0);
            EXPECT_EQ(HIWORD(def), DC_HASDEFID) << TextOf(h);
            for (auto [c, n] : Mnemonics(h))
                EXPECT_EQ(n, 1) << TextOf(h) << ": '" << c << "' is used " << n << " times";
        },
        nNeedId));
    // One press and one wait for its effect per tab stop, and once more to come round.
    for (int i = 0; i < 16; ++i) {
        steps.push_back([st] {
            // With three tab stops, presses 1 to 3 are recorded and the third lands on the first
            // control again. A fourth Tab is sent, but its wait returns at once, so last stays on
            // the first control; the remaining pairs do nothing. The 16 rounds are enough for 16
            // tab stops, and a dialog with more needs a higher limit.
            if (st->presses > st->expected.size())
                return true;
            CDialogDriver::Key(Qt::Key_Tab);
            ++st->presses;
            return true;
        });
        steps.push_back([st] {
            if (st->presses > st->expected.size() || st->presses == 0)
                return true;
            HWND f = ::GetFocus();
            // The focus has not moved yet, so the driver tries this step again later. With a
            // single tab stop it has nowhere to go, and staying put is accepted.
            if (st->expected.size() > 1 && f == st->last)
                return false;
            st->last = f;
            st->reached.insert(f);
            return true;
        });
    }
    steps.push_back([st, caption] {
        // Equal sets catch both a tab stop that was never reached and a control reached that is
        // not in the expected set.
        EXPECT_EQ(st->reached, st->expected) << caption;
        EXPECT_EQ(st->last, st->first) << caption << ": Tab does not come back to the first control";
        return true;
    });
}

class Keyboard : public MapiUiTest {
protected:
    void SetUp() override
    {
        // The fixture is set up first; logging on builds on it.
        MapiUiTest::SetUp();
        LogOnWithDirectory();
    }
    // Runs open with a tab cycle of the dialog with this caption, then Escape.
    template<class Open> void Check(const std::string& caption, int nNeedId, Open open)
    {
        std::vector<CDialogDriver::Step> steps;
        AddTabCycle(steps, caption, nNeedId);
        steps.push_back(WhenUp(caption, [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }));
        // open makes the blocking call. Escape ends it, so callers look at no result.
        Drive(std::move(steps), open);
    }
};

TEST_F(Keyboard, TabReachesEveryControlOfEachDialog)
{
    ULONG_PTR ui = 0;
    {
        SCOPED_TRACE("Choose Profile");
        IMAPISession* s = nullptr;
        // No profile is called "nobody", which is what brings the dialog up.
        Check("Choose Profile", IDC_MAPI_PROFILES,
            [&] { MAPILogon(0, "nobody", nullptr, MAPI_LOGON_UI, 0, &s); });
    }
    {
        SCOPED_TRACE("Choose Names");
        ADRPARM p {};
        p.ulFlags = DIALOG_MODAL;
        // All three wells are asked for, so that their buttons and lists take part in the cycle.
        p.cDestFields = 3;
        LPADRLIST list = nullptr;
        Check("Choose Names", IDC_MAPI_WELL3, [&] { m_adrBook->Address(&ui, &p, &list); });
    }
    {
        SCOPED_TRACE("Check Names");
        LPADRLIST list = nullptr;
        MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(1)), reinterpret_cast<LPVOID*>(&list));
        list->cEntries = 1;
        list->aEntries[0].cValues = 1;
        MAPIAllocateBuffer(sizeof(SPropValue), reinterpret_cast<LPVOID*>(&list->aEntries[0].rgPropVals));
        // "Ann" fits both Ann Jones and Ann Smith, so the name is ambiguous and ResolveName has to
        // ask.
        list->aEntries[0].rgPropVals[0].ulPropTag = PR_DISPLAY_NAME;
        list->aEntries[0].rgPropVals[0].Value.lpszA = const_cast<LPSTR>("Ann");
        Check("Check Names", IDC_MAPI_CANDIDATES,
            [&] { m_adrBook->ResolveName(0, MAPI_DIALOG, "New Entry", list); });
        // The name is a literal and not MAPI memory, so the pointer is taken out before the list
        // is freed.
        list->aEntries[0].rgPropVals[0].Value.lpszA = nullptr;
        FreePadrlist(list);
    }
    {
        SCOPED_TRACE("New Entry");
        Check("New Entry", IDC_MAPI_TYPE_SMTP,
            [&] { m_adrBook->NewEntry(0, 0, 0, nullptr, 0, nullptr, nullptr, nullptr); });
    }
    {
        SCOPED_TRACE("Read Receipt");
        tlv::mapi::SReceiptQuestion q { "ann", "Subject", "Bob Smith", "bob@localhost" };
        tlv::mapi::ReceiptAnswer answer {};
        bool fRemember = false;
        // Calls the dialog through its hook, with no message or receipt needed.
        Check("Read Receipt", IDC_MAPI_REMEMBER,
            [&] { tlv::mapi::GetReceiptDialog()(0, q, answer, fRemember); });
    }
}

TEST_F(Keyboard, TabReachesEveryFieldOfBothDetailsPages)
{
    // A directory entry: both pages of the mail-user dialog.
    ULONG cb = 0;
    LPENTRYID lp = nullptr;
    ASSERT_EQ(m_adrBook->GetDefaultDir(&cb, &lp), S_OK);
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    ASSERT_EQ(m_adrBook->OpenEntry(cb, lp, nullptr, 0, &ulType, &lpUnk), S_OK);
    MAPIFreeBuffer(lp);
    LPMAPITABLE table = nullptr;
    ASSERT_EQ(static_cast<IABContainer*>(lpUnk)->GetContentsTable(0, &table), S_OK);
    // The order of the columns fixes the indexes below: lpProps[0] is the entry ID and lpProps[1]
    // the name.
    SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_DISPLAY_NAME } };
    LPSRowSet rows = nullptr;
    ASSERT_EQ(HrQueryAllRows(table, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &rows), S_OK);
    table->Release();
    lpUnk->Release();
    ASSERT_GT(rows->cRows, 0u);
    // Copies only the length and the pointer; the bytes belong to rows, which must therefore
    // outlive the Details call.
    SBinary id = rows->aRow[0].lpProps[0].Value.bin;
    // The details dialog has the entry's name as its caption, so this is what the steps look for.
    std::string name = rows->aRow[0].lpProps[1].Value.lpszA;
    std::vector<CDialogDriver::Step> steps;
    AddTabCycle(steps, name, IDC_MAPI_EMAIL);
    steps.push_back(WhenUp(name, [](HWND) { CDialogDriver::Alt('h'); }));
    // The second cycle takes the focus it finds as its start, so the new page must have it first.
    // Each cycle has its own state and its own set of visible controls.
    steps.push_back(WaitFocus(name, IDC_MAPI_GIVENNAME));
    AddTabCycle(steps, name, IDC_MAPI_GIVENNAME);
    steps.push_back(WhenUp(name, [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }));
    ULONG_PTR ui = 0;
    Drive(std::move(steps), [&] {
        m_adrBook->Details(&ui, nullptr, nullptr, id.cb, reinterpret_cast<LPENTRYID>(id.lpb), nullptr,
            nullptr, nullptr, DIALOG_MODAL);
    });
    FreeProws(rows);
}

} // namespace
} // namespace mapiuitest
