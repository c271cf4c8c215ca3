// The logon dialog driven with keys: New... makes a profile that logs on and works; Cancel gives
// MAPI_E_USER_CANCEL; Set as Default changes the default; Delete... asks before removing.
#include "MapiUiFixture.h"
#include "resource.h"

namespace mapiuitest {
namespace {

using LogonDialog = MapiUiTest;

// Steps find their dialog by caption, and the driver looks only at the newest window open. While
// New Profile is up, a step for Choose Profile therefore waits until it has closed.
const std::string kChoose = "Choose Profile";
const std::string kNew = "New Profile";

TEST_F(LogonDialog, NewMakesAWorkingProfile)
{
    // The only profile, and so the default; the last check relies on its name.
    MakeProfiles({ { "first", "First User", "first" } });
    IMAPISession* session = nullptr;
    HRESULT hr = E_FAIL;
    Drive(
        {
            WaitFocus(kChoose, IDC_MAPI_PROFILES),
            WhenUp(kChoose, [](HWND) { CDialogDriver::Alt('n'); }),
            WaitFocus(kNew, IDC_MAPI_PROFILENAME),
            WhenUp(kNew, [](HWND) { CDialogDriver::Type("tess"); }),
            WaitText(kNew, IDC_MAPI_PROFILENAME, "tess"),
            WhenUp(kNew, [](HWND) { CDialogDriver::Key(Qt::Key_Tab); }),
            WaitFocus(kNew, IDC_MAPI_USERNAME),
            WhenUp(kNew, [](HWND) { CDialogDriver::Type("tess tester"); }),
            WaitText(kNew, IDC_MAPI_USERNAME, "tess tester"),
            WhenUp(kNew, [](HWND) { CDialogDriver::Alt('m'); }),
            WaitFocus(kNew, IDC_MAPI_MAILBOX),
            WhenUp(kNew, [](HWND) { CDialogDriver::Type("tess"); }),
            WaitText(kNew, IDC_MAPI_MAILBOX, "tess"),
            WhenUp(kNew, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }),
            // Back in the list, the new profile is selected; Enter logs on with it.
            [] {
                // Current() is the driver running this script, so it is not null while a step
                // runs.
                HWND h = CDialogDriver::Current()->Dialog(kChoose);
                if (!h)
                    return false;
                char buf[64] = {};
                // With nothing selected this is LB_ERR, LB_GETTEXT then fails and the buffer stays
                // empty. The step returns false and is tried again until the list has been filled
                // and "tess" is selected.
                LRESULT i = ::SendDlgItemMessage(h, IDC_MAPI_PROFILES, LB_GETCURSEL, 0, 0);
                ::SendDlgItemMessage(
                    h, IDC_MAPI_PROFILES, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
                return std::string(buf) == "tess";
            },
            WaitFocus(kChoose, IDC_MAPI_PROFILES),
            WhenUp(kChoose, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }),
        },
        [&] { hr = MAPILogon(0, "nobody", nullptr, MAPI_LOGON_UI | MAPI_NEW_SESSION, 0, &session); });
    ASSERT_EQ(hr, S_OK);
    // Fatal, as everything below calls through the session.
    ASSERT_NE(session, nullptr);

    // The new profile has its store, its address book and its mailbox in the post office.
    LPMAPITABLE lpStores = nullptr;
    ASSERT_EQ(session->GetMsgStoresTable(0, &lpStores), S_OK);
    ULONG cRows = 0;
    EXPECT_EQ(lpStores->GetRowCount(0, &cRows), S_OK);
    // At least one store, since the exact number is not what is tested.
    EXPECT_GE(cRows, 1u);
    lpStores->Release();
    IAddrBook* book = nullptr;
    ASSERT_EQ(session->OpenAddressBook(0, nullptr, 0, &book), S_OK);
    ULONG cb = 0;
    LPENTRYID lp = nullptr;
    EXPECT_EQ(book->GetPAB(&cb, &lp), S_OK);
    MAPIFreeBuffer(lp);
    // cb and lp are used again for the second identifier, which is why the first is freed before
    // this call.
    EXPECT_EQ(session->QueryIdentity(&cb, &lp), S_OK);
    MAPIFreeBuffer(lp);
    book->Release();
    // The address book is released first, then the session is logged off, and only then is its
    // last reference here dropped.
    session->Logoff(0, 0, 0);
    session->Release();

