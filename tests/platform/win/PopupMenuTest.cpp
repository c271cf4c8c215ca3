// TrackPopupMenu: the modal run with WM_INITMENUPOPUP first, the chosen command returned or posted as
// the flags say, cancelling, and placement by the alignment flags.
#include "MenuTestSupport.h"

#include <QTimer>

namespace {

// Runs popup menus modally and checks the returned command, the owner's messages and the position.
// TrackPopupMenu does not return until the menu closes, so a test that shows one calls WhenShown
// first. Its zero timer then fires inside the modal loop, stores the open menu and its geometry,
// and runs the action that picks an item or cancels. Geometry is copied at that moment because the
// tests compare it after the menu has closed. The menu handle is made afresh for each test and
// destroyed in TearDown.
class PopupMenuTest : public WindowTest {
protected:
    void TearDown() override
    {
        // Open menus are closed before the handle they were built from is destroyed.
        CloseMenus();
        DestroyMenu(popup);
        WindowTest::TearDown();
    }
    // Once the modal menu is up: records it and its geometry, then runs act on it.
    void WhenShown(std::function<void(QMenu*)> act)
    {
        // The timer fires after WhenShown has returned, so act is captured by copy.
        QTimer::singleShot(0, [this, act] {
            shown = OpenPopup();
            if (shown)
                geometry = shown->geometry();
            act(shown);
        });
    }
    // The index is the item's zero-based position, not its command id: 1 picks "&Delete", whose id
    // is 41.
    static void Choose(QMenu* menu, int index)
    {
        if (menu)
            QTest::mouseClick(
                menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[index]).center());
    }
    HMENU popup = CreatePopupMenu();
    QMenu* shown = nullptr;
    QRect geometry;
};

TEST_F(PopupMenuTest, ChosenCommandIsReturnedOrPostedAsTheFlagsSay)
{
    AppendMenu(popup, MF_STRING, 40, "&Open");
    AppendMenu(popup, MF_STRING, 41, "&Delete");
    HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    struct Case {
        const char* name;
        UINT flags;
        int choose; // -1: cancel with Escape
        // With TPM_RETURNCMD this is the chosen id, or 0 on cancel. Without it the call reports
        // success, so even a cancelled menu gives TRUE.
        BOOL result;
        std::vector<UINT> posted;
    } cases[] = {
        { "return the command", TPM_RETURNCMD | TPM_RIGHTBUTTON, 1, 41, {} },
        { "cancel with return", TPM_RETURNCMD, -1, 0, {} },
        { "post the command", TPM_LEFTALIGN | TPM_RIGHTBUTTON, 0, TRUE, { 40 } },
        { "cancel without return", 0, -1, TRUE, {} },
    };
    for (const Case& c : cases) {
        Recorder::Get().log.clear();
        // Capturing c by reference is enough, because the timer runs while TrackPopupMenu is still
        // on the stack.
        WhenShown([&](QMenu* m) {
            if (c.choose < 0 && m)
                QTest::keyClick(m, Qt::Key_Escape);
            else
                Choose(m, c.choose);
        });
        EXPECT_EQ(TrackPopupMenu(popup, c.flags, 150, 160, 0, owner, nullptr), c.result) << c.name;
        EXPECT_NE(shown, nullptr) << c.name;
        // A posted WM_COMMAND arrives only when the queue is pumped. Pumping also gives the empty
        // lists meaning: a command wrongly posted would have been delivered by now.
        Pump();
        std::vector<UINT> posted;
        for (const Logged& l : Recorder::Get().Of(WM_COMMAND))
            posted.push_back(static_cast<UINT>(l.wParam));
        EXPECT_EQ(posted, c.posted) << c.name;
        auto inits = Recorder::Get().Of(WM_INITMENUPOPUP);
        ASSERT_EQ(inits.size(), 1u) << c.name;
        EXPECT_EQ(inits[0].wParam, reinterpret_cast<WPARAM>(popup)) << c.name;
        auto selects = Recorder::Get().Of(WM_MENUSELECT);
        ASSERT_FALSE(selects.empty()) << c.name;
        // Item 0 with flags 0xFFFF is the closing WM_MENUSELECT, which tells the owner that the
        // menu has gone.
        EXPECT_EQ(selects.back().wParam, MAKEWPARAM(0, 0xFFFF)) << c.name;
    }
}

