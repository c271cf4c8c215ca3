// The menu bar: the bar takes its height from the client area, shows the model's texts and states,
// sends WM_INITMENU/WM_INITMENUPOPUP before a popup shows (so the handler's changes are shown),
// WM_MENUSELECT while items are highlighted and when the menu closes, and posts WM_COMMAND for a
// chosen item, driven with real mouse and key events.
#include "MenuTestSupport.h"
#include "win/detail/WindowWidget_p.h"

namespace {

// Drives a frame's menu bar with Qt mouse and key events and checks the messages the windows log.
// A typical test sets the sample menu on a frame, opens a popup with ClickTitle, acts on it with
// Click, Hover or a key, pumps the queue and then compares the log.
class MenuBarTest : public WindowTest {
protected:
    void TearDown() override
    {
        // Popups are closed before the base fixture cleans up, so one that a test left open,
        // perhaps after a failed assertion, does not reach into the next test.
        CloseMenus();
        WindowTest::TearDown();
    }
    // Opens the bar's popup at index with a click on its title.
    QMenu* ClickTitle(HWND frame, int index)
    {
        QMenuBar* bar = BarOf(frame);
        // Without a bar, or with an index past the last title, the result is null, so callers
        // assert on it before using the popup.
        if (!bar || index >= bar->actions().size())
            return nullptr;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[index]).center());
        // The answer is whatever popup is open after the click, which is null if the click opened
        // none.
        return OpenPopup();
    }
    void Click(QMenu* menu, int index)
    {
        // The command is posted and not sent, so a caller has to pump the queue before it looks
        // for WM_COMMAND.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[index]).center());
    }
    // Moves the mouse over an item of an open popup.
    void Hover(QMenu* menu, int index)
    {
        QPoint at = menu->actionGeometry(menu->actions()[index]).center();
        // The event goes straight to the menu with no button held, so the real pointer need not be
        // over the popup and nothing is chosen.
        QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(menu, &move);
    }
    std::vector<UINT> Commands()
    {
        std::vector<UINT> out;
        // The whole wParam is kept and not just the id. Comparing with a plain 100 therefore also
        // checks that the high word is 0, as it must be for a menu command. Commands to all
        // windows are included.
        for (const Logged& l : Recorder::Get().Of(WM_COMMAND))
            out.push_back(static_cast<UINT>(l.wParam));
        return out;
    }
    // The tests count on its layout. File, at 0 on the bar, has New (100), Open (101), a separator
    // and Exit (102). Edit, at 1, has Cut (200) and, at its own position 1, the Recent submenu,
    // whose first item is 210.
    SampleMenu menu;
};

TEST_F(MenuBarTest, TheBarTakesItsHeightFromTheClientArea)
{
    HWND frame = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RECT before;
    GetClientRect(frame, &before);
    ASSERT_TRUE(SetMenu(frame, menu.bar));
    EXPECT_EQ(GetMenu(frame), menu.bar);
    QMenuBar* bar = BarOf(frame);
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->height(), 0);
    RECT with;
    GetClientRect(frame, &with);
    // The client rectangle starts at 0, so its bottom is its height and shrinks by exactly the
    // height of the bar, while the width stays the same.
    EXPECT_EQ(with.bottom, before.bottom - bar->height());
    EXPECT_EQ(with.right, before.right);
    // Client coordinates start below the bar.
    POINT origin { 0, 0 };
    ClientToScreen(frame, &origin);
    // A client area that was only shortened, without being moved down, would pass the size checks
    // above but fail here.
    EXPECT_EQ(origin.y, bar->mapToGlobal(QPoint(0, bar->height())).y());
    // WM_SIZE reported the smaller client area.
    auto sizes = Recorder::Get().Of(WM_SIZE, frame);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(HIWORD(sizes.back().lParam), with.bottom);

    ASSERT_TRUE(SetMenu(frame, nullptr));
    EXPECT_EQ(GetMenu(frame), nullptr);
    RECT without;
    GetClientRect(frame, &without);
    // The whole rectangle must come back, so no height stays reserved for a bar that is gone.
    EXPECT_EQ(without, before);
    EXPECT_TRUE(IsMenu(menu.bar)); // taking the menu off leaves it to its owner
}

