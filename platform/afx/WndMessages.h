// The ON_WM_ message-map macros: one per window message, each calling the CWnd handler of the
// same name with the message's parameters unpacked. The handler must have exactly the shape
// CWnd declares for it (see Wnd.h); anything else fails to compile.
#pragma once

#include "afx/MsgMap.h"

// Builds rows of a message map. A macro expands to one braced initializer plus its trailing comma,
// so macros can be stacked without separators in a class's map. A row holds the message number,
// four zero fields and a thunk, which decodes the dispatcher's parameter record tlv_p, calls the
// handler on ThisClass and, where the handler returns a value, writes it to tlv_p.lResult. Void
// handlers leave lResult as the dispatcher set it, except for the draw, measure and delete item
// rows, which store TRUE. ThisClass must therefore name the mapped class wherever a macro is used.
class CDC;
class CMenu;
class CScrollBar;
// The objects handlers get for the handles in a message (CDC::FromHandle and the like), so that
// a map needs only the declarations of the classes it names.
CDC* AfxDCFromHandle(HDC hDC);
// Lets the menu rows below compile with CMenu only forward-declared; calling CMenu::FromHandle
// inside the macros would force every map to include the full class. Window handles are converted
// with CWnd::FromHandle directly instead.
CMenu* AfxMenuFromHandle(HMENU hMenu);
// The scroll-bar control of a WM_VSCROLL/WM_HSCROLL, null for a window's own scroll bar.
CScrollBar* AfxScrollBarFromHandle(HWND hWndScrollBar);

// The handler's int becomes the message result: 0 lets creation go on and -1 makes Windows destroy
// the window, so the creating call returns null. The CREATESTRUCT belongs to the sender and must
// not be kept after the handler returns.
#define ON_WM_CREATE()                                                                                       \
    { WM_CREATE, 0, 0, 0, 0,                                                                                 \
        TLV_MSG_THUNK(tlv_p.lResult = LRESULT(TLV_MSG_CALL(int(ThisClass::*)(LPCREATESTRUCT), OnCreate)(     \
                          reinterpret_cast<LPCREATESTRUCT>(tlv_p.lParam)))) },

// The result has the opposite sense to OnCreate: FALSE (0) aborts creation here, whereas 0 from
// OnCreate means success.
#define ON_WM_NCCREATE()                                                                                     \
    { WM_NCCREATE, 0, 0, 0, 0,                                                                               \
        TLV_MSG_THUNK(tlv_p.lResult = LRESULT(TLV_MSG_CALL(BOOL(ThisClass::*)(LPCREATESTRUCT), OnNcCreate)(  \
                          reinterpret_cast<LPCREATESTRUCT>(tlv_p.lParam)))) },

// Child windows still exist when this message arrives, so the handler can still read from its
// controls.
#define ON_WM_DESTROY()                                                                                      \
    { WM_DESTROY, 0, 0, 0, 0, TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(), OnDestroy)()) },

// Arrives after WM_DESTROY, once the children are gone. It is normally the last message a window
// receives, which makes it the place for final per-window cleanup.
#define ON_WM_NCDESTROY()                                                                                    \
    { WM_NCDESTROY, 0, 0, 0, 0, TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(), OnNcDestroy)()) },

// Width and height are the unsigned halves of lParam: 0x02580320 gives cx = 0x0320 = 800 and cy =
// 0x0258 = 600. There is no SHORT cast as in ON_WM_MOVE because a client size is not negative, and
// a cast would turn sizes above 32767 negative. wParam carries the kind of resize, such as
// SIZE_MINIMIZED, for which both sizes are 0.
#define ON_WM_SIZE()                                                                                         \
    { WM_SIZE, 0, 0, 0, 0,                                                                                   \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, int, int), OnSize)(                              \
            UINT(tlv_p.wParam), int(LOWORD(tlv_p.lParam)), int(HIWORD(tlv_p.lParam)))) },

