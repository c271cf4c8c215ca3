// CTableDlg: the "Configure Table" dialog, which moves column names between the available and the
// current list and orders the current one; and the pane's side of the protocol around it.
#include "controls/TABLEDLG.h"

#include "resource.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Lets the user split a set of columns into shown and not shown, and order the shown ones. A pane
// calls FillColumnChoice, runs the dialog, and passes the resulting ids to ApplyColumnChoice.
// While the dialog is open the list boxes hold just texts, so DoDataExchange records every id in
// m_anIDTotal on the way in and IDOfText uses that record to turn texts back into ids on the way
// out. The button handlers edit the lists and then refresh which buttons are enabled.
IMPLEMENT_DYNAMIC(CTableDlg, CDialog)

BEGIN_MESSAGE_MAP(CTableDlg, CDialog)
ON_LBN_SELCHANGE(IDC_AVAILABLE, OnSelchangeAvailable)
ON_LBN_SELCHANGE(IDC_CURRENT, OnSelchangeCurrent)
ON_LBN_DBLCLK(IDC_AVAILABLE, OnClickedAdd)
ON_LBN_DBLCLK(IDC_CURRENT, OnClickedRemove)
ON_BN_CLICKED(IDC_ADD, OnClickedAdd)
ON_BN_CLICKED(IDC_REMOVE, OnClickedRemove)
ON_BN_CLICKED(IDC_MOVEUP, OnClickedMoveup)
ON_BN_CLICKED(IDC_MOVEDOWN, OnClickedMovedown)
END_MESSAGE_MAP()

namespace {
// The size of the id arrays, including the ending 0, which leaves room for 39 ids.
constexpr int kMaxIDs = 40;
} // namespace

CTableDlg::CTableDlg(CWnd* pParent)
    : CDialog(IDD_TABLEDLG, pParent)
{
    // A leading 0 means an empty list, so a dialog that nobody filled opens with both lists empty.
    std::memset(m_anIDAvail, 0, sizeof m_anIDAvail);
    std::memset(m_anIDCurr, 0, sizeof m_anIDCurr);
    std::memset(m_anIDTotal, 0, sizeof m_anIDTotal);
}

CListBox* CTableDlg::ListBox(int nID)
{
    return nID == IDC_AVAILABLE ? &m_lbAvail : &m_lbCurr;
}

// Compares loaded strings, so two columns whose names read the same would both map to the first
// id; names must be distinct.
UINT CTableDlg::IDOfText(const CString& strText) const
{
    for (int i = 0; i < kMaxIDs && m_anIDTotal[i] != 0; ++i) {
        CString strName;
        strName.LoadString(m_anIDTotal[i]);
        if (strName == strText)
            return m_anIDTotal[i];
    }
    ASSERT(FALSE);
    return 0;
}

void CTableDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The list boxes are attached before either direction of the exchange, as both work through
    // these members.
    DDX_Control(pDX, IDC_AVAILABLE, m_lbAvail);
    DDX_Control(pDX, IDC_CURRENT, m_lbCurr);
    CListBox* pAvail = ListBox(IDC_AVAILABLE);
    CListBox* pCurr = ListBox(IDC_CURRENT);
    ASSERT(pAvail && pCurr);
    if (!pDX->m_bSaveAndValidate) {
        int cTotal = 0;
        pAvail->ResetContent();
        pCurr->ResetContent();
        for (auto [anID, pList] : { std::pair { m_anIDAvail, pAvail }, std::pair { m_anIDCurr, pCurr } }) {
            for (int i = 0; i < kMaxIDs && anID[i] != 0; ++i) {
                ASSERT(cTotal < kMaxIDs - 1);
                // The limit counts both lists together, because they share m_anIDTotal and its
                // last slot is needed for the 0.
                if (cTotal >= kMaxIDs - 1)
                    break;
                CString strName;
                strName.LoadString(anID[i]);
                pList->AddString(strName);
                m_anIDTotal[cTotal++] = anID[i];
            }
        }
        m_anIDTotal[cTotal] = 0;
        return;
    }
    // The pair holds the array as a pointer, so writing through anID fills the dialog's own
    // member. Items are read top to bottom, which is how the user's order reaches the caller.
    for (auto [anID, pList] : { std::pair { m_anIDAvail, pAvail }, std::pair { m_anIDCurr, pCurr } }) {
        const int cItems = std::min(pList->GetCount(), kMaxIDs - 1);
        for (int i = 0; i < cItems; ++i) {
            CString strText;
            pList->GetText(i, strText);
            anID[i] = IDOfText(strText);
        }
        anID[cItems] = 0;
    }
}

BOOL CTableDlg::OnInitDialog()
{
    // The base call runs the first data exchange, which attaches and fills the lists; the enabling
    // below needs them in that state.
    CDialog::OnInitDialog();
    CenterWindow();
    EnableAvailable();
    EnableCurrent();
    return TRUE;
}

void CTableDlg::EnableControl(int nID, BOOL bEnable)
{
    CWnd* pCtl = GetDlgItem(nID);
    if (!pCtl)
        return;
    // A disabled window that kept the focus would leave the dialog without keyboard input.
    if (!bEnable && ::GetFocus() == pCtl->m_hWnd) {
        CWnd* pNext = GetNextDlgTabItem(pCtl);
        ASSERT(pNext && pNext != pCtl);
        if (pNext)
            GotoDlgCtrl(pNext);
    }
    pCtl->EnableWindow(bEnable);
}

void CTableDlg::EnableAvailable()
{
    EnableControl(IDC_ADD, ListBox(IDC_AVAILABLE)->GetCurSel() != LB_ERR);
}