TEST_F(MenuBarTest, RefusesChildWindowsAndHandlesThatAreNotMenus)
{
    HWND frame = Top();
    HWND child = Child(frame, 1, { 0, 0, 10, 10 });
    // In Win32 a child window's menu slot holds its control id, so a child cannot have a menu bar.
    EXPECT_FALSE(SetMenu(child, menu.bar));
    // A window handle is a live handle of the wrong kind, so checking merely that the handle
    // exists would not be enough to refuse it.
    EXPECT_FALSE(SetMenu(frame, reinterpret_cast<HMENU>(frame)));
    EXPECT_EQ(GetMenu(frame), nullptr);
}

TEST_F(MenuBarTest, AMenuGivenAtCreationIsShown)
{
    HWND frame = CreateWindow("TestWnd", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, menu.bar,
        GetModuleHandle(nullptr), nullptr);
    // The menu has to be given in the creation call itself, so the frame is not made with Top and
    // is added to the list by hand.
    made.push_back(frame);
    EXPECT_EQ(GetMenu(frame), menu.bar);
    ASSERT_NE(BarOf(frame), nullptr);
    EXPECT_EQ(BarOf(frame)->actions().size(), 2);
}

TEST_F(MenuBarTest, ItemsShowTextsMnemonicsShortcutTextsAndStates)
{
    HWND frame = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Both states are set before the menu is attached, so they must be read from the menu and not
    // picked up from a later change.
    CheckMenuItem(menu.file, 100, MF_BYCOMMAND | MF_CHECKED);
    EnableMenuItem(menu.file, 102, MF_BYCOMMAND | MF_GRAYED);
    SetMenu(frame, menu.bar);
    QMenuBar* bar = BarOf(frame);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    EXPECT_EQ(bar->actions()[1]->text(), "&Edit");
    QMenu* file = ClickTitle(frame, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->actions().size(), 4);
    struct Row {
        const char* name;
        int index;
        const char* text;
        bool separator, enabled, checked;
    } rows[] = {
        { "checked item", 0, "&New\tCtrl+N", false, true, true },
        { "shortcut text after a tab", 1, "&Open\tEnter", false, true, false },
        { "separator", 2, "", true, true, false },
        { "grayed item", 3, "E&xit", false, false, false },
    };
    for (const Row& r : rows) {
        QAction* a = file->actions()[r.index];
        EXPECT_EQ(a->isSeparator(), r.separator) << r.name;
        // For a separator only its kind matters; the text and states in its row are not compared.
        if (r.separator)
            continue;
        EXPECT_EQ(a->text().toStdString(), r.text) << r.name;
        EXPECT_EQ(a->isEnabled(), r.enabled) << r.name;
        EXPECT_EQ(a->isChecked(), r.checked) << r.name;
    }
}

TEST_F(MenuBarTest, ChoosingAnItemPostsItsCommand)
{
    HWND frame = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetMenu(frame, menu.bar);
    QMenu* file = ClickTitle(frame, 0);
    ASSERT_NE(file, nullptr);
    // Opening the popup logged messages of its own; from here on the log holds only what the
    // choice causes.
    Recorder::Get().log.clear();
    Click(file, 1);
    Pump();
    EXPECT_EQ(OpenPopup(), nullptr);
    EXPECT_EQ(Commands(), (std::vector<UINT> { MAKEWPARAM(101, 0) }));
    // A zero lParam marks a command from a menu; a control would put its window handle there.
    EXPECT_EQ(Recorder::Get().Of(WM_COMMAND)[0].lParam, 0);
    // The session ended before the command arrived.
    auto order = Recorder::Get().Messages(frame);
    auto closed = std::find(order.begin(), order.end(), UINT(WM_MENUSELECT));
    auto command = std::find(order.begin(), order.end(), UINT(WM_COMMAND));
    // If no WM_MENUSELECT had been logged, closed would be the end of the list and this comparison
    // would fail too.
    EXPECT_LT(closed, command);
    auto selects = Recorder::Get().Of(WM_MENUSELECT);
    ASSERT_FALSE(selects.empty());
    // A high word of 0xFFFF together with a zero lParam is the notice that the menu has closed.
    EXPECT_EQ(HIWORD(selects.back().wParam), 0xFFFF);
    EXPECT_EQ(selects.back().lParam, 0);
}

