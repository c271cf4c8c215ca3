// Tests of window creation and destruction, window data, subclassing, text, the hierarchy and
// coordinates.
#include "WindowTestSupport.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <cstring>

namespace {

TEST_F(WindowTest, CreationSendsItsMessagesInOrderWithTheCreateParams)
{
    int param = 42;
    LPVOID seen = nullptr;
    std::string nameAtCreate;
    // The handler only looks and returns false, so DefWindowProc still processes every message and
    // creation goes on as usual. The name is copied into a string so that it can be compared after
    // the call.
    Recorder::Get().handler = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (m == WM_CREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(l);
            seen = cs->lpCreateParams;
            nameAtCreate = cs->lpszName;
        }
        return false;
    };
    // The class was registered as "TestWnd"; the lower-case spelling here also checks that class
    // names are matched without regard to case.
    HWND h = CreateWindow("testwnd", "Title", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200, nullptr,
        nullptr, GetModuleHandle(nullptr), &param);
    // This window is not made through Top(), so it has to be added by hand for TearDown to destroy
    // it.
    made.push_back(h);
    ASSERT_TRUE(IsWindow(h));
    EXPECT_EQ(seen, &param);
    EXPECT_EQ(nameAtCreate, "Title");
    std::vector<UINT> order;
    for (UINT m : Recorder::Get().Messages(h)) {
        if (m == WM_NCCREATE || m == WM_CREATE || m == WM_SIZE || m == WM_MOVE || m == WM_SHOWWINDOW)
            order.push_back(m);
    }
    ASSERT_GE(order.size(), 5u);
    // Only the first five of the selected messages are pinned down; more sizes or moves may follow
    // them.
    EXPECT_EQ(std::vector<UINT>(order.begin(), order.begin() + 5),
        (std::vector<UINT> { WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW }));
    EXPECT_TRUE(IsWindowVisible(h));
    char text[16];
    EXPECT_EQ(GetWindowText(h, text, sizeof text), 5);
    EXPECT_STREQ(text, "Title");
}

TEST_F(WindowTest, CreationFailsCleanly)
{
    struct Case {
        const char* name;
        UINT refuse;
        LRESULT result;
    };
    // The two messages refuse in different ways: WM_NCCREATE by returning FALSE and WM_CREATE by
    // returning -1.
    for (Case c :
        { Case { "NCCREATE refuses", WM_NCCREATE, FALSE }, Case { "CREATE refuses", WM_CREATE, -1 } }) {
        SCOPED_TRACE(c.name);
        Recorder::Get().log.clear();
        Recorder::Get().handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
            // The result is set for every message, but RecordingProc uses it only when the handler
            // returns true, that is for the refused message.
            r = c.result;
            return m == c.refuse;
        };
        HWND h = CreateWindow("TestWnd", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(h, nullptr);
        ASSERT_FALSE(Recorder::Get().log.empty());
        // Even a refused window gets WM_NCDESTROY as its last message, so a procedure that frees
        // its data there does so after a failed creation too. By then the logged handle is no
        // longer a window.
        EXPECT_EQ(Recorder::Get().log.back().message, UINT(WM_NCDESTROY));
        EXPECT_FALSE(IsWindow(Recorder::Get().log.back().hwnd));
    }
    // The handler holds a reference to the loop's case, so it must be removed before any further
    // message can be sent.
    Recorder::Get().handler = nullptr;
    EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A child window needs a parent, so WS_CHILD with a null parent is refused.
    EXPECT_EQ(CreateWindow("TestWnd", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, DestroySendsDestroyWhileChildrenLiveAndNcDestroyLast)
{
    HWND top = Top();
    HWND a = Child(top, 1, { 0, 0, 10, 10 });
    HWND b = Child(a, 2, { 0, 0, 5, 5 });
    bool childAliveAtParentDestroy = false;
    // This runs inside the parent's WM_DESTROY, the one point where it can be seen that the child
    // and grandchild still exist.
    Recorder::Get().handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (h == top && m == WM_DESTROY)
            childAliveAtParentDestroy = IsWindow(a) && IsWindow(b);
        return false;
    };
    Recorder::Get().log.clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Logged& l : Recorder::Get().log) {
        if (l.message == WM_DESTROY || l.message == WM_NCDESTROY)
            seen.emplace_back(l.hwnd, l.message);
    }
    // WM_DESTROY travels from the top down and WM_NCDESTROY from the bottom up, so a parent
    // outlives its children until its own last message.
    std::vector<std::pair<HWND, UINT>> expected = { { top, WM_DESTROY }, { a, WM_DESTROY }, { b, WM_DESTROY },
        { b, WM_NCDESTROY }, { a, WM_NCDESTROY }, { top, WM_NCDESTROY } };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(childAliveAtParentDestroy);
    EXPECT_FALSE(IsWindow(top) || IsWindow(a) || IsWindow(b));
    // Destroying a dead handle just returns false. TearDown relies on this, since top is still in
    // its list.
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WindowTest, DestroyingAnOwnerDestroysItsOwnedWindowsFirst)
{
    HWND owner = Top();
    // Without WS_CHILD the parent argument makes the new window owned rather than a child, and
    // GetParent then reports the owner. The popup is not added to made because destroying the
    // owner takes it along.
    HWND popup = CreateWindow("TestWnd", "", WS_POPUP, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_EQ(GetParent(popup), owner);
    Recorder::Get().log.clear();
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(popup));
    auto destroys = Recorder::Get().Of(WM_DESTROY);
    ASSERT_EQ(destroys.size(), 2u);
    EXPECT_EQ(destroys[0].hwnd, popup);
}

