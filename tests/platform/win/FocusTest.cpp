// Tests of focus and activation messages, their order and parameters, and of focus leaving a
// window that is disabled or destroyed.
#include "WindowTestSupport.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QApplication>
#include <functional>

namespace {

// Drives focus and activation through the Win32-style calls and through the toolkit, then checks
// both the resulting state and the messages the windows received. The messages of windows made
// with Top and Child land in the shared Recorder log. Tests that look at messages clear it just
// before the step under test, so that creating and showing the windows does not count, and Seen
// reduces what follows to triples that compare directly. The last test ignores the log and checks
// where the focus lands after common dialogs are closed through the modal hook.
class FocusTest : public WindowTest {
protected:
    // Focus and activation messages only, as (window, message, wParam) triples.
    std::vector<std::tuple<HWND, UINT, WPARAM>> Seen() const
    {
        std::vector<std::tuple<HWND, UINT, WPARAM>> out;
        for (const Logged& l : Recorder::Get().log) {
            // WM_ACTIVATE carries a minimized flag in the high word of wParam, so only the low
            // word is kept and compares equal to a plain WA_ value. The focus messages keep the
            // whole wParam, since it is a window handle.
            if (l.message == WM_SETFOCUS || l.message == WM_KILLFOCUS)
                out.emplace_back(l.hwnd, l.message, l.wParam);
            else if (l.message == WM_ACTIVATE)
                out.emplace_back(l.hwnd, l.message, LOWORD(l.wParam));
        }
        return out;
    }
    static WPARAM W(HWND h) { return reinterpret_cast<WPARAM>(h); }
};

TEST_F(FocusTest, MovingFocusKillsTheOldBeforeSettingTheNew)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE);
    HWND a = Child(top, 1, { 0, 0, 10, 10 });
    HWND b = Child(top, 2, { 20, 0, 30, 10 });
    SetFocus(a);
    EXPECT_EQ(GetFocus(), a);
    Recorder::Get().log.clear();
    // SetFocus returns the window that had the focus before, here a.
    EXPECT_EQ(SetFocus(b), a);
    using T = std::tuple<HWND, UINT, WPARAM>;
    // Each message names the other party: a hears who takes the focus, and only then does b hear
    // whom it came from.
    EXPECT_EQ(Seen(), (std::vector<T> { { a, WM_KILLFOCUS, W(b) }, { b, WM_SETFOCUS, W(a) } }));
    Recorder::Get().log.clear();
    EXPECT_EQ(SetFocus(b), b); // no change, no messages
    EXPECT_TRUE(Seen().empty());
    SetFocus(nullptr);
    // With no window taking over, the kill message carries 0 and no WM_SETFOCUS follows.
    EXPECT_EQ(Seen(), (std::vector<T> { { b, WM_KILLFOCUS, 0 } }));
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(FocusTest, FocusLeavesDisabledAndDestroyedWindows)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE);
    HWND a = Child(top, 1, { 0, 0, 10, 10 });
    SetFocus(a);
    EnableWindow(a, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    // Enabled and focused again, so that in the second half it is the destruction that takes the
    // focus away.
    EnableWindow(a, TRUE);
    SetFocus(a);
    Recorder::Get().log.clear();
    DestroyWindow(a);
    EXPECT_EQ(GetFocus(), nullptr);
    auto order = Recorder::Get().Messages(a);
    // Fatal, because the two lines below index into the list. The focus has to go before
    // WM_DESTROY, while the window can still react to losing it.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], UINT(WM_KILLFOCUS));
    EXPECT_EQ(order[1], UINT(WM_DESTROY));
}

