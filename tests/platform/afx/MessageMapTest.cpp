// Tests of message maps: entries are looked up from the class to its bases, so a derived class
// overrides one handler while its base keeps another; commands, ranges, update handlers,
// registered messages and control colours reach the right handler with their parameters; and a
// handler's Default() passes the message on to the window's previous procedure.
#include "AfxTestSupport.h"

#include <new>
#include <string>
#include <vector>

namespace {

// Checks how messages travel through message maps to handlers. Handlers write a line to g_calls,
// and the tests compare that log, and where it matters the result returned to the sender, with
// what they expect. The command IDs cover the cases of lookup: one that the base alone handles,
// one that both classes handle, a range of ten from 200 to 209, and one that no map mentions.
// Later classes use the same log for subclassing, disabled commands and exceptions.
enum : UINT {
    ID_BASE_ONLY = 100,
    ID_BOTH = 101,
    ID_RANGE_FIRST = 200,
    ID_RANGE_LAST = 209,
    ID_NOWHERE = 300
};

// The log is shared by the handlers in this file, so it is emptied before each test and again
// wherever a test needs a fresh start.
std::vector<std::string> g_calls;

class CBaseWnd : public CWnd {
public:
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        g_calls.push_back(
            "base size " + std::to_string(nType) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    afx_msg void OnLButtonDown(UINT, CPoint point)
    {
        g_calls.push_back("base click " + std::to_string(point.x) + "," + std::to_string(point.y));
    }
    afx_msg void OnBaseOnly() { g_calls.push_back("base command"); }
    afx_msg void OnBoth() { g_calls.push_back("base both"); }
    afx_msg void OnRange(UINT nID) { g_calls.push_back("range " + std::to_string(nID)); }
    // The result is an arbitrary non-zero value, so a test can tell that it came back from
    // SendMessage and is not a default 0.
    afx_msg LRESULT OnUser(WPARAM wParam, LPARAM lParam)
    {
        g_calls.push_back("user " + std::to_string(wParam) + " " + std::to_string(lParam));
        return 42;
    }
    afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM)
    {
        g_calls.push_back("registered " + std::to_string(wParam));
        return 7;
    }
    // A stock brush is returned because it belongs to the system and needs no deleting.
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT nCtlColor)
    {
        g_calls.push_back("ctlcolor " + std::to_string(nCtlColor));
        return reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
    DECLARE_MESSAGE_MAP()
};

// The map entry names a variable instead of a constant, since a registered message's number is
// normally known only at run time. This value lies in the range from 0xC000 to 0xFFFF that
// registered messages use.
UINT g_nRegistered = 0xC123;

// The second argument names the base class, whose map is searched when this one has no match.
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_CTLCOLOR()
ON_COMMAND(ID_BASE_ONLY, OnBaseOnly)
ON_COMMAND(ID_BOTH, OnBoth)
ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
ON_MESSAGE(WM_USER + 5, OnUser)
ON_REGISTERED_MESSAGE(g_nRegistered, OnRegistered)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    // Handlers are not virtual: this one wins because the derived class's own map has an entry for
    // the message. The base version runs only through the explicit call.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        g_calls.push_back("derived click");
        CBaseWnd::OnLButtonDown(nFlags, point);
    }
    afx_msg void OnBoth() { g_calls.push_back("derived both"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_WM_LBUTTONDOWN()
ON_COMMAND(ID_BOTH, OnBoth)
END_MESSAGE_MAP()

class MessageMapTest : public AfxWindowTest {
protected:
    void SetUp() override
    {
        AfxWindowTest::SetUp();
        g_calls.clear();
    }
};

TEST_F(MessageMapTest, HandlersComeFromTheClassOrItsBases)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "derived", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr));
    g_calls.clear();

    // A case gives the message as sent, the expected log and the expected result. For example,
    // SIZE_MAXIMIZED is 2 and MAKELPARAM(30, 40) unpacks to a width of 30 and a height of 40,
    // which logs "base size 2 30x40". ID 210 is one past the range and must log nothing.
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::vector<std::string> expected;
        LRESULT result;
    };
    const Case cases[] = {
        { "base handler the derived class does not override", WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(30, 40),
            { "base size 2 30x40" }, 0 },
        { "derived override calling its base", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6),
            { "derived click", "base click 5,6" }, 0 },
        { "command only the base handles", WM_COMMAND, MAKEWPARAM(ID_BASE_ONLY, 0), 0, { "base command" },
            0 },
        { "command both handle: the derived class wins", WM_COMMAND, MAKEWPARAM(ID_BOTH, 0), 0,
            { "derived both" }, 0 },
        { "command range gets the id", WM_COMMAND, MAKEWPARAM(ID_RANGE_FIRST + 3, 0), 0, { "range 203" }, 0 },
        { "last id of the range", WM_COMMAND, MAKEWPARAM(ID_RANGE_LAST, 0), 0, { "range 209" }, 0 },
        { "past the range", WM_COMMAND, MAKEWPARAM(ID_RANGE_LAST + 1, 0), 0, {}, 0 },
        { "ON_MESSAGE with its result", WM_USER + 5, 3, 4, { "user 3 4" }, 42 },
        { "registered message", 0xC123, 9, 0, { "registered 9" }, 7 },
        { "a control colour message under WM_CTLCOLOR", WM_CTLCOLORLISTBOX, 0, 0,
            { "ctlcolor " + std::to_string(CTLCOLOR_LISTBOX) },
            reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH)) },
    };
    for (const Case& c : cases) {
        // An empty log for each case means that a message no handler takes compares equal to an
        // empty list.
        g_calls.clear();
        LRESULT result = wnd.SendMessage(c.message, c.wParam, c.lParam);
        EXPECT_EQ(g_calls, c.expected) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
    // The window is destroyed while the C++ object it is attached to still exists.
    wnd.DestroyWindow();
}

