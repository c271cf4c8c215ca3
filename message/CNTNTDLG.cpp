// CContentDlgPg: the Content page's conversion list, filled from the string table once, and its
// exchange with the controls.
#include "message/CNTNTDLG.h"

#include "resource.h"

// Fills the conversion list on the first data exchange and then moves the conversion choice and
// the prohibition boxes between members and controls. The filling sits in the exchange routine
// because the list's window can be reached there through pDX. The m_bInitialized flag separates
// that one-time step from the exchange that runs on every call.
IMPLEMENT_DYNAMIC(CContentDlgPg, CDialogPage)

CContentDlgPg::CContentDlgPg()
    : CDialogPage(IDS_CONTENTPAGE, IDD_CONTENTPAGE)
{
}

void CContentDlgPg::DoDataExchange(CDataExchange* pDX)
{
    // Filling has to come before DDX_CBIndex below, since an index can only be selected once its
    // entry exists. Without the flag a later exchange would add every string a second time.
    if (!m_bInitialized) {
        HWND hwndList = pDX->PrepareCtrl(IDC_CONVERSION);
        // The strings run in list order, so that an entry's index is its conversion.
        for (UINT nID = IDS_CONVERSION_NONE; nID <= IDS_CONVERSION_VIDEOTEX_TELETEX; ++nID) {
            CString str;
            if (!str.LoadString(nID)) {
                TRACE("Warning: failed to load string %d\n", int(nID));
                continue;
            }
            ::SendMessage(hwndList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(str)));
        }
        m_bInitialized = TRUE;
    }
    DDX_CBIndex(pDX, IDC_CONVERSION, m_nConversion);
    DDX_Check(pDX, IDC_NOCONVERSION, m_bNoConversion);
    DDX_Check(pDX, IDC_NODATALOSS, m_bNoDataLoss);
    DDX_Check(pDX, IDC_NODLEXPANSION, m_bNoDLExpansion);
    DDX_Check(pDX, IDC_NOREDIRECTION, m_bNoRedirection);
    DDX_Check(pDX, IDC_NOREDIRECTION, m_bNoExpansion);
}

void CContentDlgPg::AssertValid() const
{
    CDialogPage::AssertValid();
    ASSERT(m_nIDTemplate == IDD_CONTENTPAGE);
}

void CContentDlgPg::Dump(CDumpContext& dc) const
{
    CDialogPage::Dump(dc);
    dc << "\ninitialized = " << m_bInitialized << ", conversion = " << m_nConversion << ", prohibitions:"
       << " conversion " << m_bNoConversion << ", data loss " << m_bNoDataLoss << ", DL expansion "
       << m_bNoDLExpansion << ", redirection " << m_bNoRedirection << ", expansion " << m_bNoExpansion
       << "\n";
}