TEST_F(MenuBarTest, InitMenuPopupComesBeforeTheShowAndItsChangesAreShown)
{
    HWND frame = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetMenu(frame, menu.bar);
    // Starts as true so that the check below also fails if the handler never runs.
    bool shownDuringInit = true;
    Recorder::Get().handler = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (msg == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wParam) == menu.file) {
            shownDuringInit = OpenPopup() != nullptr;
            EnableMenuItem(menu.file, 101, MF_BYCOMMAND | MF_GRAYED);
            // The new item keeps the id 100, so the handler can find it again if the popup is
            // opened a second time further down.
            ModifyMenu(menu.file, 100, MF_BYCOMMAND | MF_STRING, 100, "&New Message\tCtrl+N");
        }
        return false;
    };
    QMenu* file = ClickTitle(frame, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(shownDuringInit);
    auto order = Recorder::Get().Messages(frame);
    auto init = std::find(order.begin(), order.end(), UINT(WM_INITMENU));
    auto popup = std::find(order.begin(), order.end(), UINT(WM_INITMENUPOPUP));
    ASSERT_NE(popup, order.end());
    // The position of WM_INITMENUPOPUP has just been checked, so a missing WM_INITMENU, which
    // would give the end of the list, cannot pass.
    EXPECT_LT(init, popup);
    EXPECT_EQ(Recorder::Get().Of(WM_INITMENU)[0].wParam, reinterpret_cast<WPARAM>(menu.bar));
    // The low word is the popup's position on the bar, 0 for File, and the high word is 0 because
    // it is not the window menu.
    EXPECT_EQ(Recorder::Get().Of(WM_INITMENUPOPUP)[0].lParam, MAKELPARAM(0, 0));
    EXPECT_EQ(file->actions()[0]->text(), "&New Message\tCtrl+N");
    EXPECT_FALSE(file->actions()[1]->isEnabled());

    // The disabled item cannot be chosen; the enabled one can.
    Recorder::Get().log.clear();
    Click(file, 1);
    Pump();
    EXPECT_TRUE(Commands().empty());
    // The click on the disabled item may or may not have closed the popup. The title is clicked
    // again only if it did, since a click on the title of an open popup could close it.
    if (!OpenPopup())
        file = ClickTitle(frame, 0);
    ASSERT_NE(file, nullptr);
    Click(file, 0);
    Pump();
    EXPECT_EQ(Commands(), (std::vector<UINT> { 100 }));
}

TEST_F(MenuBarTest, ASubmenuGetsItsOwnInitMenuPopupWithItsPosition)
{
    HWND frame = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetMenu(frame, menu.bar);
    QMenu* edit = ClickTitle(frame, 1);
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_R); // &Recent
    QMenu* recent = OpenPopup();
    ASSERT_NE(recent, nullptr);
    // OpenPopup has to give the innermost popup here; getting Edit back would mean the submenu did
    // not open.
    ASSERT_NE(recent, edit);
    auto inits = Recorder::Get().Of(WM_INITMENUPOPUP);
    // There is one message for each level. Both positions are 1, but the first counts on the bar
    // and the second inside Edit.
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[0].wParam, reinterpret_cast<WPARAM>(menu.edit));
    EXPECT_EQ(LOWORD(inits[0].lParam), 1);
    EXPECT_EQ(inits[1].wParam, reinterpret_cast<WPARAM>(menu.recent));
    EXPECT_EQ(LOWORD(inits[1].lParam), 1);
    Recorder::Get().log.clear();
    Click(recent, 0);
    Pump();
    EXPECT_EQ(Commands(), (std::vector<UINT> { 210 }));
}