TEST_F(MessageMapTest, OnCmdMsgFindsHandlersWithoutCallingThem)
{
    CDerivedWnd wnd;
    AFX_CMDHANDLERINFO info;
    // Passing an info structure turns the call into a query: it is filled with the target and the
    // map entry, and the handler is not run. No window has been created, so the lookup needs only
    // the object.
    EXPECT_TRUE(wnd.OnCmdMsg(ID_BASE_ONLY, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &wnd);
    ASSERT_NE(info.pEntry, nullptr);
    EXPECT_EQ(info.pEntry->nID, UINT(ID_BASE_ONLY));
    EXPECT_FALSE(wnd.OnCmdMsg(ID_NOWHERE, CN_COMMAND, nullptr, &info));
    EXPECT_TRUE(g_calls.empty()) << "only looked up";
}

// A subclassed window: handlers that call Default() hand the message, with its original
// parameters, to the procedure the window had before; handlers that do not keep it.
class CSubclassWnd : public CWnd {
public:
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT)
    {
        g_calls.push_back("key " + std::to_string(nChar));
        Default();
    }
    // Without a call to Default() the message ends here.
    afx_msg void OnChar(UINT, UINT, UINT) { g_calls.push_back("char eaten"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSubclassWnd, CWnd)
ON_WM_KEYDOWN()
ON_WM_CHAR()
END_MESSAGE_MAP()

TEST_F(MessageMapTest, DefaultFallsThroughToThePreviousProcedure)
{
    HWND hWnd = RawTop();
    CSubclassWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(hWnd));
    // Creating and subclassing the window may have logged messages already, so the raw log is
    // emptied before the three sends.
    RawLog().clear();

    ::SendMessage(hWnd, WM_KEYDOWN, VK_RETURN, 0x1C0001);
    ::SendMessage(hWnd, WM_CHAR, 'a', 1);
    ::SendMessage(hWnd, WM_USER + 9, 1, 2); // not in the map: straight to the previous procedure

    EXPECT_EQ(g_calls, (std::vector<std::string> { "key " + std::to_string(VK_RETURN), "char eaten" }));
    // Three messages were sent and two arrive at the previous procedure, because OnChar kept the
    // WM_CHAR.
    ASSERT_EQ(RawLog().size(), 2U);
    EXPECT_EQ(RawLog()[0].message, UINT(WM_KEYDOWN));
    EXPECT_EQ(RawLog()[0].wParam, WPARAM(VK_RETURN));
    EXPECT_EQ(RawLog()[0].lParam, LPARAM(0x1C0001));
    EXPECT_EQ(RawLog()[1].message, UINT(WM_USER + 9));

    EXPECT_EQ(wnd.UnsubclassWindow(), hWnd);
    RawLog().clear();
    g_calls.clear();
    ::SendMessage(hWnd, WM_CHAR, 'a', 1);
    EXPECT_TRUE(g_calls.empty()) << "the object is out of the way";
    // The same WM_CHAR that OnChar kept before now reaches the window's own procedure.
    EXPECT_EQ(RawCount(hWnd, WM_CHAR), 1);
}

// Menu and accelerator commands go through the update handlers first: one that disables the
// command drops it.
class CUpdateWnd : public CWnd {
public:
    BOOL m_bEnabled = TRUE;
    afx_msg void OnCommandA() { g_calls.push_back("A"); }
    // The update handler reads m_bEnabled at the time of the command, so a test can switch the
    // command off between two sends.
    afx_msg void OnUpdateCommandA(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bEnabled); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CUpdateWnd, CWnd)
ON_COMMAND(ID_BASE_ONLY, OnCommandA)
ON_UPDATE_COMMAND_UI(ID_BASE_ONLY, OnUpdateCommandA)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, DisabledMenuCommandsAreDropped)
{
    CUpdateWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "update", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    // The high word of wParam is 1 for an accelerator and 0 for a menu. The omitted lParam means
    // that no control sent the command.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_BASE_ONLY, 1)); // accelerator
    wnd.m_bEnabled = FALSE;
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_BASE_ONLY, 0)); // menu
    // The single entry comes from the first send; the second was dropped before OnCommandA could
    // run.
    EXPECT_EQ(g_calls, std::vector<std::string> { "A" });
    wnd.DestroyWindow();
}

