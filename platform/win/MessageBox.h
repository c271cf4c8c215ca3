// MessageBox: a modal message with an icon and a row of buttons; it returns the id of the button
// the user pressed (IDOK, IDCANCEL, IDYES, ...). The owner is disabled while it is up and the
// application's other windows too, and its messages keep flowing through the layer's queue.
#pragma once

#include "win/DialogCodes.h"
#include "win/Types.h"

// Buttons.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
// Icons.
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0L
// The default button.
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
// Modality: whichever is given, the owner and the program's other windows take no input while
// the box is up, as with the layer's modal dialogs; MB_SYSTEMMODAL also keeps the box on top.
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_MODEMASK 0x00003000L
#define MB_NOFOCUS 0x00008000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

// lpCaption NULL gives "Error". Returns 0 when the box cannot be made or a WM_QUIT ended it (the
// quit message is posted again for the outer loop).
int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

namespace tlv::win {

// For tests and automation: presses the button with that id (IDOK, IDNO, ...) of the message box
// hwndBox, the window the modal hook gets. FALSE when hwndBox is no message box or has no such button.
BOOL PressMessageBoxButton(HWND hwndBox, int id);

} // namespace tlv::win
