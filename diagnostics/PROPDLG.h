// The Object Properties dialog: every property of one MAPI object by tag name, with the selected
// property's type and value, and Open... to inspect the object a binary property names.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

class CPropertiesDlg : public CDialog {
public:
    // Dialog template 110; pParent null: the main window owns it.
    explicit CPropertiesDlg(CWnd* pParent = nullptr);
    ~CPropertiesDlg() override;

    // The object inspected, set by the caller before DoModal; borrowed (no reference is added or
    // released). Null shows an empty list.
    IMAPIProp* m_pObj = nullptr;
    // The object's property list as the dialog opened, a MAPI buffer the dialog owns and frees
    // when its window is destroyed; the list box's lines are its tags, in its order.
    SPropTagArray* m_ppta = nullptr;

    // Once the window is up, its list has one line per tag of m_ppta.
    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // Reads the selected property from the object again and shows its type and value; Open... is
    // enabled only for a binary value.
    afx_msg void OnSelchangePropList();
    afx_msg void OnDestroy();
    // Opens the selected binary value as an entry identifier through the session and inspects
    // that object in a nested dialog; "MAPI could not open selected item." when it cannot.
    afx_msg void OnClickedOpen();

    DECLARE_MESSAGE_MAP()
};
