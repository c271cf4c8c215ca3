// The SMTP transport provider: its profile service, its logged-on sessions with their spoolers,
// and the store hooks that feed them (in front of the hooks other transports installed).
#include "mapi/smtp/SmtpTransport.h"

#include "mapi/Notify.h"
#include "mapi/Secrets.h"
#include "mapi/smtp/SmtpAccount.h"
#include "mapi/smtp/SmtpSpooler.h"
#include "mapi/store/StoreProvider.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tlv::mapi::smtp {

namespace {

// Connects SMTP accounts to the session and the message store. Logon checks the account, finds a
// password and wraps a new spooler in a CSmtpSession, which enters it in the process-wide list
// kept here and drives it from the session pump. The store hooks search that list for the spooler
// whose session owns the store and pass the event on, or fall back to the hooks installed earlier.
// The list holds plain pointers, so a session must take its spooler out before destroying it.
std::vector<CSmtpSpooler*>& LiveSpoolers()
{
    static std::vector<CSmtpSpooler*> spoolers;
    return spoolers;
}

// Returns the first live spooler that recognises the store, or null, which the hooks take as the
// sign to call their predecessors.
CSmtpSpooler* SpoolerOf(IMsgStore* lpMDB)
{
    for (CSmtpSpooler* s : LiveSpoolers())
        if (s->IsSessionStore(lpMDB))
            return s;
    return nullptr;
}

// Owns one spooler and keeps it reachable in two ways, through the live list and through the pump
// hook. Both hold a raw pointer, so both have to be undone before the spooler goes.
class CSmtpSession : public tlv::mapi::ProviderSession {
public:
    explicit CSmtpSession(std::unique_ptr<CSmtpSpooler> spooler)
        : m_spooler(std::move(spooler))
    {
        LiveSpoolers().push_back(m_spooler.get());
        CSmtpSpooler* s = m_spooler.get();
        m_hook = tlv::mapi::PumpHook([s] { s->Pump(); });
    }
    // Covers a session dropped without a logoff; it does not wait for the worker's remaining jobs.
    // After an explicit Logoff it finds no spooler and does nothing.
    ~CSmtpSession() override { Logoff(0); }

