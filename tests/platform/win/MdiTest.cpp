// The MDI client: creating children in sub-windows, activation messages and their order, the active
// child and its maximized state, next/previous, cascade and tile, the Window menu, closing, menu
// replacement, and the default frame and child procedures.
#include "MenuTestSupport.h"
#include "win/detail/Input_p.h"
#include "win/detail/WindowWidget_p.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace {

// Runs a real frame, MDI client and children against the MDI messages, and checks the answers
// through the Win32 calls, the Window menu and the Qt sub-windows behind the handles. Both window
// procedures offer a message to the recorder first and pass it to the default procedure only if no
// handler took it, so a test can watch messages in the log or stop them with a handler. The
// fixture builds the menus, then the frame, then the client, because each needs the one before.
// The client's handle is shared with the frame procedure through this global, which is null until
// the client exists.
HWND theClient = nullptr;

// Messages sent while the frame is being created arrive here with theClient still null, as the
// client needs the frame for its parent. Later the default procedure needs the handle to resize
// the client and to turn a chosen child item into an activation.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (RecordMessage(hwnd, msg, wParam, lParam, result))
        return result;
    return DefFrameProc(hwnd, theClient, msg, wParam, lParam);
}

// When a test's handler returns true, the default child procedure never sees the message. A
// handler that takes WM_CLOSE therefore keeps the child alive.
LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (RecordMessage(hwnd, msg, wParam, lParam, result))
        return result;
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

// The id of the first child; later children count up from it, so the second has 0xFF01. It must
// stay above the frame's own command ids, such as 57650 (0xE132), so that a WM_COMMAND for a child
// item cannot be mistaken for one of them.
constexpr UINT kFirstChild = 0xFF00;

class MdiTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        WNDCLASS wc {};
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = "TestMdiFrame";
        RegisterClass(&wc);
        wc.lpfnWndProc = ChildProc;
        wc.lpszClassName = "TestMdiChild";
        RegisterClass(&wc);
        // These two items stay ahead of the child list. Listed() starts at position 2 because of
        // them, so adding an item here means changing that start and the item counts in the tests.
        AppendMenu(windowMenu, MF_STRING, 57650, "&Cascade");
        AppendMenu(windowMenu, MF_STRING, 57651, "&Tile");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu), "&Window");
        frame = CreateWindow("TestMdiFrame", "Telvane", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 800, 600,
            nullptr, bar, GetModuleHandle(nullptr), nullptr);
        made.push_back(frame);
        // Tells the client which popup receives the child list and where the ids begin. It is
        // handed over as the creation parameter below, so it has to be filled in before the client
        // is created.
        CLIENTCREATESTRUCT ccs { windowMenu, kFirstChild };
        RECT rc;
        GetClientRect(frame, &rc);
        client = CreateWindow("MDICLIENT", nullptr,
            WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0, rc.right, rc.bottom,
            frame, reinterpret_cast<HMENU>(0xE900), GetModuleHandle(nullptr), &ccs);
        theClient = client;
        // Drops what the creation of the frame and client logged, so a test starts with an empty
        // log.
        Recorder::Get().log.clear();
    }
    void TearDown() override
    {
        // The base goes first, so that messages caused by its teardown still reach FrameProc with
        // the client handle set.
        WindowTest::TearDown();
        theClient = nullptr;
        // Only the test that swaps the frame's menu sets otherBar. It puts the first bar back
        // before it ends, so otherBar no longer belongs to a window and has to be destroyed here,
        // which takes its popup along.
        DestroyMenu(otherBar);
    }
    // Creates a child by WM_MDICREATE and returns its handle. The rectangle holds edges in client
    // coordinates, which become a position and a size: { 10, 20, 310, 220 } asks for 300 by 200 at
    // (10, 20). A right edge of 0 or less means no placement, and all four values become
    // CW_USEDEFAULT.
    HWND Create(const char* title, DWORD style = WS_VISIBLE, LPARAM param = 0, RECT r = { 0, 0, 0, 0 })
    {
        bool placed = r.right > 0;
        MDICREATESTRUCT mcs { "TestMdiChild", title, GetModuleHandle(nullptr),
            placed ? int(r.left) : CW_USEDEFAULT, placed ? int(r.top) : CW_USEDEFAULT,
            placed ? int(r.right - r.left) : CW_USEDEFAULT, placed ? int(r.bottom - r.top) : CW_USEDEFAULT,
            style, param };
        return reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }
    // The active child is the message's result, while its maximized state comes back through the
    // pointer in lParam. Callers that don't need the state pass null.
    HWND Active(BOOL* maximized = nullptr)
    {
        return reinterpret_cast<HWND>(
            SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    }
    static WPARAM W(HWND h) { return reinterpret_cast<WPARAM>(h); }
    static LPARAM L(HWND h) { return reinterpret_cast<LPARAM>(h); }
    // Gives null both for a handle that Lookup doesn't know and for a window whose frame is not an
    // MDI sub-window, so tests assert on it before using it where that matters.
    static QMdiSubWindow* SubOf(HWND h)
    {
        tlv::win::detail::Window* w = tlv::win::detail::Lookup(h);
        return w ? qobject_cast<QMdiSubWindow*>(w->frame.data()) : nullptr;
    }
    static RECT WindowRect(HWND h)
    {
        RECT r {};
        GetWindowRect(h, &r);
        return r;
    }
    // The Window menu's items after its own two: (text, id, checked).
    std::vector<std::tuple<std::string, UINT, bool>> Listed(HMENU menu = nullptr)
    {
        menu = menu ? menu : windowMenu;
        std::vector<std::tuple<std::string, UINT, bool>> out;
        // The separator ahead of the children counts as an entry of its own, ("", 0, false). With
        // n children listed the result has n + 1 entries, and child number n is at index n.
        for (int i = 2; i < GetMenuItemCount(menu); ++i) {
            char text[64];
            GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            out.emplace_back(text, GetMenuItemID(menu, i), (state & MF_CHECKED) != 0);
        }
        return out;
    }
    // The activation messages in order: (receiver, message, wParam, lParam).
    std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>> Activations()
    {
        std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>> out;
        // Keeps only the two activation messages, in order of arrival and for all windows, so a
        // test can compare the sequence across children.
        for (const Logged& l : Recorder::Get().log)
            if (l.message == WM_MDIACTIVATE || l.message == WM_CHILDACTIVATE)
                out.emplace_back(l.hwnd, l.message, l.wParam, l.lParam);
        return out;
    }
    // The menus are made as the fixture object is constructed, so SetUp can already fill them.
    HMENU bar = CreateMenu();
    HMENU windowMenu = CreatePopupMenu();
    HMENU otherBar = nullptr;
    HWND frame = nullptr;
    HWND client = nullptr;
};

using Act = std::tuple<HWND, UINT, WPARAM, LPARAM>;