// Holds the procedure that SwallowingProc passes messages on to. It must be set before any message
// other than WM_USER + 1 reaches that procedure.
WNDPROC previous = nullptr;
int subclassSaw = 0;

// Shows the three things a subclass can do: answer a message itself, change the result of the
// earlier procedure, or pass the message through untouched.
LRESULT CALLBACK SwallowingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 1) {
        ++subclassSaw;
        return 7; // handled here, the original never sees it
    }
    if (m == WM_USER + 2)
        return CallWindowProc(previous, h, m, w, l) + 100;
    return CallWindowProc(previous, h, m, w, l);
}

TEST_F(WindowTest, SubclassingReplacesAndChainsTheProcedure)
{
    HWND h = Top();
    // The recorder answers WM_USER + 2 with 1, and SwallowingProc adds 100. The 101 expected below
    // therefore proves that both procedures ran.
    Recorder::Get().handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        r = 1;
        return m == WM_USER + 2;
    };
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SwallowingProc)));
    EXPECT_EQ(previous, RecordingProc);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(SwallowingProc));
    Recorder::Get().log.clear();
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 7);
    EXPECT_EQ(subclassSaw, 1);
    EXPECT_TRUE(Recorder::Get().Of(WM_USER + 1).empty());
    EXPECT_EQ(SendMessage(h, WM_USER + 2, 0, 0), 101);
    EXPECT_EQ(Recorder::Get().Of(WM_USER + 2).size(), 1u);
    // With the old procedure back, WM_USER + 1 falls through to DefWindowProc, which answers 0,
    // and the subclass counter stays at 1.
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(subclassSaw, 1);
}

