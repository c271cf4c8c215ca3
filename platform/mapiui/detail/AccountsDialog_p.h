// The account options dialog: the mail account's fields and the profile's directories, checked
// and saved to the profile file on OK, with a Test button that tries the sending server on a
// worker thread. Private.
#pragma once

#include "mapiui/detail/MapiDialog_p.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tlv::mapiui {

class CAccountsDialog : public CMapiDialog {
public:
    CAccountsDialog(HWND hWndParent, tlv::mapi::ProfileConfig profile);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnTest();
    afx_msg void OnDirectoryChange();
    afx_msg void OnNewDirectory();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    struct SDirectory {
        std::string serviceId; // empty: added in this dialog
        std::string uri, base, bindDn;
    };
    // What the Test button's worker gives back; shared with the worker, which may outlive the dialog.
    struct SProbe {
        std::mutex mutex;
        std::optional<std::string> result;
    };

    void KeepDirectoryFields();
    void ShowDirectory(int nIndex);
    void FillDirectoryList();
    // The changed profile, or the reason it cannot be saved.
    bool Apply(tlv::mapi::ProfileConfig& profile, std::string& why);
    bool Save(std::string& why);

    tlv::mapi::ProfileConfig m_profile;
    bool m_fAccount = false;
    std::vector<SDirectory> m_directories;
    int m_nDirectory = -1;
    std::shared_ptr<SProbe> m_probe;
    UINT_PTR m_nTimer = 0;
};

} // namespace tlv::mapiui