// The SHORT casts sign-extend each half, since a position can lie left of or above the origin: a
// low word of 0xFFF8 gives x = -8, where a plain int(LOWORD()) would give 65528.
#define ON_WM_MOVE()                                                                                         \
    { WM_MOVE, 0, 0, 0, 0,                                                                                   \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(int, int), OnMove)(                                    \
            int(SHORT(LOWORD(tlv_p.lParam))), int(SHORT(HIWORD(tlv_p.lParam))))) },

// No device context is passed. The handler has to validate the update region, usually through
// BeginPaint and EndPaint, or Windows keeps generating WM_PAINT.
#define ON_WM_PAINT() { WM_PAINT, 0, 0, 0, 0, TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(), OnPaint)()) },

// A nonzero result tells Windows the background is done; zero leaves it marked for erasing, which
// BeginPaint then reports in fErase.
#define ON_WM_ERASEBKGND()                                                                                   \
    { WM_ERASEBKGND, 0, 0, 0, 0,                                                                             \
        TLV_MSG_THUNK(tlv_p.lResult = LRESULT(TLV_MSG_CALL(BOOL(ThisClass::*)(CDC*), OnEraseBkgnd)(          \
                          AfxDCFromHandle(reinterpret_cast<HDC>(tlv_p.wParam))))) },

// The CWnd stands for the window that lost the focus, not the one receiving the message. The
// handle in wParam can be null, so the handler should not assume there was a previous window.
#define ON_WM_SETFOCUS()                                                                                     \
    { WM_SETFOCUS, 0, 0, 0, 0,                                                                               \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(CWnd*), OnSetFocus)(                                   \
            CWnd::FromHandle(reinterpret_cast<HWND>(tlv_p.wParam)))) },

// Here wParam is the window gaining the focus, the reverse of ON_WM_SETFOCUS, and it can also be
// null.
#define ON_WM_KILLFOCUS()                                                                                    \
    { WM_KILLFOCUS, 0, 0, 0, 0,                                                                              \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(CWnd*), OnKillFocus)(                                  \
            CWnd::FromHandle(reinterpret_cast<HWND>(tlv_p.wParam)))) },

// The handler's argument order does not follow the message layout: the two halves of wParam go to
// the first and third arguments, with the window from lParam between them. For wParam 0x00010000
// the state is 0 (WA_INACTIVE) and the minimized flag is 1. Treat that flag as zero or nonzero,
// since it is a raw word.
#define ON_WM_ACTIVATE()                                                                                     \
    { WM_ACTIVATE, 0, 0, 0, 0,                                                                               \
        TLV_MSG_THUNK(                                                                                       \
            TLV_MSG_CALL(void(ThisClass::*)(UINT, CWnd*, BOOL), OnActivate)(UINT(LOWORD(tlv_p.wParam)),      \
                CWnd::FromHandle(reinterpret_cast<HWND>(tlv_p.lParam)), BOOL(HIWORD(tlv_p.wParam)))) },

// Default processing of WM_CLOSE is what destroys the window, so a handler that neither passes the
// message on nor destroys the window itself keeps it open.
#define ON_WM_CLOSE() { WM_CLOSE, 0, 0, 0, 0, TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(), OnClose)()) },

// Sent after the enabled state has already changed, so the handler can react to the change but not
// prevent it.
#define ON_WM_ENABLE()                                                                                       \
    { WM_ENABLE, 0, 0, 0, 0,                                                                                 \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(BOOL), OnEnable)(BOOL(tlv_p.wParam))) },

// GET_X_LPARAM and GET_Y_LPARAM sign-extend the client coordinates, which matters when the mouse
// is captured and leaves the client area: lParam 0x0014FFFB gives (-5, 20), where LOWORD would
// give x = 65531. wParam holds the MK_ flags for keys and buttons held down. The other button rows
// and ON_WM_MOUSEMOVE decode the same way.
#define ON_WM_LBUTTONDOWN()                                                                                  \
    { WM_LBUTTONDOWN, 0, 0, 0, 0,                                                                            \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, CPoint), OnLButtonDown)(                         \
            UINT(tlv_p.wParam), CPoint(GET_X_LPARAM(tlv_p.lParam), GET_Y_LPARAM(tlv_p.lParam)))) },

