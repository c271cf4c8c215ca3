// The class library's side of window creation: the object that the next new window is attached
// to before its first message (CWnd::CreateEx, dialogs).
#pragma once

#include "win/Win32.h"

class CWnd;

namespace tlv::afx::detail {

// The next window made by the windowing layer is attached to pWnd and subclassed with AfxWndProc.
void HookWindowCreate(CWnd* pWnd);
// Forgets pWnd when no window was made for it.
void UnhookWindowCreate(CWnd* pWnd);

// The dialog template lpszTemplateName of the resource module, null when there is none.
LPCDLGTEMPLATE LoadDialogTemplate(LPCSTR lpszTemplateName);
// Makes pWnd's modeless dialog window from lpTemplate, pWnd attached before the first message.
// A dialog that failed after its window was made has been destroyed and detached: FALSE.
BOOL CreateDialogWindow(CWnd* pWnd, LPCDLGTEMPLATE lpTemplate, CWnd* pParentWnd);

} // namespace tlv::afx::detail
