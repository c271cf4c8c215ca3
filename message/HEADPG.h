// CHeadingPage, the message form's "Heading" page: From, Date, To, Cc and Subject, exchanged with
// the controls of dialog template 108 through the form.
#pragma once

#include "controls/DIALOGPG.h"

class CHeadingPage : public CDialogPage {
public:
    CHeadingPage();

    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strCc;
    CString m_strDate;
    CString m_strFrom;
    CString m_strSubject;
    CString m_strTo;
};
