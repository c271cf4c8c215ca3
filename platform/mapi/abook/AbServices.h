// Registration of the two address-book services with the provider registry ("telvane.directory"
// and "telvane.pab"), the factory of the session's IAddrBook, and the hook through which the post
// office supplies the directory's list of mailboxes.
#pragma once

#include "mapi/Provider.h"
#include "mapi/abook/MailboxSource.h"

#include <functional>
#include <memory>

namespace tlv::mapi::abook {

inline constexpr const char* kDirectoryProviderName = "telvane.directory";
inline constexpr const char* kPabProviderName = "telvane.pab";

// Gives the mailbox list of the post office a directory service names. out source. Set by the
// post office transport; without it a directory shows only the profile's own mailbox, in the
// domain of the service's "Domain" setting.
using MailboxSourceFactory = std::function<HRESULT(const mapi::ProfileConfig& profile,
    const mapi::ServiceConfig& service, std::shared_ptr<IMailboxSource>& source)>;
void SetMailboxSourceFactory(MailboxSourceFactory factory);

// Registers one address-book service with the provider registry (a name already registered is kept).
void RegisterAddressBookService(const char* name, const char* displayName, bool fDefault,
    decltype(mapi::ServiceProvider::createService) createService,
    decltype(mapi::ServiceProvider::logon) logon);

// Registers both services, the LDAP directory service (names already registered are kept) and
// the address-book factory.
void RegisterAddressBookProviders();

} // namespace tlv::mapi::abook
