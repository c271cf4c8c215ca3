// Helpers of the class library's window tests: a window class whose procedure logs what it gets
// (the "previous procedure" of subclassed windows), and a fixture that cleans up windows and the
// temporary handle maps after each test.
#pragma once

#include "afx/Afx.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

struct LoggedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<LoggedMessage>& RawLog()
{
    static std::vector<LoggedMessage> log;
    return log;
}

// The procedure of class "AfxTestRaw": logs every message, then does the default processing.
inline LRESULT CALLBACK RawProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    RawLog().push_back({ hWnd, message, wParam, lParam });
    return ::DefWindowProc(hWnd, message, wParam, lParam);
}

inline int RawCount(HWND hWnd, UINT message)
{
    int n = 0;
    for (const LoggedMessage& m : RawLog())
        n += m.hwnd == hWnd && m.message == message;
    return n;
}

class AfxWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = &RawProc;
        wc.hInstance = ::GetModuleHandle(nullptr);
        wc.lpszClassName = "AfxTestRaw";
        ::RegisterClass(&wc);
        RawLog().clear();
    }
    void TearDown() override
    {
        for (HWND h : m_made)
            if (::IsWindow(h))
                ::DestroyWindow(h);
        AfxDeleteTempMaps();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Drop what the test left in the queue (a WM_QUIT from a destroyed main window too).
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) { }
        RawLog().clear();
    }
    HWND RawTop(RECT r = { 100, 100, 400, 300 })
    {
        HWND h = ::CreateWindow("AfxTestRaw", "raw", WS_OVERLAPPEDWINDOW, r.left, r.top, r.right - r.left,
            r.bottom - r.top, nullptr, nullptr, ::GetModuleHandle(nullptr), nullptr);
        m_made.push_back(h);
        return h;
    }
    HWND RawChild(HWND hParent, int nID, RECT r = { 10, 10, 110, 60 })
    {
        return ::CreateWindow("AfxTestRaw", "child", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
            r.bottom - r.top, hParent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)),
            ::GetModuleHandle(nullptr), nullptr);
    }
    std::vector<HWND> m_made;
};
