// The LDAP service's create and logon hooks.
#include "mapi/abook/LdapService.h"

#include "mapi/abook/LdapSecrets.h"
#include "mapi/abook/LdapSettings.h"
#include "mapi/abook/detail/LdapProvider.h"

namespace tlv::mapi::abook {

namespace {

LdapPasswordPrompt& Prompt()
{
    static LdapPasswordPrompt s_prompt;
    return s_prompt;
}

HRESULT CreateLdapService(const mapi::ProfileConfig&, mapi::ServiceConfig& service)
{
    // The identifier stays with the service, so entry identifiers kept in messages stay valid.
    if (Uid uid; !HexToUid(service.Get("Uid"), uid))
        service.settings["Uid"] = UidToHex(mapi::GenerateUid().ab);
    return S_OK;
}

HRESULT LogonLdap(const mapi::LogonContext& context, std::shared_ptr<mapi::ProviderSession>& session)
{
    Uid uid {};
    if (!HexToUid(context.service.Get("Uid"), uid)) {
        mapi::SetLastLogonErrorText("the directory " + context.service.id + " has no valid Uid setting");
        return MAPI_E_INVALID_PARAMETER;
    }
    SLdapSettings settings;
    if (std::string why; !LdapSettingsFrom(context.service, settings, why)) {
        // The session logs on all the same: the rest of the address book works, and the
        // directory gives the reason whenever it is used.
        mapi::Diagnostic("Address book: the directory " + context.service.id + " of profile '"
            + context.profile.name + "' cannot be used: " + why);
        settings.strName = context.service.Get(kLdapNameSetting, context.service.id);
        settings.strUri = context.service.Get(kLdapUriSetting);
        settings.strUnusable = "The directory " + settings.strName + " cannot be used: " + why + ".";
    }
    if (!settings.strBindDn.empty()) {
        if (auto pw = FindLdapPassword(settings.strUri, settings.strBindDn)) {
            settings.strPassword = *pw;
        } else if (std::string typed;
                   Prompt() && Prompt()(context.ulUIParam, settings.strUri, settings.strBindDn, typed)) {
            KeepLdapPassword(settings.strUri, settings.strBindDn, typed);
            settings.strPassword = std::move(typed);
        }
        // Without a password the session still logs on; the directory says what it needs when used.
    }
    auto provider
        = std::make_shared<CLdapProvider>(std::make_shared<CLdapDirectory>(uid, std::move(settings)));
    session = provider;
    return S_OK;
}

} // namespace

void SetLdapPasswordPrompt(LdapPasswordPrompt prompt)
{
    Prompt() = std::move(prompt);
}

void RegisterLdapProvider()
{
    mapi::ServiceProvider ldap;
    ldap.name = kLdapProviderName;
    ldap.kind = mapi::ServiceKind::AddressBook;
    ldap.displayName = "LDAP Directory";
    ldap.fDefaultService = false;
    ldap.createService = CreateLdapService;
    ldap.logon = LogonLdap;
    mapi::RegisterServiceProvider(std::move(ldap));
}

} // namespace tlv::mapi::abook
