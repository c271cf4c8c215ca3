// The clipboard for text, over the system's clipboard: open it, empty it, put text in as a global
// memory block of CF_TEXT (UTF-8, "\r\n" line ends, NUL-terminated), read it back the same way.
#pragma once

#include "win/Types.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_OEMTEXT 7
#define CF_UNICODETEXT 13

// Opens the clipboard for hWndNewOwner (NULL: the task); FALSE while another window has it open.
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
// Clears the clipboard and makes the opener its owner; the clipboard must be open.
BOOL EmptyClipboard();
// Hands hMem over to the clipboard (the caller must not free it afterwards) and returns it; NULL
// when the clipboard is not open or the format is not text. Text is read up to its NUL.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// A block the clipboard owns, valid until the clipboard is closed or emptied; NULL when the
// clipboard is not open or holds no text.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
