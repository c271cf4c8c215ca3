// The SMTP transport provider: a profile's "telvane.smtp" service sends its mail through the
// account the profile's settings describe (SmtpAccount.h), with delivery status notifications and
// disposition notifications for the report requests.
#pragma once

namespace tlv::mapi::smtp {

inline constexpr const char* kSmtpProviderName = "telvane.smtp";

// Registers "telvane.smtp": a transport service (not one of the defaults; a profile gets it in
// place of the post office with kTransportSetting) and the store hooks of its sessions.
void RegisterSmtpProvider();

// Whether a spooler of this process has work queued or under way (the next pumps finish it).
bool SmtpSpoolersBusy();

} // namespace tlv::mapi::smtp