    // Loaded afresh from the file, so the checks see what was saved and not what the dialog held
    // in memory.
    tlv::mapi::ProfileFile file;
    ASSERT_EQ(file.Load(), S_OK);
    const tlv::mapi::ProfileConfig* p = file.Find("tess");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Get("DisplayName"), "tess tester");
    // Making a profile and logging on with it does not make it the default.
    EXPECT_EQ(file.DefaultProfile(), "first");
}

TEST_F(LogonDialog, CancelGivesUserCancel)
{
    MakeProfiles({ { "first", "First User", "first" } });
    IMAPISession* session = nullptr;
    // Starts as success, so MAPI_E_USER_CANCEL can only have come from the call.
    HRESULT hr = S_OK;
    // The list says that the profile asked for does not exist.
    Drive({ WaitFocus(kChoose, IDC_MAPI_PROFILES),
              WaitText(kChoose, IDC_MAPI_DEFAULTINFO, "There is no profile named 'nobody'."),
              WhenUp(kChoose, [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }) },
        [&] { hr = MAPILogon(0, "nobody", nullptr, MAPI_LOGON_UI, 0, &session); });
    EXPECT_EQ(hr, MAPI_E_USER_CANCEL);
    EXPECT_EQ(session, nullptr);
}

TEST_F(LogonDialog, SetAsDefaultAndDeleteChangeTheProfiles)
{
    MakeProfiles({ { "first", "First User", "first" }, { "second", "Second User", "second" } });
    // The path has to be read before the dialog runs: once the profile is deleted, nothing in the
    // file leads to its store.
    std::string store;
    {
        tlv::mapi::ProfileFile file;
        ASSERT_EQ(file.Load(), S_OK);
        for (const auto& service : file.Find("first")->services)
            if (!service.Get("Path").empty())
                store = service.Get("Path");
    }
    IMAPISession* session = nullptr;
    HRESULT hr = S_OK;
    // The two answers belong to two separate boxes, one after the other. The wait for a count of 1
    // follows both, so Escape is sent only when the list shows the deletion.
    Drive(
        {
            // The default is selected at first; Down picks the second, Set as Default makes it the default.
            WaitFocus(kChoose, IDC_MAPI_PROFILES),
            [] {
                HWND h = CDialogDriver::Current()->Dialog(kChoose);
                // Index 0 is "first", the default. Waiting for it makes sure that Down moves to
                // "second" and not merely onto the first item.
                return h && ::SendDlgItemMessage(h, IDC_MAPI_PROFILES, LB_GETCURSEL, 0, 0) == 0;
            },
            WhenUp(kChoose, [](HWND) { CDialogDriver::Key(Qt::Key_Down); }),
            WhenUp(kChoose, [](HWND) { CDialogDriver::Alt('f'); }),
            WaitText(kChoose, IDC_MAPI_DEFAULTINFO, "Default profile: second"),
            // Delete... on the first: the question is answered Yes, the one about its files No.
            WhenUp(kChoose, [](HWND) { CDialogDriver::Key(Qt::Key_Home); }),
            WaitFocus(kChoose, IDC_MAPI_PROFILES),
            WhenUp(kChoose, [](HWND) { CDialogDriver::Alt('d'); }),
            AnswerBox(IDYES),
            AnswerBox(IDNO),
            WaitCount(kChoose, IDC_MAPI_PROFILES, 1),
            WhenUp(kChoose, [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }),
        },
        [&] { hr = MAPILogon(0, "nobody", nullptr, MAPI_LOGON_UI, 0, &session); });
    EXPECT_EQ(hr, MAPI_E_USER_CANCEL);
    tlv::mapi::ProfileFile file;
    ASSERT_EQ(file.Load(), S_OK);
    EXPECT_EQ(file.Find("first"), nullptr);
    // Deleting the old default leaves the choice made with Set as Default in place.
    EXPECT_EQ(file.DefaultProfile(), "second");
    // The files stay: the second question was answered No.
    ASSERT_FALSE(store.empty());
    EXPECT_TRUE(std::filesystem::exists(store)) << store;
}

