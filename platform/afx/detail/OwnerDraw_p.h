// Reflection of the parent's owner-draw requests (WM_DRAWITEM and the like) to a control's
// DrawItem, MeasureItem, CompareItem and DeleteItem overridables, shared by the list and combo boxes.
#pragma once

#include "afx/Wnd.h"

namespace tlv::afx::detail {

// Calls the overridable that answers an owner-draw message, stores its result in *pResult (TRUE
// for all but WM_COMPAREITEM) and gives true; gives false for any other message.
template<class Control> bool ReflectOwnerDraw(Control& control, UINT message, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = TRUE;
    switch (message) {
    case WM_DRAWITEM:
        control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    case WM_COMPAREITEM:
        lResult = control.CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case WM_DELETEITEM:
        control.DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    default:
        return false;
    }
    if (pResult)
        *pResult = lResult;
    return true;
}

} // namespace tlv::afx::detail