// An exception a handler lets escape stops at the window procedure: the application reports it
// (a message box) unless the user was told already (CUserException), and the sender goes on.
class CThrowingWnd : public CWnd {
public:
    afx_msg void OnUserThrow() { AfxThrowUserException(); }
    // This is a standard C++ exception and not a CException, so the window procedure has to deal
    // with both kinds.
    afx_msg void OnMemoryThrow() { throw std::bad_alloc(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowingWnd, CWnd)
ON_COMMAND(ID_BASE_ONLY, OnUserThrow)
ON_COMMAND(ID_BOTH, OnMemoryThrow)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, HandlerExceptionsAreReportedAtTheWindowProcedure)
{
    // The application object has to exist before the handlers throw, since the reporting goes
    // through it.
    CWinApp app("Thrower");
    int nBoxes = 0;
    // The hook presses OK in the message box, which would otherwise wait for a user and block the
    // test. A box is counted only if the press succeeded.
    tlv::win::ModalHook previous = tlv::win::SetModalHook([&](HWND hWnd) {
        if (tlv::win::PressMessageBoxButton(hWnd, IDOK))
            ++nBoxes;
    });
    CThrowingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "thrower", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_BASE_ONLY, 0));
    EXPECT_EQ(nBoxes, 0) << "a user exception is silent";
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_BOTH, 0));
    EXPECT_EQ(nBoxes, 1) << "the failed allocation is reported as out of memory";
    // The lambda refers to the local nBoxes, so the earlier hook must be back in place before this
    // function returns.
    tlv::win::SetModalHook(previous);
    wnd.DestroyWindow();
}

} // namespace