// The MK_ flags describe the state after the release, so MK_LBUTTON is no longer set here. The
// point may lie outside the client area if the window had captured the mouse.
#define ON_WM_LBUTTONUP()                                                                                    \
    { WM_LBUTTONUP, 0, 0, 0, 0,                                                                              \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, CPoint), OnLButtonUp)(                           \
            UINT(tlv_p.wParam), CPoint(GET_X_LPARAM(tlv_p.lParam), GET_Y_LPARAM(tlv_p.lParam)))) },

// Windows sends this only to window classes registered with CS_DBLCLKS, and in place of the second
// button-down. A double click therefore arrives as down, up, double click, up, and OnLButtonDown
// runs once.
#define ON_WM_LBUTTONDBLCLK()                                                                                \
    { WM_LBUTTONDBLCLK, 0, 0, 0, 0,                                                                          \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, CPoint), OnLButtonDblClk)(                       \
            UINT(tlv_p.wParam), CPoint(GET_X_LPARAM(tlv_p.lParam), GET_Y_LPARAM(tlv_p.lParam)))) },

// Arrives before any context menu request, which default processing derives from the later
// button-up.
#define ON_WM_RBUTTONDOWN()                                                                                  \
    { WM_RBUTTONDOWN, 0, 0, 0, 0,                                                                            \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, CPoint), OnRButtonDown)(                         \
            UINT(tlv_p.wParam), CPoint(GET_X_LPARAM(tlv_p.lParam), GET_Y_LPARAM(tlv_p.lParam)))) },

// Default processing of this message generates WM_CONTEXTMENU. A handler that does not pass it on
// also stops ON_WM_CONTEXTMENU from firing for right clicks in the client area.
#define ON_WM_RBUTTONUP()                                                                                    \
    { WM_RBUTTONUP, 0, 0, 0, 0,                                                                              \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, CPoint), OnRButtonUp)(                           \
            UINT(tlv_p.wParam), CPoint(GET_X_LPARAM(tlv_p.lParam), GET_Y_LPARAM(tlv_p.lParam)))) },

// Subject to the same CS_DBLCLKS condition as the left button's double click, and likewise
// replaces the second button-down.
#define ON_WM_RBUTTONDBLCLK()                                                                                \
    { WM_RBUTTONDBLCLK, 0, 0, 0, 0,                                                                          \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, CPoint), OnRButtonDblClk)(                       \
            UINT(tlv_p.wParam), CPoint(GET_X_LPARAM(tlv_p.lParam), GET_Y_LPARAM(tlv_p.lParam)))) },

// The flags and signed client point are decoded as for the left button.
#define ON_WM_MBUTTONDOWN()                                                                                  \
    { WM_MBUTTONDOWN, 0, 0, 0, 0,                                                                            \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, CPoint), OnMButtonDown)(                         \
            UINT(tlv_p.wParam), CPoint(GET_X_LPARAM(tlv_p.lParam), GET_Y_LPARAM(tlv_p.lParam)))) },

// As with the other releases, the flag of the released button, MK_MBUTTON, is already clear.
#define ON_WM_MBUTTONUP()                                                                                    \
    { WM_MBUTTONUP, 0, 0, 0, 0,                                                                              \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, CPoint), OnMButtonUp)(                           \
            UINT(tlv_p.wParam), CPoint(GET_X_LPARAM(tlv_p.lParam), GET_Y_LPARAM(tlv_p.lParam)))) },

// Moves are merged while they wait in the queue, so consecutive points can be far apart and a
// handler that draws must join them itself. During capture the coordinates can be negative.
#define ON_WM_MOUSEMOVE()                                                                                    \
    { WM_MOUSEMOVE, 0, 0, 0, 0,                                                                              \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, CPoint), OnMouseMove)(                           \
            UINT(tlv_p.wParam), CPoint(GET_X_LPARAM(tlv_p.lParam), GET_Y_LPARAM(tlv_p.lParam)))) },

