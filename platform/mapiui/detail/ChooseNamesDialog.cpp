// Choose Names: containers, entries, wells, and the address list it hands back.
#include "mapiui/detail/ChooseNamesDialog_p.h"

#include "mapiui/detail/Controls_p.h"
#include "mapiui/detail/DetailsDialog_p.h"
#include "mapiui/detail/NewEntryDialog_p.h"
#include "resource.h"

#include <algorithm>

namespace tlv::mapiui {
namespace {

// Runs parallel to kWells and to m_wells: index i is the same well in all three, and wellTitles
// and wellTypes follow the same order.
const int kDestButtons[3] = { IDC_MAPI_DEST1, IDC_MAPI_DEST2, IDC_MAPI_DEST3 };
const int kWells[3] = { IDC_MAPI_WELL1, IDC_MAPI_WELL2, IDC_MAPI_WELL3 };

// Copies an entry identifier into a vector, so the caller may free the MAPI buffer straight
// afterwards. A zero size or null pointer gives an empty vector, which this dialog reads as "no
// entry".
std::vector<BYTE> EntryIdBytes(ULONG cb, LPENTRYID lpEntryID)
{
    if (!cb || !lpEntryID)
        return {};
    const auto* pb = reinterpret_cast<const BYTE*>(lpEntryID);
    return std::vector<BYTE>(pb, pb + cb);
}

} // namespace

BEGIN_MESSAGE_MAP(CChooseNamesDialog, CMapiDialog)
ON_CBN_SELCHANGE(IDC_MAPI_CONTAINER, OnContainerChange)
ON_EN_CHANGE(IDC_MAPI_FIND, OnFindChange)
ON_BN_CLICKED(IDC_MAPI_DEST1, OnDest1)
ON_BN_CLICKED(IDC_MAPI_DEST2, OnDest2)
ON_BN_CLICKED(IDC_MAPI_DEST3, OnDest3)
ON_LBN_DBLCLK(IDC_MAPI_ENTRIES, OnEntriesDblClk)
ON_LBN_SETFOCUS(IDC_MAPI_ENTRIES, OnEntriesFocus)
ON_LBN_SETFOCUS(IDC_MAPI_WELL1, OnWell1Focus)
ON_LBN_SETFOCUS(IDC_MAPI_WELL2, OnWell2Focus)
ON_LBN_SETFOCUS(IDC_MAPI_WELL3, OnWell3Focus)
ON_LBN_DBLCLK(IDC_MAPI_WELL1, OnWellDblClk)
ON_LBN_DBLCLK(IDC_MAPI_WELL2, OnWellDblClk)
ON_LBN_DBLCLK(IDC_MAPI_WELL3, OnWellDblClk)
ON_BN_CLICKED(IDC_MAPI_REMOVE, OnRemove)
ON_BN_CLICKED(IDC_MAPI_NEWENTRY, OnNewEntry)
ON_BN_CLICKED(IDC_MAPI_PROPERTIES, OnProperties)
END_MESSAGE_MAP()

CChooseNamesDialog::CChooseNamesDialog(
    HWND hWndParent, IAddrBook* lpAdrBook, SChooseNamesRequest request, std::vector<SRecipient> initial)
    : CMapiDialog(IDD_MAPI_CHOOSENAMES, hWndParent)
    , m_lpAdrBook(lpAdrBook)
    , m_request(std::move(request))
{
    // The template has three wells, so further titles are dropped. The types are then cut or
    // filled up to the same length, missing ones as MAPI_TO, so that every shown well has a type.
    if (m_request.wellTitles.size() > 3)
        m_request.wellTitles.resize(3);
    m_request.wellTypes.resize(m_request.wellTitles.size(), MAPI_TO);
    for (SRecipient& r : initial) {
        // A recipient goes to the first well of its type; if two wells share a type, the second
        // starts empty. Recipients whose type has no well are set aside in m_kept, and Result
        // hands them back, so that opening the dialog doesn't lose them.
        auto it = std::find(m_request.wellTypes.begin(), m_request.wellTypes.end(), r.ulRecipType);
        if (it != m_request.wellTypes.end())
            m_wells[it - m_request.wellTypes.begin()].push_back(std::move(r));
        else
            m_kept.push_back(std::move(r));
    }
}

// Gives the recipients well by well and then the ones without a well, so the order may differ from
// that of the list passed in.
std::vector<SRecipient> CChooseNamesDialog::Result() const
{
    std::vector<SRecipient> out;
    for (int i = 0; i < WellCount(); ++i)
        out.insert(out.end(), m_wells[i].begin(), m_wells[i].end());
    out.insert(out.end(), m_kept.begin(), m_kept.end());
    return out;
}

BOOL CChooseNamesDialog::OnInitDialog()
{
    CMapiDialog::OnInitDialog();
    if (!m_request.strCaption.empty())
        SetWindowText(m_request.strCaption.c_str());
    // Wells beyond the requested count are not shown (and so not reachable with Tab).
    for (int i = 0; i < 3; ++i) {
        bool fShown = i < WellCount();
        ShowItem(kDestButtons[i], fShown);
        ShowItem(kWells[i], fShown);
        if (fShown) {
            SetItemText(kDestButtons[i], m_request.wellTitles[i]);
            FillWell(i);
        }
    }
    FillContainers();
    FocusItem(IDC_MAPI_FIND);
    return FALSE;
}

// Rebuilds the container combo from the address book's search path and selects the requested
// container, or the default directory if none was requested. m_containers and
// m_containerModifiable grow together and share one index, which each combo row carries as its
// item data.
void CChooseNamesDialog::FillContainers()
{
    HWND hCombo = Item(IDC_MAPI_CONTAINER);
    ::SendMessage(hCombo, CB_RESETCONTENT, 0, 0);
    m_containers.clear();
    m_containerModifiable.clear();
    LPSRowSet lpPath = nullptr;
    if (FAILED(m_lpAdrBook->GetSearchPath(0, &lpPath)))
        return;
    std::vector<BYTE> initial = m_request.container;
    if (initial.empty()) {
        ULONG cb = 0;
        LPENTRYID lp = nullptr;
        if (SUCCEEDED(m_lpAdrBook->GetDefaultDir(&cb, &lp))) {
            initial = EntryIdBytes(cb, lp);
            MAPIFreeBuffer(lp);
        }
    }
    // Stays 0, the first container, when none of them matches the wanted one.
    int iSelect = 0;
    for (ULONG i = 0; i < lpPath->cRows; ++i) {
        const SRow& row = lpPath->aRow[i];
        const SPropValue* pId = PpropFindProp(row.lpProps, row.cValues, PR_ENTRYID);
        // A row without an identifier can't be opened and is skipped, so row numbers and container
        // indexes can differ: with three rows and no identifier in row 1, row 2 becomes container
        // 1. That is why m_containers.size() and not i is used below.
        if (!pId)
            continue;
        std::vector<BYTE> id(pId->Value.bin.lpb, pId->Value.bin.lpb + pId->Value.bin.cb);
        ULONG ulResult = 0;
        // Identifiers are compared through the address book instead of byte by byte, since two
        // different byte strings may name the same entry.
        if (!initial.empty()
            && SUCCEEDED(m_lpAdrBook->CompareEntryIDs(static_cast<ULONG>(id.size()),
                reinterpret_cast<LPENTRYID>(id.data()), static_cast<ULONG>(initial.size()),
                reinterpret_cast<LPENTRYID>(initial.data()), 0, &ulResult))
            && ulResult)
            iSelect = static_cast<int>(m_containers.size());
        // Whether New... may put entries here.
        bool fModifiable = false;
        // A container that can't be opened or has no flags stays listed but counts as not
        // modifiable.
        ULONG ulType = 0;
        LPUNKNOWN lpUnk = nullptr;
        if (SUCCEEDED(m_lpAdrBook->OpenEntry(static_cast<ULONG>(id.size()),
                reinterpret_cast<LPENTRYID>(id.data()), nullptr, 0, &ulType, &lpUnk))) {
            LPSPropValue lpFlags = nullptr;
            if (SUCCEEDED(HrGetOneProp(static_cast<IABContainer*>(lpUnk), PR_CONTAINER_FLAGS, &lpFlags))) {
                fModifiable = (lpFlags->Value.l & AB_MODIFIABLE) != 0;
                MAPIFreeBuffer(lpFlags);
            }
            lpUnk->Release();
        }
        // The size before the push_back is the index this container is about to get.
        ComboAdd(hCombo, StringValue(row.cValues, row.lpProps, PR_DISPLAY_NAME),
            static_cast<LPARAM>(m_containers.size()));
        m_containers.push_back(std::move(id));
        m_containerModifiable.push_back(fModifiable);
    }
    FreeProws(lpPath);
    ::SendMessage(hCombo, CB_SETCURSEL, static_cast<WPARAM>(iSelect), 0);
    // Called directly because CB_SETCURSEL sends no CBN_SELCHANGE.
    FillEntries();
}

// Reloads the entry list from the selected container. The list and m_entries are cleared together,
// because each row's item data is an index into m_entries; on any early return both stay empty.
void CChooseNamesDialog::FillEntries()
{
    HWND hList = Item(IDC_MAPI_ENTRIES);
    ListClear(hList);
    m_entries.clear();
    int iSel = ComboSelection(Item(IDC_MAPI_CONTAINER));
    if (iSel < 0)
        return;
    auto index = static_cast<std::size_t>(::SendMessage(Item(IDC_MAPI_CONTAINER), CB_GETITEMDATA, iSel, 0));
    // Also catches CB_ERR, which turns into a huge value as std::size_t.
    if (index >= m_containers.size())
        return;
    std::vector<BYTE>& id = m_containers[index];
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    if (FAILED(m_lpAdrBook->OpenEntry(static_cast<ULONG>(id.size()), reinterpret_cast<LPENTRYID>(id.data()),
            nullptr, 0, &ulType, &lpUnk)))
        return;
    ReadContainerEntries(static_cast<IABContainer*>(lpUnk), m_entries);
    lpUnk->Release();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        ListAdd(hList, m_entries[i].strDisplayName, static_cast<LPARAM>(i));
    EnableItem(IDC_MAPI_NEWENTRY, true);
    // Applies the text in the find field to the new list, so that changing the container selects a
    // match there at once.
    OnFindChange();
}

void CChooseNamesDialog::OnContainerChange()
{
    FillEntries();
}

void CChooseNamesDialog::OnFindChange()
{
    std::string text = ItemText(IDC_MAPI_FIND);
    // An empty field leaves the list's selection alone. OnOK relies on this when it clears the
    // field after adding a name.
    if (text.empty())
        return;
    HWND hList = Item(IDC_MAPI_ENTRIES);
    int i = FindEntry(text);
    // No match selects nothing, so that Enter or a well's button adds no stale name.
    ListSelectOnly(hList, i);
    if (i >= 0)
        ::SendMessage(hList, LB_SETTOPINDEX, static_cast<WPARAM>(i), 0);
}

int CChooseNamesDialog::FindEntry(const std::string& strTyped) const
{
    // The list holds m_entries in their order (by display name): the first entry the text fits
    // exactly, else the first it fits as a prefix, as name resolution would choose.
    int iFound = -1;
    tlv::mapi::abook::NameFit best = tlv::mapi::abook::NameFit::None;
    for (std::size_t i = 0; i < m_entries.size() && best != tlv::mapi::abook::NameFit::Exact; ++i) {
        tlv::mapi::abook::NameFit fit = tlv::mapi::abook::FitName(
            strTyped, m_entries[i].strDisplayName, {}, m_entries[i].strEmailAddress);
        // Only a strictly better fit replaces the one found, so the first of equals wins. If rows
        // 0 to 3 fit as none, prefix, prefix and exact, iFound goes -1, 1, 1, 3 and the loop ends
        // there. With no fit it stays -1.
        if (fit > best) {
            best = fit;
            iFound = static_cast<int>(i);
        }
    }
    return iFound;
}

// Redraws a well from m_wells and renumbers its rows. It must follow every change to the vector,
// or the rows' item data would point at the wrong recipients.
void CChooseNamesDialog::FillWell(int iWell)
{
    HWND hWell = Item(kWells[iWell]);
    ListClear(hWell);
    for (std::size_t i = 0; i < m_wells[iWell].size(); ++i)
        ListAdd(hWell, m_wells[iWell][i].strDisplayName, static_cast<LPARAM>(i));
}

// Copies the entries selected in the list into a well, each with that well's recipient type. An
// index outside the shown wells does nothing, which also covers a dialog with no wells.
void CChooseNamesDialog::AddToWell(int iWell)
{
    if (iWell < 0 || iWell >= WellCount())
        return;
    HWND hList = Item(IDC_MAPI_ENTRIES);
    for (int i : ListSelection(hList)) {
        auto index = static_cast<std::size_t>(ListData(hList, i));
        if (index >= m_entries.size())
            continue;
        SRecipient r = m_entries[index];
        r.ulRecipType = m_request.wellTypes[iWell];
        auto& well = m_wells[iWell];
        // Only this well is searched for duplicates, so the same entry may stand in two wells, say
        // To and Cc.
        if (std::none_of(well.begin(), well.end(), [&r](const SRecipient& w) { return w.SameEntry(r); }))
            well.push_back(std::move(r));
    }
    FillWell(iWell);
}

void CChooseNamesDialog::RemoveFromWell(int iWell)
{
    if (iWell < 0 || iWell >= WellCount())
        return;
    HWND hWell = Item(kWells[iWell]);
    std::vector<int> sel = ListSelection(hWell);
    auto& well = m_wells[iWell];
    // Goes from the last selected row to the first, so that an erase doesn't shift the indexes
    // still to come. With rows 1 and 3 of five selected, 3 goes first and 1 still names the right
    // recipient. The list box keeps its old rows until FillWell.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
        auto index = static_cast<std::size_t>(ListData(hWell, *it));
        if (index < well.size())
            well.erase(well.begin() + static_cast<std::ptrdiff_t>(index));
    }
    FillWell(iWell);
    int n = ListCount(hWell);
    // Puts the selection where the first removed row was, so Delete can be pressed repeatedly.
    // Removing row 4 of five leaves n = 4 and selects min(4, 3) = 3, the new last row.
    if (n > 0 && !sel.empty())
        ListSelectOnly(hWell, std::min(sel.front(), n - 1));
}

