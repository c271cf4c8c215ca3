// Tests of CWnd's life cycle: the handle map (permanent and temporary wrappers), creation that
// attaches the object before WM_NCCREATE, subclassing a built-in control, destruction with
// PostNcDestroy, and a few member window functions.
#include "AfxTestSupport.h"

#include <string>
#include <vector>

namespace {

// Written by the handlers of the window classes below in the order in which they run. The fixture
// clears it before each test, so a test can compare the whole list.
std::vector<std::string> g_events;

class CLifeWnd : public CWnd {
public:
    // Points to a flag outside the object, since a member cannot be read after the deletion it
    // reports. The flag must outlive the object.
    BOOL* m_pDeleted = nullptr;
    ~CLifeWnd() override
    {
        if (m_pDeleted)
            *m_pDeleted = TRUE;
    }
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT lpcs)
    {
        // The suffix records whether m_hWnd was already set when this message arrived. A window
        // name is required, as a null lpszName cannot be appended to a string.
        g_events.push_back(std::string("nccreate ") + lpcs->lpszName + (m_hWnd ? " attached" : " detached"));
        // The base class's answer has to be returned, because FALSE from WM_NCCREATE stops the
        // creation.
        return CWnd::OnNcCreate(lpcs);
    }
    afx_msg int OnCreate(LPCREATESTRUCT)
    {
        g_events.push_back("create");
        // Returning -1 from WM_CREATE makes the system destroy the new window, and CreateEx then
        // fails.
        return m_bFailCreate ? -1 : 0;
    }
    afx_msg void OnDestroy()
    {
        g_events.push_back("destroy");
        CWnd::OnDestroy();
    }
    void PostNcDestroy() override
    {
        // By now the handle has been removed from the object, so "detached" is expected here. The
        // event is logged before the deletion because no member may be used after it.
        g_events.push_back(std::string("postncdestroy") + (m_hWnd ? " attached" : " detached"));
        if (m_bSelfDelete)
            delete this;
    }
    BOOL m_bFailCreate = FALSE;
    // Set this only for objects made with new; PostNcDestroy would otherwise delete an object on
    // the stack.
    BOOL m_bSelfDelete = FALSE;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLifeWnd, CWnd)
ON_WM_NCCREATE()
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

class WndTest : public AfxWindowTest {
protected:
    void SetUp() override
    {
        AfxWindowTest::SetUp();
        g_events.clear();
    }
};

TEST_F(WndTest, CreationAttachesBeforeTheFirstMessageAndDestructionDetaches)
{
    CLifeWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "life", WS_OVERLAPPED, 0, 0, 100, 80, nullptr, nullptr));
    // DestroyWindow clears m_hWnd, so the handle is kept for the checks that follow.
    HWND hWnd = wnd.m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), &wnd);
    EXPECT_EQ(CWnd::FromHandle(hWnd), &wnd);
    char cls[32] = {};
    ::GetClassName(hWnd, cls, sizeof cls);
    // A null class name in CreateEx selects the default class AFX_WND.
    EXPECT_STREQ(cls, AFX_WND);

    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
    EXPECT_EQ(g_events,
        (std::vector<std::string> {
            "nccreate life attached", "create", "destroy", "postncdestroy detached" }));
}