// The short cast keeps the sign of the rotation: wParam 0xFF880000 has the high word 0xFF88, which
// becomes -120, one notch towards the user. The low word holds the MK_ flags. Unlike the button
// messages, the point is in screen coordinates and needs converting before it is compared with
// client positions.
#define ON_WM_MOUSEWHEEL()                                                                                   \
    { WM_MOUSEWHEEL, 0, 0, 0, 0,                                                                             \
        TLV_MSG_THUNK(tlv_p.lResult = LRESULT(TLV_MSG_CALL(BOOL(ThisClass::*)(UINT, short, CPoint),          \
                          OnMouseWheel)(UINT(LOWORD(tlv_p.wParam)), short(HIWORD(tlv_p.wParam)),             \
                          CPoint(GET_X_LPARAM(tlv_p.lParam), GET_Y_LPARAM(tlv_p.lParam))))) },

// wParam is the virtual key; lParam is split into the repeat count and a flags word. For Up Arrow,
// lParam 0x01480001 gives a count of 1 and flags 0x0148: scan code 0x48 plus the extended-key bit
// 0x0100. Bit 0x4000 of the flags is set when the key was already down, which tells auto-repeat
// from a first press.
#define ON_WM_KEYDOWN()                                                                                      \
    { WM_KEYDOWN, 0, 0, 0, 0,                                                                                \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, UINT, UINT), OnKeyDown)(                         \
            UINT(tlv_p.wParam), UINT(LOWORD(tlv_p.lParam)), UINT(HIWORD(tlv_p.lParam)))) },

// On release the previous-state and transition bits are both set, so Up Arrow's lParam 0xC1480001
// gives a count of 1 and flags 0xC148. Mask the flags before comparing a scan code.
#define ON_WM_KEYUP()                                                                                        \
    { WM_KEYUP, 0, 0, 0, 0,                                                                                  \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, UINT, UINT), OnKeyUp)(                           \
            UINT(tlv_p.wParam), UINT(LOWORD(tlv_p.lParam)), UINT(HIWORD(tlv_p.lParam)))) },

// Here wParam is a character code, not a virtual key. TranslateMessage produces the message from a
// key press, so it follows the matching WM_KEYDOWN, and its repeat count and flags come from that
// key press.
#define ON_WM_CHAR()                                                                                         \
    { WM_CHAR, 0, 0, 0, 0,                                                                                   \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, UINT, UINT), OnChar)(                            \
            UINT(tlv_p.wParam), UINT(LOWORD(tlv_p.lParam)), UINT(HIWORD(tlv_p.lParam)))) },

// Sent for keys pressed with Alt held and for F10. Default processing implements Alt+F4 and menu
// activation from it, so a handler that does not pass the message on disables those shortcuts.
#define ON_WM_SYSKEYDOWN()                                                                                   \
    { WM_SYSKEYDOWN, 0, 0, 0, 0,                                                                             \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, UINT, UINT), OnSysKeyDown)(                      \
            UINT(tlv_p.wParam), UINT(LOWORD(tlv_p.lParam)), UINT(HIWORD(tlv_p.lParam)))) },

// Default processing also uses the release of Alt or F10 to activate the menu bar, so unhandled
// keys should be passed on here too.
#define ON_WM_SYSKEYUP()                                                                                     \
    { WM_SYSKEYUP, 0, 0, 0, 0,                                                                               \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, UINT, UINT), OnSysKeyUp)(                        \
            UINT(tlv_p.wParam), UINT(LOWORD(tlv_p.lParam)), UINT(HIWORD(tlv_p.lParam)))) },