TEST_F(MdiTest, ChildrenAreCreatedInSubWindowsWithTheirCreateParameters)
{
    LPARAM seen = 0;
    // Stays installed for the rest of the test, so it also runs for the second child. It returns
    // false to let creation go on to the default procedure.
    Recorder::Get().handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
        if (msg == WM_CREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
            // An MDI child's lpCreateParams points to the MDICREATESTRUCT, not to the caller's
            // value, which is one step further in its lParam. The number is copied out because the
            // structures need not outlive the message.
            seen = static_cast<MDICREATESTRUCT*>(cs->lpCreateParams)->lParam;
        }
        return false;
    };
    HWND one = Create("One", WS_VISIBLE, 1234, { 10, 20, 310, 220 });
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(seen, 1234);
    EXPECT_EQ(GetParent(one), client);
    EXPECT_EQ(GetWindowLongPtr(one, GWLP_ID), LONG_PTR(kFirstChild));
    EXPECT_TRUE(IsWindowVisible(one));
    ASSERT_NE(SubOf(one), nullptr);
    EXPECT_EQ(SubOf(one)->windowTitle(), "One");
    // The window rectangle is the sub-window's, at the asked place in the client.
    RECT r = WindowRect(one);
    // GetWindowRect answers in screen coordinates, so the client's origin is added to the position
    // that was asked for.
    POINT origin { 0, 0 };
    ClientToScreen(client, &origin);
    EXPECT_EQ(r, (RECT { origin.x + 10, origin.y + 20, origin.x + 310, origin.y + 220 }));
    RECT inside;
    GetClientRect(one, &inside);
    EXPECT_GT(inside.right, 0);
    EXPECT_LT(inside.bottom, 200); // the caption is the sub-window's
    // The handler above reads lpCreateParams here too, so this way of creating a child also has to
    // pass an MDICREATESTRUCT.
    HWND two = CreateMDIWindow("TestMdiChild", "Two", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, client, GetModuleHandle(nullptr), 0);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(Active(), two);
}

TEST_F(MdiTest, ActivationSendsMessagesToTheDeactivatedThenTheActivatedChild)
{
    HWND a = Create("A");
    // With no child active before, nobody is deactivated: wParam is 0 and only the new child gets
    // messages.
    EXPECT_EQ(
        Activations(), (std::vector<Act> { { a, WM_MDIACTIVATE, 0, L(a) }, { a, WM_CHILDACTIVATE, 0, 0 } }));
    HWND b = Create("B");
    HWND c = Create("C");
    EXPECT_EQ(Active(), c);
    // Creating the three children has activated each in turn, so the log is emptied to leave just
    // the switch from C to A.
    Recorder::Get().log.clear();
    SendMessage(client, WM_MDIACTIVATE, W(a), 0);
    // Both children get the same pair, the one losing activation in wParam and the one gaining it
    // in lParam. WM_CHILDACTIVATE follows for the gaining child only.
    EXPECT_EQ(Activations(),
        (std::vector<Act> { { c, WM_MDIACTIVATE, W(c), L(a) }, { a, WM_MDIACTIVATE, W(c), L(a) },
            { a, WM_CHILDACTIVATE, 0, 0 } }));
    // Starts as TRUE so that the FALSE expected below can only come from the client writing it.
    BOOL maximized = TRUE;
    EXPECT_EQ(Active(&maximized), a);
    EXPECT_FALSE(maximized);
    EXPECT_EQ(GetFocus(), a);

    Recorder::Get().log.clear();
    SendMessage(client, WM_MDIACTIVATE, W(a), 0); // already active: nothing
    EXPECT_TRUE(Activations().empty());

    // A click into a child activates it, as the toolkit's sub-window does.
    QWidget* widgetOfB = tlv::win::detail::Lookup(b)->widget;
    QTest::mouseClick(widgetOfB, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Active(), b);
    auto acts = Activations();
    // More messages may follow the click, so only the first two are compared.
    ASSERT_GE(acts.size(), 2u);
    EXPECT_EQ(acts[0], (Act { a, WM_MDIACTIVATE, W(a), L(b) }));
    EXPECT_EQ(acts[1], (Act { b, WM_MDIACTIVATE, W(a), L(b) }));
}

