// The toolkit widget behind every layer window: it turns the toolkit's events for the window
// (paint, resize, input, focus, activation, close) into the window's messages. Private.
#pragma once

#include "win/Types.h"

#include <QWidget>

namespace tlv::win::detail {

class WindowWidget : public QWidget {
public:
    WindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
    HWND Handle() const { return hwnd_; }
    // Called when the window is destroyed; events reaching the widget afterwards are ignored.
    void Detach() { hwnd_ = nullptr; }
    // True while any layer widget is inside an event handler (deleting one then must wait).
    static bool InEvent();
    // Watches a built-in class's widget or a scroll bar so its input reaches the window procedure.
    void WatchChild(QWidget* child);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    HWND hwnd_;
};

} // namespace tlv::win::detail