// Carries the character typed with Alt held. Default processing matches it against menu mnemonics,
// so swallowing it breaks Alt+letter access to the menus.
#define ON_WM_SYSCHAR()                                                                                      \
    { WM_SYSCHAR, 0, 0, 0, 0,                                                                                \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, UINT, UINT), OnSysChar)(                         \
            UINT(tlv_p.wParam), UINT(LOWORD(tlv_p.lParam)), UINT(HIWORD(tlv_p.lParam)))) },

// The position is an unsigned 16-bit word and has meaning only for the thumb codes
// SB_THUMBPOSITION and SB_THUMBTRACK. A position of 70000 arrives as 70000 - 65536 = 4464, so a
// window with a larger range must ask the scroll bar for its position instead of using this
// argument.
#define ON_WM_VSCROLL()                                                                                      \
    { WM_VSCROLL, 0, 0, 0, 0,                                                                                \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, UINT, CScrollBar*), OnVScroll)(                  \
            UINT(LOWORD(tlv_p.wParam)), UINT(HIWORD(tlv_p.wParam)),                                          \
            AfxScrollBarFromHandle(reinterpret_cast<HWND>(tlv_p.lParam)))) },

// Decoded like ON_WM_VSCROLL, with the same 16-bit limit on the position. lParam is null when the
// window's own scroll bar sent the message, which is how a handler tells it from a control.
#define ON_WM_HSCROLL()                                                                                      \
    { WM_HSCROLL, 0, 0, 0, 0,                                                                                \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, UINT, CScrollBar*), OnHScroll)(                  \
            UINT(LOWORD(tlv_p.wParam)), UINT(HIWORD(tlv_p.wParam)),                                          \
            AfxScrollBarFromHandle(reinterpret_cast<HWND>(tlv_p.lParam)))) },

// The timer identifier keeps its full pointer width, so an address used as an identifier survives
// on 64-bit targets. The callback address that lParam may hold is not passed to the handler.
#define ON_WM_TIMER()                                                                                        \
    { WM_TIMER, 0, 0, 0, 0,                                                                                  \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT_PTR), OnTimer)(UINT_PTR(tlv_p.wParam))) },

// Returning TRUE ends processing and keeps the cursor the handler set; otherwise default
// processing may replace it. The low word of lParam is the hit-test code and the high word the
// mouse message that caused the request. wParam is the window under the cursor, which can be a
// child of the one handling the message.
#define ON_WM_SETCURSOR()                                                                                    \
    { WM_SETCURSOR, 0, 0, 0, 0,                                                                              \
        TLV_MSG_THUNK(tlv_p.lResult = LRESULT(TLV_MSG_CALL(BOOL(ThisClass::*)(CWnd*, UINT, UINT),            \
                          OnSetCursor)(CWnd::FromHandle(reinterpret_cast<HWND>(tlv_p.wParam)),               \
                          UINT(LOWORD(tlv_p.lParam)), UINT(HIWORD(tlv_p.lParam))))) },

// The returned DLGC_ flags tell the dialog manager which keys the control wants for itself, such
// as arrows or Tab, before it uses them for navigation.
#define ON_WM_GETDLGCODE()                                                                                   \
    { WM_GETDLGCODE, 0, 0, 0, 0,                                                                             \
        TLV_MSG_THUNK(tlv_p.lResult = LRESULT(TLV_MSG_CALL(UINT(ThisClass::*)(), OnGetDlgCode)())) },

// Sent once as the menu is about to become active, so items changed here are up to date when it is
// shown.
#define ON_WM_INITMENU()                                                                                     \
    { WM_INITMENU, 0, 0, 0, 0,                                                                               \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(CMenu*), OnInitMenu)(                                  \
            AfxMenuFromHandle(reinterpret_cast<HMENU>(tlv_p.wParam)))) },