int CChooseNamesDialog::OnVKeyToItem(UINT nKey, HWND hWndListBox, UINT)
{
    for (int i = 0; i < WellCount(); ++i) {
        // Delete in a well removes its selected names. -2 tells the list box that the key has been
        // dealt with, and -1 leaves any other key to its default action.
        if (hWndListBox == Item(kWells[i]) && nKey == VK_DELETE) {
            RemoveFromWell(i);
            return -2;
        }
    }
    return -1;
}

void CChooseNamesDialog::OnRemove()
{
    // Pressing the button has moved the focus away from the well, so the remembered well is used,
    // or the first if none has been remembered.
    RemoveFromWell(m_iFocusWell >= 0 ? m_iFocusWell : 0);
}

void CChooseNamesDialog::OnWellDblClk()
{
    CFocusKeeper keep;
    // A double-click on a chosen name shows its details, as Properties... does.
    HWND hFocus = ::GetFocus();
    for (int i = 0; i < WellCount(); ++i) {
        if (hFocus != Item(kWells[i]))
            continue;
        std::vector<int> sel = ListSelection(hFocus);
        if (sel.empty())
            return;
        auto index = static_cast<std::size_t>(ListData(hFocus, sel.front()));
        // A recipient without an entry identifier has no address book entry to open, so nothing is
        // shown for it.
        if (index < m_wells[i].size() && !m_wells[i][index].entryId.empty())
            RunDetails(m_lpAdrBook, m_hWnd, m_wells[i][index].entryId);
        return;
    }
}

