// CToolsDlg: the "Customize Toolbar" dialog (template 131). Its lists and buttons are shown but do
// nothing; Close ends it. No menu or accelerator issues the command that opens it.
#pragma once

#include "afx/Afx.h"

class CToolsDlg : public CDialog {
public:
    explicit CToolsDlg(CWnd* pParent = nullptr);
};
