// Account options: parsing, checks, and the password's way into the secret store.
#include "AccountOptions.h"

#include "InputFile.h"
#include "Names.h"
#include "Report.h"

#include "mapi/Providers.h"
#include "mapi/Secrets.h"
#include "mapi/smtp/SmtpAccount.h"

#include <cstdio>
#include <iostream>

namespace tlv::admin {

namespace smtp = tlv::mapi::smtp;

// Describes the mail account options as a table, applies the ones given to a profile's settings
// map, and passes a password on to the secret store. ApplyAccountOptions merges options into the
// map, checks the merged account, and only then reads the password, which it returns apart from
// the settings. KeepPassword is a separate step for the caller, so nothing is stored while the
// options are still being checked.
std::vector<OptionInfo> AccountOptions()
{
    return {
        { "address", OptKind::Value, "ADDRESS", "the account's mail address (an Internet mail profile)" },
        { "smtp", OptKind::Value, "HOST[:PORT]", "the server mail is sent through" },
        { "imap", OptKind::Value, "HOST[:PORT]", "the server mail is read from" },
        { "user", OptKind::Value, "USER", "the user name the servers know (none: no login)" },
        { "security", OptKind::Value, "MODE", "tls, starttls (the default) or none (only without a user)",
            false, { "tls", "starttls", "none" } },
        { "ca-file", OptKind::Value, "FILE", "certificate authorities to trust in place of the system's" },
        { "password-file", OptKind::Value, "FILE", "read the password from the first line of FILE" },
        { "password-stdin", OptKind::Flag, "", "read the password from the first line of standard input" },
    };
}

// Asks the table itself, so an option added there is counted here too.
bool HasAccountOptions(const ParsedArgs& args)
{
    for (const OptionInfo& o : AccountOptions())
        if (args.Has(o.name))
            return true;
    return false;
}

namespace {

// Cuts text at the first CR or LF and tells whether anything is left: "pw\r\n" becomes "pw", while
// text that starts with a line break becomes empty.
bool FirstLine(std::string& text)
{
    size_t eol = text.find_first_of("\r\n");
    if (eol != std::string::npos)
        text.resize(eol);
    return !text.empty();
}

} // namespace

// Changes settings in place as it goes, so after a status other than kExitOk the map may be half
// changed and should not be saved.
int ApplyAccountOptions(const ParsedArgs& args, bool fNew, std::map<std::string, std::string>& settings,
    std::string& password, bool& fPassword)
{
    // Set first, so that each early return leaves it false.
    fPassword = false;
    if (fNew && (!args.Has("address") || !args.Has("smtp")))
        return UsageError("profile create", "an Internet mail profile needs --address and --smtp");
    if (args.Has("address"))
        settings[smtp::kAddressSetting] = args.Get("address");
    // The default is only for a new account; an existing one keeps the mode it has when --security
    // is not given.
    if (args.Has("security"))
        settings[smtp::kSecuritySetting] = args.Get("security");
    else if (fNew)
        settings[smtp::kSecuritySetting] = "starttls";
    if (args.Has("user")) {
        // An empty user name removes the setting, which is how an account is changed to use no
        // login.
        if (args.Get("user").empty())
            settings.erase(smtp::kUserSetting);
        else
            settings[smtp::kUserSetting] = args.Get("user");
    }
    if (args.Has("ca-file"))
        settings[smtp::kCaFileSetting] = args.Get("ca-file");
    // Both servers take the same path and differ only in the setting keys for host and port.
    for (const auto& [option, hostKey, portKey] :
        { std::tuple<const char*, const char*, const char*> {
              "smtp", smtp::kSmtpHostSetting, smtp::kSmtpPortSetting },
            { "imap", smtp::kImapHostSetting, smtp::kImapPortSetting } }) {
        if (!args.Has(option))
            continue;
        if (!smtp::StoreServer(args.Get(option), hostKey, portKey, settings))
            return Fail(
                "--" + std::string(option) + " " + Quoted(args.Get(option)) + " is not HOST or HOST:PORT");
    }
    // Checks the merged map and not the options alone, since a new value may clash with a setting
    // made earlier.
    if (std::string why = smtp::CheckAccountSettings(settings); !why.empty())
        return Fail("the account cannot be used: " + why);

    if (args.Has("password-file") && args.Has("password-stdin"))
        return UsageError("profile", "give the password once: --password-file or --password-stdin");
    if (args.Has("password-file")) {
        CInputFile in;
        std::string why;
        if (!in.Open(args.Get("password-file"), why) || !in.ReadAll(password, why))
            return Fail("the password file " + Quoted(args.Get("password-file")) + " cannot be read: " + why);
        fPassword = FirstLine(password);
    } else if (args.Has("password-stdin")) {
        // getline removes only the LF; FirstLine then cuts a CR left by a CRLF line end.
        std::getline(std::cin, password);
        fPassword = FirstLine(password);
    }
    // Giving no password at all is fine and leaves fPassword false. A password option that yields
    // an empty first line is an error.
    if ((args.Has("password-file") || args.Has("password-stdin")) && !fPassword)
        return Fail("the password given is empty");
    return kExitOk;
}

std::string KeepPassword(const std::string& profile, const std::string& address, const std::string& password)
{
    // The secret is filed under profile and address together, so a lookup needs the same pair.
    // Failing to keep it is reported as a line of text, not as an error status.
    if (mapi::KeepSecret({ mapi::SecretKind::MailAccount, profile, address }, password))
        return "The password is kept by the desktop's secret service\n";
    return "No secret service runs: the password is not kept, and a logon asks for it\n";
}

} // namespace tlv::admin