TEST_F(MdiTest, NextAndPreviousCycleThroughTheChildren)
{
    HWND a = Create("A");
    HWND b = Create("B");
    HWND c = Create("C");
    // Each step starts from the child the previous one left active: C, then A, B, A and C. A from
    // of 0 means the active child; the last step names A instead and so reaches B although C is
    // active. A nonzero previous goes backwards.
    struct Step {
        const char* name;
        WPARAM from;
        LPARAM previous;
        HWND expected;
    } steps[] = {
        { "next after the last wraps round", 0, 0, a },
        { "next", 0, 0, b },
        { "previous", 0, 1, a },
        { "previous before the first wraps round", 0, 1, c },
        { "next after a given child", W(a), 0, b },
    };
    for (const Step& s : steps) {
        SendMessage(client, WM_MDINEXT, s.from, s.previous);
        EXPECT_EQ(Active(), s.expected) << s.name;
    }
    // Ctrl+F6 through the system accelerators does the same.
    tlv::win::detail::NoteKey(VK_CONTROL, true);
    // The message carries only the key, so the Ctrl state has to be noted separately before the
    // translation. B is active after the steps above, which makes C the next child.
    MSG msg { b, WM_KEYDOWN, VK_F6, 0, 0, { 0, 0 } };
    EXPECT_TRUE(TranslateMDISysAccel(client, &msg));
    tlv::win::detail::NoteKey(VK_CONTROL, false);
    EXPECT_EQ(Active(), c);
    EXPECT_FALSE(TranslateMDISysAccel(client, &msg)); // Ctrl is up now
}

TEST_F(MdiTest, MaximizeMinimizeAndRestoreFollowTheSubWindow)
{
    HWND a = Create("A");
    HWND b = Create("B");
    Recorder::Get().log.clear();
    SendMessage(client, WM_MDIMAXIMIZE, W(b), 0);
    EXPECT_TRUE(IsZoomed(b));
    EXPECT_TRUE(SubOf(b)->isMaximized());
    BOOL maximized = FALSE;
    EXPECT_EQ(Active(&maximized), b);
    EXPECT_TRUE(maximized);
    // Maximizing may send several WM_SIZE messages; the last one tells the final state.
    auto sizes = Recorder::Get().Of(WM_SIZE, b);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, WPARAM(SIZE_MAXIMIZED));

    // A new child takes the maximized state over.
    HWND c = Create("C");
    EXPECT_TRUE(IsZoomed(c));
    SendMessage(client, WM_MDIRESTORE, W(c), 0);
    EXPECT_FALSE(IsZoomed(c));

    // The same changes are asked for through the child's own system commands, which ChildProc
    // leaves to the default child procedure, and then through ShowWindow.
    SendMessage(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(a));
    EXPECT_TRUE(SubOf(a)->isMinimized());
    SendMessage(a, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(a));
    SendMessage(a, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(a));
    ShowWindow(a, SW_SHOWNORMAL);
    EXPECT_FALSE(IsZoomed(a));
    EXPECT_FALSE(SubOf(a)->isMaximized());
}