TEST_F(MenuBarTest, HighlightingSendsMenuSelect)
{
    HWND frame = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    CheckMenuItem(menu.file, 100, MF_BYCOMMAND | MF_CHECKED);
    EnableMenuItem(menu.file, 102, MF_BYCOMMAND | MF_GRAYED);
    SetMenu(frame, menu.bar);
    QMenu* file = ClickTitle(frame, 0);
    ASSERT_NE(file, nullptr);
    struct Row {
        const char* name;
        int index;
        UINT id;
        UINT flags;
    } rows[] = {
        { "checked command", 0, 100, MF_CHECKED | MF_HILITE },
        { "plain command", 1, 101, MF_HILITE },
        { "grayed command", 3, 102, MF_GRAYED | MF_HILITE },
    };
    for (const Row& r : rows) {
        Recorder::Get().log.clear();
        Hover(file, r.index);
        auto selects = Recorder::Get().Of(WM_MENUSELECT);
        ASSERT_FALSE(selects.empty()) << r.name;
        EXPECT_EQ(LOWORD(selects.back().wParam), r.id) << r.name;
        // The flags are compared as a whole, so no others may be set, even though the mouse does
        // the highlighting.
        EXPECT_EQ(HIWORD(selects.back().wParam), r.flags) << r.name;
        EXPECT_EQ(selects.back().lParam, reinterpret_cast<LPARAM>(menu.file)) << r.name;
    }
    Recorder::Get().log.clear();
    QTest::keyClick(file, Qt::Key_Escape);
    // After the first Escape either a popup is still open or the bar alone has the keyboard. The
    // second key goes to whichever it is, so the menu is left completely in both cases.
    QTest::keyClick(OpenPopup() ? static_cast<QWidget*>(OpenPopup()) : BarOf(frame), Qt::Key_Escape);
    Pump();
    EXPECT_EQ(OpenPopup(), nullptr);
    auto selects = Recorder::Get().Of(WM_MENUSELECT);
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(selects.back().wParam, MAKEWPARAM(0, 0xFFFF));
    EXPECT_EQ(selects.back().lParam, 0);
    // Leaving with Escape must not choose the item that was highlighted last.
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuBarTest, BarChangesAreShownAfterDrawMenuBarOrOnTheirOwn)
{
    HWND frame = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetMenu(frame, menu.bar);
    HMENU help = CreatePopupMenu();
    AppendMenu(help, MF_STRING, 300, "&About");
    AppendMenu(menu.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
    // No events are processed between this call and the check, so DrawMenuBar has to update the
    // bar before it returns.
    EXPECT_TRUE(DrawMenuBar(frame));
    ASSERT_EQ(BarOf(frame)->actions().size(), 3);
    EXPECT_EQ(BarOf(frame)->actions()[2]->text(), "&Help");

    EnableMenuItem(menu.bar, 1, MF_BYPOSITION | MF_GRAYED);
    // Graying Edit came first, while it was at position 1. With File gone it moves to 0 and must
    // take its grayed state along.
    DeleteMenu(menu.bar, 0, MF_BYPOSITION);
    // This time there is no DrawMenuBar; the changes appear once the event loop has had a turn.
    QCoreApplication::processEvents();
    ASSERT_EQ(BarOf(frame)->actions().size(), 2);
    EXPECT_EQ(BarOf(frame)->actions()[0]->text(), "&Edit");
    EXPECT_FALSE(BarOf(frame)->actions()[0]->isEnabled());
}

TEST_F(MenuBarTest, RedrawingTheBarWhileItsPopupOpensIsSafe)
{
    HWND frame = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetMenu(frame, menu.bar);
    Recorder::Get().handler = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_INITMENUPOPUP) {
            AppendMenu(menu.file, MF_STRING, 103, "&Close");
            // Updates the bar from inside the click that is opening one of its popups, when the
            // toolkit may still be using the titles and the popup.
            DrawMenuBar(h);
        }
        return false;
    };
    // The popup is not checked, because the point is to get through the click; the state of the
    // bar is tested on the second opening.
    ClickTitle(frame, 0);
    CloseMenus();
    // Carries out the deletions put off with deleteLater now, so a leftover use of a replaced
    // object would show up within this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Without this the second opening would append another Close, and the count below would be 6.
    Recorder::Get().handler = nullptr;
    QMenu* file = ClickTitle(frame, 0);
    ASSERT_NE(file, nullptr);
    // The four sample items and one Close, so the handler ran for exactly one opening.
    EXPECT_EQ(file->actions().size(), 5);
    EXPECT_EQ(BarOf(frame)->actions().size(), 2);
}

