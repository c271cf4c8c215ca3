// The About box and the splash window on offscreen windows: the identity lines for the user
// entries and failures that matter, the version line, Help > About, and the splash's life at
// start-up (shown over the frame, never when minimized, gone at the first key or click, which
// still arrives, or at the first idle pass after five seconds).
#include "app/ABOUTBOX.h"
#include "HeronFixture.h"
#include "mapi/PropObject.h"

#include <cstring>
#include <map>

namespace {

// A mail user with exactly the properties a test gives it.
class CTestMailUser final : public tlv::mapi::MAPIPropT<IMailUser> {
public:
    void SetString(ULONG ulPropTag, const std::string& str)
    {
        SPropValue v {};
        v.ulPropTag = ulPropTag;
        v.Value.lpszA = const_cast<LPSTR>(str.c_str());
        EXPECT_EQ(Bag().Set(v), S_OK);
    }
};

// A session that knows only the user's identity, counting every call made to it.
class CIdentitySession final : public IMAPISession {
public:
    HRESULT m_hrQueryIdentity = S_OK;
    HRESULT m_hrOpenEntry = S_OK;
    std::map<ULONG, std::string> m_props; // of the user entry
    int m_cCalls = 0;

    STDMETHODIMP QueryInterface(REFIID, void**) override { return Count(E_NOINTERFACE); }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetLastError(HRESULT, ULONG, LPMAPIERROR*) override { return Count(MAPI_E_NO_SUPPORT); }
    STDMETHODIMP GetMsgStoresTable(ULONG, LPMAPITABLE*) override { return Count(MAPI_E_NO_SUPPORT); }
    STDMETHODIMP OpenMsgStore(ULONG_PTR, ULONG, LPENTRYID, LPCIID, ULONG, LPMDB*) override
    {
        return Count(MAPI_E_NO_SUPPORT);
    }
    STDMETHODIMP OpenAddressBook(ULONG_PTR, LPCIID, ULONG, LPADRBOOK*) override
    {
        return Count(MAPI_E_NO_SUPPORT);
    }
    STDMETHODIMP GetStatusTable(ULONG, LPMAPITABLE*) override { return Count(MAPI_E_NO_SUPPORT); }
    STDMETHODIMP OpenEntry(
        ULONG cb, LPENTRYID peid, LPCIID, ULONG ulFlags, ULONG* pulType, LPUNKNOWN* pp) override
    {
        ++m_cCalls;
        EXPECT_EQ(ulFlags, 0u); // read-only
        if (FAILED(m_hrOpenEntry))
            return m_hrOpenEntry;
        EXPECT_EQ(cb, sizeof(s_abIdentity));
        EXPECT_EQ(std::memcmp(peid, s_abIdentity, sizeof(s_abIdentity)), 0);
        auto* pUser = new CTestMailUser;
        for (const auto& [ulTag, str] : m_props)
            pUser->SetString(ulTag, str);
        *pulType = MAPI_MAILUSER;
        *pp = static_cast<IMailUser*>(pUser);
        return S_OK;
    }
    STDMETHODIMP CompareEntryIDs(ULONG, LPENTRYID, ULONG, LPENTRYID, ULONG, ULONG*) override
    {
        return Count(MAPI_E_NO_SUPPORT);
    }
    STDMETHODIMP Advise(ULONG, LPENTRYID, ULONG, LPMAPIADVISESINK, ULONG*) override
    {
        return Count(MAPI_E_NO_SUPPORT);
    }
    STDMETHODIMP Unadvise(ULONG) override { return Count(MAPI_E_NO_SUPPORT); }
    STDMETHODIMP QueryIdentity(ULONG* pcb, LPENTRYID* ppeid) override
    {
        ++m_cCalls;
        if (FAILED(m_hrQueryIdentity))
            return m_hrQueryIdentity;
        EXPECT_EQ(MAPIAllocateBuffer(sizeof(s_abIdentity), reinterpret_cast<LPVOID*>(ppeid)), S_OK);
        std::memcpy(*ppeid, s_abIdentity, sizeof(s_abIdentity));
        *pcb = sizeof(s_abIdentity);
        return S_OK;
    }
    STDMETHODIMP Logoff(ULONG_PTR, ULONG, ULONG) override { return Count(S_OK); }
    STDMETHODIMP SetDefaultStore(ULONG, ULONG, LPENTRYID) override { return Count(MAPI_E_NO_SUPPORT); }

private:
    HRESULT Count(HRESULT hr)
    {
        ++m_cCalls;
        return hr;
    }
    static constexpr BYTE s_abIdentity[8] = { 0, 0, 0, 0, 'S', 'E', 'L', 'F' };
};

class AboutBoxTest : public HeronTest {
protected:
    static std::string ItemText(CWnd& dlg, int nID)
    {
        char sz[1024] = {};
        ::GetDlgItemText(dlg.GetSafeHwnd(), nID, sz, sizeof(sz));
        return sz;
    }

