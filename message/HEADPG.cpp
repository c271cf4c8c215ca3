// CHeadingPage: the heading fields' exchange with their controls.
#include "message/HEADPG.h"

#include "resource.h"

// Carries the five heading fields as plain text between the page's string members and its edit
// controls, without parsing or checking them.
CHeadingPage::CHeadingPage()
    : CDialogPage(IDS_HEADINGPAGE, IDD_HEADINGPAGE)
{
}

void CHeadingPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_CC, m_strCc);
    DDX_Text(pDX, IDC_DATE, m_strDate);
    DDX_Text(pDX, IDC_FROM, m_strFrom);
    DDX_Text(pDX, IDC_SUBJECT, m_strSubject);
    DDX_Text(pDX, IDC_TO, m_strTo);
}
