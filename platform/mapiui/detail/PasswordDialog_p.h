// The password question asked when an account or a directory has no password kept: it names the
// account (or directory) and the user, and takes the password in a hidden edit. Private.
#pragma once

#include "mapiui/detail/MapiDialog_p.h"

#include "mapi/Secrets.h"

namespace tlv::mapiui {

class CPasswordDialog : public CMapiDialog {
public:
    CPasswordDialog(HWND hWndParent, const tlv::mapi::SPasswordQuestion& question);
    const std::string& Password() const { return m_strPassword; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    tlv::mapi::SPasswordQuestion m_question;
    std::string m_strPassword;
};

// The secret keeper's prompt hook. MAPI_E_USER_CANCEL when cancelled.
HRESULT PasswordDialog(
    ULONG_PTR ulUIParam, const tlv::mapi::SPasswordQuestion& question, std::string& password);

} // namespace tlv::mapiui
