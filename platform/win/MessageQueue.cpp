// The message queue: posted and queued input messages, GetMessage/PeekMessage over the toolkit's
// event loop, dispatching, and the filter and idle hooks for toolkit-run loops.
#include "win/MessageQueue.h"

#include "win/Input.h"
#include "win/Messages.h"
#include "win/Timer.h"
#include "win/WindowTree.h"
#include "win/detail/Input_p.h"
#include "win/detail/MessageQueue_p.h"
#include "win/detail/Window_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <deque>
#include <memory>

namespace tlv::win::detail {
namespace {

// Messages wait in one process-wide deque, from which GetMessage and PeekMessage take them while
// they run the toolkit's events. The waiting flag decides what happens to input: when set,
// DeliverInput queues it for the pump; when clear, it goes through the filter, TranslateMessage
// and DispatchMessage at once. WaitScope sets the flag around event processing and DispatchScope
// clears it, and both restore the old value, so pumps and toolkit loops can nest. The queue has no
// lock, so its users must share one thread.
const QEvent::Type WakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x5701);

class Poster;

struct Queue {
    std::deque<MSG> messages;
    bool quitPending = false;
    int quitCode = 0;
    bool waiting = false; // GetMessage/PeekMessage are running toolkit events outside any procedure
    // Number of live DispatchScopes; GetMessage flushes deferred deletions only at 0.
    int dispatchDepth = 0;
    tlv::win::MessageFilter filter = nullptr;
    tlv::win::IdleHook idle = nullptr;
    LONG idleCount = 0;
    // Set once the hook returns FALSE; blocks further idle calls until ResetIdle.
    bool idleDone = false;
    // Set only when GetMessage or PeekMessage removes a message from the queue, not by DeliverNow.
    MSG last {};
    std::unique_ptr<Poster> poster;
};

Queue& Q()
{
    static Queue q;
    return q;
}

void DeliverNow(MSG msg);
void RunIdleHook();

// Receives the wake-up events that PostMessage sends through the toolkit's loop. Outside
// GetMessage/PeekMessage the wake-up dispatches the oldest queued message itself.
class Poster : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != WakeEvent)
            return QObject::event(e);
        Queue& q = Q();
        if (!q.waiting && !q.messages.empty()) {
            // Copied and popped before delivery, because the procedure may post messages or run a
            // nested loop that changes the deque.
            MSG msg = q.messages.front();
            q.messages.pop_front();
            DeliverNow(msg);
        }
        if (q.messages.empty())
            RunIdleHook();
        return true;
    }
};

Poster* EnsurePoster()
{
    Queue& q = Q();
    if (!q.poster && QCoreApplication::instance())
        q.poster = std::make_unique<Poster>();
    return q.poster.get();
}

void Wake()
{
    // Without an application there is no poster: the message just stays queued until a pump looks
    // for it.
    if (Poster* p = EnsurePoster())
        QCoreApplication::postEvent(p, new QEvent(WakeEvent));
}

void ResetIdle()
{
    Q().idleCount = 0;
    Q().idleDone = false;
}

// Runs between the toolkit's events while a toolkit loop (not GetMessage) is about to wait.
void RunIdleHook()
{
    Queue& q = Q();
    if (q.waiting || !q.idle || q.idleDone || !q.messages.empty())
        return;
    // The hook sees 0, 1, 2 and so on; each TRUE posts a wake event whose handling leads back
    // here.
    if (!q.idle(q.idleCount++))
        q.idleDone = true;
    else
        Wake(); // more idle work: come round again before blocking
}

void ConnectIdle()
{
    // Stays false until a dispatcher exists, so later calls try again, and then prevents a second
    // connection that would run the hook twice per wait.
    static bool connected = false;
    if (connected || !QCoreApplication::instance())
        return;
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { RunIdleHook(); });
        connected = true;
    }
}

void DeliverNow(MSG msg)
{
    ResetIdle();
    Queue& q = Q();
    if (q.filter && q.filter(&msg))
        return;
    // Puts the typed characters at the front of the queue, where the loop below finds them.
    bool typed = TranslateMessage(&msg);
    DispatchMessage(&msg);
    // The characters a key typed come before the next input, as a pump would fetch them.
    while (typed && !q.messages.empty()) {
        // Characters carry their key's window and time: after a key stamped 500, a WM_CHAR stamped
        // 500 is sent now, while one stamped 501 ends the loop.
        MSG c = q.messages.front();
        if ((c.message != WM_CHAR && c.message != WM_SYSCHAR && c.message != WM_DEADCHAR
                && c.message != WM_SYSDEADCHAR)
            || c.hwnd != msg.hwnd || c.time != msg.time)
            break;
        q.messages.pop_front();
        if (!q.filter || !q.filter(&c))
            DispatchMessage(&c);
    }
}

bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi)
{
    if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd))
        return false;
    // Only 0, 0 means no limit; 5, 0 matches nothing, and 15, 15 matches message 15 alone.
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

bool Take(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove)
{
    Queue& q = Q();
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (Matches(*it, hwnd, lo, hi)) {
            *out = *it;
            // Erasing invalidates the iterator, so the function must return without advancing it.
            if (remove)
                q.messages.erase(it);
            return true;
        }
    }
    return false;
}

class WaitScope {
public:
    WaitScope()
        : saved_(Q().waiting)
    {
        Q().waiting = true;
    }
    ~WaitScope() { Q().waiting = saved_; }

private:
    bool saved_;
};

QElapsedTimer& Clock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

} // namespace

