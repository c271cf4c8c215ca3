// New Entry (IAddrBook::NewEntry): the choice of the entry's type (a mail user with an SMTP
// address, another address type, a distribution list), then the details dialog of the new entry
// in the container; OK there creates it. Private.
#pragma once

#include "mapiui/detail/MapiDialog_p.h"

#include <vector>

namespace tlv::mapiui {

enum class NewEntryKind { SmtpUser, OtherUser, DistList };

class CNewEntryTypeDialog : public CMapiDialog {
public:
    CNewEntryTypeDialog(HWND hWndParent, std::string strCaption, std::string strContainer);
    NewEntryKind Kind() const { return m_kind; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_strCaption;
    std::string m_strContainer;
    NewEntryKind m_kind = NewEntryKind::SmtpUser;
};

// Runs the type choice and the details of a new entry in the container (empty: the personal
// address book) with strCaption (empty: "New Entry") and strName as its first display name.
// out newEntryId: the identifier of the entry made. MAPI_E_USER_CANCEL when cancelled.
HRESULT RunNewEntry(IAddrBook* lpAdrBook, HWND hWndParent, const std::vector<BYTE>& container,
    const std::string& strCaption, const std::string& strName, std::vector<BYTE>& newEntryId);

// The hook of IAddrBook::NewEntry.
HRESULT NewEntryDialog(IAddrBook* lpAdrBook, ULONG_PTR ulUIParam, ULONG ulFlags, ULONG cbEIDContainer,
    LPENTRYID lpEIDContainer, ULONG cbEIDNewEntryTpl, LPENTRYID lpEIDNewEntryTpl, ULONG* lpcbEIDNewEntry,
    LPENTRYID* lppEIDNewEntry);

} // namespace tlv::mapiui