TEST_F(MenuBarTest, AltAndTheMnemonicOpensThePopup)
{
    HWND frame = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetMenu(frame, menu.bar);
    QWidget* window = BarOf(frame)->window();
    window->activateWindow();
    // The shortcut works only in the active window, and activateWindow alone is just a request to
    // the window system, so the application is told directly as well.
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    QTest::keyClick(window, Qt::Key_E, Qt::AltModifier);
    QMenu* edit = OpenPopup();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Recorder::Get().Of(WM_INITMENUPOPUP).back().wParam, reinterpret_cast<WPARAM>(menu.edit));
    Recorder::Get().log.clear();
    QTest::keyClick(edit, Qt::Key_T); // Cu&t
    Pump();
    EXPECT_EQ(Commands(), (std::vector<UINT> { 200 }));
}

TEST_F(MenuBarTest, F10InAChildOpensTheFirstPopup)
{
    HWND frame = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetMenu(frame, menu.bar);
    // With File grayed, the first popup that can open is Edit, which shows whether disabled titles
    // are skipped.
    EnableMenuItem(menu.bar, 0, MF_BYPOSITION | MF_GRAYED);
    DrawMenuBar(frame);
    HWND view = Child(frame, 3, { 0, 0, 50, 50 });
    SetFocus(view);
    // The key goes to the child's widget and not to the frame, so it has to travel from the child
    // up to the bar of its top-level window.
    QTest::keyClick(tlv::win::detail::Lookup(view)->widget.data(), Qt::Key_F10);
    Pump();
    auto keys = Recorder::Get().Of(WM_SYSKEYDOWN, view);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys[0].wParam, WPARAM(VK_F10));
    ASSERT_NE(OpenPopup(), nullptr);
    // The child got the key, but the menu messages belong to the frame that owns the bar.
    auto inits = Recorder::Get().Of(WM_INITMENUPOPUP, frame);
    ASSERT_FALSE(inits.empty());
    EXPECT_EQ(inits.back().wParam, reinterpret_cast<WPARAM>(menu.edit)); // the grayed File is passed by
}