TEST_F(LogonDialog, DeleteAsksFirstAndAgainBeforeTheFiles)
{
    struct Case {
        const char* name;
        // One box is expected per answer. The first case has a single answer because No to the
        // first question ends the matter, and the files are not asked about.
        std::vector<int> answers; // to the question about the profile, then about its files
        bool fProfileKept;
        bool fFilesKept;
    };
    const Case cases[] = {
        { "profile kept", { IDNO }, true, true },
        { "files kept", { IDYES, IDNO }, false, true },
        { "files deleted", { IDYES, IDYES }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The distance from the start of the array gives the index, hence "p0", "p1" and "p2";
        // this works only because c is a reference into cases. The names must differ, since the
        // first case leaves its profile behind.
        std::string profile = std::string("p") + std::to_string(&c - cases);
        MakeProfiles({ { profile.c_str(), "Some User", profile.c_str() } });
        std::vector<std::string> files;
        {
            tlv::mapi::ProfileFile file;
            ASSERT_EQ(file.Load(), S_OK);
            for (const auto& service : file.Find(profile)->services)
                for (const char* key : { "Path", "File" })
                    if (!service.Get(key).empty())
                        files.push_back(service.Get(key));
        }
        // Without this, an empty or short list would let the loop over the files at the end pass
        // while checking too little.
        ASSERT_EQ(files.size(), 2u); // the message store and the personal address book
        std::vector<CDialogDriver::Step> steps {
            // The new profile is the last one; select it and ask to delete it.
            WaitFocus(kChoose, IDC_MAPI_PROFILES),
            WhenUp(kChoose, [](HWND) { CDialogDriver::Key(Qt::Key_End); }),
            [profile] {
                // Deletion starts only once the wanted profile is known to be selected. Were it
                // not the last in the list, this step would run out of tries and the script would
                // fail, and no other profile would be deleted.
                HWND h = CDialogDriver::Current()->Dialog(kChoose);
                if (!h)
                    return false;
                char buf[64] = {};
                LRESULT i = ::SendDlgItemMessage(h, IDC_MAPI_PROFILES, LB_GETCURSEL, 0, 0);
                ::SendDlgItemMessage(
                    h, IDC_MAPI_PROFILES, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
                return profile == buf;
            },
            WhenUp(kChoose, [](HWND) { CDialogDriver::Alt('d'); }),
        };
        for (int answer : c.answers)
            steps.push_back(AnswerBox(answer));
        // Escape waits for Choose Profile to be on top again, so a question beyond the answers
        // listed would hold this step up and fail the script.
        steps.push_back(WhenUp(kChoose, [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }));
        IMAPISession* session = nullptr;
        Drive(std::move(steps), [&] { MAPILogon(0, "nobody", nullptr, MAPI_LOGON_UI, 0, &session); });
        // A new object reads the file as the dialog left it; the one loaded above was read before
        // the deletion.
        tlv::mapi::ProfileFile file;
        ASSERT_EQ(file.Load(), S_OK);
        EXPECT_EQ(file.Find(profile) != nullptr, c.fProfileKept);
        // Both files must share one fate: kept together or deleted together.
        for (const std::string& f : files)
            EXPECT_EQ(std::filesystem::exists(f), c.fFilesKept) << f;
    }
}

} // namespace
} // namespace mapiuitest
