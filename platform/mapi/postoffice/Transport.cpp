// The post office transport provider: its profile service, its logged-on sessions with their
// spoolers, the store hooks and the directory's mailbox source.
#include "mapi/postoffice/Transport.h"

#include "mapi/Profiles.h"
#include "mapi/abook/AbServices.h"
#include "mapi/postoffice/MailboxOwnership.h"
#include "mapi/postoffice/PostOfficeMailboxSource.h"
#include "mapi/postoffice/Spooler.h"
#include "mapi/store/StoreProvider.h"
#include "ole/EnumTable.h"

#include <algorithm>
#include <vector>

namespace tlv::mapi::postoffice {

using tlv::mapi::Diagnostic;

namespace {

// Plugs the post office into the MAPI provider registry. Registration supplies CreateService,
// which prepares the folder and mailbox of a new profile, and Logon, which wraps a CSpooler in a
// CTransportSession. While logged on, the spooler stands in the process-wide list returned here,
// where the store hooks and the queued-mail hook find it. The list holds plain pointers without a
// lock, so a spooler must leave it before it is destroyed, and everything touching it must stay on
// one thread.
std::vector<CSpooler*>& LiveSpoolers()
{
    static std::vector<CSpooler*> spoolers;
    return spoolers;
}

CSpooler* SpoolerOf(IMsgStore* lpMDB)
{
    for (CSpooler* s : LiveSpoolers())
        if (s->IsSessionStore(lpMDB))
            return s;
    return nullptr;
}

HRESULT HrFromPo(const PoStatus& st)
{
    static constexpr HRESULT kResults[] = { S_OK, MAPI_E_NOT_FOUND, MAPI_E_COLLISION, MAPI_E_BUSY,
        MAPI_E_VERSION, MAPI_E_CORRUPT_DATA, MAPI_E_CORRUPT_DATA, MAPI_E_NO_ACCESS, MAPI_E_DISK_ERROR,
        MAPI_E_INVALID_PARAMETER, MAPI_E_NOT_FOUND, MAPI_E_COLLISION, MAPI_E_NO_ACCESS };
    return EnumTableEntry<PoError::Owned>(kResults, st.error, MAPI_E_CALL_FAILED);
}

// A logged-on transport service: owns the session's spooler and its pump hook.
class CTransportSession : public tlv::mapi::ProviderSession {
public:
    explicit CTransportSession(std::unique_ptr<CSpooler> spooler)
        : m_spooler(std::move(spooler))
    {
        LiveSpoolers().push_back(m_spooler.get());
        CSpooler* s = m_spooler.get();
        m_hook = tlv::mapi::PumpHook([s] { s->Pump(); });
    }
    ~CTransportSession() override { Logoff(0); }

