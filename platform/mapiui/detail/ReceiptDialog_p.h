// The receipt question the transport asks when the profile's Receipts setting is "ask" and the
// user first reads a message that requested a receipt: Send Receipt, Don't Send, and "Do this for
// all messages", which makes the answer the profile's setting. Private.
#pragma once

#include "mapiui/detail/MapiDialog_p.h"

#include "mapi/Hooks.h"

namespace tlv::mapiui {

class CReceiptDialog : public CMapiDialog {
public:
    CReceiptDialog(HWND hWndParent, const tlv::mapi::SReceiptQuestion& question);
    bool Remember() const { return m_fRemember; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void ReadRemember();

    tlv::mapi::SReceiptQuestion m_question;
    bool m_fRemember = false;
};

// The transport's hook.
HRESULT ReceiptDialog(ULONG_PTR ulUIParam, const tlv::mapi::SReceiptQuestion& question,
    tlv::mapi::ReceiptAnswer& answer, bool& fRemember);

} // namespace tlv::mapiui