void CChooseNamesDialog::OnNewEntry()
{
    CFocusKeeper keep;
    std::vector<BYTE> container;
    int iSel = ComboSelection(Item(IDC_MAPI_CONTAINER));
    if (iSel >= 0) {
        auto index
            = static_cast<std::size_t>(::SendMessage(Item(IDC_MAPI_CONTAINER), CB_GETITEMDATA, iSel, 0));
        // The new entry is aimed at the selected container only if that one accepts entries;
        // otherwise an empty identifier is passed on.
        if (index < m_containers.size() && m_containerModifiable[index])
            container = m_containers[index];
    }
    std::vector<BYTE> newId;
    if (FAILED(RunNewEntry(m_lpAdrBook, m_hWnd, container, m_request.strNewEntryTitle, {}, newId)))
        return;
    // Refills the list before looking for the new entry, because m_entries holds only what the
    // last read gave. If the entry went to another container, no row matches and the selection
    // stays as FillEntries left it.
    FillEntries();
    HWND hList = Item(IDC_MAPI_ENTRIES);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        ULONG ulResult = 0;
        if (!m_entries[i].entryId.empty()
            && SUCCEEDED(m_lpAdrBook->CompareEntryIDs(static_cast<ULONG>(newId.size()),
                reinterpret_cast<LPENTRYID>(newId.data()), static_cast<ULONG>(m_entries[i].entryId.size()),
                reinterpret_cast<LPENTRYID>(m_entries[i].entryId.data()), 0, &ulResult))
            && ulResult) {
            ListSelectOnly(hList, static_cast<int>(i));
            break;
        }
    }
}