TEST_F(MenuBarTest, ANarrowBarWrapsOntoRowsAndItsPopupsOpenBelowTheirTitles)
{
    // Seven titles, as the program's bar has, in a window far too narrow for one row.
    const char* titles[] = { "&File", "&Edit", "&View", "&Message", "&Options", "&Window", "&Help" };
    HMENU bar = CreateMenu();
    for (int i = 0; i < 7; ++i) {
        HMENU popup = CreatePopupMenu();
        AppendMenu(popup, MF_STRING, 500 + i, "Item");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), titles[i]);
    }
    HWND frame = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "TestWnd", { 100, 100, 240, 300 });
    ASSERT_TRUE(SetMenu(frame, bar));
    QCoreApplication::processEvents();

    // Checks the bar as it stands: the number of rows, the titles and where the client area
    // begins. A failed assertion inside leaves only this lambda, and the test goes on.
    auto check = [&](const char* when, bool wraps) {
        std::vector<QMenuBar*> rows = BarRows(frame);
        ASSERT_FALSE(rows.empty()) << when;
        EXPECT_EQ(rows.size() > 1, wraps) << when;
        // Every title once, in order, each row showing all of its own without an extension button.
        QStringList shown;
        for (QMenuBar* row : rows) {
            for (QAction* a : row->actions()) {
                shown << a->text();
                QRect at = row->actionGeometry(a);
                EXPECT_FALSE(at.isEmpty()) << when << " " << a->text().toStdString();
                EXPECT_LE(at.right(), row->width()) << when << " " << a->text().toStdString();
            }
            // A row's popups may be its direct children and are passed over. Any other visible
            // child is taken for the button Qt shows when titles do not fit.
            for (QWidget* child : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_FALSE(!qobject_cast<QMenu*>(child) && child->isVisible())
                    << when << ": the row shows an extension button";
        }
        // One comparison of the joined texts catches a title that is missing, repeated or out of
        // order across the rows.
        EXPECT_EQ(shown.join(" ").toStdString(), "&File &Edit &View &Message &Options &Window &Help") << when;
        // The client area starts below the last row.
        POINT origin { 0, 0 };
        ClientToScreen(frame, &origin);
        EXPECT_EQ(origin.y, rows.back()->mapToGlobal(QPoint(0, rows.back()->height())).y()) << when;
    };
    check("narrow", true);

    // A title of the last row opens its popup below the title, inside the window's width.
    QMenuBar* last = BarRows(frame).back();
    QAction* title = last->actions().back();
    QTest::mouseClick(last, Qt::LeftButton, {}, last->actionGeometry(title).center());
    QMenu* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    // The popup must belong to the title that was clicked and not to one at a similar place in
    // another row.
    EXPECT_EQ(popup->menuAction(), title);
    QRect window = last->window()->geometry();
    QPoint under = last->mapToGlobal(last->actionGeometry(title).bottomLeft());
    EXPECT_GE(popup->geometry().top(), under.y());
    EXPECT_GE(popup->geometry().left(), window.left());
    EXPECT_LT(popup->geometry().left(), window.right());
    // The arrows walk on from a row's last title to the next row's first, and back.
    std::vector<QMenuBar*> rows = BarRows(frame);
    // The steps build on each other. From Help, Right wraps round to File, Left goes back to Help,
    // and Left again goes to the title before it. The last step needs at least two titles in the
    // last row.
    struct Step {
        const char* name;
        int key;
        QAction* opens;
    } steps[] = {
        { "Right from the end of the last row", Qt::Key_Right, rows.front()->actions().front() },
        { "Left from the start of the first row", Qt::Key_Left, title },
        { "Left within a row", Qt::Key_Left, last->actions()[last->actions().size() - 2] },
    };
    for (const Step& step : steps) {
        // Each step opens a different popup, so the key is sent to the one open at that moment.
        QTest::keyClick(OpenPopup(), static_cast<Qt::Key>(step.key));
        QCoreApplication::processEvents();
        ASSERT_NE(OpenPopup(), nullptr) << step.name;
        EXPECT_EQ(OpenPopup()->menuAction(), step.opens) << step.name;
    }
    CloseMenus();

    // SWP_NOMOVE makes the two zeros for the position count for nothing, so only the size changes.
    // The titles must then gather in a single row again.
    SetWindowPos(frame, nullptr, 0, 0, 900, 300, SWP_NOMOVE | SWP_NOZORDER);
    QCoreApplication::processEvents();
    check("wide", false);
    // The bar is taken off the frame before it is destroyed, so the window is not left holding a
    // dead handle. Taking it off does not destroy it, so the test has to.
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
}

} // namespace
