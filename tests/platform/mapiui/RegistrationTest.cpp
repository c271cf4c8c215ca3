// Registration: without it the subsystem's dialog calls fail as the subsystem says; with it the
// pump's timer delivers notifications while a modal dialog waits for input.
#include "MapiUiFixture.h"
#include "resource.h"

#include "mapi/Hooks.h"

namespace mapiuitest {
namespace {

// Counts the table notifications it is given.
class CountingSink : public IMAPIAdviseSink {
public:
    int cNotifications = 0;
    // Every request is refused, even one for IUnknown, and the out pointer is cleared as COM asks
    // of a failing call.
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because the sink lives on a test's stack and no Release may delete
    // it. The price is that the subscription must end, by Unadvise, before the test function
    // returns.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP_(ULONG) OnNotify(ULONG cNotif, LPNOTIFICATION) override
    {
        // One call can carry several notifications, so the batch size is added: a call with cNotif
        // 3 raises the total by 3, not by 1.
        cNotifications += static_cast<int>(cNotif);
        return 0;
    }
};

using Registration = MapiUiTest;

TEST_F(Registration, UnregisteredDialogsFailAsTheSubsystemSays)
{
    LogOnWithDirectory();
    MapiUIUnregisterDialogs();
    EXPECT_FALSE(tlv::mapi::GetReceiptDialog());
    ADRPARM params {};
    params.ulFlags = DIALOG_MODAL;
    params.cDestFields = 3;
    LPADRLIST list = nullptr;
    ULONG_PTR ui = 0;
    EXPECT_EQ(m_adrBook->Address(&ui, &params, &list), MAPI_E_NO_SUPPORT);
    IMAPISession* session = nullptr;
    EXPECT_EQ(MAPILogon(0, "nobody", nullptr, MAPI_LOGON_UI, 0, &session), MAPI_E_USER_CANCEL);
    EXPECT_EQ(MapiUIRegisterDialogs(), S_OK);
    EXPECT_TRUE(tlv::mapi::GetReceiptDialog());
}

TEST_F(Registration, NotificationsArriveWhileADialogIsUp)
{
    LogOnWithDirectory();
    ULONG cb = 0;
    LPENTRYID lp = nullptr;
    ASSERT_EQ(m_adrBook->GetPAB(&cb, &lp), S_OK);
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    ASSERT_EQ(m_adrBook->OpenEntry(cb, lp, nullptr, MAPI_MODIFY, &ulType, &lpUnk), S_OK);
    auto* pab = static_cast<IABContainer*>(lpUnk);
    LPMAPITABLE table = nullptr;
    ASSERT_EQ(pab->GetContentsTable(0, &table), S_OK);
    CountingSink sink;
    ULONG conn = 0;
    // The subscription comes before the entries are made, so their changes reach the sink. conn is
    // the token that Unadvise needs at the end.
    ASSERT_EQ(table->Advise(fnevTableModified, &sink, &conn), S_OK);

    // A new entry made while the details dialog of another one is up.
    LPSPropValue tpl = nullptr;
    // The container names its own template for a new mail user. The template's entry ID is what
    // CreateEntry takes below.
    ASSERT_EQ(HrGetOneProp(pab, PR_DEF_CREATE_MAILUSER, &tpl), S_OK);
    // Creates and saves a personal entry and returns its entry ID. The checks inside are EXPECT,
    // since a fatal gtest assertion can't be used in a function that returns a value.
    auto makeUser = [&](const char* name) {
        LPMAPIPROP user = nullptr;
        EXPECT_EQ(
            pab->CreateEntry(tpl->Value.bin.cb, reinterpret_cast<LPENTRYID>(tpl->Value.bin.lpb), 0, &user),
            S_OK);
        SPropValue v[2] {};
        v[0].ulPropTag = PR_DISPLAY_NAME;
        v[0].Value.lpszA = const_cast<LPSTR>(name);
        v[1].ulPropTag = PR_EMAIL_ADDRESS;
        v[1].Value.lpszA = const_cast<LPSTR>("x@example.com");
        EXPECT_EQ(user->SetProps(2, v, nullptr), S_OK);
        // The entry stays open after the save because its PR_ENTRYID is read next.
        EXPECT_EQ(user->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        LPSPropValue id = nullptr;
        EXPECT_EQ(HrGetOneProp(user, PR_ENTRYID, &id), S_OK);
        // The ID is copied into a vector because the property buffer that holds it is freed on the
        // next line.
        std::vector<BYTE> out(id->Value.bin.lpb, id->Value.bin.lpb + id->Value.bin.cb);
        MAPIFreeBuffer(id);
        user->Release();
        return out;
    };
    std::vector<BYTE> first = makeUser("Frank First");
    // Delivers whatever the first entry has queued, and only then is the count cleared. Without
    // this, a late notification about Frank could satisfy the wait that is meant for Gina.
    HrDispatchNotifications(0);
    sink.cNotifications = 0;
    // Starts as a failure that the test doesn't expect, so a Details call that never ran can't
    // pass the check.
    HRESULT hr = E_FAIL;
    // The steps run while Details blocks in its modal loop: the first creates the second entry,
    // the next holds until the sink has been called, and the last closes the dialog with Escape.
    // If nothing were delivered during the dialog, the middle step would never become true.
    Drive(
        {
            WhenUp("Frank First", [&](HWND) { makeUser("Gina Second"); }),
            // Nothing pumps here but the registered timer.
            [&] { return sink.cNotifications > 0; },
            WhenUp("Frank First", [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }),
        },
        [&] {
            ULONG_PTR ui = 0;
            hr = m_adrBook->Details(&ui, nullptr, nullptr, static_cast<ULONG>(first.size()),
                reinterpret_cast<LPENTRYID>(first.data()), nullptr, nullptr, nullptr, DIALOG_MODAL);
        });
    // Escape comes back to the caller as a cancel, not as success.
    EXPECT_EQ(hr, MAPI_E_USER_CANCEL);
    EXPECT_GT(sink.cNotifications, 0);
    // Must precede the end of the function, where the sink on the stack ceases to exist.
    table->Unadvise(conn);
    table->Release();
    MAPIFreeBuffer(tpl);
    MAPIFreeBuffer(lp);
    // pab and lpUnk are the same reference under two types, so one Release covers both.
    pab->Release();
}

// The application's idle pass runs the pump too: the dialogs' registration adds it to the class
// library's idle procedures.
TEST_F(Registration, TheApplicationsIdlePassDeliversNotifications)
{
    LogOnWithDirectory();
    struct CTestApp : CWinApp {
        CTestApp()
            : CWinApp("Telvane")
        {
        }
    } app;
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    // The application holds a bare pointer to a window on the stack, so it is cleared again before
    // that window is destroyed.
    app.m_pMainWnd = &main;
    // Called once the application object exists and before its idle pass, which has to find the
    // pump among the idle procedures.
    ASSERT_EQ(MapiUIRegisterDialogs(), S_OK);

    ULONG cb = 0;
    LPENTRYID lp = nullptr;
    ASSERT_EQ(m_adrBook->GetPAB(&cb, &lp), S_OK);
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    ASSERT_EQ(m_adrBook->OpenEntry(cb, lp, nullptr, MAPI_MODIFY, &ulType, &lpUnk), S_OK);
    MAPIFreeBuffer(lp);
    auto* pab = static_cast<IABContainer*>(lpUnk);
    LPMAPITABLE table = nullptr;
    ASSERT_EQ(pab->GetContentsTable(0, &table), S_OK);
    CountingSink sink;
    ULONG conn = 0;
    ASSERT_EQ(table->Advise(fnevTableModified, &sink, &conn), S_OK);
    LPSPropValue tpl = nullptr;
    ASSERT_EQ(HrGetOneProp(pab, PR_DEF_CREATE_MAILUSER, &tpl), S_OK);
    LPMAPIPROP user = nullptr;
    ASSERT_EQ(
        pab->CreateEntry(tpl->Value.bin.cb, reinterpret_cast<LPENTRYID>(tpl->Value.bin.lpb), 0, &user), S_OK);
    SPropValue v[2] {};
    v[0].ulPropTag = PR_DISPLAY_NAME;
    v[0].Value.lpszA = const_cast<LPSTR>("Idle Ivy");
    v[1].ulPropTag = PR_EMAIL_ADDRESS;
    v[1].Value.lpszA = const_cast<LPSTR>("ivy@example.com");
    ASSERT_EQ(user->SetProps(2, v, nullptr), S_OK);
    ASSERT_EQ(user->SaveChanges(0), S_OK);
    user->Release();
    // Saving doesn't call the sink by itself. The zero here is what makes the later count proof
    // that the idle pass did the delivery.
    EXPECT_EQ(sink.cNotifications, 0);
    // The idle pass is called directly; the test itself runs no message loop between the two
    // counts that could deliver instead.
    app.OnIdle(0);
    EXPECT_GT(sink.cNotifications, 0);

    table->Unadvise(conn);
    table->Release();
    MAPIFreeBuffer(tpl);
    pab->Release();
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

} // namespace
} // namespace mapiuitest