TEST_F(WindowTest, WindowDataReadsBackWhatWasSet)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    // Room for two values of pointer size, reached by the byte offsets 0 and sizeof(LONG_PTR).
    wc.cbWndExtra = 2 * sizeof(LONG_PTR);
    wc.lpszClassName = "ExtraBytes";
    RegisterClass(&wc);
    HWND top = Top();
    // For a child window the menu argument carries its id, here 33. The loop below replaces it
    // with 77, which GetDlgCtrlID must then report.
    HWND c = CreateWindow("ExtraBytes", "", WS_CHILD | WS_BORDER, 0, 0, 5, 5, top,
        reinterpret_cast<HMENU>(UINT_PTR(33)), nullptr, nullptr);
    struct Case {
        const char* name;
        int index;
        LONG_PTR value;
    };
    // The named indices are negative constants, while indices from zero up are byte offsets into
    // the extra bytes. The -5 checks that a negative value comes back with its sign.
    for (Case k : { Case { "user data", GWLP_USERDATA, 0x12345678 }, Case { "id", GWLP_ID, 77 },
             Case { "ex style", GWL_EXSTYLE, WS_EX_CLIENTEDGE }, Case { "extra 0", 0, -5 },
             Case { "extra 1", sizeof(LONG_PTR), 99 } }) {
        SCOPED_TRACE(k.name);
        SetWindowLongPtr(c, k.index, k.value);
        EXPECT_EQ(GetWindowLongPtr(c, k.index), k.value);
    }
    EXPECT_EQ(GetDlgCtrlID(c), 77);
    EXPECT_EQ(GetWindowLongPtr(c, 2 * sizeof(LONG_PTR)), 0); // past the extra bytes
    LONG_PTR style = GetWindowLongPtr(c, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_BORDER);
    EXPECT_FALSE(style & WS_VISIBLE);
    EXPECT_EQ(GetWindowLongPtr(c, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(top));
}

TEST_F(WindowTest, TextIsCutAtTheBufferWithoutSplittingACharacter)
{
    HWND h = Top();
    ASSERT_TRUE(SetWindowText(h, "Grüße"));
    EXPECT_EQ(tlv::win::detail::Lookup(h)->widget->windowTitle(), QString::fromUtf8("Grüße"));
    EXPECT_EQ(GetWindowTextLength(h), 7); // UTF-8 bytes
    struct Case {
        int buffer;
        const char* expected;
    };
    // The buffer size includes the terminator. With 4 there is room for three bytes, "Gr" and half
    // of the two-byte ü, so the half is dropped and 2 is returned. With 5 the ü fits whole; with 1
    // only the terminator does.
    for (Case c : { Case { 64, "Grüße" }, Case { 4, "Gr" }, Case { 5, "Grü" }, Case { 1, "" } }) {
        char text[64];
        int n = GetWindowText(h, text, c.buffer);
        EXPECT_STREQ(text, c.expected) << c.buffer;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
    }
    EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 7);
}

// The LPARAM carries a pointer to the caller's vector, which must outlive the enumeration.
// Returning TRUE keeps the enumeration going.
BOOL CALLBACK Collect(HWND h, LPARAM l)
{
    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
    return TRUE;
}

TEST_F(WindowTest, ChildrenKeepCreationOrderAndRestack)
{
    HWND top = Top();
    HWND a = Child(top, 1, { 0, 0, 10, 10 });
    HWND b = Child(top, 2, { 0, 0, 10, 10 });
    HWND a1 = Child(a, 3, { 0, 0, 5, 5 });
    HWND c = Child(top, 4, { 0, 0, 10, 10 });
    // The first child created is at the top of the stacking order, and later ones go below it.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    std::vector<HWND> all;
    EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(&all));
    // The enumeration goes depth first: a1 comes right after its parent a and before a's sibling
    // b.
    EXPECT_EQ(all, (std::vector<HWND> { a, a1, b, c }));
    EXPECT_TRUE(IsChild(top, a1));
    EXPECT_FALSE(IsChild(a, b));
    EXPECT_EQ(GetDlgItem(top, 2), b);
    EXPECT_EQ(GetParent(a1), a);

    // The zero position and size are ignored because of the two flags; only the stacking changes.
    // The order goes from a, b, c to c, a, b here, then to a, b, c once c is placed after b, and
    // to b, c, a once a goes to the bottom.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), a);

    HWND other = Top();
    // SetParent returns the former parent. The grandchild a1 moves along with a, so it now
    // descends from other and no longer from top.
    EXPECT_EQ(SetParent(a, other), top);
    EXPECT_EQ(GetParent(a), other);
    EXPECT_TRUE(IsChild(other, a1));
    EXPECT_FALSE(IsChild(top, a1));
}

