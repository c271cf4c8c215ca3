// The Trace Options dialog: fills the check list from the tag table, checks or clears every item,
// and on OK maps each item back to its tag by name, applies and saves the choice.
#include "diagnostics/TRACEDLG.h"

#include "resource.h"

BEGIN_MESSAGE_MAP(CTraceDialog, CDialog)
ON_BN_CLICKED(IDC_SETALL, OnSetAll)
ON_BN_CLICKED(IDC_CLEARALL, OnClearAll)
END_MESSAGE_MAP()

CTraceDialog::CTraceDialog(CWnd* pParent)
    : CDialog(IDD_TRACEOPTIONS, pParent)
{
}

CTraceDialog::~CTraceDialog() = default;

void CTraceDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CTraceDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    VERIFY(m_chklst.SubclassDlgItem(IDC_TAGLIST, this));
    m_chklst.SetItemHeight(0, CCheckList::cyItem);
    m_chklst.ResetContent();
    ASSERT(m_pti != nullptr);
    for (int i = 0; m_pti && i < cTraceTags; ++i) {
        // The list sorts: the state goes to the index the name landed at, and moves with it.
        const int nIndex = m_chklst.AddString(m_pti[i].m_szName);
        if (nIndex >= 0 && m_pti[i].m_fOn)
            m_chklst.SetCheck(nIndex, 1);
    }
    m_chklst.SetCurSel(0);
    return TRUE;
}

void CTraceDialog::OnSetAll()
{
    for (int i = 0; i < m_chklst.GetCount(); ++i)
        m_chklst.SetCheck(i, 1);
}

void CTraceDialog::OnClearAll()
{
    for (int i = 0; i < m_chklst.GetCount(); ++i)
        m_chklst.SetCheck(i, 0);
}

void CTraceDialog::OnOK()
{
    char szOpts[cTraceTags + 1];
    for (int i = 0; i < cTraceTags; ++i) {
        // The whole name, not a prefix: a tag whose name began another's would find the wrong item.
        const int nIndex = m_chklst.FindStringExact(-1, m_pti[i].m_szName);
        if (nIndex != LB_ERR)
            m_pti[i].m_fOn = m_chklst.GetCheck(nIndex) ? TRUE : FALSE;
        szOpts[i] = m_pti[i].m_fOn ? '1' : '0';
    }
    szOpts[cTraceTags] = '\0';
    AfxGetApp()->WriteProfileString(szDbgSection, szDbgTraceOpts, szOpts);
    EndDialog(IDOK);
}

void CTraceDialog::AssertValid() const
{
    CDialog::AssertValid();
    if (m_chklst.m_hWnd)
        m_chklst.AssertValid();
}

void CTraceDialog::Dump(CDumpContext& dc) const
{
    CDialog::Dump(dc);
    dc << "\nm_pti = " << static_cast<const void*>(m_pti) << "\n";
}

void DoTraceOptions()
{
    CTraceDialog dlg(nullptr);
    dlg.m_pti = s_atiTags;
    dlg.DoModal();
}
