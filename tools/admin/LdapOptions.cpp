// telvane-admin profile set --ldap ...: the LDAP directory service of a profile.
#include "LdapOptions.h"

#include "InputFile.h"
#include "Names.h"
#include "Report.h"

#include "mapi/Secrets.h"
#include "mapi/abook/LdapSettings.h"
#include "mapi/abook/LdapSetup.h"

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
    std::string why;
    mapi::ServiceConfig* service = ab::FindOrAddLdapService(p, uri, why);
    if (!service)
        return Fail(why);
    if (args.Has("ldap-ca")) {
        std::string ca = args.Get("ldap-ca");
        CInputFile f;
        if (!ca.empty() && !f.Open(ca, why))
            return Fail("the certificate authority file " + Quoted(ca) + " cannot be read: " + why);
        service->settings[ab::kLdapCaFileSetting] = ca;
    }
    const auto given = [&](const char* option) {
        return args.Has(option) ? std::optional<std::string>(args.Get(option)) : std::nullopt;
    };
    if (!ab::SetLdapDirectory(*service, given("ldap-base"), given("ldap-bind"), why))
        return Fail("the directory cannot be used: " + why);

    const std::string bindDn = service->Get(ab::kLdapBindDnSetting);
    if (!bindDn.empty() && (args.Has("password-file") || args.Has("ldap-bind"))) {
        const mapi::SSecretKey key { mapi::SecretKind::Directory, uri, bindDn };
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
        else if (mapi::KeepSecret(key, password))
            note = "The bind password is kept in the desktop's secret service.\n";
        else
            note = "No secret service runs, so the bind password is not kept: Telvane asks for it when it "
                   "signs in to the directory.\n";
        mapi::ForgetSecret(key, mapi::ForgetScope::Memory);
    }
    return kExitOk;
}

} // namespace tlv::admin
