// The registered dialogs of the subsystem (none until platform/mapiui registers them).
#include "mapi/Hooks.h"

namespace tlv::mapi {
namespace {

LogonDialogFn& LogonDialog()
{
    static LogonDialogFn fn;
    return fn;
}

AddressBookDialogs& Dialogs()
{
    static AddressBookDialogs dialogs;
    return dialogs;
}

ReceiptDialogFn& ReceiptDialog()
{
    static ReceiptDialogFn fn;
    return fn;
}

} // namespace

void SetLogonDialog(LogonDialogFn fn)
{
    LogonDialog() = std::move(fn);
}

const LogonDialogFn& GetLogonDialog()
{
    return LogonDialog();
}

void SetAddressBookDialogs(AddressBookDialogs dialogs)
{
    Dialogs() = std::move(dialogs);
}

const AddressBookDialogs& GetAddressBookDialogs()
{
    return Dialogs();
}

void SetReceiptDialog(ReceiptDialogFn fn)
{
    ReceiptDialog() = std::move(fn);
}

const ReceiptDialogFn& GetReceiptDialog()
{
    return ReceiptDialog();
}

} // namespace tlv::mapi
