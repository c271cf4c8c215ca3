// Helpers of the window tests: a window class whose procedure records the messages it gets and
// lets a test handle some itself, and a fixture that destroys what a test left behind.
#pragma once

#include "win/Win32.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages that say nothing about the behaviour under test and are left out of the log.
inline bool IsNoise(UINT m)
{
    return m == WM_NCHITTEST || m == WM_SETCURSOR || m == WM_GETTEXTLENGTH;
}

class Recorder {
public:
    static Recorder& Get()
    {
        static Recorder r;
        return r;
    }
    std::vector<Logged> log;
    // Returns true when it handled the message; result then holds the procedure's result.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)> handler;

    std::vector<UINT> Messages(HWND only = nullptr) const
    {
        std::vector<UINT> out;
        for (const Logged& l : log) {
            if (!only || l.hwnd == only)
                out.push_back(l.message);
        }
        return out;
    }
    // The logged messages of one kind, in order.
    std::vector<Logged> Of(UINT message, HWND only = nullptr) const
    {
        std::vector<Logged> out;
        for (const Logged& l : log) {
            if (l.message == message && (!only || l.hwnd == only))
                out.push_back(l);
        }
        return out;
    }
};

// Logs a message (but for noise) and offers it to the recorder's handler; true when the handler
// answered it with result.
inline bool RecordMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    Recorder& r = Recorder::Get();
    if (!IsNoise(msg))
        r.log.push_back({ hwnd, msg, wParam, lParam });
    return r.handler && r.handler(hwnd, msg, wParam, lParam, result);
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (RecordMessage(hwnd, msg, wParam, lParam, result))
        return result;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Registers the recording class under a name once; style and brush as given.
inline void RegisterRecordingClass(const char* name, UINT style = 0, HBRUSH background = nullptr)
{
    WNDCLASS wc {};
    wc.style = style;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterRecordingClass("TestWnd");
        RegisterRecordingClass("TestDblWnd", CS_DBLCLKS);
        Recorder::Get().log.clear();
        Recorder::Get().handler = nullptr;
    }
    void TearDown() override
    {
        Recorder::Get().handler = nullptr;
        for (HWND h : made)
            DestroyWindow(h);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Recorder::Get().log.clear();
    }
    HWND Top(DWORD style = WS_OVERLAPPEDWINDOW, const char* cls = "TestWnd", RECT r = { 100, 100, 400, 300 })
    {
        HWND h = CreateWindow(cls, "top", style, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
            nullptr, GetModuleHandle(nullptr), nullptr);
        made.push_back(h);
        return h;
    }
    HWND Child(HWND parent, int id, RECT r, DWORD style = WS_CHILD | WS_VISIBLE, const char* cls = "TestWnd")
    {
        return CreateWindow(cls, "child", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandle(nullptr), nullptr);
    }
    std::vector<HWND> made;
};
