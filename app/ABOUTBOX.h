// The About box (Help > About Telvane...), with the logo, the version and the logged-on user's
// identity as the address book knows it, and the splash window that covers start-up.
#pragma once

#include "afx/Afx.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* pParent = nullptr);
    ~CAboutDlg() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Fills the Name line with the user's display name and the Email line with "TYPE:address".
    // Each failure of the identity's lookup is traced and leaves both lines as they are (empty);
    // without an identity from the logon nothing is asked of the subsystem.
    void SetUserIdentity();

    CBitmapButton m_bbLogo;

    DECLARE_MESSAGE_MAP()
};

class CSplashWnd : public CDialog {
public:
    CSplashWnd();
    ~CSplashWnd() override;

    // Creates the splash as a modeless dialog owned by pParent, not yet shown; FALSE (traced)
    // when it cannot be made. Its owner shows, updates and destroys it.
    BOOL Create(CWnd* pParent);

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    CBitmapButton m_bbLogo;

    DECLARE_MESSAGE_MAP()
};