TEST_F(PopupMenuTest, InitMenuPopupCanDisableAnItemBeforeItShows)
{
    AppendMenu(popup, MF_STRING, 40, "&Open");
    AppendMenu(popup, MF_STRING, 41, "&Delete");
    HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Recorder::Get().handler = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_INITMENUPOPUP) {
            // No menu is on screen yet, so graying the item here still affects what the user sees.
            EXPECT_EQ(OpenPopup(), nullptr);
            EnableMenuItem(popup, 41, MF_BYCOMMAND | MF_GRAYED);
        }
        return false;
    };
    // Starts as true so that the test fails if the callback never runs.
    bool enabled = true;
    WhenShown([&](QMenu* m) {
        enabled = m && m->actions()[1]->isEnabled();
        Choose(m, 1); // a grayed item does not close the menu
        // The click on the grayed item leaves the modal loop running; Escape is what lets
        // TrackPopupMenu return.
        if (OpenPopup())
            QTest::keyClick(OpenPopup(), Qt::Key_Escape);
    });
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 150, 160, 0, owner, nullptr), 0);
    EXPECT_FALSE(enabled);
}

TEST_F(PopupMenuTest, NoNotifySendsNothingToTheOwner)
{
    AppendMenu(popup, MF_STRING, 40, "&Open");
    HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    WhenShown([](QMenu* m) { Choose(m, 0); });
    // Suppressing the notifications does not suppress the result: the command still comes back.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, 150, 160, 0, owner, nullptr), 40);
    EXPECT_TRUE(Recorder::Get().Of(WM_INITMENUPOPUP).empty());
    EXPECT_TRUE(Recorder::Get().Of(WM_MENUSELECT).empty());
}

TEST_F(PopupMenuTest, AlignmentFlagsNameTheCornerAtThePoint)
{
    AppendMenu(popup, MF_STRING, 40, "&Open a long item");
    AppendMenu(popup, MF_STRING, 41, "&Delete");
    HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const QPoint at(400, 300);
    struct Case {
        const char* name;
        UINT flags;
        // QRect's right() and bottom() name the last pixel inside, hence the added one. A menu 100
        // wide starting at 300 has right() 399, and its edge is at 400.
        std::function<QPoint(const QRect&)> corner;
    } cases[] = {
        { "left top", TPM_LEFTALIGN, [](const QRect& r) { return r.topLeft(); } },
        { "right", TPM_RIGHTALIGN, [](const QRect& r) { return QPoint(r.right() + 1, r.top()); } },
        { "bottom", TPM_BOTTOMALIGN, [](const QRect& r) { return QPoint(r.left(), r.bottom() + 1); } },
    };
    for (const Case& c : cases) {
        WhenShown([](QMenu* m) {
            if (m)
                QTest::keyClick(m, Qt::Key_Escape);
        });
        TrackPopupMenu(popup, c.flags | TPM_RETURNCMD, at.x(), at.y(), 0, owner, nullptr);
        EXPECT_EQ(c.corner(geometry), at) << c.name;
    }
}

TEST_F(PopupMenuTest, RefusesHandlesThatAreNotMenusOrWindows)
{
    HWND owner = Top();
    // No WhenShown here: both calls must fail before a modal loop starts, as nothing would close
    // the menu.
    EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(owner), 0, 0, 0, 0, owner, nullptr));
    EXPECT_FALSE(TrackPopupMenu(popup, 0, 0, 0, 0, nullptr, nullptr));
}

} // namespace