TEST_F(MdiTest, CascadeAndTileChangeTheChildrenGeometry)
{
    std::vector<HWND> children;
    // All three start at the same place, 200 pixels wide, so any later difference between them is
    // the arrangement's work.
    for (const char* t : { "A", "B", "C" })
        children.push_back(Create(t, WS_VISIBLE, 0, { 5, 5, 205, 155 }));
    RECT area;
    GetClientRect(client, &area);
    POINT origin { 0, 0 };
    ClientToScreen(client, &origin);

    SendMessage(client, WM_MDICASCADE, 0, 0);
    std::vector<RECT> r;
    for (HWND h : children)
        r.push_back(WindowRect(h));
    for (std::size_t i = 1; i < r.size(); ++i) {
        EXPECT_GT(r[i].left, r[i - 1].left) << i;
        // Each window must move as far down as it moves right, which gives an even diagonal
        // without fixing the step's size.
        EXPECT_EQ(r[i].left - r[i - 1].left, r[i].top - r[i - 1].top) << i;
        EXPECT_EQ(r[i].right - r[i].left, r[0].right - r[0].left) << i;
    }
    EXPECT_EQ(r[0].left, origin.x);
    EXPECT_GT(r[0].right - r[0].left, 200); // sized to the area, not left at the creation size

    struct Case {
        const char* name;
        UINT how;
        bool sideBySide;
    } cases[] = { { "vertical", MDITILE_VERTICAL, true }, { "horizontal", MDITILE_HORIZONTAL, false } };
    for (const Case& c : cases) {
        SendMessage(client, WM_MDITILE, c.how, 0);
        std::vector<RECT> t;
        for (HWND h : children)
            t.push_back(WindowRect(h));
        // Which child gets which tile is left open. Sorting along the tiling direction puts
        // neighbours next to each other, so each can be compared with the one before.
        std::sort(t.begin(), t.end(),
            [&](const RECT& x, const RECT& y) { return c.sideBySide ? x.left < y.left : x.top < y.top; });
        // Adds up the tiles along the tiling direction. Together with the touching edges, the
        // total proves that the area is filled even when it doesn't divide evenly: 500 pixels for
        // three children cannot be three equal widths.
        long covered = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (c.sideBySide) {
                EXPECT_EQ(t[i].top, origin.y) << c.name;
                EXPECT_EQ(t[i].bottom, origin.y + area.bottom) << c.name;
                covered += t[i].right - t[i].left;
                if (i > 0) {
                    EXPECT_EQ(t[i].left, t[i - 1].right) << c.name;
                }
            } else {
                EXPECT_EQ(t[i].left, origin.x) << c.name;
                EXPECT_EQ(t[i].right, origin.x + area.right) << c.name;
                covered += t[i].bottom - t[i].top;
                if (i > 0) {
                    EXPECT_EQ(t[i].top, t[i - 1].bottom) << c.name;
                }
            }
        }
        EXPECT_EQ(covered, c.sideBySide ? area.right : area.bottom) << c.name;
    }

    // Tiling restores a maximized child; minimized ones are lined up along the bottom.
    SendMessage(client, WM_MDIMAXIMIZE, W(children[0]), 0);
    ShowWindow(children[2], SW_MINIMIZE);
    SendMessage(client, WM_MDITILE, MDITILE_VERTICAL, 0);
    EXPECT_FALSE(IsZoomed(children[0]));
    SendMessage(client, WM_MDIICONARRANGE, 0, 0);
    RECT icon = WindowRect(children[2]);
    // With a single minimized child, its place is the bottom-left corner of the client.
    EXPECT_EQ(icon.left, origin.x);
    EXPECT_EQ(icon.bottom, origin.y + area.bottom);
}