TEST_F(WndTest, FailedCreationLeavesNoWindowAndSelfDeletingObjectsDeleteThemselves)
{
    // The object lives on the stack and leaves m_bSelfDelete off, so the failed creation, which
    // also destroys a window, does not delete it.
    CLifeWnd failing;
    failing.m_bFailCreate = TRUE;
    EXPECT_FALSE(failing.CreateEx(0, nullptr, "fails", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(failing.m_hWnd, nullptr);

    BOOL bDeleted = FALSE;
    auto* pHeap = new CLifeWnd;
    pHeap->m_bSelfDelete = TRUE;
    pHeap->m_pDeleted = &bDeleted;
    ASSERT_TRUE(pHeap->CreateEx(0, nullptr, "heap", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    // The object deletes itself during the next call, so pHeap must not be used after it; the
    // handle and bDeleted are what remains to check.
    HWND hWnd = pHeap->m_hWnd;
    ::DestroyWindow(hWnd);
    EXPECT_TRUE(bDeleted);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);

    // An unknown class fails before there is any window. The object can be used again because the
    // first failure left its m_hWnd null.
    EXPECT_FALSE(failing.CreateEx(0, "NoSuchClass", "x", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
}

TEST_F(WndTest, TemporaryWrappersGoOnIdleWithoutTouchingTheirWindow)
{
    // A window without a CWnd object: the permanent map does not know it, so FromHandle has to
    // make a temporary wrapper.
    HWND hWnd = RawTop();
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
    CWnd* pTemp = CWnd::FromHandle(hWnd);
    ASSERT_NE(pTemp, nullptr);
    EXPECT_EQ(pTemp->m_hWnd, hWnd);
    EXPECT_EQ(CWnd::FromHandle(hWnd), pTemp) << "one temporary per handle";
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

    // While the lock is held, AfxDeleteTempMaps does nothing, so code that still holds a temporary
    // pointer keeps a valid one.
    AfxLockTempMaps();
    AfxDeleteTempMaps();
    EXPECT_EQ(pTemp->m_hWnd, hWnd) << "kept while the maps are locked";
    EXPECT_TRUE(AfxUnlockTempMaps());
    // Now the wrapper is freed. pTemp dangles from here on, so only the window itself is checked.
    AfxDeleteTempMaps();
    EXPECT_TRUE(::IsWindow(hWnd)) << "freeing the wrapper left the window alone";

    CWnd wnd;
    // Attach puts the object in the permanent map, and FromHandle then returns it instead of
    // making a temporary wrapper.
    ASSERT_TRUE(wnd.Attach(hWnd));
    EXPECT_EQ(CWnd::FromHandle(hWnd), &wnd);
    CWnd other;
    EXPECT_FALSE(other.Attach(hWnd)) << "a window has one object";
    // Detach gives the handle back without destroying the window. Without it, the destructor of
    // wnd would destroy a window that it did not create.
    EXPECT_EQ(wnd.Detach(), hWnd);
    EXPECT_TRUE(::IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

TEST_F(WndTest, DestroyingTheObjectDestroysItsWindow)
{
    HWND hWnd = nullptr;
    {
        // The inner block ends the object's life while the window still exists; the handle copied
        // out of it shows that the destructor destroyed the window.
        CWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "scoped", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
        hWnd = wnd.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

// A built-in control created through its object: the control's own procedure still does the work.
class CClickButton : public CWnd {
public:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        g_events.push_back("button down");
        // Passes the message on to the button's own procedure; without this call the control would
        // never see the mouse press.
        CWnd::OnLButtonDown(nFlags, point);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClickButton, CWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST_F(WndTest, CreatedBuiltInControlsKeepTheirBehaviour)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr));
    CClickButton button;
    // The window class is the system's "Button", so messages that the map does not handle go on to
    // the control's original procedure.
    ASSERT_TRUE(
        button.Create("Button", "Push", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(5, 5, 80, 25), &parent, 12));
    EXPECT_EQ(button.GetDlgCtrlID(), 12);
    EXPECT_EQ(parent.GetDlgItem(12), &button);
    EXPECT_EQ(button.GetParent(), &parent);
    CString text;
    button.GetWindowText(text);
    EXPECT_EQ(text, "Push");

    // The check box's own procedure (the previous one) still answers its messages.
    button.SendMessage(BM_SETCHECK, BST_CHECKED);
    // Read through the parent and the control id, so the check state comes from the control and
    // not from its object.
    EXPECT_EQ(parent.IsDlgButtonChecked(12), UINT(BST_CHECKED));
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    // The list holds exactly one entry, since setting the check and reading the text log nothing.
    EXPECT_EQ(g_events, std::vector<std::string> { "button down" });
    parent.DestroyWindow();
    // Only the parent was destroyed; the child's own destruction messages cleared the handle in
    // its object.
    EXPECT_EQ(button.m_hWnd, nullptr) << "the child went with its parent";
}

TEST_F(WndTest, MemberWindowFunctions)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, 50, 50, 300, 200, nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(10, 20, 110, 70), &parent, 7));

    CRect rc;
    // The client rectangle starts at 0,0, so it shows only the size: 110 - 10 = 100 wide and 70 -
    // 20 = 50 high.
    child.GetClientRect(rc);
    EXPECT_EQ(rc, CRect(0, 0, 100, 50));
    child.MoveWindow(CRect(30, 40, 90, 80));
    CRect rcWindow;
    child.GetWindowRect(rcWindow);
    // MoveWindow takes the parent's client coordinates but GetWindowRect gives screen ones, so the
    // rectangle is converted back before comparing.
    parent.ScreenToClient(rcWindow);
    EXPECT_EQ(rcWindow, CRect(30, 40, 90, 80));

    child.CenterWindow();
    child.GetWindowRect(rcWindow);
    parent.ScreenToClient(rcWindow);
    CRect rcParent;
    parent.GetClientRect(rcParent);
    // A child window is centred in its parent's client area, so the centre points are compared in
    // the parent's coordinates.
    EXPECT_EQ(rcWindow.CenterPoint(), rcParent.CenterPoint());

    child.SetWindowText("renamed");
    CString text;
    child.GetWindowText(text);
    EXPECT_EQ(text, "renamed");
    // Item 7 is the child made above, so this replaces its text with "-12". The default is signed,
    // which turns the cast value back into -12.
    parent.SetDlgItemInt(7, static_cast<UINT>(-12));
    BOOL bOk = FALSE;
    EXPECT_EQ(static_cast<int>(parent.GetDlgItemInt(7, &bOk)), -12);
    EXPECT_TRUE(bOk);
    // FALSE asks for an unsigned number, and the minus sign makes that conversion fail. The
    // failure shows only in bOk.
    parent.GetDlgItemInt(7, &bOk, FALSE);
    EXPECT_FALSE(bOk) << "unsigned reading of a negative number";

    // The first argument lists styles to remove and the second those to add. The result tells
    // whether the style changed, so the same call fails the second time.
    EXPECT_TRUE(child.ModifyStyle(0, WS_DISABLED));
    EXPECT_FALSE(child.ModifyStyle(0, WS_DISABLED)) << "no change";
    EXPECT_EQ(child.GetTopLevelParent(), &parent);
    EXPECT_EQ(parent.GetTopLevelParent(), &parent);
    EXPECT_EQ(child.GetParentFrame(), nullptr) << "no frame window class here";
    parent.DestroyWindow();
}

TEST_F(WndTest, MenuBarThroughTheMenuObjects)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    EXPECT_EQ(frame.GetMenu(), nullptr);
    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 40, "&Open");
    // Detach hands the popup's handle over to the bar, which destroys it together with itself. If
    // popup kept the handle, two objects would destroy the same menu.
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), "&File");
    ASSERT_TRUE(frame.SetMenu(&bar));
    EXPECT_EQ(frame.GetMenu(), &bar) << "the permanent menu object comes back";
    CMenu* pPopup = bar.GetSubMenu(0);
    ASSERT_NE(pPopup, nullptr);
    EXPECT_EQ(pPopup->GetMenuItemID(0), 40U);
    CString text;
    pPopup->GetMenuString(40, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "&Open");
    // Destroying a window also destroys the menu it holds. Taking the bar off first leaves it to
    // its own CMenu object.
    frame.SetMenu(nullptr);
    frame.DestroyWindow();
}

