// telvane-admin profile set --ldap ...: the LDAP directory service of a profile.
#include "LdapOptions.h"

#include "InputFile.h"
#include "Names.h"
#include "Report.h"

#include "mapi/abook/LdapSecrets.h"
#include "mapi/abook/LdapService.h"
#include "mapi/abook/LdapSettings.h"

#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace tlv::admin {
namespace {

namespace ab = tlv::mapi::abook;

// The first line of what was read: a password file may end with a line feed.
std::string FirstLine(const std::string& data)
{
    std::string line = data.substr(0, data.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Reads the password from standard input: a line typed without echo on a terminal, else the
// first line of the input.
std::string PasswordFromStdin(const std::string& bindDn)
{
    std::string line;
    if (isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "Password for %s: ", bindDn.c_str());
        termios old {};
        bool fTerm = tcgetattr(STDIN_FILENO, &old) == 0;
        if (fTerm) {
            termios quiet = old;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
        std::getline(std::cin, line);
        if (fTerm)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        std::fprintf(stderr, "\n");
        return FirstLine(line);
    }
    std::string all, chunk;
    while (std::getline(std::cin, chunk)) {
        all = chunk;
        break;
    }
    return FirstLine(all);
}

} // namespace

std::vector<OptionInfo> LdapOptions()
{
    return {
        { "ldap", OptKind::Value, "URI",
            "a directory on an LDAP server as an address-book container (ldap:// with STARTTLS, or "
            "ldaps://)" },
        { "ldap-base", OptKind::Value, "DN", "the DN the directory's searches start from" },
        { "ldap-bind", OptKind::Value, "DN", "the DN to sign in as (default: anonymous)" },
        { "ldap-ca", OptKind::Value, "FILE",
            "the certificate authority that signs the server's certificate (default: the system's)" },
        { "password-file", OptKind::Value, "FILE",
            "read the bind password from FILE (default: standard input, when --ldap-bind is given)" },
    };
}

bool HasLdapOptions(const ParsedArgs& args)
{
    for (const OptionInfo& o : LdapOptions())
        if (args.Has(o.name))
            return true;
    return false;
}

int ApplyLdapOptions(const ParsedArgs& args, mapi::ProfileConfig& p, std::string& note)
{
    if (!args.Has("ldap"))
        return UsageError(
            "profile set", "--ldap-base, --ldap-bind, --ldap-ca and --password-file go with --ldap URI");
    const std::string uri = args.Get("ldap");
    if (!ab::IsValidLdapUri(uri))
        return Fail("the directory address " + Quoted(uri)
            + " is not an ldap://HOST[:PORT] or ldaps://HOST[:PORT] address");
    mapi::ServiceConfig* service = nullptr;
    for (mapi::ServiceConfig& s : p.services)
        if (s.provider == ab::kLdapProviderName && s.Get(ab::kLdapUriSetting) == uri)
            service = &s;
    mapi::ServiceConfig fresh;
    if (!service) {
        ab::RegisterLdapProvider();
        const mapi::ServiceProvider* provider = mapi::FindServiceProvider(ab::kLdapProviderName);
        fresh.provider = ab::kLdapProviderName;
        fresh.id = "Directory";
        for (int n = 2; p.FindService(fresh.id); ++n)
            fresh.id = "Directory" + std::to_string(n);
        if (!provider || FAILED(provider->createService(p, fresh)))
            return Fail("the directory service cannot be made");
        fresh.settings[ab::kLdapUriSetting] = uri;
        service = &fresh;
    }
    if (args.Has("ldap-base"))
        service->settings[ab::kLdapBaseSetting] = args.Get("ldap-base");
    if (args.Has("ldap-bind")) {
        if (args.Get("ldap-bind").empty())
            service->settings.erase(ab::kLdapBindDnSetting);
        else
            service->settings[ab::kLdapBindDnSetting] = args.Get("ldap-bind");
    }
    if (args.Has("ldap-ca")) {
        std::string ca = args.Get("ldap-ca"), why;
        CInputFile f;
        if (!ca.empty() && !f.Open(ca, why))
            return Fail("the certificate authority file " + Quoted(ca) + " cannot be read: " + why);
        service->settings[ab::kLdapCaFileSetting] = ca;
    }
    ab::SLdapSettings settings;
    std::string why;
    if (!ab::LdapSettingsFrom(*service, settings, why))
        return Fail("the directory cannot be used: " + why);

    const std::string bindDn = settings.strBindDn;
    if (!bindDn.empty() && (args.Has("password-file") || args.Has("ldap-bind"))) {
        std::string password;
        if (args.Has("password-file")) {
            std::string data;
            CInputFile f;
            if (!f.Open(args.Get("password-file"), why) || !f.ReadAll(data, why))
                return Fail(
                    "the password file " + Quoted(args.Get("password-file")) + " cannot be read: " + why);
            password = FirstLine(data);
        } else {
            password = PasswordFromStdin(bindDn);
        }
        if (password.empty())
            note = "No password was given: Telvane asks for it when it signs in to the directory.\n";
        else if (ab::KeepLdapPassword(uri, bindDn, password))
            note = "The bind password is kept in the desktop's secret service.\n";
        else
            note = "No secret service runs, so the bind password is not kept: Telvane asks for it when it "
                   "signs in to the directory.\n";
        ab::ForgetLdapPassword(uri, bindDn);
    }
    if (service == &fresh)
        p.services.push_back(std::move(fresh));
    return kExitOk;
}

} // namespace tlv::admin