TEST_F(MdiTest, TheWindowMenuListsTheChildrenWithTheActiveChecked)
{
    using Item = std::tuple<std::string, UINT, bool>;
    EXPECT_TRUE(Listed().empty());
    HWND a = Create("Inbox");
    HWND b = Create("Outbox");
    HWND c = Create("R&D");
    // Two items of the menu's own, the separator and three children.
    EXPECT_EQ(GetMenuItemCount(windowMenu), 6);
    EXPECT_EQ(GetMenuState(windowMenu, 2, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
    // The ampersand in "R&D" is doubled, as a single one would mark a mnemonic and vanish from the
    // shown text.
    EXPECT_EQ(Listed(),
        (std::vector<Item> { { "", 0, false }, { "&1 Inbox", kFirstChild, false },
            { "&2 Outbox", kFirstChild + 1, false }, { "&3 R&&D", kFirstChild + 2, true } }));

    // The frame's default procedure activates the child of a chosen item.
    SendMessage(frame, WM_COMMAND, MAKEWPARAM(kFirstChild + 1, 0), 0);
    EXPECT_EQ(Active(), b);
    // Index 0 is the separator, so 2 is Outbox and 3 is R&D.
    EXPECT_TRUE(std::get<2>(Listed()[2]));
    EXPECT_FALSE(std::get<2>(Listed()[3]));

    SetWindowText(a, "Sent Mail");
    EXPECT_EQ(std::get<0>(Listed()[1]), "&1 Sent Mail");
    EXPECT_EQ(SubOf(a)->windowTitle(), "Sent Mail");

    // Closing a child renumbers the rest.
    SendMessage(b, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(Listed(),
        (std::vector<Item> { { "", 0, false }, { "&1 Sent Mail", kFirstChild, false },
            { "&2 R&&D", kFirstChild + 1, true } }));
    // The window's own id has to move down with its menu item, from 0xFF02 to 0xFF01, or choosing
    // the item would no longer lead to this child.
    EXPECT_EQ(GetWindowLongPtr(c, GWLP_ID), LONG_PTR(kFirstChild + 1));

    // The opened menu shows the list as well.
    QMenuBar* shownBar = BarOf(frame);
    ASSERT_NE(shownBar, nullptr);
    QTest::mouseClick(
        shownBar, Qt::LeftButton, {}, shownBar->actionGeometry(shownBar->actions()[0]).center());
    QMenu* shown = OpenPopup();
    ASSERT_NE(shown, nullptr);
    // Two own items, the separator and the two children left, so R&D is the last, at index 4.
    ASSERT_EQ(shown->actions().size(), 5);
    EXPECT_EQ(shown->actions()[4]->text(), "&2 R&&D");
    EXPECT_TRUE(shown->actions()[4]->isChecked());
    CloseMenus();

    SendMessage(client, WM_MDIDESTROY, W(a), 0);
    SendMessage(client, WM_MDIDESTROY, W(c), 0);
    // The separator goes with the last child, leaving only the menu's own two items.
    EXPECT_EQ(GetMenuItemCount(windowMenu), 2);
    EXPECT_EQ(Active(), nullptr);
}

TEST_F(MdiTest, DestroyingTheActiveChildActivatesTheOneBeforeIt)
{
    HWND a = Create("A");
    HWND b = Create("B");
    HWND c = Create("C");
    // Activating B and then C makes B the child that was active just before C.
    SendMessage(client, WM_MDIACTIVATE, W(b), 0);
    SendMessage(client, WM_MDIACTIVATE, W(c), 0);
    Recorder::Get().log.clear();
    SendMessage(c, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(c));
    EXPECT_EQ(Active(), b);
    auto acts = Activations();
    ASSERT_GE(acts.size(), 2u);
    // C's handle is no longer valid here; it is only compared as a value from the log.
    EXPECT_EQ(acts[0], (Act { c, WM_MDIACTIVATE, W(c), L(b) }));
    EXPECT_EQ(acts[1], (Act { b, WM_MDIACTIVATE, W(c), L(b) }));
    // A refused close keeps the child.
    Recorder::Get().handler
        = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) { return h == a && msg == WM_CLOSE; };
    // The handler takes this message, so the default procedure, which would destroy the child,
    // never runs.
    SendMessage(a, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(a));
    // Destroying the window directly takes its sub-window away as well.
    Recorder::Get().handler = nullptr;
    // A QPointer turns null when its object is deleted, so it can be tested after the sub-window
    // is gone.
    QPointer<QMdiSubWindow> sub = SubOf(a);
    DestroyWindow(a);
    // An object released with deleteLater lives until its deferred delete event is delivered, and
    // no event loop runs here to do that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull());
    EXPECT_EQ(Listed().size(), 2u); // separator and B
}

TEST_F(MdiTest, HidingAChildTakesItOffTheMenuAndActivatesAnother)
{
    HWND a = Create("A");
    HWND b = Create("B");
    ShowWindow(b, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(b));
    EXPECT_TRUE(SubOf(b)->isHidden());
    EXPECT_EQ(Active(), a);
    using Item = std::tuple<std::string, UINT, bool>;
    EXPECT_EQ(Listed(), (std::vector<Item> { { "", 0, false }, { "&1 A", kFirstChild, true } }));
    ShowWindow(b, SW_SHOW);
    EXPECT_EQ(Active(), b);
    EXPECT_EQ(Listed().size(), 3u);
    // Raising a child raises its frame among the others.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Qt lists the stacking order from bottom to top, so the topmost sub-window is the last.
    QList<QMdiSubWindow*> order = SubOf(a)->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.back(), SubOf(a));
}

TEST_F(MdiTest, SetMenuReplacesTheFrameMenuAndMovesTheList)
{
    Create("A");
    // Kept in the fixture's member so that TearDown destroys it even if an assertion ends the test
    // early.
    otherBar = CreateMenu();
    HMENU otherWindow = CreatePopupMenu();
    AppendMenu(otherWindow, MF_STRING, 1, "&New Window");
    AppendMenu(otherWindow, MF_STRING, 2, "&Arrange");
    AppendMenu(otherBar, MF_POPUP, reinterpret_cast<UINT_PTR>(otherWindow), "&Window");
    LRESULT old = SendMessage(
        client, WM_MDISETMENU, reinterpret_cast<WPARAM>(otherBar), reinterpret_cast<LPARAM>(otherWindow));
    EXPECT_EQ(old, reinterpret_cast<LRESULT>(bar));
    EXPECT_EQ(GetMenu(frame), otherBar);
    // The old popup must lose the separator as well as the child, which brings it back to its own
    // two items.
    EXPECT_EQ(GetMenuItemCount(windowMenu), 2);
    using Item = std::tuple<std::string, UINT, bool>;
    EXPECT_EQ(Listed(otherWindow), (std::vector<Item> { { "", 0, false }, { "&1 A", kFirstChild, true } }));
    SendMessage(client, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar), reinterpret_cast<LPARAM>(windowMenu));
    EXPECT_EQ(GetMenu(frame), bar);
}

