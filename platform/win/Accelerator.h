// Accelerator tables: HACCEL handles over a list of (flags, key, command) entries, built by hand or from
// an accelerator resource. Translating key messages through them is the message loop's work.
#pragma once

#include "win/Types.h"
#include "win/WindowTypes.h"

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
    BYTE fVirt; // FVIRTKEY and the modifier flags
    WORD key; // a virtual-key code with FVIRTKEY, else a character code
    WORD cmd; // the command id sent as WM_COMMAND
};
using LPACCEL = ACCEL*;

// Copies the cAccel entries into a new table. NULL when cAccel is not positive.
HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel);

// Copies up to cAccelEntries entries out and returns the count copied; with a null buffer returns the
// table's size. 0 for an invalid handle.
int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);

BOOL DestroyAcceleratorTable(HACCEL hAccel);

// Looks a key message up in the table: WM_KEYDOWN and WM_SYSKEYDOWN against the virtual-key entries
// with the modifiers held (Shift and Ctrl from the key state, Alt from the message's context bit),
// WM_CHAR and WM_SYSCHAR against the character entries. On a match sends hWnd WM_COMMAND with the
// command in the low word and 1 in the high word, and returns TRUE; otherwise FALSE. When hWnd's menu
// holds an item with the command, hWnd first gets WM_INITMENU and WM_INITMENUPOPUP for the popups
// holding it, and a grayed or disabled item sends nothing (TRUE still: the key was an accelerator).
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, const MSG* lpMsg);

// Builds a table from accelerator resource lpTableName; NULL when missing or malformed. The table lives
// until DestroyAcceleratorTable (loading the same resource again gives the same table).
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpTableName);
