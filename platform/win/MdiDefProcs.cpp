// The default procedures of MDI frames and children, and the MDI system keys.
#include "win/Mdi.h"

#include "win/Input.h"
#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/Styles.h"
#include "win/VirtualKeys.h"
#include "win/Window.h"
#include "win/WindowTree.h"
#include "win/detail/Mdi_p.h"

#include <QMdiSubWindow>

using namespace tlv::win::detail;

// Supplies the fallback handling that turns ordinary window messages into MDI operations. The
// frame procedure maps Window menu ids to children, fits the client to the frame and passes focus
// on to it. The child procedure forwards close and most system commands to the client as WM_MDI
// messages. The accelerator function sends WM_SYSCOMMAND to the active child, so the keys take the
// same route as the system menu. Each looks up the MdiClient record first and does no MDI work
// without one.
LRESULT DefFrameProc(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    MdiClient* c = FindMdiClient(hWndMDIClient);
    switch (uMsg) {
    case WM_COMMAND:
        if (c && HIWORD(wParam) == 0) {
            UINT id = LOWORD(wParam);
            // Ids follow the numbering of UpdateWindowMenu: with idFirstChild 100 and three
            // children, 101 picks children[1] and 103 falls through to DefWindowProc.
            if (id >= c->idFirstChild && id < c->idFirstChild + c->children.size()) {
                HWND child = c->children[id - c->idFirstChild].hwnd;
                // A minimized child is restored first, so that activating it does not leave it as
                // an icon.
                if (IsIconic(child))
                    SendMessage(hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
                SendMessage(hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
                return 0;
            }
        }
        break;
    case WM_SIZE:
        if (c && uMsg == WM_SIZE && wParam != SIZE_MINIMIZED)
            MoveWindow(hWndMDIClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        if (c && IsWindowVisible(hWndMDIClient)) {
            SetFocus(hWndMDIClient);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    MdiClient* c = MdiClientOfChild(hWnd);
    if (!c)
        return DefWindowProc(hWnd, uMsg, wParam, lParam);
    HWND client = c->hwnd;
    WPARAM self = reinterpret_cast<WPARAM>(hWnd);
    switch (uMsg) {
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hWnd, uMsg, wParam, lParam);
        // The client is looked up afresh after DefWindowProc instead of relying on c, and nothing
        // is updated if the child no longer has one.
        if (MdiClient* still = MdiClientOfChild(hWnd)) {
            if (MdiChild* ch = FindMdiChild(*still, hWnd); ch && ch->sub)
                ch->sub->setWindowTitle(QString::fromUtf8(reinterpret_cast<const char*>(lParam)));
            UpdateWindowMenu(*still);
        }
        return r;
    }
    case WM_CLOSE:
        SendMessage(client, WM_MDIDESTROY, self, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The system reserves the low four bits of this wParam, so they are masked off before
        // comparing: 0xF012 becomes 0xF010.
        switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
            SendMessage(client, WM_MDIMAXIMIZE, self, 0);
            return 0;
        case SC_RESTORE:
            SendMessage(client, WM_MDIRESTORE, self, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hWnd, SW_MINIMIZE);
            return 0;
        case SC_CLOSE:
            SendMessage(hWnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_NEXTWINDOW:
            SendMessage(client, WM_MDINEXT, self, 0);
            return 0;
        case SC_PREVWINDOW:
            SendMessage(client, WM_MDINEXT, self, 1);
            return 0;
        default:
            break;
        }
        break;
    case WM_CHILDACTIVATE:
        ActivateMdiChild(*c, hWnd);
        return 0;
    case WM_SETFOCUS:
        // Unlike WM_CHILDACTIVATE, this message still goes on to DefWindowProc after the
        // activation.
        ActivateMdiChild(*c, hWnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg)
{
    MdiClient* c = FindMdiClient(hWndClient);
    if (!c || !lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN))
        return FALSE;
    // GetKeyState is negative while a key is down, so this demands Ctrl held and Alt up.
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0)
        return FALSE;
    HWND active = c->active;
    if (!IsWindow(active) || !IsWindowEnabled(active))
        return FALSE;
    WPARAM command = 0;
    if (lpMsg->wParam == VK_F4)
        command = SC_CLOSE;
    else if (lpMsg->wParam == VK_F6)
        command = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW;
    else
        return FALSE;
    SendMessage(active, WM_SYSCOMMAND, command, 0);
    return TRUE;
}
