// Tests of the message queue: posted messages arrive later through the event loop, a classic
// pump sees every input message before dispatch and runs its idle work when the queue is empty,
// modal loops nest, and toolkit-run loops call the filter and the idle hook.
#include "WindowTestSupport.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QEventLoop>
#include <QKeyEvent>

namespace {

class MessageQueueTest : public WindowTest { };

using Pretranslate = std::function<bool(MSG&)>;
using Idle = std::function<bool(LONG)>;

// The pump a class library's Run writes; returns the WM_QUIT exit code.
int Pump(const Pretranslate& pretranslate, const Idle& onIdle)
{
    MSG msg;
    LONG count = 0;
    for (;;) {
        while (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!onIdle(count++))
                break;
        }
        if (!GetMessage(&msg, nullptr, 0, 0))
            return static_cast<int>(msg.wParam);
        count = 0;
        if (!pretranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

std::vector<UINT> UserMessages()
{
    std::vector<UINT> out;
    for (UINT m : Recorder::Get().Messages()) {
        if (m >= WM_USER)
            out.push_back(m - WM_USER);
    }
    return out;
}

TEST_F(MessageQueueTest, PostedMessagesArriveLaterInOrder)
{
    HWND h = Top();
    Recorder::Get().log.clear();
    EXPECT_TRUE(PostMessage(h, WM_USER + 1, 10, 20));
    EXPECT_TRUE(PostMessage(h, WM_USER + 2, 0, 0));
    EXPECT_TRUE(UserMessages().empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(UserMessages(), (std::vector<UINT> { 1, 2 }));
    auto first = Recorder::Get().Of(WM_USER + 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].wParam, WPARAM(10));
    EXPECT_EQ(first[0].lParam, LPARAM(20));

    HWND gone = Top();
    DestroyWindow(gone);
    EXPECT_FALSE(PostMessage(gone, WM_USER, 0, 0));
}

TEST_F(MessageQueueTest, ClassicPumpPretranslatesInputAndIdlesWhenEmpty)
{
    HWND h = Top(WS_POPUP | WS_VISIBLE);
    Recorder::Get().log.clear();
    Recorder::Get().handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == WM_USER + 5)
            PostQuitMessage(3);
        return false;
    };
    // Input that reaches the toolkit while the pump waits must pass the pre-translation step.
    QCoreApplication::postEvent(
        tlv::win::detail::Lookup(h)->widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q"));
    PostMessage(h, WM_USER + 1, 0, 0);
    PostMessage(h, WM_USER + 2, 0, 0);
    std::vector<UINT> pretranslated;
    std::vector<size_t> idleAt; // how many messages had been dispatched when idle work ran
    int code = Pump(
        [&](MSG& m) {
            pretranslated.push_back(m.message);
            return m.message == WM_KEYDOWN && m.hwnd == h; // the class library handles it
        },
        [&](LONG count) {
            idleAt.push_back(UserMessages().size());
            if (count == 0 && idleAt.size() == 1)
                PostMessage(h, WM_USER + 5, 0, 0);
            return false;
        });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(UserMessages(), (std::vector<UINT> { 1, 2, 5 }));
    ASSERT_FALSE(idleAt.empty());
    EXPECT_EQ(idleAt[0], 2u); // after the queue ran dry, not before
    EXPECT_NE(std::find(pretranslated.begin(), pretranslated.end(), UINT(WM_KEYDOWN)), pretranslated.end());
    EXPECT_TRUE(Recorder::Get().Of(WM_KEYDOWN, h).empty()); // swallowed before dispatch
    EXPECT_TRUE(Recorder::Get().Of(WM_CHAR, h).empty()); // and never translated
}

TEST_F(MessageQueueTest, ModalLoopsNestInsideADispatchedMessage)
{
    HWND h = Top();
    bool modalDone = false;
    bool inModal = false;
    bool threeInModal = false;
    Recorder::Get().handler = [&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == WM_USER + 1) {
            PostMessage(hwnd, WM_USER + 2, 0, 0);
            MSG msg;
            inModal = true;
            while (!modalDone && GetMessage(&msg, nullptr, 0, 0))
                DispatchMessage(&msg);
            inModal = false;
            PostMessage(hwnd, WM_USER + 4, 0, 0);
        } else if (m == WM_USER + 3) {
            threeInModal = inModal;
        } else if (m == WM_USER + 2) {
            modalDone = true;
        } else if (m == WM_USER + 4) {
            PostQuitMessage(0);
        }
        return false;
    };
    Recorder::Get().log.clear();
    PostMessage(h, WM_USER + 1, 0, 0);
    PostMessage(h, WM_USER + 3, 0, 0);
    Pump([](MSG&) { return false; }, [](LONG) { return false; });
    // 3 was queued before the modal loop's 2, so the inner loop handles both, in queue order.
    EXPECT_EQ(UserMessages(), (std::vector<UINT> { 1, 3, 2, 4 }));
    EXPECT_TRUE(threeInModal);
}

QEventLoop* runningLoop = nullptr;
std::vector<UINT> filtered;
int idleCalls = 0;

BOOL RecordFilter(MSG* m)
{
    filtered.push_back(m->message);
    return m->message == WM_USER + 8; // taken by the filter
}

BOOL QuitWhenIdle(LONG count)
{
    ++idleCalls;
    if (count >= 1)
        runningLoop->quit();
    return count < 1; // asks for one more round, then is done
}

TEST_F(MessageQueueTest, ToolkitLoopsFilterMessagesAndRunTheIdleHook)
{
    HWND h = Top();
    Recorder::Get().log.clear();
    tlv::win::SetMessageFilter(RecordFilter);
    tlv::win::SetIdleHook(QuitWhenIdle);
    QEventLoop loop;
    runningLoop = &loop;
    PostMessage(h, WM_USER + 7, 0, 0);
    PostMessage(h, WM_USER + 8, 0, 0);
    loop.exec();
    tlv::win::SetMessageFilter(nullptr);
    tlv::win::SetIdleHook(nullptr);
    EXPECT_EQ(filtered, (std::vector<UINT> { WM_USER + 7, WM_USER + 8 }));
    EXPECT_EQ(UserMessages(), (std::vector<UINT> { 7 }));
    EXPECT_EQ(idleCalls, 2);
}

} // namespace
