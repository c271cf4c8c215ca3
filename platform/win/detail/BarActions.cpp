// Turns a toolkit scroll bar's press, actions and release into the classic scroll codes.
#include "win/detail/BarActions_p.h"

#include "win/Messages.h"
#include "win/detail/SliderActions_p.h"

#include <QEvent>
#include <QScrollBar>
#include <memory>

namespace tlv::win::detail {
namespace {

// Ends a drag with SB_THUMBPOSITION and every mouse action with SB_ENDSCROLL.
class ReleaseWatcher : public QObject {
public:
    ReleaseWatcher(std::shared_ptr<const BarHooks> hooks, QObject* parent)
        : QObject(parent)
        , hooks_(std::move(hooks))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonRelease)
            return false;
        bool* dragging = hooks_->dragging();
        if (!dragging)
            return false;
        if (*dragging) {
            *dragging = false;
            hooks_->notify(SB_THUMBPOSITION, static_cast<QScrollBar*>(watched)->sliderPosition());
        }
        hooks_->notify(SB_ENDSCROLL, 0);
        hooks_->showPosition();
        return false;
    }

private:
    std::shared_ptr<const BarHooks> hooks_;
};

} // namespace

void ConnectBarActions(QScrollBar* bar, BarHooks hooks)
{
    auto shared = std::make_shared<const BarHooks>(std::move(hooks));
    QObject::connect(bar, &QScrollBar::sliderPressed, bar, [shared] {
        if (bool* dragging = shared->dragging())
            *dragging = true;
    });
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [shared, bar](int action) {
        if (action == QAbstractSlider::SliderMove) {
            shared->notify(SB_THUMBTRACK, bar->sliderPosition());
            return; // the thumb follows the drag
        }
        const int code = ScrollCodeFor(action);
        if (code < 0)
            return;
        shared->notify(code, 0);
        // The action already moved the slider; the program's own position decides.
        shared->restoreThumb();
    });
    bar->installEventFilter(new ReleaseWatcher(shared, bar));
}

} // namespace tlv::win::detail
