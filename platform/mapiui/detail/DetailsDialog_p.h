// The details dialog of an address-book entry (IAddrBook::Details): for a mail user two pages,
// General (display name, address type, e-mail address, comment) and Phone/Organization, switched
// by a row of buttons; for a distribution list its name and members with Add... and Remove.
// Editable and saved on OK when the entry can be written, read-only otherwise. Private.
#pragma once

#include "mapiui/detail/MapiDialog_p.h"
#include "mapiui/detail/Recipient_p.h"

#include <vector>

namespace tlv::mapiui {

// One text field of a mail user: its control and property.
struct SDetailField {
    int nID;
    ULONG ulPropTag;
};

class CMailUserDetailsDialog : public CMapiDialog {
public:
    // How the address-type field starts: as the entry has it, fixed (read-only, for new entries of
    // a chosen type) or blank (for new entries of a type the user names).
    enum class AddrTypeField { AsEntry, Fixed, Blank };
    // lpEntry: the entry, open for writing when fEditable. strCaption empty: the display name.
    CMailUserDetailsDialog(HWND hWndParent, IMAPIProp* lpEntry, bool fEditable, std::string strCaption,
        AddrTypeField addrType = AddrTypeField::AsEntry, std::string strFirstName = {});

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnPageGeneral() { ShowPage(0); }
    afx_msg void OnPagePhone() { ShowPage(1); }
    DECLARE_MESSAGE_MAP()

private:
    void ShowPage(int iPage);
    HRESULT Save();

    IMAPIProp* m_lpEntry;
    bool m_fEditable;
    std::string m_strCaption;
    AddrTypeField m_addrType;
    std::string m_strFirstName;
    std::vector<std::string> m_loaded; // the entry's values at start, one per field
};

class CDistListDetailsDialog : public CMapiDialog {
public:
    CDistListDetailsDialog(
        HWND hWndParent, IAddrBook* lpAdrBook, IDistList* lpList, bool fEditable, std::string strCaption);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnAddMember();
    afx_msg void OnRemoveMember();
    DECLARE_MESSAGE_MAP()

private:
    void FillMembers();
    HRESULT Save();

    IAddrBook* m_lpAdrBook;
    IDistList* m_lpList;
    bool m_fEditable;
    std::string m_strCaption;
    std::vector<SRecipient> m_members; // as shown
    std::vector<SRecipient> m_original; // as read
};

// The fields of the mail-user dialog, in page order.
const std::vector<SDetailField>& MailUserFields();

// Runs the details dialog of the entry. S_OK after OK, MAPI_E_USER_CANCEL after Cancel.
HRESULT RunDetails(IAddrBook* lpAdrBook, HWND hWndParent, const std::vector<BYTE>& entryId);

// The hook of IAddrBook::Details.
HRESULT DetailsDialog(IAddrBook* lpAdrBook, ULONG_PTR* lpulUIParam, LPFNDISMISS lpfnDismiss,
    LPVOID lpvDismissContext, ULONG cbEntryID, LPENTRYID lpEntryID, LPFNBUTTON lpfButtonCallback,
    LPVOID lpvButtonContext, LPCSTR lpszButtonText, ULONG ulFlags);

} // namespace tlv::mapiui
