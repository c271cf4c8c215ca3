// Helpers of the standard-control tests: a visible parent that records what its controls send,
// controls made on it, and real toolkit input on a control's widget.
#pragma once

#include "WindowTestSupport.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

class ControlTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = Top(WS_POPUP | WS_VISIBLE, "TestWnd", { 10, 10, 410, 310 });
        SetActiveWindow(parent);
    }
    HWND Make(const char* cls, const char* text, DWORD style, int id, RECT r = { 10, 10, 150, 40 })
    {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
            r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
            GetModuleHandle(nullptr), nullptr);
    }
    // The widget that gets a control's toolkit input: its built-in widget, else its window widget.
    static QWidget* WidgetOf(HWND h)
    {
        auto* w = tlv::win::detail::Lookup(h);
        if (!w)
            return nullptr;
        return w->content ? static_cast<QWidget*>(w->content) : static_cast<QWidget*>(w->widget.data());
    }
    // The notification codes the parent got from control id, in order.
    std::vector<WORD> Notifications(int id, UINT message = WM_COMMAND) const
    {
        std::vector<WORD> codes;
        for (const Logged& l : Recorder::Get().Of(message, parent)) {
            if (LOWORD(l.wParam) == id)
                codes.push_back(HIWORD(l.wParam));
        }
        return codes;
    }
    // A mouse event sent straight to the control's widget, at a point in its coordinates.
    static void Mouse(HWND h, QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QWidget* widget = WidgetOf(h);
        Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &e);
    }
    static void Click(HWND h, QPoint at = { 5, 5 })
    {
        Mouse(h, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(h, QEvent::MouseButtonRelease, at);
    }
    void Key(HWND h, Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        SetFocus(h);
        QTest::keyClick(WidgetOf(h), key, mods);
    }
    HWND parent = nullptr;
};
