// The name-resolution dialog and its hook.
#include "mapiui/detail/ResolveNameDialog_p.h"

#include "mapiui/detail/ChooseNamesDialog_p.h"
#include "mapiui/detail/Controls_p.h"
#include "mapiui/detail/NewEntryDialog_p.h"
#include "resource.h"

namespace tlv::mapiui {

// Lets the user settle which address-book entry a name stands for, and gives that entry back as
// property values. ResolveNameDialog turns the candidate rows into recipients, runs the dialog
// modally and converts the chosen one. Picking a candidate, making a new entry and browsing each
// fill m_chosen before EndDialog(IDOK), so Chosen has meaning only after IDOK. A handler that is
// cancelled or fails returns without ending the dialog, and the user can try another way.
BEGIN_MESSAGE_MAP(CResolveNameDialog, CMapiDialog)
ON_BN_CLICKED(IDC_MAPI_NEWENTRY, OnNewEntry)
ON_BN_CLICKED(IDC_MAPI_BROWSE, OnBrowse)
ON_LBN_SELCHANGE(IDC_MAPI_CANDIDATES, OnSelChange)
ON_LBN_DBLCLK(IDC_MAPI_CANDIDATES, OnOK)
END_MESSAGE_MAP()

CResolveNameDialog::CResolveNameDialog(HWND hWndParent, IAddrBook* lpAdrBook, std::string strName,
    std::string strNewEntryTitle, std::vector<SRecipient> candidates)
    : CMapiDialog(IDD_MAPI_RESOLVE, hWndParent)
    , m_lpAdrBook(lpAdrBook)
    , m_strName(std::move(strName))
    , m_strNewEntryTitle(std::move(strNewEntryTitle))
    , m_candidates(std::move(candidates))
{
}

BOOL CResolveNameDialog::OnInitDialog()
{
    CMapiDialog::OnInitDialog();
    bool fAmbiguous = !m_candidates.empty();
    SetItemText(IDC_MAPI_PROMPT, FormatText(fAmbiguous ? IDS_MAPI_AMBIGUOUS : IDS_MAPI_UNKNOWN, m_strName));
    HWND hList = Item(IDC_MAPI_CANDIDATES);
    // Each row carries its index in m_candidates as item data, which OnOK reads back, so a row's
    // position need not match the vector.
    for (std::size_t i = 0; i < m_candidates.size(); ++i)
        ListAdd(hList, m_candidates[i].Label(), static_cast<LPARAM>(i));
    if (fAmbiguous) {
        ListSelectOnly(hList, 0);
        FocusItem(IDC_MAPI_CANDIDATES);
    } else {
        EnableItem(IDC_MAPI_CANDIDATES, false);
        EnableItem(IDOK, false);
        // With nothing to pick, Enter makes a new entry.
        ::SendMessage(m_hWnd, DM_SETDEFID, IDC_MAPI_NEWENTRY, 0);
        FocusItem(IDC_MAPI_NEWENTRY);
    }
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
    // first control.
    return FALSE;
}

void CResolveNameDialog::OnSelChange()
{
    EnableItem(IDOK, !ListSelection(Item(IDC_MAPI_CANDIDATES)).empty());
}

void CResolveNameDialog::OnOK()
{
    HWND hList = Item(IDC_MAPI_CANDIDATES);
    std::vector<int> sel = ListSelection(hList);
    if (m_candidates.empty()) {
        OnNewEntry();
        return;
    }
    if (sel.empty())
        return;
    auto index = static_cast<std::size_t>(ListData(hList, sel.front()));
    // A negative item value becomes a huge std::size_t in the cast, so this one test rejects both
    // ends.
    if (index >= m_candidates.size())
        return;
    m_chosen = m_candidates[index];
    EndDialog(IDOK);
}

void CResolveNameDialog::OnNewEntry()
{
    CFocusKeeper keep;
    std::vector<BYTE> newId;
    if (FAILED(RunNewEntry(m_lpAdrBook, m_hWnd, {}, m_strNewEntryTitle, m_strName, newId)))
        return;
    // RunNewEntry yields only an identifier; the values RecipientToValues needs are read back from
    // the address book.
    if (FAILED(ReadEntry(m_lpAdrBook, newId, m_chosen)))
        return;
    EndDialog(IDOK);
}

void CResolveNameDialog::OnBrowse()
{
    CFocusKeeper keep;
    SChooseNamesRequest request;
    request.wellTitles = { LoadText(IDS_MAPI_TO) };
    request.wellTypes = { MAPI_TO };
    request.strNewEntryTitle = m_strNewEntryTitle;
    CChooseNamesDialog dlg(m_hWnd, m_lpAdrBook, request, {});
    if (dlg.DoModal() != IDOK)
        return;
    std::vector<SRecipient> chosen = dlg.Result();
    if (chosen.empty())
        return;
    // The well may hold several recipients, but one name resolves to one entry, so the first is
    // taken.
    m_chosen = chosen.front();
    EndDialog(IDOK);
}

HRESULT ResolveNameDialog(IAddrBook* lpAdrBook, ULONG_PTR ulUIParam, LPCSTR lpszNewEntryTitle,
    const ADRENTRY& entry, LPSRowSet lpCandidates, ULONG* lpcValues, LPSPropValue* lppProps)
{
    if (!lpcValues || !lppProps)
        return MAPI_E_INVALID_PARAMETER;
    std::vector<SRecipient> candidates;
    for (ULONG i = 0; lpCandidates && i < lpCandidates->cRows; ++i)
        candidates.push_back(
            RecipientFromValues(lpCandidates->aRow[i].cValues, lpCandidates->aRow[i].lpProps));
    std::string name = StringValue(entry.cValues, entry.rgPropVals, PR_DISPLAY_NAME);
    CResolveNameDialog dlg(reinterpret_cast<HWND>(ulUIParam), lpAdrBook, name,
        lpszNewEntryTitle ? lpszNewEntryTitle : "", std::move(candidates));
    if (HRESULT hr = HrFromModal(dlg.DoModal()); hr != S_OK)
        return hr;
    // The recipient keeps its own type; the chosen entry gives the rest.
    return RecipientToValues(dlg.Chosen(), false, lpcValues, lppProps);
}

} // namespace tlv::mapiui