TEST_F(WindowTest, CoordinatesFollowBordersAndParents)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, "TestWnd", { 100, 50, 400, 350 });
    HWND c = CreateWindowEx(WS_EX_CLIENTEDGE, "TestWnd", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 30, 100,
        80, top, nullptr, nullptr, nullptr);
    RECT rc;
    GetClientRect(c, &rc);
    // The border takes 1 pixel and the client edge 2 on each side, so the client area is 94 by 74.
    EXPECT_EQ(rc.right, 100 - 2 * 3);
    EXPECT_EQ(rc.bottom, 80 - 2 * 3);
    GetWindowRect(c, &rc);
    // The popup has no frame, so its client area starts at (100, 50), and adding the child's (20,
    // 30) gives (120, 80).
    EXPECT_EQ(rc.left, 120);
    EXPECT_EQ(rc.top, 80);
    EXPECT_EQ(rc.right, 220);
    POINT p { 0, 0 };
    ClientToScreen(c, &p);
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 83);
    // The point still holds the screen position (123, 83) from the call above; taking off the
    // popup's origin leaves (23, 33).
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 23);
    EXPECT_EQ(p.y, 33);
    POINT pts[2] = { { 0, 0 }, { 5, 5 } };
    MapWindowPoints(c, top, pts, 2);
    // The client origin of c lies at (23, 33) in top, so (5, 5) maps to (28, 38).
    EXPECT_EQ(pts[1].x, 28);
    EXPECT_EQ(pts[1].y, 38);

    HWND grandchild = Child(c, 1, { 1, 2, 11, 12 });
    GetWindowRect(grandchild, &rc);
    EXPECT_EQ(rc.left, 120 + 3 + 1); // inside c's border and client edge
    EXPECT_EQ(rc.top, 80 + 3 + 2);

    Recorder::Get().log.clear();
    MoveWindow(c, 0, 0, 50, 40, TRUE);
    auto sizes = Recorder::Get().Of(WM_SIZE, c);
    ASSERT_EQ(sizes.size(), 1u);
    // WM_SIZE carries the client size, not the window size: 50 - 6 = 44 and 40 - 6 = 34.
    EXPECT_EQ(LOWORD(sizes[0].lParam), 44);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 34);
}

TEST_F(WindowTest, ShowEnableAndPlacementState)
{
    HWND h = Top(WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(IsWindowVisible(h));
    // ShowWindow returns whether the window was visible before, not whether the call succeeded.
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(h));
    auto shows = Recorder::Get().Of(WM_SHOWWINDOW, h);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].wParam, WPARAM(TRUE));
    HWND c = Child(h, 1, { 0, 0, 10, 10 }, WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(c));
    ShowWindow(c, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(c));
    ShowWindow(h, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(c)); // its parent is hidden
    // Hiding the parent leaves the child's own style bit alone. IsWindowVisible also looks at the
    // parents, so the child shows again with its parent.
    EXPECT_TRUE(GetWindowLongPtr(c, GWL_STYLE) & WS_VISIBLE);
    ShowWindow(h, SW_SHOW);

    // EnableWindow returns whether the window was disabled before the call, hence false here and
    // true when it is enabled again.
    EXPECT_FALSE(EnableWindow(c, FALSE));
    EXPECT_FALSE(IsWindowEnabled(c));
    EXPECT_TRUE(EnableWindow(c, TRUE));
    EXPECT_EQ(Recorder::Get().Of(WM_ENABLE, c).size(), 2u);

    ShowWindow(h, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(h));
    WINDOWPLACEMENT wp {};
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(h));
    wp.rcNormalPosition = RECT { 30, 40, 330, 240 };
    // The structure still holds the maximised state read above, so showCmd has to be replaced, or
    // the window would be asked to maximise again.
    wp.showCmd = SW_SHOWNORMAL;
    ASSERT_TRUE(SetWindowPlacement(h, &wp));
    WINDOWPLACEMENT back {};
    GetWindowPlacement(h, &back);
    EXPECT_EQ(back.rcNormalPosition.right - back.rcNormalPosition.left, 300);
    EXPECT_EQ(back.rcNormalPosition.bottom - back.rcNormalPosition.top, 200);
    EXPECT_EQ(back.rcNormalPosition.left, 30);
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
}

