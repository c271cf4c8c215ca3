// The logon dialog ("Choose Profile"): the profiles with the default selected, New... (name,
// display name and mailbox; the subsystem makes the profile with its store, address book and
// post-office mailbox), Delete... (asks first, and again before deleting the profile's files),
// Set as Default, OK and Cancel. Private.
#pragma once

#include "mapiui/detail/MapiDialog_p.h"

#include <vector>

namespace tlv::mapiui {

class CNewProfileDialog : public CMapiDialog {
public:
    explicit CNewProfileDialog(HWND hWndParent);
    // After IDOK: the name of the profile made.
    const std::string& ProfileName() const { return m_strName; }

protected:
    void OnOK() override;

private:
    std::string m_strName;
};

class CLogonDialog : public CMapiDialog {
public:
    CLogonDialog(HWND hWndParent, std::string strSelect);
    // After IDOK: the chosen profile.
    const std::string& Chosen() const { return m_strChosen; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnNewProfile();
    afx_msg void OnDeleteProfile();
    afx_msg void OnSetDefault();
    afx_msg void OnSelChange();
    DECLARE_MESSAGE_MAP()

private:
    void FillProfiles(const std::string& strSelect);
    std::string Selected() const;

    std::string m_strSelect;
    std::string m_strChosen;
    std::vector<std::string> m_profiles;
};

// The hook of MAPILogon with MAPI_LOGON_UI.
HRESULT LogonDialog(ULONG_PTR ulUIParam, const mapi::LogonDialogRequest& request, std::string& chosen);

} // namespace tlv::mapiui
