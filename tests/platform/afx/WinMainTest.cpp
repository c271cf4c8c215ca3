// Tests of AfxWinMain: the command line after the program name reaches m_lpCmdLine, a failed
// InitInstance ends with -1 without ExitInstance and destroys the main window it left, a normal
// run ends with ExitInstance's result once the main window is closed, and an exception's
// ReportError shows a message box titled with the application's name.
#include "AfxTestSupport.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

class CMainApp : public CWinApp {
public:
    CMainApp()
        : CWinApp("MainTest")
    {
    }
    BOOL InitInstance() override
    {
        g_log.push_back(std::string("init [") + m_lpCmdLine + "]");
        m_pMainWnd = new CClosingFrame;
        if (!m_pMainWnd->CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr))
            return FALSE;
        m_hWndMain = m_pMainWnd->m_hWnd;
        if (m_bReport) {
            TRY
            {
                AfxThrowMemoryException();
            }
            CATCH_ALL(e)
            {
                e->ReportError();
                e->Delete();
            }
            END_CATCH_ALL
        }
        if (!m_bSucceed)
            return FALSE;
        m_pMainWnd->PostMessage(WM_CLOSE);
        return TRUE;
    }
    int ExitInstance() override
    {
        g_log.push_back("exit");
        return 17;
    }
    // A main window that deletes itself, as frame windows do. AfxWinMain runs the one application
    // object, which registered itself on construction.
    class CClosingFrame : public CWnd {
        void PostNcDestroy() override { delete this; }
    };
    BOOL m_bSucceed = TRUE;
    BOOL m_bReport = FALSE;
    HWND m_hWndMain = nullptr;
};

class WinMainTest : public AfxWindowTest {
protected:
    void SetUp() override
    {
        AfxWindowTest::SetUp();
        g_log.clear();
    }
    int Run(std::vector<const char*> args)
    {
        std::vector<char*> argv;
        for (const char* a : args)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        return AfxWinMain(static_cast<int>(args.size()), argv.data());
    }
};

TEST_F(WinMainTest, RunsTheApplicationObjectWithTheCommandLine)
{
    struct Case {
        const char* name;
        std::vector<const char*> args;
        BOOL bSucceed;
        int expectedExit;
        std::vector<std::string> expectedLog;
    };
    const Case cases[] = {
        { "a run ends with ExitInstance's result", { "telvane", "-n", "My Profile" }, TRUE, 17,
            { "init [-n My Profile]", "exit" } },
        { "no arguments", { "telvane" }, TRUE, 17, { "init []", "exit" } },
        { "a failed InitInstance gives -1 and no ExitInstance", { "telvane", "x" }, FALSE, -1,
            { "init [x]" } },
    };
    for (const Case& c : cases) {
        g_log.clear();
        CMainApp app;
        app.m_bSucceed = c.bSucceed;
        EXPECT_EQ(Run(c.args), c.expectedExit) << c.name;
        EXPECT_EQ(g_log, c.expectedLog) << c.name;
        EXPECT_FALSE(::IsWindow(app.m_hWndMain)) << c.name << ": the main window is gone";
        EXPECT_EQ(app.m_hInstance, ::GetModuleHandle(nullptr)) << c.name;
        EXPECT_STREQ(app.m_pszExeName, "telvane") << c.name;
        EXPECT_EQ(app.m_nCmdShow, SW_SHOWNORMAL) << c.name;
    }
}

TEST_F(WinMainTest, ReportErrorShowsAMessageBox)
{
    std::vector<std::string> boxes;
    tlv::win::ModalHook previous = tlv::win::SetModalHook([&](HWND hWnd) {
        char caption[64] = {};
        ::GetWindowText(hWnd, caption, sizeof caption);
        if (tlv::win::PressMessageBoxButton(hWnd, IDOK))
            boxes.emplace_back(caption);
    });
    CMainApp app;
    app.m_bReport = TRUE;
    EXPECT_EQ(Run({ "telvane" }), 17);
    tlv::win::SetModalHook(previous);
    EXPECT_EQ(boxes, std::vector<std::string> { "MainTest" });
}

} // namespace
