// The test hook of the modal loops, run from a zero timer once the modal window is up.
#include "win/ModalHook.h"

#include "win/Window.h"
#include "win/detail/ModalHook_p.h"

#include <QTimer>

namespace tlv::win {
namespace {

ModalHook& Hook()
{
    static ModalHook hook;
    return hook;
}

} // namespace

ModalHook SetModalHook(ModalHook hook)
{
    ModalHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

} // namespace tlv::win

namespace tlv::win::detail {

void ScheduleModalHook(HWND hwnd)
{
    if (!Hook())
        return;
    QTimer::singleShot(0, [hwnd] {
        // A copy: the hook may replace itself while it runs.
        ModalHook hook = Hook();
        if (hook && IsWindow(hwnd))
            hook(hwnd);
    });
}

} // namespace tlv::win::detail