    bool OwnsEntryUid(const MAPIUID&) const override { return false; }
    void Logoff(ULONG ulFlags) override
    {
        if (!m_spooler)
            return;
        if (ulFlags & LOGOFF_ORDERLY)
            m_spooler->Flush();
        m_hook.Reset();
        auto& live = LiveSpoolers();
        live.erase(std::remove(live.begin(), live.end(), m_spooler.get()), live.end());
        m_spooler->Logoff();
        m_spooler.reset();
    }

private:
    std::unique_ptr<CSpooler> m_spooler;
    tlv::mapi::PumpHook m_hook;
};

HRESULT CreateService(const tlv::mapi::ProfileConfig& profile, tlv::mapi::ServiceConfig& service)
{
    std::string folder = profile.Get("PostOffice", CPostOffice::DefaultFolder());
    std::unique_ptr<CPostOffice> po;
    PoStatus st = CPostOffice::OpenOrCreate(folder, kDefaultPostOfficeName, kDefaultMailDomain, po);
    if (!st) {
        Diagnostic("Post office: " + st.text);
        return HrFromPo(st);
    }
    std::string mailbox = MailboxNameFor(profile.Get("Mailbox", profile.name));
    std::string display = profile.Get("DisplayName", mailbox);
    if (!IsValidDisplayName(display))
        display = mailbox;
    SMailboxInfo existing;
    // A mailbox of that name already there is the user's own (a profile made again).
    if (!po->FindMailbox(mailbox, existing)) {
        st = po->AddMailbox(mailbox, display);
        if (!st) {
            Diagnostic("Post office: " + st.text);
            return HrFromPo(st);
        }
    }
    // The new profile owns its mailbox from the start; another profile's is refused.
    st = ClaimMailboxFor(*po, mailbox, profile.name, profile.Get(tlv::mapi::kProfileIdSetting),
        profile.Get(tlv::mapi::kTakeOverSetting) == "1");
    if (!st) {
        Diagnostic("Post office: " + st.text);
        return HrFromPo(st);
    }
    service.settings[kFolderSetting] = folder;
    service.settings[kMailboxSetting] = mailbox;
    return S_OK;
}

HRESULT HrClaimAtLogon(CPostOffice& po, const tlv::mapi::ProfileConfig& profile, const std::string& mailbox)
{
    std::string id = profile.Get(tlv::mapi::kProfileIdSetting);
    if (id.empty()) {
        if (HRESULT hr = tlv::mapi::HrEnsureProfileId(profile.name, id); FAILED(hr)) {
            Diagnostic("Post office: profile '" + profile.name + "' has no identity to own its mailbox with");
            return hr;
        }
    }
    PoStatus st = ClaimMailboxFor(po, mailbox, profile.name, id, false);
    if (st.error == PoError::Owned) {
        Diagnostic("Post office: profile '" + profile.name + "': " + st.text
            + " Mail is neither collected nor sent for it here; 'telvane-admin profile set " + profile.name
            + " --take-over' moves it to this profile.");
        return MAPI_E_NO_ACCESS;
    }
    if (!st) {
        Diagnostic("Post office: profile '" + profile.name + "': " + st.text);
        return HrFromPo(st);
    }
    return S_OK;
}

HRESULT Logon(const tlv::mapi::LogonContext& context, std::shared_ptr<tlv::mapi::ProviderSession>& session)
{
    std::string folder = context.service.Get(kFolderSetting);
    std::unique_ptr<CPostOffice> po;
    // Logon waits for another process's lock (opening may upgrade the file, the claim writes):
    // briefly, or as long as the process asked when that is longer; the spooler's later work waits
    // only as long as the process asked.
    const int logonWaitMs = static_cast<int>(std::max<long long>(1500, CSpooler::LockWait().count()));
    PoStatus st = CPostOffice::Open(folder, po, SOpenOptions { logonWaitMs });
    if (!st) {
        Diagnostic("Post office: profile '" + context.profile.name + "': " + st.text);
        return HrFromPo(st);
    }
    SMailboxInfo self;
    std::string mailbox = context.service.Get(kMailboxSetting, context.profile.Get("Mailbox"));
    if (PoStatus found = po->FindMailbox(mailbox, self); !found) {
        Diagnostic("Post office: profile '" + context.profile.name + "': " + found.text);
        return MAPI_E_LOGON_FAILED;
    }
    // Only the profile that owns the mailbox collects and sends for it; a free one is claimed.
    if (HRESULT hr = HrClaimAtLogon(*po, context.profile, mailbox); FAILED(hr))
        return hr;
    po->SetBusyTimeout(static_cast<int>(CSpooler::LockWait().count()));
    ReceiptPolicy receipts = ParseReceiptPolicy(context.profile.Get(kReceiptsSetting, "ask"));
    auto spooler = std::make_unique<CSpooler>(
        context.lpSession, context.profile.name, receipts, std::move(po), std::move(self));
    session = std::make_shared<CTransportSession>(std::move(spooler));
    return S_OK;
}

// The directory of a profile shows the post office its transport service names.
HRESULT MailboxSource(const tlv::mapi::ProfileConfig& profile, const tlv::mapi::ServiceConfig& service,
    std::shared_ptr<abook::IMailboxSource>& source)
{
    for (const tlv::mapi::ServiceConfig& s : profile.services) {
        if (s.provider != kPostOfficeProviderName)
            continue;
        std::unique_ptr<CPostOffice> po;
        PoStatus st = CPostOffice::Open(s.Get(kFolderSetting), po);
        if (!st) {
            Diagnostic("Post office: the directory of profile '" + profile.name + "': " + st.text);
            return HrFromPo(st);
        }
        source = std::make_shared<CPostOfficeMailboxSource>(std::move(po));
        return S_OK;
    }
    // No post office in this profile: the directory shows only the profile's own mailbox.
    std::array<std::uint8_t, 16> uid {};
    std::string hex = service.Get("Uid");
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'  ? c - 'a' + 10
            : c >= 'A' && c <= 'F'  ? c - 'A' + 10
                                    : 0;
    };
    for (size_t i = 0; i < uid.size() && 2 * i + 1 < hex.size(); ++i)
        uid[i] = static_cast<std::uint8_t>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
    auto memory = std::make_shared<abook::CMemoryMailboxSource>(
        uid, service.Get("PostOfficeName", "Post Office"), service.Get("Domain", kDefaultMailDomain));
    std::string mailbox = service.Get("Mailbox", profile.Get("Mailbox"));
    if (!mailbox.empty())
        memory->addMailbox({ mailbox, profile.Get("DisplayName", mailbox), "", true });
    source = memory;
    return S_OK;
}

void InstallStoreHooks()
{
    tlv::mapi::store::StoreHooks hooks;
    hooks.submitting = [](IMsgStore* lpMDB, IMessage* lpMessage, tlv::mapi::PropBag& stamp) -> HRESULT {
        if (CSpooler* s = SpoolerOf(lpMDB))
            return s->StampSubmission(lpMessage, stamp);
        return S_OK;
    };
    hooks.submitted = [](IMsgStore* lpMDB, ULONG cbEntryID, LPENTRYID lpEntryID) {
        if (CSpooler* s = SpoolerOf(lpMDB))
            s->Submitted(cbEntryID, lpEntryID);
    };
    hooks.firstRead = [](IMsgStore* lpMDB, IMessage* lpMessage) {
        if (CSpooler* s = SpoolerOf(lpMDB))
            s->FirstRead(lpMessage);
    };
    hooks.deletedUnread = [](IMsgStore* lpMDB, IMessage* lpMessage) {
        if (CSpooler* s = SpoolerOf(lpMDB))
            s->DeletedUnread(lpMessage);
    };
    tlv::mapi::store::SetStoreHooks(std::move(hooks));
}

} // namespace

