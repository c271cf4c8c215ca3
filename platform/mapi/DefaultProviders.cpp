// The subsystem's own providers, registered once by MAPIInitialize. Each provider adds its
// registration call here.
#include "mapi/Providers.h"
#include "mapi/abook/AbServices.h"
#include "mapi/imap/ImapStore.h"
#include "mapi/postoffice/Transport.h"
#include "mapi/smtp/SmtpTransport.h"
#include "mapi/store/StoreProvider.h"

namespace tlv::mapi {

void RegisterDefaultProviders()
{
    tlv::mapi::store::RegisterStoreProvider();
    tlv::mapi::imap::RegisterImapStoreProvider();
    tlv::mapi::abook::RegisterAddressBookProviders();
    tlv::mapi::postoffice::RegisterPostOfficeProvider();
    tlv::mapi::smtp::RegisterSmtpProvider();
}

} // namespace tlv::mapi