// Sent for a drop-down or submenu before it is displayed. For lParam 0x00000002 the index is 2 and
// the last argument is FALSE; a nonzero high word marks the window menu, which handlers that
// update application commands normally skip.
#define ON_WM_INITMENUPOPUP()                                                                                \
    { WM_INITMENUPOPUP, 0, 0, 0, 0,                                                                          \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)(                 \
            AfxMenuFromHandle(reinterpret_cast<HMENU>(tlv_p.wParam)), UINT(LOWORD(tlv_p.lParam)),            \
            BOOL(HIWORD(tlv_p.lParam)))) },

// The menu is passed on as a raw HMENU, without AfxMenuFromHandle. The first argument is a command
// identifier for an ordinary item but a position when the flags contain MF_POPUP. When the menu
// closes, the flags are 0xFFFF and the handle is null, so the handler must check for that before
// using either.
#define ON_WM_MENUSELECT()                                                                                   \
    { WM_MENUSELECT, 0, 0, 0, 0,                                                                             \
        TLV_MSG_THUNK(                                                                                       \
            TLV_MSG_CALL(void(ThisClass::*)(UINT, UINT, HMENU), OnMenuSelect)(UINT(LOWORD(tlv_p.wParam)),    \
                UINT(HIWORD(tlv_p.wParam)), reinterpret_cast<HMENU>(tlv_p.lParam))) },

// The thunk takes two statements: the void handler runs, then lResult is set to TRUE to report the
// message as processed. wParam is the control's identifier, or 0 when a menu sent the message.
#define ON_WM_DRAWITEM()                                                                                     \
    {                                                                                                        \
        WM_DRAWITEM, 0, 0, 0, 0,                                                                             \
            TLV_MSG_THUNK(TLV_MSG_CALL(void (ThisClass::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)(              \
                int(tlv_p.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(tlv_p.lParam));                        \
                          tlv_p.lResult = TRUE)                                                              \
    }                                                                                                        \
    ,

// The handler answers by writing itemWidth and itemHeight into the sender's structure; lResult
// only reports that the message was processed.
#define ON_WM_MEASUREITEM()                                                                                  \
    {                                                                                                        \
        WM_MEASUREITEM, 0, 0, 0, 0,                                                                          \
            TLV_MSG_THUNK(TLV_MSG_CALL(void (ThisClass::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)(        \
                int(tlv_p.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(tlv_p.lParam));                     \
                          tlv_p.lResult = TRUE)                                                              \
    }                                                                                                        \
    ,

// The int result is the sort order: -1, 0 or 1 as the first item goes before, with or after the
// second. Converting it to LRESULT preserves the sign.
#define ON_WM_COMPAREITEM()                                                                                  \
    { WM_COMPAREITEM, 0, 0, 0, 0,                                                                            \
        TLV_MSG_THUNK(                                                                                       \
            tlv_p.lResult = LRESULT(TLV_MSG_CALL(int(ThisClass::*)(int, LPCOMPAREITEMSTRUCT),                \
                OnCompareItem)(int(tlv_p.wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(tlv_p.lParam)))) },

// Gives the owner a chance to free data attached to an item being removed. As in the draw and
// measure rows, TRUE is stored after the void handler returns.
#define ON_WM_DELETEITEM()                                                                                   \
    {                                                                                                        \
        WM_DELETEITEM, 0, 0, 0, 0,                                                                           \
            TLV_MSG_THUNK(TLV_MSG_CALL(void (ThisClass::*)(int, LPDELETEITEMSTRUCT), OnDeleteItem)(          \
                int(tlv_p.wParam), reinterpret_cast<LPDELETEITEMSTRUCT>(tlv_p.lParam));                      \
                          tlv_p.lResult = TRUE)                                                              \
    }                                                                                                        \
    ,

// Unlike the other rows, this one also reads tlv_p.nCode, the kind of control being coloured. The
// separate Win32 messages such as WM_CTLCOLOREDIT encode that kind in the message number, so the
// dispatcher has to map them to WM_CTLCOLOR and fill in nCode for this row to match. The returned
// brush travels back as lResult and must outlive the call, because it is used for painting
// afterwards.
#define ON_WM_CTLCOLOR()                                                                                     \
    { WM_CTLCOLOR, 0, 0, 0, 0,                                                                               \
        TLV_MSG_THUNK(                                                                                       \
            tlv_p.lResult = reinterpret_cast<LRESULT>(TLV_MSG_CALL(HBRUSH(ThisClass::*)(CDC*, CWnd*, UINT),  \
                OnCtlColor)(AfxDCFromHandle(reinterpret_cast<HDC>(tlv_p.wParam)),                            \
                CWnd::FromHandle(reinterpret_cast<HWND>(tlv_p.lParam)), UINT(tlv_p.nCode)))) },

// Any cached fonts or text measurements should be rebuilt here, as the set of installed fonts has
// changed.
#define ON_WM_FONTCHANGE()                                                                                   \
    { WM_FONTCHANGE, 0, 0, 0, 0, TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(), OnFontChange)()) },

// Windows sends this to top-level windows, so a child that caches colours or brushes depends on
// its parent to forward it.
#define ON_WM_SYSCOLORCHANGE()                                                                               \
    { WM_SYSCOLORCHANGE, 0, 0, 0, 0, TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(), OnSysColorChange)()) },

// lParam is taken whole, not split into words. It is 0 when ShowWindow caused the change and an
// SW_ status code when, for example, the parent is being minimized.
#define ON_WM_SHOWWINDOW()                                                                                   \
    { WM_SHOWWINDOW, 0, 0, 0, 0,                                                                             \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(BOOL, UINT), OnShowWindow)(                            \
            BOOL(tlv_p.wParam), UINT(tlv_p.lParam))) },