// For example, "_Sales..Team 2." is filtered to "_sales.team2.", loses the leading '_' and the
// closing '.', and ends as "sales.team2". Bytes outside ASCII are dropped like the space.
std::string MailboxNameFor(const std::string& userName)
{
    std::string out;
    for (char c : userName) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (keep && !(c == '.' && (out.empty() || out.back() == '.')))
            out.push_back(c);
    }
    // A '.' is never pushed first, but one can come to the front once a '-' or '_' before it is
    // erased, as in "-.a".
    while (!out.empty() && (out.front() == '-' || out.front() == '_' || out.front() == '.'))
        out.erase(out.begin());
    while (!out.empty() && out.back() == '.')
        out.pop_back();
    if (out.size() > 64)
        out.resize(64);
    return IsValidMailboxName(out) ? out : std::string("user");
}

void SetSpoolerIdleInterval(std::chrono::milliseconds interval)
{
    CSpooler::SetIdleInterval(interval);
}

bool SpoolersBusy()
{
    for (CSpooler* s : LiveSpoolers())
        if (s->Busy())
            return true;
    return false;
}

void SetSpoolerLockWait(std::chrono::milliseconds wait)
{
    CSpooler::SetLockWait(wait);
}

HRESULT HrWithdrawSubmission(IMsgStore* lpMDB, ULONG cbEntryID, LPENTRYID lpEntryID)
{
    CSpooler* s = SpoolerOf(lpMDB);
    if (!s)
        return MAPI_E_NOT_FOUND;
    return s->Withdraw(cbEntryID, lpEntryID);
}

void RegisterPostOfficeProvider()
{
    tlv::mapi::ServiceProvider p;
    p.name = kPostOfficeProviderName;
    p.kind = tlv::mapi::ServiceKind::Transport;
    p.displayName = "Post Office";
    p.fDefaultService = true;
    p.createService = CreateService;
    p.logon = Logon;
    if (tlv::mapi::RegisterServiceProvider(std::move(p)) == S_OK) {
        InstallStoreHooks();
        CSpooler::SetQueuedHook([](const PoUid& uid, const std::vector<std::int64_t>& mailboxes) {
            for (CSpooler* s : LiveSpoolers())
                for (std::int64_t id : mailboxes)
                    s->MailQueued(uid, id);
        });
        tlv::mapi::abook::SetMailboxSourceFactory(MailboxSource);
    }
}

} // namespace tlv::mapi::postoffice