    // The About box made on its own template as the command makes it, without running it modally.
    struct SLines {
        std::string strName, strEmail, strVersion;
    };
    static SLines OpenAbout()
    {
        CAboutDlg dlg;
        EXPECT_TRUE(dlg.Create(IDD_ABOUTBOX, nullptr));
        SLines lines { ItemText(dlg, IDC_NAME), ItemText(dlg, IDC_EMAIL), ItemText(dlg, IDC_VERSION) };
        dlg.DestroyWindow();
        return lines;
    }

    // The text of the first child of hwnd that has it; empty when none has.
    static bool HasChildText(HWND hwnd, const std::string& text)
    {
        for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            char sz[256] = {};
            ::GetWindowText(child, sz, sizeof(sz));
            if (text == sz)
                return true;
        }
        return false;
    }

    void StartApp(int nCmdShow)
    {
        static char cmdLine[] = "";
        theApp.m_lpCmdLine = cmdLine;
        theApp.m_nCmdShow = nCmdShow;
        ASSERT_TRUE(theApp.InitInstance());
        ASSERT_NE(theApp.m_pMainWnd, nullptr);
    }

    // Puts the splash back over the running frame, as start-up shows it.
    static void ShowSplashAgain()
    {
        ASSERT_TRUE(theApp.m_splash.Create(theApp.m_pMainWnd));
        theApp.m_splash.ShowWindow(SW_SHOWNOACTIVATE);
        theApp.m_dwSplashTime = ::GetTickCount();
    }
};

TEST_F(AboutBoxTest, IdentityLines)
{
    const std::string strLong(600, 'x');
    struct Case {
        const char* name;
        BOOL fIdentityAtLogon;
        HRESULT hrQueryIdentity;
        HRESULT hrOpenEntry;
        std::map<ULONG, std::string> props;
        std::string strName;
        std::string strEmail;
        int cCalls; // calls made to the session
        const char* pszTrace; // the failure trace, if any
    };
    const Case cases[] = {
        { "name and address", TRUE, S_OK, S_OK,
            { { PR_DISPLAY_NAME, "Ann Smith" }, { PR_ADDRTYPE, "SMTP" },
                { PR_EMAIL_ADDRESS, "ann@example.org" } },
            "Ann Smith", "SMTP:ann@example.org", 2, nullptr },
        { "no e-mail address", TRUE, S_OK, S_OK,
            { { PR_DISPLAY_NAME, "Ann Smith" }, { PR_ADDRTYPE, "SMTP" } }, "Ann Smith", "", 2, nullptr },
        { "an address without type", TRUE, S_OK, S_OK,
            { { PR_DISPLAY_NAME, "Ann Smith" }, { PR_EMAIL_ADDRESS, "ann@example.org" } }, "Ann Smith", "", 2,
            nullptr },
        { "no name", TRUE, S_OK, S_OK, { { PR_ADDRTYPE, "X400" }, { PR_EMAIL_ADDRESS, "c=gb;s=smith" } }, "",
            "X400:c=gb;s=smith", 2, nullptr },
        { "a long address is cut at 511 characters", TRUE, S_OK, S_OK,
            { { PR_ADDRTYPE, "SMTP" }, { PR_EMAIL_ADDRESS, strLong } }, "",
            ("SMTP:" + strLong).substr(0, 511), 2, nullptr },
        { "the cut never splits a character", TRUE, S_OK, S_OK,
            { { PR_ADDRTYPE, "SMTP" }, { PR_EMAIL_ADDRESS, std::string(505, 'x') + "\xC3\xA9" } }, "",
            "SMTP:" + std::string(505, 'x'), 2, nullptr },
        { "no identity at logon: nothing is asked", FALSE, S_OK, S_OK, { { PR_DISPLAY_NAME, "Ann Smith" } },
            "", "", 0, nullptr },
        { "QueryIdentity fails", TRUE, MAPI_E_NOT_FOUND, S_OK, { { PR_DISPLAY_NAME, "Ann Smith" } }, "", "",
            1, "QueryIdentity returns 0x8004010F MAPI_E_NOT_FOUND" },
        { "OpenEntry fails", TRUE, S_OK, MAPI_E_UNKNOWN_ENTRYID, { { PR_DISPLAY_NAME, "Ann Smith" } }, "", "",
            2, "OpenEntry returns 0x80040201 MAPI_E_UNKNOWN_ENTRYID" },
    };
    HeronTestAccess::CreateFonts(theApp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIdentitySession session;
        session.m_hrQueryIdentity = c.hrQueryIdentity;
        session.m_hrOpenEntry = c.hrOpenEntry;
        session.m_props = c.props;
        theApp.m_pSession = &session;
        if (c.fIdentityAtLogon) {
            ASSERT_EQ(MAPIAllocateBuffer(4, reinterpret_cast<LPVOID*>(&theApp.m_pEntryIDSelf)), S_OK);
            theApp.m_cbEntryIDSelf = 4;
        }
        ClearTrace();
        SLines lines = OpenAbout();
        EXPECT_EQ(lines.strName, c.strName);
        EXPECT_EQ(lines.strEmail, c.strEmail);
        EXPECT_EQ(lines.strVersion, "Telvane Version 2.0.024 (Alpha)");
        EXPECT_EQ(session.m_cCalls, c.cCalls);
        std::vector<std::string> failures;
        for (const std::string& line : TraceLines())
            if (line.find(" returns 0x") != std::string::npos)
                failures.push_back(line);
        EXPECT_EQ(
            failures, c.pszTrace ? std::vector<std::string> { c.pszTrace } : std::vector<std::string> {});

        MAPIFreeBuffer(theApp.m_pEntryIDSelf);
        theApp.m_pEntryIDSelf = nullptr;
        theApp.m_cbEntryIDSelf = 0;
        theApp.m_pSession = nullptr;
    }
}

