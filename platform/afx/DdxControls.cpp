// The DDX_ functions for texts, check boxes, radio groups, list and combo boxes and control objects: they
// cannot fail on bad input, so they show no messages.
#include "afx/DataExchange.h"

#include "afx/Diagnostics.h"
#include "afx/Exceptions.h"

namespace {

// Copies values between members and controls in the direction m_bSaveAndValidate gives: control to
// member when set, member to control otherwise. The control comes from the CDataExchange, which
// also records it as the one a later Fail would focus. List and combo box indexes share one helper
// that is told which messages to send, and radio groups share one walk over sibling windows.
// DDX_Control ignores the direction and attaches its object just once.
CString TextOf(HWND hWnd)
{
    CString text;
    CWnd::FromHandle(hWnd)->GetWindowText(text);
    return text;
}

// The radio buttons of the group that starts at hWndFirst, in tab order.
template<typename F> void ForEachRadioInGroup(HWND hWndFirst, F f)
{
    // Counts radio buttons only, so siblings radio, static, radio get indexes 0 and 1 for the two
    // buttons.
    int nIndex = 0;
    for (HWND hWnd = hWndFirst; hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
        // The first button carries WS_GROUP itself and is exempt; the next sibling with the style
        // starts another group.
        if (hWnd != hWndFirst && (::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_GROUP))
            break;
        if (::SendMessage(hWnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            f(hWnd, nIndex++);
    }
}

// A list or combo box's selected index, read with getMsg and set with setMsg.
void ExchangeSelection(CDataExchange* pDX, int nIDC, int& index, UINT getMsg, UINT setMsg)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    // LB_ERR and CB_ERR are -1, so "no selection" reads back as -1, and sending -1 clears the
    // selection.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(hWndCtrl, getMsg, 0, 0));
    else
        ::SendMessage(hWndCtrl, setMsg, static_cast<WPARAM>(index), 0);
}

} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    // Marks the control as an edit, which DDV_MaxChars relies on when it limits the text while
    // loading.
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = TextOf(hWndCtrl);
    else
        ::SetWindowText(hWndCtrl, value);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessage(hWndCtrl, BM_GETCHECK, 0, 0));
        ASSERT(value >= 0 && value <= 2);
    } else {
        // value is a reference, so an out-of-range 5 becomes 0 in the caller's member as well as
        // in the control.
        if (value < 0 || value > 2) {
            TRACE("Warning: check box value %d out of range\n", value);
            value = 0;
        }
        ::SendMessage(hWndCtrl, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWndFirst = pDX->PrepareCtrl(nIDC);
    ASSERT(::GetWindowLongPtr(hWndFirst, GWL_STYLE) & WS_GROUP);
    // Also serves as "none found yet" in the walk below, so the first checked button wins.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    ForEachRadioInGroup(hWndFirst, [&](HWND hWnd, int nIndex) {
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(hWnd, BM_GETCHECK, 0, 0) != BST_UNCHECKED && value == -1)
                value = nIndex;
        } else {
            ::SendMessage(hWnd, BM_SETCHECK, nIndex == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    });
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeSelection(pDX, nIDC, index, LB_GETCURSEL, LB_SETCURSEL);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeSelection(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        auto nIndex = static_cast<int>(::SendMessage(hWndCtrl, LB_GETCURSEL, 0, 0));
        if (nIndex == LB_ERR) {
            value.Empty();
            return;
        }
        // The length excludes the terminating null that LB_GETTEXT writes after the text.
        auto nLen = static_cast<int>(::SendMessage(hWndCtrl, LB_GETTEXTLEN, static_cast<WPARAM>(nIndex), 0));
        ::SendMessage(hWndCtrl, LB_GETTEXT, static_cast<WPARAM>(nIndex),
            reinterpret_cast<LPARAM>(value.GetBufferSetLength(nLen)));
        value.ReleaseBuffer(nLen);
    } else if (::SendMessage(hWndCtrl, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value)))
        == LB_ERR) {
        ::SendMessage(hWndCtrl, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // UpdateData may run many times; a control that is already attached is left alone, and the
    // last prepared control stays unchanged.
    if (rControl.m_hWnd != nullptr)
        return;
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hWndCtrl)) {
        ASSERT(FALSE); // the control already has an object
        AfxThrowNotSupportedException();
    }
}
