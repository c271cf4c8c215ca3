// CRenameDlg, the "Rename Folder" dialog of the store browser: one name, which cannot be confirmed while
// it is empty.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

// File > Rename... on pobj (a folder or an address-book container): its PR_DISPLAY_NAME in the
// rename dialog, written back with SetProps alone when the dialog ends with OK. A failure to read
// or write the name, a refused value included, is reported with "The object cannot be renamed."
// and the object's own reason.
void RenameObject(IMAPIProp* pobj);

class CRenameDlg : public CDialog {
public:
    explicit CRenameDlg(CWnd* pParent = nullptr);
    ~CRenameDlg() override = default;

    // The name, exchanged with the edit 1064; empty after construction.
    CString m_strName;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // OK is enabled only while the name edit holds text.
    afx_msg void OnChangeName();

    DECLARE_MESSAGE_MAP()
};