TEST_F(AboutBoxTest, HelpAboutShowsTheLoggedOnUser)
{
    IMAPISession* pSession = LogonForApp();
    ASSERT_TRUE(HeronTestAccess::OpenStdMAPIResources(theApp));
    ASSERT_NE(theApp.m_pEntryIDSelf, nullptr);

    // What the address book says of the user, asked without the About box's code.
    ULONG cb = 0;
    LPENTRYID peid = nullptr;
    ASSERT_EQ(pSession->QueryIdentity(&cb, &peid), S_OK);
    ULONG ulType = 0;
    IMAPIProp* pUser = nullptr;
    ASSERT_EQ(pSession->OpenEntry(cb, peid, nullptr, 0, &ulType, reinterpret_cast<LPUNKNOWN*>(&pUser)), S_OK);
    SizedSPropTagArray(3, tags) = { 3, { PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS } };
    ULONG cValues = 0;
    LPSPropValue pvals = nullptr;
    ASSERT_TRUE(SUCCEEDED(pUser->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &pvals)));
    ASSERT_EQ(pvals[1].ulPropTag, PR_ADDRTYPE);
    const std::string strName = pvals[0].Value.lpszA;
    const std::string strEmail = std::string(pvals[1].Value.lpszA) + ":" + pvals[2].Value.lpszA;
    MAPIFreeBuffer(pvals);
    MAPIFreeBuffer(peid);
    pUser->Release();

    // The command runs the box modally; its lines are read while it runs, then OK ends it.
    std::string strShownName, strShownEmail, strTitle;
    int cShown = 0;
    tlv::win::SetModalHook([&](HWND hwnd) {
        ++cShown;
        char sz[512] = {};
        ::GetDlgItemText(hwnd, IDC_NAME, sz, sizeof(sz));
        strShownName = sz;
        ::GetDlgItemText(hwnd, IDC_EMAIL, sz, sizeof(sz));
        strShownEmail = sz;
        ::GetWindowText(hwnd, sz, sizeof(sz));
        strTitle = sz;
        ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_TRUE(theApp.OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(cShown, 1);
    EXPECT_EQ(strTitle, "About Telvane");
    EXPECT_FALSE(strName.empty());
    EXPECT_EQ(strShownName, strName);
    EXPECT_EQ(strShownEmail, strEmail);
}

TEST_F(AboutBoxTest, StartUpShowsTheSplashOverTheFrame)
{
    DWORD dwBefore = ::GetTickCount();
    StartApp(SW_SHOWNORMAL);
    DWORD dwAfter = ::GetTickCount();
    HWND hwndSplash = theApp.m_splash.GetSafeHwnd();
    ASSERT_NE(hwndSplash, nullptr);
    EXPECT_TRUE(::IsWindowVisible(hwndSplash));
    EXPECT_EQ(::GetWindow(hwndSplash, GW_OWNER), theApp.m_pMainWnd->GetSafeHwnd());
    EXPECT_TRUE(HasChildText(hwndSplash, "Telvane Version 2.0 (Pre-Alpha Release)"));
    // It takes neither the activation nor the focus, so keys pressed meanwhile reach the frame.
    HWND hwndMain = theApp.m_pMainWnd->GetSafeHwnd();
    EXPECT_EQ(::GetActiveWindow(), hwndMain);
    HWND hwndFocus = ::GetFocus();
    EXPECT_TRUE(hwndFocus == hwndMain || ::IsChild(hwndMain, hwndFocus));
    // The five seconds start once the strips are drawn, late in start-up.
    BITMAP bm {};
    EXPECT_TRUE(theApp.GetBitmapFolders()->GetObject(sizeof(bm), &bm));
    EXPECT_GE(theApp.m_dwSplashTime - dwBefore, 0u);
    EXPECT_LE(theApp.m_dwSplashTime - dwBefore, dwAfter - dwBefore);
    // The logo button is the size of the 176x208 logo.
    CRect rc;
    ::GetWindowRect(::GetDlgItem(hwndSplash, IDC_LOGO), &rc);
    EXPECT_EQ(rc.Width(), 176);
    EXPECT_EQ(rc.Height(), 208);

    // The frame takes its splash with it (as when the standard resources fail to open), leaving
    // no window behind the object.
    theApp.m_pMainWnd->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    EXPECT_EQ(theApp.m_splash.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(::IsWindow(hwndSplash));
}

TEST_F(AboutBoxTest, StartingMinimizedShowsNoSplash)
{
    StartApp(SW_SHOWMINIMIZED);
    EXPECT_TRUE(theApp.m_pMainWnd->IsIconic());
    EXPECT_EQ(theApp.m_splash.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(theApp.OnIdle(5)); // nothing keeps the idle passes going
}

TEST_F(AboutBoxTest, TheSplashGoesAtTheFirstIdlePassAfterFiveSeconds)
{
    StartApp(SW_SHOWNORMAL);
    struct Case {
        const char* name;
        DWORD dwAgo; // since the splash time began
        bool fGone;
    };
    const Case cases[] = {
        { "at once", 0, false },
        { "after four seconds", 4000, false },
        { "after five seconds and a bit", 5100, true },
        { "long after", 60000, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!theApp.m_splash.GetSafeHwnd())
            ShowSplashAgain();
        theApp.m_dwSplashTime = ::GetTickCount() - c.dwAgo;
        // Pass 5 and later do nothing in the framework, so its answer is FALSE.
        BOOL bMore = theApp.OnIdle(5);
        EXPECT_EQ(theApp.m_splash.GetSafeHwnd() == nullptr, c.fGone);
        EXPECT_EQ(bMore, !c.fGone); // while the splash waits, the idle passes go on
    }
}

// A window that records the messages it receives.
std::vector<UINT> g_received;
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const bool fNonClientMouse = msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDOWN;
    const bool fMouse = msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
    if (fNonClientMouse || fMouse || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST)) {
        g_received.push_back(msg);
        return 0;
    }
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(AboutBoxTest, AKeyOrClickRemovesTheSplashAndStillArrives)
{
    StartApp(SW_SHOWNORMAL);
    WNDCLASS wc {};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "SplashTestRecorder";
    ::RegisterClass(&wc);
    HWND hwndTarget = ::CreateWindowEx(0, "SplashTestRecorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50,
        theApp.m_pMainWnd->GetSafeHwnd(), nullptr, nullptr, nullptr);
    ASSERT_NE(hwndTarget, nullptr);

    struct Case {
        UINT msg;
        bool fRemoves;
    };
    const Case cases[] = {
        { WM_KEYDOWN, true },
        { WM_SYSKEYDOWN, true },
        { WM_LBUTTONDOWN, true },
        { WM_RBUTTONDOWN, true },
        { WM_MBUTTONDOWN, true },
        { WM_NCLBUTTONDOWN, true },
        { WM_NCRBUTTONDOWN, true },
        { WM_NCMBUTTONDOWN, true },
        { WM_MOUSEMOVE, false },
        { WM_KEYUP, false },
        { WM_LBUTTONUP, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        if (!theApp.m_splash.GetSafeHwnd())
            ShowSplashAgain();
        g_received.clear();
        ASSERT_TRUE(::PostMessage(hwndTarget, c.msg, 0, 0));
        for (int i = 0; i < 100 && g_received.empty(); ++i)
            ASSERT_TRUE(theApp.PumpMessage());
        EXPECT_EQ(g_received, std::vector<UINT> { c.msg });
        EXPECT_EQ(theApp.m_splash.GetSafeHwnd() == nullptr, c.fRemoves);
    }
    ::DestroyWindow(hwndTarget);
}

} // namespace