TEST_F(FocusTest, ActivationMovesBetweenTopLevelWindowsAndTakesTheFocus)
{
    HWND one = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Created hidden, so that the ShowWindow below is the step that activates it.
    HWND two = Top(WS_OVERLAPPEDWINDOW);
    SetActiveWindow(one);
    Recorder::Get().log.clear();
    ShowWindow(two, SW_SHOW);
    using T = std::tuple<HWND, UINT, WPARAM>;
    auto seen = Seen();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], (T { one, WM_ACTIVATE, WA_INACTIVE }));
    EXPECT_EQ(seen[1], (T { two, WM_ACTIVATE, WA_ACTIVE }));
    EXPECT_EQ(GetActiveWindow(), two);
    EXPECT_EQ(GetFocus(), two); // the default WM_ACTIVATE gives the window the focus
    auto activates = Recorder::Get().Of(WM_ACTIVATE, two);
    // For the window being activated, lParam names the one that was active before.
    EXPECT_EQ(activates[0].lParam, reinterpret_cast<LPARAM>(one));

    // Focus into a child of an inactive window activates that window first.
    HWND child = Child(one, 1, { 0, 0, 10, 10 });
    Recorder::Get().log.clear();
    SetFocus(child);
    EXPECT_EQ(GetActiveWindow(), one);
    seen = Seen();
    ASSERT_FALSE(seen.empty());
    // Only the last message is pinned, since activating one comes first and gives it the focus by
    // default. The child therefore takes the focus from one, not from two, which held it before
    // the call.
    EXPECT_EQ(seen.back(), (T { child, WM_SETFOCUS, W(one) }));
}

} // namespace

namespace {

TEST_F(FocusTest, TheToolkitActivatingAWindowSendsTheSameMessages)
{
    HWND one = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND two = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Lets pending toolkit activation events arrive now; delivered later, they would be counted in
    // the log examined below.
    QCoreApplication::processEvents();
    SetActiveWindow(two);
    QCoreApplication::processEvents();
    Recorder::Get().log.clear();
    QApplication::setActiveWindow(tlv::win::detail::Lookup(one)->widget); // as a click on it would
    QCoreApplication::processEvents();
    EXPECT_EQ(GetActiveWindow(), one);
    auto inactive = Recorder::Get().Of(WM_ACTIVATE, two);
    auto active = Recorder::Get().Of(WM_ACTIVATE, one);
    // Exactly one message per window: a toolkit change echoed back as a second activation would
    // fail here.
    ASSERT_EQ(inactive.size(), 1u);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(LOWORD(inactive[0].wParam), WA_INACTIVE);
    EXPECT_EQ(LOWORD(active[0].wParam), WA_ACTIVE);
    EXPECT_EQ(GetFocus(), one);
}

} // namespace

namespace {

TEST_F(FocusTest, FocusComesBackAfterEachToolkitDialog)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND edit = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 20, top, nullptr,
        GetModuleHandle(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    QCoreApplication::processEvents();
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        { "font dialog",
            [&] {
                LOGFONT lf {};
                lf.lfHeight = -13;
                CHOOSEFONT cf {};
                cf.lStructSize = sizeof cf;
                cf.hwndOwner = top;
                cf.lpLogFont = &lf;
                // CF_INITTOLOGFONTSTRUCT makes the dialog read lf as its starting choice, which is
                // why lf gets a height first.
                cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS;
                ChooseFont(&cf);
            } },
        { "page setup",
            [&] {
                PAGESETUPDLG psd {};
                psd.lStructSize = sizeof psd;
                psd.hwndOwner = top;
                PageSetupDlg(&psd);
                // The handles a page setup hands back belong to the caller, who has to free them.
                GlobalFree(psd.hDevMode);
                GlobalFree(psd.hDevNames);
            } },
    };
    for (int nID : { IDOK, IDCANCEL }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nID == IDOK ? " accepted" : " cancelled"));
            SetFocus(edit);
            QCoreApplication::processEvents();
            // The dialog blocks inside run, so its answer must be set up beforehand: the hook gets
            // the dialog's window and sends it the button's command, as a press of OK or Cancel
            // would.
            tlv::win::SetModalHook([nID](HWND hwnd) { SendMessage(hwnd, WM_COMMAND, nID, 0); });
            c.run();
            // Removed at once, so that it cannot answer a later modal dialog.
            tlv::win::SetModalHook({});
            QCoreApplication::processEvents();
            EXPECT_EQ(GetFocus(), edit);
            // GetFocus gives the layer's view, while the toolkit tracks a focus widget of its own;
            // keys reach the edit only when both agree.
            QWidget* widget = QApplication::focusWidget();
            ASSERT_NE(widget, nullptr) << "the toolkit's focus is on no window";
            QWidget* editWidget = tlv::win::detail::Lookup(edit)->widget;
            // The edit's widget may hold the focus itself or through a widget nested inside it.
            EXPECT_TRUE(widget == editWidget || editWidget->isAncestorOf(widget));
        }
    }
}

} // namespace
