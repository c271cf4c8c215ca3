// Tests of the hook for built-in classes: a class that supplies its own toolkit widget gets that
// widget's input as messages first, hands events on to it only when its procedure says so, and
// the toolkit's focus changes on it become focus messages.
#include "WindowTestSupport.h"
#include "win/detail/Input_p.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

using namespace tlv::win::detail;

// A miniature edit class: characters and mouse input reach the line edit unless the procedure
// keeps them; 'x' it always keeps.
LRESULT CALLBACK MiniEditProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (!IsNoise(m))
        Recorder::Get().log.push_back({ h, m, w, l });
    if ((m == WM_CHAR && w != 'x') || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST)) {
        PassEventToWidget();
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

WNDPROC editProc = nullptr;

LRESULT CALLBACK NoDigitsProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_CHAR && w >= '0' && w <= '9')
        return 0;
    return CallWindowProc(editProc, h, m, w, l);
}

class BuiltinWidgetTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc {};
            wc.lpfnWndProc = MiniEditProc;
            wc.lpszClassName = "MiniEdit";
            RegisterBuiltinClass(wc, [](HWND, QWidget* host) { return new QLineEdit(host); });
            registered = true;
        }
        top = Top(WS_POPUP | WS_VISIBLE, "TestWnd", { 10, 10, 210, 110 });
        edit = Child(top, 5, { 10, 10, 150, 40 }, WS_CHILD | WS_VISIBLE, "MiniEdit");
        line = qobject_cast<QLineEdit*>(Lookup(edit)->content.data());
    }
    void Type(const QString& text)
    {
        for (QChar c : text) {
            QKeyEvent press(
                QEvent::KeyPress, Qt::Key_A + (c.toUpper().unicode() - 'A'), Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(line, &press);
            QCoreApplication::sendEvent(line, &release);
            QCoreApplication::sendPostedEvents();
        }
    }
    HWND top = nullptr;
    HWND edit = nullptr;
    QLineEdit* line = nullptr;
};

TEST_F(BuiltinWidgetTest, TheWidgetFillsTheClientAreaAndGetsOnlyWhatTheProcedurePasses)
{
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->geometry(), QRect(0, 0, 140, 30));
    SetFocus(edit);
    Recorder::Get().log.clear();
    Type("axb");
    EXPECT_EQ(line->text(), "ab");
    EXPECT_EQ(Recorder::Get().Of(WM_KEYDOWN, edit).size(), 3u);
    EXPECT_EQ(Recorder::Get().Of(WM_CHAR, edit).size(), 3u);

    editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NoDigitsProc)));
    line->clear();
    Type("a");
    QKeyEvent digit(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QCoreApplication::sendEvent(line, &digit);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(line->text(), "a"); // the subclass kept the digit from the widget
}

TEST_F(BuiltinWidgetTest, FocusTheToolkitGivesTheWidgetSendsFocusMessages)
{
    HWND other = Child(top, 6, { 10, 50, 150, 80 });
    QApplication::setActiveWindow(Lookup(top)->widget);
    SetFocus(other);
    Recorder::Get().log.clear();
    line->setFocus(Qt::TabFocusReason); // as the toolkit's own focus handling (a click, Tab) does
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(line->hasFocus());
    auto kills = Recorder::Get().Of(WM_KILLFOCUS, other);
    auto sets = Recorder::Get().Of(WM_SETFOCUS, edit);
    ASSERT_EQ(kills.size(), 1u);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(kills[0].wParam, reinterpret_cast<WPARAM>(edit));
    EXPECT_EQ(sets[0].wParam, reinterpret_cast<WPARAM>(other));

    SetFocus(other); // and back: the toolkit's focus follows the layer's
    EXPECT_FALSE(line->hasFocus());
    QPoint at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(line->mapToGlobal(at)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(line, &press);
    auto downs = Recorder::Get().Of(WM_LBUTTONDOWN, edit);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(5, 5));
}

} // namespace

namespace {

TEST_F(BuiltinWidgetTest, QueuedInputIsHandedOnWhenThePumpDispatchesIt)
{
    SetFocus(edit);
    QCoreApplication::postEvent(line, new QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k"));
    QCoreApplication::postEvent(line, new QKeyEvent(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, "k"));
    bool sawKeyInQueue = false;
    MSG msg;
    while (Recorder::Get().Of(WM_KEYUP, edit).empty() && GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_KEYDOWN && msg.hwnd == edit) {
            sawKeyInQueue = true;
            EXPECT_EQ(line->text(), ""); // not typed until dispatched
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_TRUE(sawKeyInQueue);
    EXPECT_EQ(line->text(), "k");
}

} // namespace
