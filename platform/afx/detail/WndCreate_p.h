// The class library's side of window creation: the object that the next new window is attached
// to before its first message (CWnd::CreateEx, dialogs).
#pragma once

class CWnd;

namespace tlv::afx::detail {

// The next window made by the windowing layer is attached to pWnd and subclassed with AfxWndProc.
void HookWindowCreate(CWnd* pWnd);
// Forgets pWnd when no window was made for it.
void UnhookWindowCreate(CWnd* pWnd);

} // namespace tlv::afx::detail