TEST_F(WindowTest, ClassesAreFoundByNameAndCannotBeRegisteredTwice)
{
    WNDCLASS wc {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProc;
    // A system colour can stand in for a brush when 1 is added to its index, which keeps colour 0
    // distinct from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "Lookup Me";
    EXPECT_NE(RegisterClass(&wc), 0);
    // The second registration under the same name returns 0 and leaves the first class in place,
    // as the lookup below confirms in another letter case.
    EXPECT_EQ(RegisterClass(&wc), 0);
    WNDCLASS back {};
    ASSERT_TRUE(GetClassInfo(nullptr, "LOOKUP ME", &back));
    EXPECT_EQ(back.style, UINT(CS_DBLCLKS));
    EXPECT_EQ(back.hbrBackground, wc.hbrBackground);
    EXPECT_TRUE(UnregisterClass("lookup me", nullptr));
    EXPECT_FALSE(GetClassInfo(nullptr, "Lookup Me", &back));
    HWND h = Top();
    char name[32];
    EXPECT_EQ(GetClassName(h, name, sizeof name), 7);
    EXPECT_STREQ(name, "TestWnd");
}

} // namespace

namespace {

TEST_F(WindowTest, ToolkitResizesStatesAndClosesBecomeMessages)
{
    HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    QWidget* widget = tlv::win::detail::Lookup(h)->widget;
    // Without this the whole window would still be waiting for its first paint, and the region
    // checks below could not tell the new area from the old.
    UpdateWindow(h); // the first paint
    Recorder::Get().log.clear();
    widget->resize(350, 250); // as the user dragging the frame
    auto sizes = Recorder::Get().Of(WM_SIZE, h);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(sizes.back().lParam), 350);
    EXPECT_EQ(HIWORD(sizes.back().lParam), 250);
    RECT pending;
    ASSERT_TRUE(GetUpdateRect(h, &pending, FALSE)); // only what the window grew by
    // The update rectangle is the bounding box of an L-shaped region, so it covers the whole
    // window although the old 300 by 200 area is not in it. The three points test the region
    // itself: (10, 10) is old, (320, 10) is in the new right strip and (10, 220) in the new bottom
    // one.
    EXPECT_EQ(pending, (RECT { 0, 0, 350, 250 }));
    QRegion strip = tlv::win::detail::Lookup(h)->updateRegion;
    EXPECT_FALSE(strip.contains(QPoint(10, 10)));
    EXPECT_TRUE(strip.contains(QPoint(320, 10)));
    EXPECT_TRUE(strip.contains(QPoint(10, 220)));
    // Painting and state changes arrive through the toolkit's event queue, so it has to run before
    // the messages are checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Recorder::Get().Of(WM_PAINT, h).empty());

    widget->showMaximized(); // as the title bar's maximise button
    QCoreApplication::processEvents();
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_EQ(Recorder::Get().Of(WM_SIZE, h).back().wParam, WPARAM(SIZE_MAXIMIZED));
    widget->showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(IsZoomed(h));

    bool refuse = true;
    // While refuse is true the handler claims WM_CLOSE, so DefWindowProc never sees it and the
    // window stays. The flag is captured by reference; clearing it lets the next close reach
    // DefWindowProc, which destroys the window.
    Recorder::Get().handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) { return m == WM_CLOSE && refuse; };
    widget->close(); // as the title bar's close button
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(Recorder::Get().Of(WM_CLOSE, h).size(), 1u);
    refuse = false;
    widget->close();
    EXPECT_FALSE(IsWindow(h));
}

} // namespace
