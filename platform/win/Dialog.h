// The dialog manager: dialog templates, the dialog class ("#32770") and its default procedure,
// modeless and modal dialogs, dialog units, the keyboard interface (IsDialogMessage) and the helpers
// that reach a dialog's controls by id.
#pragma once

#include "win/DialogCodes.h"
#include "win/WindowTypes.h"

#define WC_DIALOG "#32770"

// Dialog styles (the low bits of the template's style).
#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L

#define WM_NEXTDLGCTL 0x0028

using INT_PTR = LONG_PTR;
// Returns TRUE when it handled the message (the result then is DWLP_MSGRESULT, or the return value
// itself for WM_INITDIALOG, WM_CTLCOLOR*, WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM and
// WM_QUERYDRAGICON); FALSE leaves the message to the dialog manager's default processing.
using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// The dialog window's own bytes, reached with Get/SetWindowLongPtr.
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC ((int)sizeof(LRESULT))
#define DWLP_USER ((int)(DWLP_DLGPROC + sizeof(DLGPROC)))
#define DLGWINDOWEXTRA ((int)(DWLP_USER + sizeof(LONG_PTR)))

// The fixed parts of a dialog template; the variable parts (menu, class, caption, font; each item's
// class, text and creation data) follow as 16-bit words. Items start on 4-byte boundaries.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
using LPCDLGTEMPLATE = const DLGTEMPLATE*;
using LPDLGTEMPLATE = DLGTEMPLATE*;

// Creates a modeless dialog: the dialog window, then its controls in template order (which is their
// z-order and tab order), WM_SETFONT with the template's font to the dialog and every control, then
// WM_INITDIALOG (wParam: the control that gets the focus, lParam: dwInitParam); TRUE from it gives
// the focus to that control. Shown at the end when the template has WS_VISIBLE. NULL when the
// template cannot be read or a control cannot be created (unless DS_NOFAILCREATE).
HWND CreateDialogIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent,
    DLGPROC lpDialogFunc, LPARAM dwInitParam);
// The same from a dialog resource (RT_DIALOG) of hInstance.
HWND CreateDialogParam(
    HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Modal dialogs: the owner (the top-level window of hWndParent) is disabled while the dialog runs
// its own message loop; returns the EndDialog result, or -1 when the dialog could not be made.
INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE hDialogTemplate, HWND hWndParent,
    DLGPROC lpDialogFunc, LPARAM dwInitParam);
INT_PTR DialogBoxParam(
    HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
#define CreateDialog(hInstance, lpName, hWndParent, lpDialogFunc)                                            \
    CreateDialogParam(hInstance, lpName, hWndParent, lpDialogFunc, 0L)
#define CreateDialogIndirect(hInstance, lpTemplate, hWndParent, lpDialogFunc)                                \
    CreateDialogIndirectParam(hInstance, lpTemplate, hWndParent, lpDialogFunc, 0L)
#define DialogBox(hInstance, lpTemplate, hWndParent, lpDialogFunc)                                           \
    DialogBoxParam(hInstance, lpTemplate, hWndParent, lpDialogFunc, 0L)
#define DialogBoxIndirect(hInstance, lpTemplate, hWndParent, lpDialogFunc)                                   \
    DialogBoxIndirectParam(hInstance, lpTemplate, hWndParent, lpDialogFunc, 0L)

// Ends a modal dialog's loop with nResult (the window is destroyed when the loop returns); hides a
// modeless dialog. FALSE for a window that is not a dialog.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
// The dialog class's procedure: calls the DLGPROC, then does the default processing (focus, default
// button, WM_CLOSE as IDCANCEL, the dialog font).
LRESULT DefDlgProc(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
// Handles the dialog keyboard interface for lpMsg when it is meant for hDlg or one of its controls,
// dispatching it; TRUE when it did (the caller must not dispatch it again).
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg);

// Dialog units to pixels with the dialog's font (x * base width / 4, y * base height / 8).
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
// The base units of the system font: width in the low word, height in the high word.
LONG GetDialogBaseUnits();

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
// Reads a decimal number (leading blanks, a sign when bSigned); *lpTranslated (out, may be NULL)
// says whether the text was a number in range. 0 when it was not.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
// Checks nIDCheckButton and unchecks the other buttons with ids from nIDFirstButton to nIDLastButton.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