TEST_F(MdiTest, TheFrameDefaultFitsTheClientToTheFrame)
{
    // The size change reaches FrameProc, whose default procedure then fits the client; the test
    // never sizes the client itself.
    MoveWindow(frame, 50, 50, 640, 480, TRUE);
    RECT inFrame, ofClient;
    GetClientRect(frame, &inFrame);
    GetClientRect(client, &ofClient);
    EXPECT_EQ(ofClient, inFrame);
}

TEST_F(MdiTest, TheFramePlacementRoundTripsNormalRectangleAndState)
{
    // Taken before maximizing, since afterwards the window rectangle is the maximized one.
    RECT normal = WindowRect(frame);
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    QCoreApplication::processEvents();
    EXPECT_TRUE(IsZoomed(frame));
    WINDOWPLACEMENT wp {};
    // The structure's length has to be set before the call, which uses it to check the structure.
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(frame, &wp));
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
    EXPECT_EQ(wp.rcNormalPosition, normal);

    // Starts at 100 by 100, so the size it has after restoring can only have come from the
    // placement.
    HWND second = Top(WS_OVERLAPPEDWINDOW, "TestWnd", { 0, 0, 100, 100 });
    ASSERT_TRUE(SetWindowPlacement(second, &wp));
    QCoreApplication::processEvents();
    EXPECT_TRUE(IsZoomed(second));
    ShowWindow(second, SW_RESTORE);
    QCoreApplication::processEvents();
    EXPECT_FALSE(IsZoomed(second));
    RECT back = WindowRect(second);
    // Compares just the size, not the position.
    EXPECT_EQ(back.right - back.left, normal.right - normal.left);
    EXPECT_EQ(back.bottom - back.top, normal.bottom - normal.top);

    // Changes the state alone; the normal rectangle from the first window is used again and must
    // survive minimizing.
    wp.showCmd = SW_SHOWMINIMIZED;
    ASSERT_TRUE(SetWindowPlacement(second, &wp));
    EXPECT_TRUE(IsIconic(second));
    WINDOWPLACEMENT again {};
    ASSERT_TRUE(GetWindowPlacement(second, &again));
    EXPECT_EQ(again.showCmd, UINT(SW_SHOWMINIMIZED));
    EXPECT_EQ(again.rcNormalPosition.right - again.rcNormalPosition.left, normal.right - normal.left);
}

} // namespace
