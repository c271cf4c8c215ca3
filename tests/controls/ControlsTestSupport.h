// The fixture of the table controls' tests: a scratch profile per test, the resources registered,
// the application's fonts, a visible parent window that records what its controls send it, real
// toolkit input on a control's widget, and a synthetic table whose row source counts its reads.
#pragma once

#include "TlvResources.h"
#include "app/heron.h"
#include "mapi/Table.h"
#include "mapisupport/UTILS.h"
#include "resource.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Reaches the application object's protected start-up steps.
struct HeronTestAccess {
    static void CreateFonts(CHeronApp& app) { app.CreateFonts(); }
    static BOOL OpenStdMAPIResources(CHeronApp& app) { return app.OpenStdMAPIResources(); }
};

// One message a parent got from a control.
struct SParentMsg {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const SParentMsg&) const = default;
};

// A plain top-level window with an object, so owner-draw requests reflect to the controls.
class CRecordingParent : public CWnd {
public:
    std::vector<SParentMsg> m_log;
    BOOL CreateParent(int cx = 400, int cy = 300)
    {
        LPCSTR pszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, ::GetSysColorBrush(COLOR_WINDOW));
        return CreateEx(0, pszClass, "Parent", WS_POPUP | WS_VISIBLE, 10, 10, cx, cy, nullptr, nullptr);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND || message == WM_USER + 1 || message == WM_USER + 2 || message == WM_CHAR)
            m_log.push_back({ message, wParam, lParam });
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // The notification codes of WM_COMMAND from control nID, in order.
    std::vector<WORD> Notifications(int nID) const
    {
        std::vector<WORD> codes;
        for (const SParentMsg& m : m_log)
            if (m.message == WM_COMMAND && LOWORD(m.wParam) == nID)
                codes.push_back(HIWORD(m.wParam));
        return codes;
    }
};

class ControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_strBase = std::string(std::getenv("HOME")) + "/controls-tests/" + info->test_suite_name() + "."
            + info->name();
        std::filesystem::remove_all(m_strBase);
        std::filesystem::create_directories(m_strBase);
        setenv("XDG_CONFIG_HOME", (m_strBase + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_strBase + "/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (m_strBase + "/state").c_str(), 1);
        TlvRegisterResources();
        if (!AfxGetResourceHandle())
            AfxSetResourceHandle(tlv::win::AppInstance());
        if (!theApp.m_fntHeading.m_hObject)
            HeronTestAccess::CreateFonts(theApp);
        ASSERT_TRUE(m_parent.CreateParent());
        ::SetActiveWindow(m_parent.m_hWnd);
    }
    void TearDown() override
    {
        if (m_parent.m_hWnd)
            m_parent.DestroyWindow();
        if (theApp.m_pSession || theApp.m_fMAPIInitialized) {
            theApp.ExitInstance();
            // ExitInstance deleted the fonts; the next test makes them again.
        }
    }

    // Logs on to the default profile of the scratch home and opens the standard folders.
    void Logon()
    {
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        theApp.m_fMAPIInitialized = TRUE;
        ASSERT_EQ(MAPILogon(0, "", nullptr, MAPI_EXTENDED, 0, &theApp.m_pSession), S_OK);
        ASSERT_TRUE(HeronTestAccess::OpenStdMAPIResources(theApp));
    }

    // The widget that gets a window's toolkit input.
    static QWidget* WidgetOf(HWND h)
    {
        auto* w = tlv::win::detail::Lookup(h);
        if (!w)
            return nullptr;
        return w->content ? static_cast<QWidget*>(w->content) : static_cast<QWidget*>(w->widget.data());
    }
    static void Mouse(HWND h, QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = {},
        Qt::MouseButtons buttons = Qt::NoButton)
    {
        QWidget* widget = WidgetOf(h);
        Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, mods);
        QCoreApplication::sendEvent(widget, &e);
    }
    static void Click(HWND h, QPoint at, Qt::KeyboardModifiers mods = {})
    {
        Mouse(h, QEvent::MouseButtonPress, at, mods, Qt::LeftButton);
        Mouse(h, QEvent::MouseButtonRelease, at, mods);
    }
    static void DoubleClick(HWND h, QPoint at)
    {
        Click(h, at);
        Mouse(h, QEvent::MouseButtonDblClick, at, {}, Qt::LeftButton);
        Mouse(h, QEvent::MouseButtonRelease, at);
    }
    static void Key(HWND h, Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        ::SetFocus(h);
        QTest::keyClick(WidgetOf(h), key, mods);
    }
    static void Char(HWND h, char c)
    {
        ::SetFocus(h);
        QTest::keyClick(WidgetOf(h), c);
    }
    // The window's client pixels as the toolkit paints them now.
    static QImage Grab(HWND h)
    {
        QWidget* w = WidgetOf(h);
        return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

    std::string m_strBase;
    CRecordingParent m_parent;
};

// A synthetic table's rows: row n (from 0) has PR_DISPLAY_NAME "Row n" and a 4-byte PR_ENTRYID
// holding n + 1. Counts the rows it is asked for.
class CountingRowSource : public tlv::mapi::RowSource {
public:
    explicit CountingRowSource(ULONG cRows)
        : m_cRows(cRows)
    {
    }
    HRESULT GetAllKeys(std::vector<tlv::mapi::RowKey>& keys) override
    {
        keys.resize(m_cRows);
        for (ULONG i = 0; i < m_cRows; ++i)
            keys[i] = i + 1;
        return S_OK;
    }
    HRESULT GetRowProps(
        tlv::mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps) override
    {
        ++m_cReads;
        for (ULONG i = 0; i < cols.cValues; ++i) {
            lpProps[i].ulPropTag = cols.aulPropTag[i];
            if (cols.aulPropTag[i] == PR_DISPLAY_NAME) {
                std::string name = "Row " + std::to_string(key - 1);
                LPVOID pv = nullptr;
                MAPIAllocateMore(ULONG(name.size() + 1), lpParent, &pv);
                std::memcpy(pv, name.c_str(), name.size() + 1);
                lpProps[i].Value.lpszA = static_cast<LPSTR>(pv);
            } else if (cols.aulPropTag[i] == PR_ENTRYID) {
                LPVOID pv = nullptr;
                MAPIAllocateMore(4, lpParent, &pv);
                const ULONG n = ULONG(key);
                std::memcpy(pv, &n, 4);
                lpProps[i].Value.bin.cb = 4;
                lpProps[i].Value.bin.lpb = static_cast<LPBYTE>(pv);
            } else {
                lpProps[i].ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(cols.aulPropTag[i]));
                lpProps[i].Value.err = MAPI_E_NOT_FOUND;
            }
        }
        return S_OK;
    }
    void GetDefaultColumns(std::vector<ULONG>& tags) override { tags = { PR_DISPLAY_NAME, PR_ENTRYID }; }

    ULONG m_cRows;
    ULONG m_cReads = 0;
};

inline LPMAPITABLE MakeTable(const std::shared_ptr<tlv::mapi::RowSource>& source)
{
    LPMAPITABLE ptbl = nullptr;
    EXPECT_EQ(tlv::mapi::HrCreateTable(source, &ptbl), S_OK);
    return ptbl;
}