TEST_F(WndTest, RegisteredClassesAreSharedPerDescription)
{
    HCURSOR hCursor = ::LoadCursor(nullptr, IDC_CROSS);
    // The class name depends on the description: equal style and cursor give the same name, and a
    // different style alone gives another, so the names are compared as text.
    LPCSTR lpszA = AfxRegisterWndClass(CS_DBLCLKS, hCursor);
    LPCSTR lpszB = AfxRegisterWndClass(CS_DBLCLKS, hCursor);
    LPCSTR lpszC = AfxRegisterWndClass(CS_HREDRAW, hCursor);
    EXPECT_STREQ(lpszA, lpszB);
    EXPECT_STRNE(lpszA, lpszC);
    WNDCLASS wc {};
    ASSERT_TRUE(::GetClassInfo(AfxGetInstanceHandle(), lpszA, &wc));
    EXPECT_EQ(wc.hCursor, hCursor);
    EXPECT_EQ(wc.style, UINT(CS_DBLCLKS));

    CLifeWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, lpszA, "registered", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_EQ(g_events.front(), "nccreate registered attached");
    wnd.DestroyWindow();
}

// A scroll-bar control through its object, and its WM_VSCROLL reaching the parent's handler with
// that object.
class CScrollParent : public CWnd {
public:
    // The handler stores what it received, because the test can look at it only after SendMessage
    // has returned.
    CScrollBar* m_pFrom = nullptr;
    UINT m_nCode = 0;
    afx_msg void OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
    {
        m_nCode = nSBCode;
        m_pFrom = pScrollBar;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScrollParent, CWnd)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

TEST_F(WndTest, ScrollBarControlsThroughTheirObjects)
{
    CScrollParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, 0, 0, 200, 200, nullptr, nullptr));
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(SBS_VERT | WS_VISIBLE, CRect(0, 0, 16, 120), &parent, 9));
    bar.SetScrollRange(0, 100);
    // SetScrollPos returns the previous position: 0 at first, then 40. The request for 250 is
    // limited to the range's end, 100.
    EXPECT_EQ(bar.SetScrollPos(40), 0);
    EXPECT_EQ(bar.GetScrollPos(), 40);
    EXPECT_EQ(bar.SetScrollPos(250), 40);
    EXPECT_EQ(bar.GetScrollPos(), 100) << "kept inside the range";
    // Starting at -1, outside the range set above, shows that both values are really written.
    int nMin = -1;
    int nMax = -1;
    bar.GetScrollRange(&nMin, &nMax);
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 100);

    // The control's handle travels in lParam, and the parent's handler receives it as the
    // permanent object bar.
    parent.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(bar.m_hWnd));
    EXPECT_EQ(parent.m_nCode, UINT(SB_LINEDOWN));
    EXPECT_EQ(parent.m_pFrom, &bar);
    // m_pFrom still holds &bar from the first message, so finding null proves that the handler ran
    // again.
    parent.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    EXPECT_EQ(parent.m_pFrom, nullptr) << "the window's own scroll bar has no control";
    parent.DestroyWindow();
}

} // namespace
