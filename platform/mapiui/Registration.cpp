// Registration of the dialogs with the subsystem's hooks and the pump's timer.
#include "mapiui/Registration.h"

#include "mapiui/detail/ChooseNamesDialog_p.h"
#include "mapiui/detail/DetailsDialog_p.h"
#include "mapiui/detail/LogonDialog_p.h"
#include "mapiui/detail/NewEntryDialog_p.h"
#include "mapiui/detail/NotificationPump_p.h"
#include "mapiui/detail/PasswordDialog_p.h"
#include "mapiui/detail/ReceiptDialog_p.h"
#include "mapiui/detail/ResolveNameDialog_p.h"

namespace {

// Set once the hooks are filled and cleared when they are emptied, so registering after an
// unregister fills them again.
bool g_fRegistered = false;

} // namespace

HRESULT MapiUIRegisterDialogs()
{
    if (!g_fRegistered) {
        tlv::mapi::SetLogonDialog(&tlv::mapiui::LogonDialog);
        tlv::mapi::AddressBookDialogs dialogs;
        dialogs.address = &tlv::mapiui::AddressDialog;
        dialogs.details = &tlv::mapiui::DetailsDialog;
        dialogs.newEntry = &tlv::mapiui::NewEntryDialog;
        dialogs.resolveName = &tlv::mapiui::ResolveNameDialog;
        tlv::mapi::SetAddressBookDialogs(std::move(dialogs));
        tlv::mapi::SetReceiptDialog(&tlv::mapiui::ReceiptDialog);
        tlv::mapi::SetPasswordPrompt(&tlv::mapiui::PasswordDialog);
        g_fRegistered = true;
    }
    // Runs on every call, even when the hooks are already filled, so calling again can start the
    // pump after an earlier failure. A failure here leaves the hooks in place.
    return tlv::mapiui::StartNotificationPump() ? S_OK : MAPI_E_CALL_FAILED;
}

void MapiUIUnregisterDialogs()
{
    // The pump stops before the hooks are emptied, and the flag falls last, so a later
    // registration fills all four hooks again.
    tlv::mapiui::StopNotificationPump();
    tlv::mapi::SetLogonDialog({});
    tlv::mapi::SetAddressBookDialogs({});
    tlv::mapi::SetReceiptDialog({});
    tlv::mapi::SetPasswordPrompt({});
    g_fRegistered = false;
}
