// The help window: HtmlHelp shows a page of an HTML guide kept on the user's disk in the one help
// window of the process, with Contents, Back and Forward. Nothing is ever fetched from a network.
#pragma once

#include "win/Messages.h"
#include "win/WindowTypes.h"

// HtmlHelp commands.
#define HH_DISPLAY_TOPIC 0x0000 // pszFile: "folder/page.html" or "folder/page.html#anchor"
#define HH_CLOSE_ALL 0x0012 // destroys the help window

// The help window's class.
#define HELPVIEWER_CLASS "TlvHelpViewer"

// Messages the help window answers.
// The page shown: its path, then "#anchor" when there is one, copied as WM_GETTEXT does (wParam
// the buffer's size in bytes, lParam the buffer); returns the bytes copied.
#define HVM_GETSOURCE (WM_USER + 0x0101)
// The status line's text (a refused link, the target of the link under the pointer); as above.
#define HVM_GETSTATUS (WM_USER + 0x0102)
// Contents (index.html of the guide's folder), Back and Forward; each returns TRUE when it moved.
#define HVM_HOME (WM_USER + 0x0103)
#define HVM_BACK (WM_USER + 0x0104)
#define HVM_FORWARD (WM_USER + 0x0105)

// HH_DISPLAY_TOPIC: makes the help window the first time (later calls reuse it, also after the
// user closed it, which only hides it), shows and activates it and shows the page; the page's
// folder is the guide, whose pages alone the window follows links to and loads images and style
// sheets from. Returns the help window, or NULL with ERROR_FILE_NOT_FOUND when the page does not
// exist (the window, if any, is left as it was). HH_CLOSE_ALL destroys the window and returns NULL.
// hwndCaller and dwData are not used.
HWND HtmlHelp(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData);