// The structure is still open to change: editing its position, size or flags alters the move
// before it takes place.
#define ON_WM_WINDOWPOSCHANGING()                                                                            \
    { WM_WINDOWPOSCHANGING, 0, 0, 0, 0,                                                                      \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(WINDOWPOS*), OnWindowPosChanging)(                     \
            reinterpret_cast<WINDOWPOS*>(tlv_p.lParam))) },

// The move is already done, so edits to the structure have no effect on it. Default processing
// sends WM_SIZE and WM_MOVE from here; a handler that does not pass the message on keeps OnSize
// and OnMove from being called.
#define ON_WM_WINDOWPOSCHANGED()                                                                             \
    { WM_WINDOWPOSCHANGED, 0, 0, 0, 0,                                                                       \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(WINDOWPOS*), OnWindowPosChanged)(                      \
            reinterpret_cast<WINDOWPOS*>(tlv_p.lParam))) },

// The point is in screen coordinates and signed, so it stays correct on monitors left of or above
// the primary one. The result is a signed LRESULT because some hit codes are negative, such as
// HTTRANSPARENT at -1.
#define ON_WM_NCHITTEST()                                                                                    \
    { WM_NCHITTEST, 0, 0, 0, 0,                                                                              \
        TLV_MSG_THUNK(tlv_p.lResult = LRESULT(TLV_MSG_CALL(LRESULT(ThisClass::*)(CPoint), OnNcHitTest)(      \
                          CPoint(GET_X_LPARAM(tlv_p.lParam), GET_Y_LPARAM(tlv_p.lParam))))) },

// FALSE asks Windows not to end the session. Final cleanup belongs in OnEndSession, since another
// application may still refuse.
#define ON_WM_QUERYENDSESSION()                                                                              \
    { WM_QUERYENDSESSION, 0, 0, 0, 0,                                                                        \
        TLV_MSG_THUNK(tlv_p.lResult = LRESULT(TLV_MSG_CALL(BOOL(ThisClass::*)(), OnQueryEndSession)())) },

// The argument is FALSE when the shutdown was called off, so the handler must test it before
// closing anything down. When it is TRUE the process may be ended soon after the handler returns,
// and unsaved state has to be written before then.
#define ON_WM_ENDSESSION()                                                                                   \
    { WM_ENDSESSION, 0, 0, 0, 0,                                                                             \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(BOOL), OnEndSession)(BOOL(tlv_p.wParam))) },

