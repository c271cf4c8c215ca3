// The handle of a possibly null window object, for the class library's own code: the public
// GetSafeHwnd serves callers that call it through a null pointer, which the library never does.
#pragma once

#include "afx/Wnd.h"

namespace tlv::afx::detail {

inline HWND HwndOf(const CWnd* pWnd)
{
    return pWnd ? pWnd->m_hWnd : nullptr;
}

} // namespace tlv::afx::detail
