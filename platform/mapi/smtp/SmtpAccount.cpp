// Account settings: parsing, defaults and checks.
#include "mapi/smtp/SmtpAccount.h"

#include <cstdlib>

namespace tlv::mapi::smtp {

// Translates between the text settings of a profile and an account structure, and from there into
// the server descriptions the SMTP and IMAP clients take. Reading is lenient: AccountOf replaces
// unusable values with defaults, and CheckAccount afterwards names the first thing that prevents
// sending. Input typed as "host:port" is strict instead and goes through ParseHostPort before it
// reaches the settings. A port of 0 means "not given" throughout, and the password is passed in
// separately and never written to the settings.
bool ParseSecurity(const std::string& text, Security& security)
{
    if (text == "tls")
        security = Security::Tls;
    else if (text == "starttls")
        security = Security::StartTls;
    else if (text == "none")
        security = Security::None;
    else
        return false;
    return true;
}

const char* SecurityName(Security security)
{
    switch (security) {
    case Security::Tls:
        return "tls";
    case Security::StartTls:
        return "starttls";
    case Security::None:
        return "none";
    }
    return "starttls";
}

int DefaultSmtpPort(Security security)
{
    return security == Security::Tls ? 465 : 587;
}

int DefaultImapPort(Security security)
{
    return security == Security::Tls ? 993 : 143;
}

// "mail.example.com:2525" gives that host and 2525; without a colon the port is 0. host and port
// may already be changed when it returns false, so callers should pass locals.
bool ParseHostPort(const std::string& text, std::string& host, int& port)
{
    size_t colon = text.rfind(':');
    host = colon == std::string::npos ? text : text.substr(0, colon);
    port = 0;
    if (colon != std::string::npos) {
        std::string digits = text.substr(colon + 1);
        // At most five digits keep atoi within int; 99999 still gets through here and fails the
        // range check.
        if (digits.empty() || digits.size() > 5
            || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::atoi(digits.c_str());
        if (port < 1 || port > 65535)
            return false;
    }
    // The host later becomes part of a URL, where a slash or an @ would change which part is read
    // as the host.
    if (host.empty() || host.find_first_of(" \t\r\n/@") != std::string::npos)
        return false;
    return true;
}

SAccount AccountOf(const ProfileConfig& service)
{
    SAccount a;
    a.address = service.Get(kAddressSetting);
    a.displayName = service.Get(kDisplayNameSetting);
    // An unknown word leaves the structure's StartTls default in place. This must come before the
    // ports, whose defaults depend on the security.
    ParseSecurity(service.Get(kSecuritySetting, "starttls"), a.security);
    a.smtpHost = service.Get(kSmtpHostSetting);
    a.smtpPort = std::atoi(service.Get(kSmtpPortSetting, "0").c_str());
    // Text that is no number becomes 0 in atoi and so ends up with the default as well.
    if (a.smtpPort <= 0 || a.smtpPort > 65535)
        a.smtpPort = DefaultSmtpPort(a.security);
    a.imapHost = service.Get(kImapHostSetting);
    a.imapPort = std::atoi(service.Get(kImapPortSetting, "0").c_str());
    if (a.imapPort <= 0 || a.imapPort > 65535)
        a.imapPort = DefaultImapPort(a.security);
    a.user = service.Get(kUserSetting);
    a.caFile = service.Get(kCaFileSetting);
    return a;
}

// Empty values remove their key, and keys of other settings are left alone. A default port filled
// in by AccountOf is written back as an explicit one.
void StoreAccount(const SAccount& a, std::map<std::string, std::string>& settings)
{
    auto set = [&settings](const char* key, const std::string& value) {
        if (value.empty())
            settings.erase(key);
        else
            settings[key] = value;
    };
    set(kAddressSetting, a.address);
    set(kDisplayNameSetting, a.displayName);
    set(kSmtpHostSetting, a.smtpHost);
    set(kSmtpPortSetting, a.smtpPort ? std::to_string(a.smtpPort) : std::string());
    set(kImapHostSetting, a.imapHost);
    set(kImapPortSetting, a.imapHost.empty() || !a.imapPort ? std::string() : std::to_string(a.imapPort));
    set(kSecuritySetting, SecurityName(a.security));
    set(kUserSetting, a.user);
    set(kCaFileSetting, a.caFile);
}

// Parses into locals first, so that a bad text leaves the settings as they were. A text without a
// port also removes an older port, which belonged to the previous host.
bool StoreServer(const std::string& text, const char* hostKey, const char* portKey,
    std::map<std::string, std::string>& settings)
{
    std::string host;
    int port = 0;
    if (!ParseHostPort(text, host, port))
        return false;
    settings[hostKey] = host;
    if (port)
        settings[portKey] = std::to_string(port);
    else
        settings.erase(portKey);
    return true;
}

// Goes through AccountOf, so defaults are filled in before the check, just as when the account is
// used.
std::string CheckAccountSettings(const std::map<std::string, std::string>& settings)
{
    ProfileConfig probe;
    probe.settings = settings;
    return CheckAccount(AccountOf(probe));
}

// Reports the first problem only. A missing receiving server is no problem, since an account may
// only send.
std::string CheckAccount(const SAccount& a)
{
    if (!IsSafeAddress(a.address))
        return "the address '" + a.address + "' cannot be used (one @, no spaces or brackets)";
    if (a.smtpHost.empty())
        return "no sending server is named";
    // Connect in the SMTP client refuses the same combination; here the user learns of it before
    // any sending.
    if (!a.user.empty() && a.security == Security::None)
        return "a password would travel in the clear: use security tls or starttls with a user";
    return {};
}

SSmtpServer SendingServer(const SAccount& a, const std::string& password)
{
    SSmtpServer s;
    s.host = a.smtpHost;
    s.port = a.smtpPort;
    s.security = a.security;
    s.caFile = a.caFile;
    s.user = a.user;
    s.password = password;
    return s;
}

imap::SImapServer ReceivingServer(const SAccount& a, const std::string& password)
{
    imap::SImapServer s;
    s.host = a.imapHost;
    // Repeats the default for an account that was filled by hand and not by AccountOf.
    s.port = a.imapPort ? a.imapPort : DefaultImapPort(a.security);
    s.security = a.security;
    s.caFile = a.caFile;
    s.user = a.user;
    s.password = password;
    return s;
}

} // namespace tlv::mapi::smtp
