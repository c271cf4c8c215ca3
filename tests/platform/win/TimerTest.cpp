// Tests of timers: WM_TIMER arrives through the queue for the window's timer id, a timer
// procedure gets the message instead of the window, and killed or destroyed timers stop.
#include "WindowTestSupport.h"

namespace {

class TimerTest : public WindowTest { };

std::vector<UINT_PTR> procCalls;

void CALLBACK CountingTimerProc(HWND, UINT message, UINT_PTR id, DWORD)
{
    if (message == WM_TIMER)
        procCalls.push_back(id);
}

TEST_F(TimerTest, WindowTimersTickThroughTheQueueUntilKilled)
{
    HWND h = Top();
    int ticks = 0;
    Recorder::Get().handler = [&](HWND hwnd, UINT m, WPARAM w, LPARAM, LRESULT&) {
        if (m == WM_TIMER && w == 5 && ++ticks == 3) {
            EXPECT_TRUE(KillTimer(hwnd, 5));
            PostQuitMessage(0);
        }
        return false;
    };
    ASSERT_EQ(SetTimer(h, 5, 5, nullptr), UINT_PTR(5));
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0))
        DispatchMessage(&msg);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(KillTimer(h, 5)); // already gone
}

TEST_F(TimerTest, TimerProceduresGetTheMessageInsteadOfTheWindow)
{
    HWND h = Top();
    procCalls.clear();
    UINT_PTR thread = SetTimer(nullptr, 0, 5, CountingTimerProc);
    ASSERT_NE(thread, 0u);
    SetTimer(h, 7, 5, CountingTimerProc);
    MSG msg;
    while (procCalls.size() < 4 && GetMessage(&msg, nullptr, 0, 0))
        DispatchMessage(&msg);
    KillTimer(nullptr, thread);
    EXPECT_NE(std::find(procCalls.begin(), procCalls.end(), thread), procCalls.end());
    EXPECT_NE(std::find(procCalls.begin(), procCalls.end(), UINT_PTR(7)), procCalls.end());
    EXPECT_TRUE(Recorder::Get().Of(WM_TIMER, h).empty());
    DestroyWindow(h);
    EXPECT_FALSE(KillTimer(h, 7)); // destroying the window stopped it
}

} // namespace
