// CCommonDialog: the base of the file, font and print dialog classes, which run a dialog of the
// windowing layer or the toolkit instead of a template of the program.
#pragma once

#include "afx/Dialog.h"

class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd);

protected:
    // The window that owns the dialog: the parent given, else the main window.
    HWND OwnerHwnd() const;
};
