// Tests of the application's message pump: PreTranslateMessage sees an input message before the
// window it is for (the application first, then the window chain up to the main window) and can
// swallow it or let it through; OnIdle gets rising counts while it asks for more and is not called
// again until a message arrives; the main window's destruction ends Run with ExitInstance's code.
#include "AfxTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

class CPumpApp : public CWinApp {
public:
    CPumpApp()
        : CWinApp("PumpTest")
    {
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN)
            g_log.push_back("app");
        if (pMsg->message == WM_TIMER && pMsg->hwnd == nullptr)
            OnThreadTimer(static_cast<UINT_PTR>(pMsg->wParam));
        return CWinApp::PreTranslateMessage(pMsg);
    }
    BOOL OnIdle(LONG lCount) override
    {
        if (!m_bLogIdle)
            return CWinApp::OnIdle(lCount);
        g_log.push_back("idle " + std::to_string(lCount));
        CWinApp::OnIdle(lCount);
        return lCount < m_nIdleRounds - 1;
    }
    int ExitInstance() override
    {
        g_log.push_back("exit");
        return CWinApp::ExitInstance() + 100;
    }
    void OnThreadTimer(UINT_PTR nID)
    {
        ::KillTimer(nullptr, nID);
        g_log.push_back("timer");
        if (++m_nTimers == 2)
            ::PostQuitMessage(3);
        else
            ::SetTimer(nullptr, 0, 40, nullptr);
    }
    BOOL m_bLogIdle = FALSE;
    LONG m_nIdleRounds = 3;
    int m_nTimers = 0;
};

class CChainWnd : public CWnd {
public:
    const char* m_pszName = "";
    BOOL m_bSwallow = FALSE;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN)
            g_log.push_back(std::string(m_pszName) + " pretranslate");
        return pMsg->message == WM_KEYDOWN && m_bSwallow;
    }
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT)
    {
        g_log.push_back(std::string(m_pszName) + " key " + std::to_string(nChar));
        // The last key ends the pump by closing the main window.
        if (nChar == 'Q')
            AfxGetMainWnd()->DestroyWindow();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChainWnd, CWnd)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class PumpTest : public AfxWindowTest {
protected:
    void SetUp() override
    {
        AfxWindowTest::SetUp();
        g_log.clear();
    }
};

TEST_F(PumpTest, PreTranslateMessageSeesKeysBeforeTheFocusedWindow)
{
    struct Case {
        const char* name;
        BOOL bMainSwallows;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "let through", FALSE,
            { "app", "child pretranslate", "main pretranslate", "child key 65", "app", "child pretranslate",
                "main pretranslate", "child key 81", "exit" } },
        { "swallowed by the main window", TRUE,
            { "app", "child pretranslate", "main pretranslate", "app", "child pretranslate",
                "main pretranslate", "exit" } },
    };
    for (const Case& c : cases) {
        g_log.clear();
        CPumpApp app;
        auto* pMain = new CChainWnd;
        pMain->m_pszName = "main";
        pMain->m_bSwallow = c.bMainSwallows;
        ASSERT_TRUE(pMain->CreateEx(
            0, nullptr, "main", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
        CChainWnd child;
        child.m_pszName = "child";
        ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 50, 50), pMain, 1));
        child.SetFocus();
        app.m_pMainWnd = pMain;

        child.PostMessage(WM_KEYDOWN, 'A', 1);
        child.PostMessage(WM_KEYDOWN, 'Q', 1);
        if (c.bMainSwallows)
            pMain->PostMessage(WM_CLOSE);
        int nExit = app.Run();
        EXPECT_EQ(g_log, c.expected) << c.name;
        EXPECT_EQ(nExit, 100) << c.name << ": ExitInstance's result, WM_QUIT code 0";
        EXPECT_EQ(app.m_pMainWnd, nullptr) << c.name;
        delete pMain;
    }
}

TEST_F(PumpTest, OnIdleCountsUpWhileItAsksAndWaitsForTheNextMessage)
{
    CPumpApp app;
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    app.m_pMainWnd = &main;
    app.m_bLogIdle = TRUE;
    app.m_nIdleRounds = 3;
    // Pending window-system work is done before the pump starts, so only the timers wake it.
    QCoreApplication::processEvents();
    ::SetTimer(nullptr, 0, 40, nullptr);

    int nExit = app.Run();
    EXPECT_EQ(nExit, 103) << "WM_QUIT code 3 through ExitInstance";
    // The idle passes between the two timers, and none while the pump waits for the second one.
    std::vector<std::string> expected { "idle 0", "idle 1", "idle 2", "timer", "idle 0", "idle 1", "idle 2",
        "timer" };
    ASSERT_GE(g_log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(g_log.begin(), g_log.begin() + expected.size()), expected);
    EXPECT_EQ(g_log.back(), "exit");
    app.m_pMainWnd = nullptr;
}

// The toolkit widget that has the keyboard focus inside some top-level window, if any.
QWidget* FocusedWidget()
{
    if (QWidget* w = QApplication::focusWidget())
        return w;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->focusWidget())
            return top->focusWidget();
    return nullptr;
}

void TypeKeys(QWidget* pWidget)
{
    for (int key : { Qt::Key_A, Qt::Key_Q }) {
        QString text = QString(QChar(key)).toLower();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(pWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(pWidget, &release);
    }
}

// Keys typed on the keyboard (toolkit key events on the focused widget) pass the pre-translation
// chain before the focused window sees them: queued when they come while the pump waits, and
// through the layer's message filter when they come outside the pump.
TEST_F(PumpTest, RealKeyPressesPassThePreTranslationChainFirst)
{
    const std::vector<std::string> expected { "app", "child pretranslate", "main pretranslate",
        "child key 65", "app", "child pretranslate", "main pretranslate", "child key 81", "exit" };
    for (bool bWhilePumping : { true, false }) {
        g_log.clear();
        CPumpApp app;
        auto* pMain = new CChainWnd;
        pMain->m_pszName = "main";
        ASSERT_TRUE(pMain->CreateEx(
            0, nullptr, "main", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
        CChainWnd child;
        child.m_pszName = "child";
        ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 50, 50), pMain, 1));
        app.m_pMainWnd = pMain;
        child.SetFocus();
        ASSERT_EQ(CWnd::GetFocus(), &child);
        QWidget* pWidget = FocusedWidget();
        ASSERT_NE(pWidget, nullptr);
        if (bWhilePumping)
            QTimer::singleShot(20, pWidget, [pWidget] { TypeKeys(pWidget); });
        else
            TypeKeys(pWidget);
        EXPECT_EQ(app.Run(), 100);
        EXPECT_EQ(g_log, expected) << (bWhilePumping ? "while pumping" : "outside the pump");
        delete pMain;
    }
}

void LogIdleProc() { g_log.push_back("idle proc"); }

// Idle procedures run once per first idle pass, however often they were added, and not after removal.
TEST_F(PumpTest, IdleProceduresRunOnTheFirstIdlePassOnly)
{
    CWinApp app("Telvane");
    AfxAddIdleProc(&LogIdleProc);
    AfxAddIdleProc(&LogIdleProc);
    app.OnIdle(0);
    app.OnIdle(1);
    EXPECT_EQ(g_log, std::vector<std::string> { "idle proc" });
    AfxRemoveIdleProc(&LogIdleProc);
    app.OnIdle(0);
    EXPECT_EQ(g_log.size(), 1u);
}

} // namespace