void CChooseNamesDialog::OnProperties()
{
    CFocusKeeper keep;
    // The details of the name chosen last: in the well that had the focus last, else in the list.
    if (m_fLastFocusWell && m_iFocusWell >= 0 && m_iFocusWell < WellCount()) {
        HWND hWell = Item(kWells[m_iFocusWell]);
        std::vector<int> sel = ListSelection(hWell);
        auto& well = m_wells[m_iFocusWell];
        if (!sel.empty()) {
            auto index = static_cast<std::size_t>(ListData(hWell, sel.front()));
            if (index < well.size() && !well[index].entryId.empty())
                RunDetails(m_lpAdrBook, m_hWnd, well[index].entryId);
            // A name selected in the well settles the matter even if it has no details to show;
            // the list is used only when the well has no selection.
            return;
        }
    }
    HWND hList = Item(IDC_MAPI_ENTRIES);
    std::vector<int> sel = ListSelection(hList);
    if (sel.empty())
        return;
    auto index = static_cast<std::size_t>(ListData(hList, sel.front()));
    if (index >= m_entries.size() || m_entries[index].entryId.empty())
        return;
    // The rows show names copied when the container was read, so the list is read again after the
    // details dialog returns S_OK.
    if (RunDetails(m_lpAdrBook, m_hWnd, m_entries[index].entryId) == S_OK)
        FillEntries();
}