// Asks the window to drop modal states such as mouse capture, for instance when a dialog appears.
// Default processing releases the capture, so a handler should normally pass the message on.
#define ON_WM_CANCELMODE()                                                                                   \
    { WM_CANCELMODE, 0, 0, 0, 0, TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(), OnCancelMode)()) },

// The window gaining the capture comes from lParam, whereas the focus rows read theirs from
// wParam. Drag state should be dropped here, because the capture can be lost without a button-up.
#define ON_WM_CAPTURECHANGED()                                                                               \
    { WM_CAPTURECHANGED, 0, 0, 0, 0,                                                                         \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(CWnd*), OnCaptureChanged)(                             \
            CWnd::FromHandle(reinterpret_cast<HWND>(tlv_p.lParam)))) },

// The int result is an MA_ code that decides both whether the window is activated and whether the
// click is discarded. wParam is the top-level parent of the window being activated, not the window
// clicked.
#define ON_WM_MOUSEACTIVATE()                                                                                \
    { WM_MOUSEACTIVATE, 0, 0, 0, 0,                                                                          \
        TLV_MSG_THUNK(tlv_p.lResult = LRESULT(TLV_MSG_CALL(int(ThisClass::*)(CWnd*, UINT, UINT),             \
                          OnMouseActivate)(CWnd::FromHandle(reinterpret_cast<HWND>(tlv_p.wParam)),           \
                          UINT(LOWORD(tlv_p.lParam)), UINT(HIWORD(tlv_p.lParam))))) },

// Windows fills the structure with defaults beforehand, so the handler changes just the limits it
// cares about. The message can arrive before WM_NCCREATE, so the handler must not depend on
// anything set up in OnCreate.
#define ON_WM_GETMINMAXINFO()                                                                                \
    { WM_GETMINMAXINFO, 0, 0, 0, 0,                                                                          \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(MINMAXINFO*), OnGetMinMaxInfo)(                        \
            reinterpret_cast<MINMAXINFO*>(tlv_p.lParam))) },

// The command is passed unmasked, but Windows uses its low four bits internally. Compare (nID &
// 0xFFF0) with the SC_ values: 0xF012 masks to 0xF010, SC_MOVE. lParam stays whole because its
// meaning depends on how the command was chosen.
#define ON_WM_SYSCOMMAND()                                                                                   \
    { WM_SYSCOMMAND, 0, 0, 0, 0,                                                                             \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, LPARAM), OnSysCommand)(                          \
            UINT(tlv_p.wParam), tlv_p.lParam)) },

// The point is in screen coordinates. A request from the keyboard has lParam -1, which decodes to
// (-1, -1), so the handler must choose a position itself in that case. wParam is the window that
// was clicked, which can be a child.
#define ON_WM_CONTEXTMENU()                                                                                  \
    { WM_CONTEXTMENU, 0, 0, 0, 0,                                                                            \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(CWnd*, CPoint), OnContextMenu)(                        \
            CWnd::FromHandle(reinterpret_cast<HWND>(tlv_p.wParam)),                                          \
            CPoint(GET_X_LPARAM(tlv_p.lParam), GET_Y_LPARAM(tlv_p.lParam)))) },

// Concerns MDI child windows, when one is activated, moved or sized.
#define ON_WM_CHILDACTIVATE()                                                                                \
    { WM_CHILDACTIVATE, 0, 0, 0, 0, TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(), OnChildActivate)()) },

// Only the event code in the low word of wParam is passed on, not the child identifier in the high
// word. lParam stays raw because its meaning depends on the event: the child's window handle for
// WM_CREATE and WM_DESTROY, cursor coordinates for a button press.
#define ON_WM_PARENTNOTIFY()                                                                                 \
    { WM_PARENTNOTIFY, 0, 0, 0, 0,                                                                           \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT, LPARAM), OnParentNotify)(                        \
            UINT(LOWORD(tlv_p.wParam)), tlv_p.lParam)) },
