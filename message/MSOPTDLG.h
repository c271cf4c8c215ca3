// CMsgOptionsDlg, the modal "Message Options" dialog of a message window: the Delivery and Content
// pages behind a tab strip (dialog template 113). The message view's Options command fills it from
// the message and writes the Delivery page back on OK.
#pragma once

#include "controls/MULTIDLG.h"
#include "message/BASICDLG.h"
#include "message/CNTNTDLG.h"

class CMsgOptionsDlg : public CMultiDialog {
    DECLARE_DYNAMIC(CMsgOptionsDlg)
public:
    // pParentWnd may be null (the form passes none).
    explicit CMsgOptionsDlg(CWnd* pParentWnd = nullptr);

    CBasicDlgPg m_dpBasic; // "Delivery"
    CContentDlgPg m_dpContent; // "Content"

    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The host's initialisation, the dialog centred, then the Delivery and Content pages.
    BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()
};
