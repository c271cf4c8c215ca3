// Tests of Shell_NotifyIcon against a notification service on a session bus of the test's own:
// what a notice shows, that a new one replaces the entry's last, that a click comes back as the
// entry's callback message, and that removing the entry takes its notice away.
#include "support/SessionBus.h"

#include "win/Win32.h"

#include <QApplication>

#include <chrono>
#include <thread>

namespace {

std::vector<std::pair<WPARAM, LPARAM>> g_aCallbacks;
constexpr UINT WM_TESTNOTICE = WM_USER + 77;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TESTNOTICE)
        g_aCallbacks.emplace_back(wParam, lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ShellNotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (bustest::CSessionBus::Skipped())
            GTEST_SKIP() << "TELVANE_SKIP_BUS_TESTS=1";
        WNDCLASS wc {};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "NoticeOwner";
        RegisterClass(&wc);
        m_hwnd = CreateWindow(
            "NoticeOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        g_aCallbacks.clear();
        bustest::CSessionBus::Instance()->ClearNotices();
    }
    void TearDown() override
    {
        if (m_hwnd)
            DestroyWindow(m_hwnd);
    }

    NOTIFYICONDATA Data(const char* pszTitle, const char* pszText) const
    {
        NOTIFYICONDATA nid {};
        nid.cbSize = sizeof nid;
        nid.hWnd = m_hwnd;
        nid.uID = 7;
        nid.uFlags = NIF_MESSAGE | NIF_INFO | NIF_TIP;
        lstrcpyn(nid.szTip, "Telvane", int(sizeof nid.szTip));
        nid.uCallbackMessage = WM_TESTNOTICE;
        lstrcpyn(nid.szInfoTitle, pszTitle, int(sizeof nid.szInfoTitle));
        lstrcpyn(nid.szInfo, pszText, int(sizeof nid.szInfo));
        return nid;
    }

    // Runs the event loop until pred holds or a few seconds pass.
    template<class F>
    static bool WaitFor(F pred, std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!pred() && std::chrono::steady_clock::now() < until) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pred();
    }
    static std::vector<std::string> Notices() { return bustest::CSessionBus::Instance()->Notices(); }

    HWND m_hwnd = nullptr;
};

TEST_F(ShellNotifyTest, ANoticeShowsItsTitleAndTextAndAClickComesBack)
{
    NOTIFYICONDATA nid = Data("New mail from Bob Baker", "Plans for Tuesday");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
    ASSERT_TRUE(WaitFor([] { return Notices().size() == 1; }));
    EXPECT_EQ(
        Notices(), (std::vector<std::string> { "1\tTelvane\tNew mail from Bob Baker\tPlans for Tuesday" }));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid)) << "the entry exists";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // Once the service has numbered the first notice, a new one replaces it under that number.
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    nid = Data("2 new messages", "In your Inbox");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &nid));
    ASSERT_TRUE(WaitFor([] { return Notices().size() == 2; }));
    EXPECT_EQ(Notices()[1], "1\tTelvane\t2 new messages\tIn your Inbox");

    bustest::CSessionBus::Instance()->Click(1);
    ASSERT_TRUE(WaitFor([] { return !g_aCallbacks.empty(); }));
    EXPECT_EQ(g_aCallbacks, (std::vector<std::pair<WPARAM, LPARAM>> { { 7, NIN_BALLOONUSERCLICK } }));

    // Removing the entry takes its notice away; the service's answer is the hide event, which
    // no longer reaches the window.
    ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
    ASSERT_TRUE(WaitFor([] { return Notices().size() == 3; }));
    EXPECT_EQ(Notices()[2], "closed\t1");
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid)) << "already removed";
}

TEST_F(ShellNotifyTest, ABadRequestIsRefused)
{
    NOTIFYICONDATA nid = Data("t", "x");
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &nid)) << "no such entry";
    EXPECT_FALSE(Shell_NotifyIcon(9, &nid));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, nullptr));
    QApplication::processEvents();
    EXPECT_TRUE(Notices().empty());
}

} // namespace
