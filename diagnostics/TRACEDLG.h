// The Trace Options dialog: the trace tags by name in a check list, switched on OK and saved in
// the profile; and DoTraceOptions, which runs it on the live tag table.
#pragma once

#include "afx/Afx.h"
#include "controls/CHECKLST.h"
#include "diagnostics/TRACE.h"

class CTraceDialog : public CDialog {
public:
    // Dialog template 132; pParent null: the main window owns it.
    explicit CTraceDialog(CWnd* pParent = nullptr);
    ~CTraceDialog() override;

    CCheckList m_chklst; // bound to list box 1074, which sorts the names itself
    // The table edited, cTraceTags rows; set by the caller before DoModal. OK writes the states
    // into it and saves them as "Debug"/"TraceOpts"; Cancel changes nothing.
    STagInfo* m_pti = nullptr;

    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnSetAll();
    afx_msg void OnClearAll();

    DECLARE_MESSAGE_MAP()
};

// Runs the Trace Options dialog modally, with no parent, on s_atiTags.
void DoTraceOptions();
