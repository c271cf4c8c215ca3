// Choose Names, the address book's addressing dialog (IAddrBook::Address): a container chooser,
// a type-to-find field, the container's entries, and one to three destination wells filled with
// their buttons; New... and Properties... run the new-entry and details dialogs. Private.
#pragma once

#include "mapiui/detail/MapiDialog_p.h"
#include "mapiui/detail/Recipient_p.h"

#include <vector>

namespace tlv::mapiui {

struct SChooseNamesRequest {
    std::string strCaption; // empty: the template's
    std::string strNewEntryTitle; // caption of the new-entry dialog
    std::vector<std::string> wellTitles; // one per well (1 to 3), the texts of the buttons
    std::vector<ULONG> wellTypes; // the recipient type of each well
    std::vector<BYTE> container; // the container shown first; empty: the default directory
};

class CChooseNamesDialog : public CMapiDialog {
public:
    // initial: the recipients given in; those of a well's type go into that well in their order,
    // the others are kept aside and returned after the wells' entries.
    CChooseNamesDialog(
        HWND hWndParent, IAddrBook* lpAdrBook, SChooseNamesRequest request, std::vector<SRecipient> initial);

    // After IDOK: every well's entries, well by well, then the ones kept aside.
    std::vector<SRecipient> Result() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    int OnVKeyToItem(UINT nKey, HWND hWndListBox, UINT nIndex) override;

    afx_msg void OnContainerChange();
    afx_msg void OnFindChange();
    afx_msg void OnDest1() { AddToWell(0); }
    afx_msg void OnDest2() { AddToWell(1); }
    afx_msg void OnDest3() { AddToWell(2); }
    afx_msg void OnEntriesDblClk() { AddToWell(m_iFocusWell >= 0 ? m_iFocusWell : 0); }
    afx_msg void OnEntriesFocus() { m_fLastFocusWell = false; }
    afx_msg void OnWell1Focus() { OnWellFocus(0); }
    afx_msg void OnWell2Focus() { OnWellFocus(1); }
    afx_msg void OnWell3Focus() { OnWellFocus(2); }
    afx_msg void OnWellDblClk();
    afx_msg void OnRemove();
    afx_msg void OnNewEntry();
    afx_msg void OnProperties();
    DECLARE_MESSAGE_MAP()

private:
    void OnWellFocus(int iWell)
    {
        m_iFocusWell = iWell;
        m_fLastFocusWell = true;
    }
    void FillContainers();
    void FillEntries();
    // The list item the typed text finds (the name-matching rule of resolution), or -1.
    int FindEntry(const std::string& strTyped) const;
    void FillWell(int iWell);
    void AddToWell(int iWell);
    void RemoveFromWell(int iWell);
    int WellCount() const { return static_cast<int>(m_request.wellTitles.size()); }

    IAddrBook* m_lpAdrBook;
    SChooseNamesRequest m_request;
    std::vector<std::vector<BYTE>> m_containers; // item data of the combo: index here
    std::vector<bool> m_containerModifiable;
    std::vector<SRecipient> m_entries; // of the shown container; list item data: index here
    std::vector<SRecipient> m_wells[3];
    std::vector<SRecipient> m_kept;
    int m_iFocusWell = -1; // the well that last had the focus
    bool m_fLastFocusWell = false; // a well had the focus after the list: Properties... shows its name
};

// The hook of IAddrBook::Address.
HRESULT AddressDialog(
    IAddrBook* lpAdrBook, ULONG_PTR* lpulUIParam, LPADRPARM lpAdrParms, LPADRLIST* lppAdrList);

} // namespace tlv::mapiui
