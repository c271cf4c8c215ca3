// Dialog data exchange: CDataExchange and the DDX_ functions that move values between a dialog's
// members and its controls, and the DDV_ functions that validate them. A failed conversion or
// validation tells the user, puts the focus back on the control and throws CUserException, which
// UpdateData turns into FALSE.
#pragma once

#include "afx/String.h"
#include "afx/Wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate; // TRUE: controls to members (and validate); FALSE: members to controls
    CWnd* m_pDlgWnd; // the dialog (or form) whose controls are exchanged

    // The control nIDC, remembered as the one a later Fail puts the focus on. A missing control is
    // a programming error (asserted) and throws CNotSupportedException.
    HWND PrepareCtrl(int nIDC);
    // The same for an edit control: Fail also selects its text.
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus on the last prepared control and throws CUserException.
    [[noreturn]] void Fail();

    UINT m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

// Edit texts: a string as it is; numbers in decimal, with a message and Fail for text that is not
// a number of the type (or does not fit it).
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value); // also LONG
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value); // also DWORD
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value);
// A check box: 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A group of radio buttons starting at nIDC (the group's first button, WS_GROUP): the index of
// the checked one, -1 when none is; storing -1 unchecks all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// The selected index of a list box or combo box; -1 for none.
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// The selected item's text of a list box; storing selects the first item starting with the text
// (none when there is no such item).
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
// Subclasses control nIDC with rControl the first time (a control object for a dialog item).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Saving: a text longer than nChars fails. Loading: limits the last edit control to nChars.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
// Saving: a value outside minVal..maxVal fails.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
