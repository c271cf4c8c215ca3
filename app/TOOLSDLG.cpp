// CToolsDlg: the customize-toolbar dialog on its template.
#include "app/TOOLSDLG.h"

#include "resource.h"

CToolsDlg::CToolsDlg(CWnd* pParent)
    : CDialog(IDD_CUSTOMIZETOOLBAR, pParent)
{
}
