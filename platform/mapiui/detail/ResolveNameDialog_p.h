// The name-resolution dialog of ResolveName with MAPI_DIALOG: for an ambiguous name the candidates
// to pick one from; for an unknown one New Entry... (in the personal address book) and Browse...
// (Choose Names with one well). Private.
#pragma once

#include "mapiui/detail/MapiDialog_p.h"
#include "mapiui/detail/Recipient_p.h"

#include <vector>

namespace tlv::mapiui {

class CResolveNameDialog : public CMapiDialog {
public:
    CResolveNameDialog(HWND hWndParent, IAddrBook* lpAdrBook, std::string strName,
        std::string strNewEntryTitle, std::vector<SRecipient> candidates);

    // After IDOK: the chosen entry.
    const SRecipient& Chosen() const { return m_chosen; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnNewEntry();
    afx_msg void OnBrowse();
    afx_msg void OnSelChange();
    DECLARE_MESSAGE_MAP()

private:
    IAddrBook* m_lpAdrBook;
    std::string m_strName;
    std::string m_strNewEntryTitle;
    std::vector<SRecipient> m_candidates;
    SRecipient m_chosen;
};

// The hook of the address book's name resolution.
HRESULT ResolveNameDialog(IAddrBook* lpAdrBook, ULONG_PTR ulUIParam, LPCSTR lpszNewEntryTitle,
    const ADRENTRY& entry, LPSRowSet lpCandidates, ULONG* lpcValues, LPSPropValue* lppProps);

} // namespace tlv::mapiui