DWORD Now()
{
    // The clock starts at its first use; the 32-bit count wraps after 2^32 ms, about 49.7 days.
    return static_cast<DWORD>(Clock().elapsed());
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    QPoint p = QCursor::pos();
    return MSG { hwnd, message, wParam, lParam, Now(), POINT { p.x(), p.y() } };
}

void DeliverInput(const MSG& msg)
{
    // The pump that set the flag looks at the queue again once processEvents returns, so no wake
    // event is needed.
    if (Q().waiting) {
        Q().messages.push_back(msg);
        return;
    }
    DeliverNow(msg);
}

bool IsQueued(HWND hwnd, UINT message, WPARAM wParam)
{
    for (const MSG& m : Q().messages) {
        if (m.hwnd == hwnd && m.message == message && m.wParam == wParam)
            return true;
    }
    return false;
}

void RemoveQueued(HWND hwnd, UINT message, WPARAM wParam)
{
    std::erase_if(Q().messages,
        [&](const MSG& m) { return m.hwnd == hwnd && m.message == message && m.wParam == wParam; });
}

DispatchScope::DispatchScope()
    : savedWaiting_(Q().waiting)
{
    // A procedure may open a toolkit menu or dialog, where no pump would fetch queued input; a
    // nested GetMessage sets the flag again itself.
    Q().waiting = false;
    ++Q().dispatchDepth;
}

DispatchScope::~DispatchScope()
{
    --Q().dispatchDepth;
    Q().waiting = savedWaiting_;
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Lookup(hWnd);
    return w ? Send(*w, Msg, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd && !Lookup(hWnd))
        return FALSE;
    Q().messages.push_back(MakeMessage(hWnd, Msg, wParam, lParam));
    Wake();
    return TRUE;
}

void PostQuitMessage(int nExitCode)
{
    // A flag rather than a queued message, so messages already posted are fetched first; a second
    // call replaces the exit code.
    Q().quitPending = true;
    Q().quitCode = nExitCode;
    Wake();
}

BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    ConnectIdle();
    EnsurePoster();
    Queue& q = Q();
    for (;;) {
        if (Take(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) {
            ResetIdle();
            q.last = *lpMsg;
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        }
        if (q.quitPending) {
            // Consumed by the innermost loop: a nested pump must call PostQuitMessage again for
            // the outer one to end too.
            q.quitPending = false;
            *lpMsg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
            return FALSE;
        }
        // Windows destroyed from inside their own events are deleted here, outside every procedure.
        if (q.dispatchDepth == 0)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Lives for one pass only. Events may bring no matching message, in which case the loop
        // searches and waits again.
        WaitScope scope;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    ConnectIdle();
    EnsurePoster();
    Queue& q = Q();
    // A first look without removing: toolkit events run only when no match is queued yet.
    if (!Take(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, false)) {
        WaitScope scope;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    bool remove = wRemoveMsg & PM_REMOVE;
    if (Take(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) {
        if (remove) {
            ResetIdle();
            q.last = *lpMsg;
        }
        return TRUE;
    }
    if (q.quitPending) {
        *lpMsg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
        // With PM_NOREMOVE the quit stays pending, so the GetMessage that follows still returns
        // FALSE.
        if (remove)
            q.quitPending = false;
        return TRUE;
    }
    return FALSE;
}

BOOL WaitMessage()
{
    if (!Q().messages.empty() || Q().quitPending)
        return TRUE;
    WaitScope scope;
    // Returns after one round of events, even if none of them queued a message.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return TRUE;
}

BOOL TranslateMessage(const MSG* lpMsg)
{
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN))
        return FALSE;
    TypedChars typed = TakeTypedChars(*lpMsg);
    if (typed.text.empty() && !typed.deadChar)
        return FALSE;
    const bool sys = lpMsg->message == WM_SYSKEYDOWN;
    Queue& q = Q();
    // The characters come right after their key, ahead of later input, as the real call places them.
    auto at = q.messages.begin();
    // Insertion invalidates iterators, so the position is taken from the result and moved past the
    // new entry: "ab" before a queued M gives a, b, M.
    auto put = [&](UINT message, char32_t c) {
        at = q.messages.insert(at,
                 MSG { lpMsg->hwnd, message, static_cast<WPARAM>(c), lpMsg->lParam, lpMsg->time, lpMsg->pt })
            + 1;
    };
    for (char32_t c : typed.text)
        put(sys ? WM_SYSCHAR : WM_CHAR, c);
    if (typed.deadChar)
        put(sys ? WM_SYSDEADCHAR : WM_DEADCHAR, typed.deadChar);
    Wake();
    return TRUE;
}

LRESULT DispatchMessage(const MSG* lpMsg)
{
    if (!lpMsg)
        return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        // A timer message may outlive its window; its callback is then skipped.
        if (!lpMsg->hwnd || Lookup(lpMsg->hwnd)) {
            DispatchScope scope;
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
        }
        return 0;
    }
    Window* w = Lookup(lpMsg->hwnd);
    if (!w)
        return 0;
    InputEventScope scope(*lpMsg);
    return Send(*w, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

LONG GetMessageTime()
{
    return static_cast<LONG>(Q().last.time);
}

DWORD GetMessagePos()
{
    // Each coordinate keeps 16 bits: x = -5, y = 10 gives 0x000AFFFB, so callers must sign-extend
    // the words.
    return static_cast<DWORD>(MAKELONG(Q().last.pt.x, Q().last.pt.y));
}

namespace tlv::win {

void SetMessageFilter(MessageFilter filter)
{
    Q().filter = filter;
}

void SetIdleHook(IdleHook hook)
{
    Q().idle = hook;
    // A new hook starts at count 0 even if the previous one had finished.
    ResetIdle();
    ConnectIdle();
}

} // namespace tlv::win