    bool OwnsEntryUid(const MAPIUID&) const override { return false; }
    void Logoff(ULONG ulFlags) override
    {
        if (!m_spooler)
            return;
        // The order matters: first the pump stops calling the spooler, then the store hooks can no
        // longer find it, then its worker is stopped, and only then is it deleted.
        m_hook.Reset();
        auto& live = LiveSpoolers();
        live.erase(std::remove(live.begin(), live.end(), m_spooler.get()), live.end());
        m_spooler->Logoff((ulFlags & LOGOFF_ORDERLY) != 0);
        m_spooler.reset();
    }

private:
    std::unique_ptr<CSmtpSpooler> m_spooler;
    tlv::mapi::PumpHook m_hook;
};

// Refuses a profile whose account settings do not pass CheckAccount, so the mistake shows when the
// service is created. Logon repeats the check, as the settings may have changed since.
HRESULT CreateService(const tlv::mapi::ProfileConfig& profile, tlv::mapi::ServiceConfig&)
{
    std::string why = CheckAccount(AccountOf(profile));
    if (!why.empty()) {
        tlv::mapi::Diagnostic("SMTP: profile '" + profile.name + "': " + why);
        return MAPI_E_INVALID_PARAMETER;
    }
    return S_OK;
}

HRESULT Logon(const tlv::mapi::LogonContext& context, std::shared_ptr<tlv::mapi::ProviderSession>& session)
{
    SAccount account = AccountOf(context.profile);
    std::string why = CheckAccount(account);
    if (!why.empty()) {
        tlv::mapi::Diagnostic("SMTP: profile '" + context.profile.name + "': " + why);
        return MAPI_E_LOGON_FAILED;
    }
    std::string password;
    // The profile name is part of the key, so the same address in two profiles has two separate
    // secrets.
    const tlv::mapi::SSecretKey key { tlv::mapi::SecretKind::MailAccount, context.profile.name,
        account.address };
    if (account.user.empty()) {
        // No sign-in: no password wanted.
    } else if (auto kept = tlv::mapi::FindSecret(key)) {
        password = std::move(*kept);
    } else {
        // Not kept anywhere: asked now and kept in memory for this process.
        if (const tlv::mapi::PasswordPromptFn& ask = tlv::mapi::GetPasswordPrompt(); ask) {
            HRESULT hr = ask(context.ulUIParam, { key, account.address, account.user }, password);
            // Only a cancelled prompt ends the logon. After any other failure the session still
            // starts, with an empty password.
            if (hr == MAPI_E_USER_CANCEL)
                return hr;
            if (SUCCEEDED(hr))
                tlv::mapi::KeepSecretInMemory(key, password);
            else
                password.clear();
        } else {
            tlv::mapi::Diagnostic("SMTP: no password is kept for " + account.address
                + "; mail waits in the outbox until one is given");
        }
    }
    postoffice::ReceiptPolicy receipts
        = postoffice::ParseReceiptPolicy(context.profile.Get(postoffice::kReceiptsSetting, "ask"));
    // The account and password are moved into the spooler and must not be used below this line.
    auto spooler = std::make_unique<CSmtpSpooler>(
        context.lpSession, context.profile.name, std::move(account), std::move(password), receipts);
    session = std::make_shared<CSmtpSession>(std::move(spooler));
    return S_OK;
}

// This transport's sessions first; a store none of them owns goes to the hooks there were before.
void InstallStoreHooks()
{
    using tlv::mapi::store::StoreHooks;
    // Each hook below captures its own copy of the earlier set, which therefore stays callable
    // after SetStoreHooks replaces it.
    StoreHooks previous = tlv::mapi::store::GetStoreHooks();
    StoreHooks hooks;
    hooks.submitting
        = [previous](IMsgStore* lpMDB, IMessage* lpMessage, tlv::mapi::PropBag& stamp) -> HRESULT {
        if (CSmtpSpooler* s = SpoolerOf(lpMDB))
            return s->StampSubmission(lpMessage, stamp);
        // With neither a spooler nor an earlier hook for the store, the submission goes ahead with
        // nothing added to the stamp.
        return previous.submitting ? previous.submitting(lpMDB, lpMessage, stamp) : S_OK;
    };
    hooks.submitted = [previous](IMsgStore* lpMDB, ULONG cbEntryID, LPENTRYID lpEntryID) {
        if (CSmtpSpooler* s = SpoolerOf(lpMDB))
            s->Submitted(cbEntryID, lpEntryID);
        else if (previous.submitted)
            previous.submitted(lpMDB, cbEntryID, lpEntryID);
    };
    hooks.firstRead = [previous](IMsgStore* lpMDB, IMessage* lpMessage) {
        if (CSmtpSpooler* s = SpoolerOf(lpMDB))
            s->FirstRead(lpMessage);
        else if (previous.firstRead)
            previous.firstRead(lpMDB, lpMessage);
    };
    hooks.deletedUnread = [previous](IMsgStore* lpMDB, IMessage* lpMessage) {
        if (CSmtpSpooler* s = SpoolerOf(lpMDB))
            s->DeletedUnread(lpMessage);
        else if (previous.deletedUnread)
            previous.deletedUnread(lpMDB, lpMessage);
    };
    tlv::mapi::store::SetStoreHooks(std::move(hooks));
}

} // namespace

// Stops at the first busy spooler; with no session logged on the answer is false.
bool SmtpSpoolersBusy()
{
    for (CSmtpSpooler* s : LiveSpoolers())
        if (s->Busy())
            return true;
    return false;
}

void RegisterSmtpProvider()
{
    tlv::mapi::ServiceProvider p;
    p.name = kSmtpProviderName;
    p.kind = tlv::mapi::ServiceKind::Transport;
    p.displayName = "Internet Mail";
    p.fDefaultService = false;
    p.createService = CreateService;
    p.logon = Logon;
    // The hooks go in only when the registration returns S_OK. Each installation wraps the hooks
    // before it, so one without a new registration would put a second layer over the first.
    if (tlv::mapi::RegisterServiceProvider(std::move(p)) == S_OK)
        InstallStoreHooks();
}

} // namespace tlv::mapi::smtp