void CChooseNamesDialog::OnOK()
{
    // Enter in the find field adds the found name to the first well, as typing a name and
    // confirming it would; with nothing typed OK ends the dialog.
    if (::GetFocus() == Item(IDC_MAPI_FIND) && !ItemText(IDC_MAPI_FIND).empty()) {
        if (ListSelection(Item(IDC_MAPI_ENTRIES)).empty()) {
            ::MessageBeep(MB_ICONEXCLAMATION); // no entry matches what was typed; it stays to be corrected
            return;
        }
        // The name goes to the well that had the focus last, and to the first one only if none had
        // it.
        AddToWell(m_iFocusWell >= 0 ? m_iFocusWell : 0);
        // With the field empty again, the next Enter ends the dialog.
        SetItemText(IDC_MAPI_FIND, {});
        return;
    }
    EndDialog(IDOK);
}

// Turns the caller's ADRPARM and address list into the dialog's own types, runs the dialog and
// swaps in the new list. The caller's list isn't touched until the new one has been built, so
// after Cancel or a failure it still holds the old recipients.
HRESULT AddressDialog(
    IAddrBook* lpAdrBook, ULONG_PTR* lpulUIParam, LPADRPARM lpAdrParms, LPADRLIST* lppAdrList)
{
    if (!lpAdrParms || !lppAdrList)
        return MAPI_E_INVALID_PARAMETER;
    if (!(lpAdrParms->ulFlags & DIALOG_MODAL))
        return MAPI_E_NO_SUPPORT; // only the modal form is offered
    SChooseNamesRequest request;
    if (lpAdrParms->lpszCaption)
        request.strCaption = lpAdrParms->lpszCaption;
    if (lpAdrParms->lpszNewEntryTitle)
        request.strNewEntryTitle = lpAdrParms->lpszNewEntryTitle;
    request.container = EntryIdBytes(lpAdrParms->cbABContEntryID, lpAdrParms->lpABContEntryID);
    // No more than three titles and types are read from the caller's arrays, however many fields
    // it asks for. With none, every initial recipient ends up in m_kept and comes back unchanged
    // in order.
    ULONG cWells = std::min<ULONG>(lpAdrParms->cDestFields, 3);
    const UINT defaultTitles[3] = { IDS_MAPI_TO, IDS_MAPI_CC, IDS_MAPI_BCC };
    const ULONG defaultTypes[3] = { MAPI_TO, MAPI_CC, MAPI_BCC };
    for (ULONG i = 0; i < cWells; ++i) {
        // The title array may be missing as a whole or hold null for single wells; each gap gets
        // the standard title for its position. The types below have only the whole-array case.
        request.wellTitles.push_back(lpAdrParms->lppszDestTitles && lpAdrParms->lppszDestTitles[i]
                ? std::string(lpAdrParms->lppszDestTitles[i])
                : LoadText(defaultTitles[i]));
        request.wellTypes.push_back(
            lpAdrParms->lpulDestComps ? lpAdrParms->lpulDestComps[i] : defaultTypes[i]);
    }
    std::vector<SRecipient> initial;
    // A null list is a valid start and means no recipients yet.
    if (*lppAdrList)
        for (ULONG i = 0; i < (*lppAdrList)->cEntries; ++i)
            initial.push_back(RecipientFromValues(
                (*lppAdrList)->aEntries[i].cValues, (*lppAdrList)->aEntries[i].rgPropVals));
    HWND hParent = lpulUIParam ? reinterpret_cast<HWND>(*lpulUIParam) : nullptr;
    CChooseNamesDialog dlg(hParent, lpAdrBook, std::move(request), std::move(initial));
    if (HRESULT hr = HrFromModal(dlg.DoModal()); hr != S_OK)
        return hr;
    LPADRLIST lpNew = nullptr;
    if (HRESULT hr = BuildAdrList(dlg.Result(), &lpNew); FAILED(hr))
        return hr;
    // The old list is freed only now, when its replacement exists; from here on the caller owns
    // the new one.
    FreePadrlist(*lppAdrList);
    *lppAdrList = lpNew;
    return S_OK;
}

} // namespace tlv::mapiui