void CTableDlg::EnableCurrent()
{
    CListBox* pCurr = ListBox(IDC_CURRENT);
    const int cItems = pCurr->GetCount();
    const int iSel = pCurr->GetCurSel();
    EnableControl(IDOK, cItems > 0);
    EnableControl(IDC_REMOVE, iSel != LB_ERR);
    EnableControl(IDC_MOVEUP, iSel != LB_ERR && iSel >= 1);
    // LB_ERR is -1 and would pass the second test in any non-empty list, hence the explicit check.
    // With three items and the last one selected, up is enabled and down is not.
    EnableControl(IDC_MOVEDOWN, iSel != LB_ERR && iSel < cItems - 1);
}

void CTableDlg::OnSelchangeAvailable()
{
    EnableAvailable();
}

void CTableDlg::OnSelchangeCurrent()
{
    EnableCurrent();
}

void CTableDlg::OnClickedAdd()
{
    CListBox* pAvail = ListBox(IDC_AVAILABLE);
    const int iSel = pAvail->GetCurSel();
    if (iSel != LB_ERR) {
        CString strText;
        pAvail->GetText(iSel, strText);
        pAvail->DeleteString(UINT(iSel));
        ListBox(IDC_CURRENT)->AddString(strText);
    }
    // The deleted item took the selection with it, so Add goes grey until another is picked, while
    // the longer current list can enable OK.
    EnableAvailable();
    EnableCurrent();
}

void CTableDlg::OnClickedRemove()
{
    CListBox* pCurr = ListBox(IDC_CURRENT);
    const int iSel = pCurr->GetCurSel();
    if (iSel != LB_ERR) {
        CString strText;
        pCurr->GetText(iSel, strText);
        pCurr->DeleteString(UINT(iSel));
        ListBox(IDC_AVAILABLE)->AddString(strText);
    }
    // Taking out the last current column disables OK, so the user cannot confirm an empty choice.
    EnableAvailable();
    EnableCurrent();
}

void CTableDlg::OnClickedMoveup()
{
    CListBox* pCurr = ListBox(IDC_CURRENT);
    const int iSel = pCurr->GetCurSel();
    if (iSel != LB_ERR && iSel > 0) {
        CString strText;
        pCurr->GetText(iSel, strText);
        pCurr->DeleteString(UINT(iSel));
        // With A, B, C and C selected, deleting and inserting at 1 gives A, C, B. The selection is
        // set again because the deletion dropped it, and since that sends no LBN_SELCHANGE, the
        // buttons are refreshed by hand below.
        pCurr->InsertString(iSel - 1, strText);
        pCurr->SetCurSel(iSel - 1);
    }
    EnableCurrent();
}

void CTableDlg::OnClickedMovedown()
{
    CListBox* pCurr = ListBox(IDC_CURRENT);
    const int iSel = pCurr->GetCurSel();
    if (iSel != LB_ERR && iSel < pCurr->GetCount() - 1) {
        CString strText;
        pCurr->GetText(iSel, strText);
        pCurr->DeleteString(UINT(iSel));
        // The index counts positions after the deletion: moving A in A, B, C leaves B, C, and
        // inserting at 1 gives B, A, C.
        pCurr->InsertString(iSel + 1, strText);
        pCurr->SetCurSel(iSel + 1);
    }
    EnableCurrent();
}

// Matches columns by name id. Standard ids 1, 2, 3 with 3, 1 shown give available 2 and current 3,
// 1. Each list is cut at 39 ids to leave room for its ending 0.
void FillColumnChoice(
    CTableDlg& dlg, const SColumnDesc* acdStd, int cStd, const SColumnDesc* acdCurr, int cCurr)
{
    int cAvail = 0;
    for (int i = 0; i < cStd; ++i) {
        bool fShown = false;
        for (int j = 0; j < cCurr && !fShown; ++j)
            fShown = acdCurr[j].m_nIDName == acdStd[i].m_nIDName;
        if (!fShown && cAvail < 39)
            dlg.m_anIDAvail[cAvail++] = acdStd[i].m_nIDName;
    }
    dlg.m_anIDAvail[cAvail] = 0;
    int i = 0;
    for (; i < cCurr && i < 39; ++i)
        dlg.m_anIDCurr[i] = acdCurr[i].m_nIDName;
    dlg.m_anIDCurr[i] = 0;
}

int ApplyColumnChoice(
    const UINT* anIDCurr, const SColumnDesc* acdStd, int cStd, SColumnDesc* acdCurr, int cCurr)
{
    // acdCurr is overwritten from the front while its old entries are still being looked up, so
    // the search needs a copy; swapping two columns would otherwise lose one.
    SColumnDesc acdOld[cColumnsMax];
    std::memcpy(acdOld, acdCurr, sizeof(SColumnDesc) * size_t(std::min(cCurr, cColumnsMax)));
    int cNew = 0;
    for (int i = 0; anIDCurr[i] != 0 && cNew < cColumnsMax; ++i) {
        const SColumnDesc* pcd = nullptr;
        for (int j = 0; j < cCurr && !pcd; ++j)
            if (acdOld[j].m_nIDName == anIDCurr[i])
                pcd = &acdOld[j];
        for (int j = 0; j < cStd && !pcd; ++j)
            if (acdStd[j].m_nIDName == anIDCurr[i])
                pcd = &acdStd[j];
        ASSERT(pcd != nullptr);
        // An id found in neither array is skipped in release builds, so the count returned can be
        // smaller than the number of ids.
        if (pcd)
            acdCurr[cNew++] = *pcd;
    }
    return cNew;
}
