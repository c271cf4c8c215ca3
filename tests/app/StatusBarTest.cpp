// The main window's message bar and the IMAP store's background work: while the store's server
// cannot be reached the bar says so, naming the store, in place of the idle prompt; once the
// server is back the idle prompt returns. Against a Dovecot of the test's own.
#include "HeronFixture.h"
#include "app/MAINFRM.h"
#include "platform/mapi/imap/DovecotServer.h"

#include "mapi/Secrets.h"
#include "mapi/imap/ImapStore.h"
#include "mapi/smtp/SmtpAccount.h"

#include <chrono>
#include <thread>

namespace {

using namespace tlv::mapi;

class StatusBarTest : public HeronTest {
protected:
    static void Pump()
    {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!theApp.PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
        HrDispatchNotifications(0);
    }
    template<class Done> static bool PumpUntil(Done done, int seconds)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    // The default profile: ann's account on the server at port, its store the IMAP store.
    static void MakeImapProfile(const imap::test::CDovecot& server)
    {
        const std::map<std::string, std::string> settings { { smtp::kAddressSetting, "ann@test.example" },
            { smtp::kSmtpHostSetting, "127.0.0.1" }, { smtp::kImapHostSetting, "127.0.0.1" },
            { smtp::kImapPortSetting, std::to_string(server.port()) }, { smtp::kSecuritySetting, "none" },
            { smtp::kUserSetting, "ann" } };
        ASSERT_EQ(HrCreateProfile("ann", settings, true), S_OK);
        ProfilesFileLock lock;
        ProfileFile file;
        ASSERT_EQ(file.Load(), S_OK);
        ProfileConfig p = *file.Find("ann");
        ASSERT_EQ(imap::HrUseImapStore(p), S_OK);
        ASSERT_EQ(file.Remove("ann"), S_OK);
        ASSERT_EQ(file.Add(p), S_OK);
        ASSERT_EQ(file.SetDefault("ann"), S_OK);
        ASSERT_EQ(file.Save(), S_OK);
        KeepSecretInMemory({ SecretKind::MailAccount, "ann", "ann@test.example" }, server.password());
    }
};

TEST_F(StatusBarTest, TheMessageBarSaysWhileTheMailServerCannotBeReached)
{
    imap::test::CDovecot server({ "ann" }, false);
    if (!server.ok()) {
        if (imap::test::CDovecot::skipped())
            GTEST_SKIP() << "Dovecot could not start: " << server.why();
        FAIL() << "Dovecot could not start (TLV_SKIP_SERVER_TESTS=1 skips this test): " << server.why();
    }
    const int port = server.port();
    server.Kill();
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    theApp.m_fMAPIInitialized = TRUE;
    MakeImapProfile(server);
    IMAPISession* pSession = nullptr;
    ASSERT_EQ(MAPILogon(0, "ann", nullptr, MAPI_EXTENDED | MAPI_NEW_SESSION, 0, &pSession), S_OK);
    theApp.m_pSession = pSession;
    IMsgStore* pStore = OpenDefaultStore(pSession);
    ASSERT_NE(pStore, nullptr);

    auto* pFrame = new CMainFrame;
    ASSERT_TRUE(pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    theApp.m_pMainWnd = pFrame;
    auto bar = [&] { return std::string(pFrame->m_wndStatusBar.GetPaneText(0)); };
    const std::string idle = StringOf(AFX_IDS_IDLEMESSAGE);

    ASSERT_TRUE(PumpUntil([&] { return bar().find("cannot be reached") != std::string::npos; }, 20)) << bar();
    EXPECT_EQ(bar().rfind("ann@test.example: The server 127.0.0.1:" + std::to_string(port), 0), 0u) << bar();

    // The server comes back where it was: the bar returns to the idle prompt.
    ASSERT_TRUE(server.StartAgain()) << server.why();
    ASSERT_EQ(server.port(), port);
    ASSERT_TRUE(imap::ImapStoreWake(pStore));
    EXPECT_TRUE(PumpUntil([&] { return bar() == idle; }, 30)) << bar();
    pStore->Release();
}

} // namespace
