// An Internet mail account as a profile keeps it: profile settings beside the profile's
// "telvane.smtp" transport service (address, display name, the sending and receiving servers,
// security, user). The password is never among them: it lives in the secret store (mapi/Secrets.h).
#pragma once

#include "mapi/Providers.h"
#include "mapi/imap/ImapClient.h"
#include "mapi/smtp/SmtpClient.h"

#include <map>
#include <string>

namespace tlv::mapi::smtp {

// Profile settings.
inline constexpr const char* kAddressSetting = "Address";
inline constexpr const char* kDisplayNameSetting = "DisplayName";
inline constexpr const char* kSmtpHostSetting = "SmtpHost";
inline constexpr const char* kSmtpPortSetting = "SmtpPort";
inline constexpr const char* kImapHostSetting = "ImapHost";
inline constexpr const char* kImapPortSetting = "ImapPort";
inline constexpr const char* kSecuritySetting = "Security"; // tls, starttls or none
inline constexpr const char* kUserSetting = "User";
inline constexpr const char* kCaFileSetting = "CaFile";

struct SAccount {
    std::string address, displayName;
    std::string smtpHost;
    int smtpPort = 0;
    std::string imapHost;
    int imapPort = 0;
    Security security = Security::StartTls;
    std::string user;
    std::string caFile;
};

// "tls", "starttls", "none"; false for anything else.
bool ParseSecurity(const std::string& text, Security& security);
const char* SecurityName(Security security);
// The port a server takes when none is given: 465 with TLS, 587 otherwise; IMAP 993 or 143.
int DefaultSmtpPort(Security security);
int DefaultImapPort(Security security);
// "host" or "host:port" (port 1 to 65535); false for an empty host or a bad port.
bool ParseHostPort(const std::string& text, std::string& host, int& port);

// Sets a server's host and port settings from "host" or "host:port" (no port: the port setting
// removed, so the security's default serves). false, changing nothing, for a bad text.
bool StoreServer(const std::string& text, const char* hostKey, const char* portKey,
    std::map<std::string, std::string>& settings);

// The account a profile's settings describe (defaults filled in), and back into settings.
SAccount AccountOf(const ProfileConfig& profile);
void StoreAccount(const SAccount& account, std::map<std::string, std::string>& settings);
// What is wrong with an account, in words; empty when it can be used.
std::string CheckAccount(const SAccount& account);
// The same for the account that profile settings describe.
std::string CheckAccountSettings(const std::map<std::string, std::string>& settings);

// The server the account sends through, with the password given.
SSmtpServer SendingServer(const SAccount& account, const std::string& password);
// The server the account's mail is read from (same security, user and certificate authority),
// with the password given; its host is empty when the account names none.
imap::SImapServer ReceivingServer(const SAccount& account, const std::string& password);

} // namespace tlv::mapi::smtp
