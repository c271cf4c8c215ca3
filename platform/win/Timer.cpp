// Timers on toolkit timers: each firing queues one WM_TIMER unless one is still waiting, as the
// classic system folds timer messages together.
#include "win/Timer.h"

#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/detail/MessageQueue_p.h"
#include "win/detail/Timer_p.h"
#include "win/detail/Window_p.h"

#include <QTimer>
#include <map>
#include <memory>

namespace tlv::win::detail {
namespace {

using Key = std::pair<HWND, UINT_PTR>;

// The map owns the QTimer objects, so erasing an entry also deletes its timer and stops it. The
// key pairs window and id, so two windows can use the same id without clashing.
std::map<Key, std::unique_ptr<QTimer>>& Timers()
{
    static std::map<Key, std::unique_ptr<QTimer>> timers;
    return timers;
}

UINT_PTR nextThreadTimer = 0x7000;

} // namespace

// DestroyTree calls this after WM_NCDESTROY, so a timer set by a late handler goes too.
void KillWindowTimers(HWND hwnd)
{
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end();)
        it = it->first.first == hwnd ? timers.erase(it) : std::next(it);
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    if (hWnd && !Lookup(hWnd))
        return 0;
    // A thread timer ignores the id passed in; the first one gets 0x7001.
    if (!hWnd)
        nIDEvent = ++nextThreadTimer;
    auto& slot = Timers()[Key { hWnd, nIDEvent }];
    if (!slot)
        slot = std::make_unique<QTimer>();
    QTimer* timer = slot.get();
    // A restarted timer reuses its QTimer; without this the earlier lambda would stay connected
    // and run as well.
    timer->disconnect();
    QObject::connect(timer, &QTimer::timeout, [hWnd, nIDEvent, lpTimerFunc] {
        if (!IsQueued(hWnd, WM_TIMER, nIDEvent))
            PostMessage(hWnd, WM_TIMER, nIDEvent, reinterpret_cast<LPARAM>(lpTimerFunc));
    });
    timer->start(static_cast<int>(std::max<UINT>(uElapse, 1)));
    return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    if (!Timers().erase(Key { hWnd, uIDEvent }))
        return FALSE;
    // A WM_TIMER posted before the kill would otherwise still be delivered.
    RemoveQueued(hWnd, WM_TIMER, uIDEvent);
    return TRUE;
}
