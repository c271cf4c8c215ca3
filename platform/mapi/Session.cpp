// MAPIInitialize, MAPILogon and the session object: profile choice (default, first run, the logon
// dialog), logging the profile's services on, and routing entry identifiers to them.
#include "mapi/Session.h"

#include "mapi/ComObject.h"
#include "mapi/Diagnostics.h"
#include "mapi/EntryId.h"
#include "mapi/Hooks.h"
#include "mapi/MemoryRowSource.h"
#include "mapi/Profiles.h"
#include "mapi/Providers.h"
#include "mapi/Table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace tlv::mapi {
namespace {

// Guards the count and the flag below.
std::mutex g_initMutex;
// Calls of MAPIInitialize not yet balanced by MAPIUninitialize; MAPILogon refuses to work while it
// is 0.
int g_initCount = 0;
// Stays true when the count falls back to 0, so a later MAPIInitialize does not register the
// default providers a second time.
bool g_defaultsRegistered = false;

class Session;
// Sessions open in this process, shared by logons without MAPI_NEW_SESSION.
std::vector<Session*>& LiveSessions()
{
    // The pointers hold no reference: a session enters the list in its constructor and leaves it
    // in its destructor. One that has been logged off but is still referenced stays listed, so
    // users of the list check LoggedOn() where it matters.
    static std::vector<Session*> sessions;
    return sessions;
}

// One service of the profile that has logged on. Entries stand in logon order, which Route and
// QueryIdentity search forward and logoff walks backward.
struct LoggedOnService {
    ServiceKind kind;
    std::string id;
    std::shared_ptr<ProviderSession> session;
};

// The session is usable from the start of LogonServices until Logoff, a failed logon or
// destruction. After that the object lives on while references remain, but calls that need a
// service return MAPI_E_END_OF_SESSION. Most requests are passed to the service that Route finds
// for the entry identifier.
class Session final : public UnknownT<IMAPISession> {
public:
    // The session works on its own copy of the profile, so later edits of the profile file do not
    // reach it.
    explicit Session(ProfileConfig profile)
        : m_profile(std::move(profile))
    {
        LiveSessions().push_back(this);
    }
    ~Session() override
    {
        // Logs the services off when the last reference goes without a Logoff; after a Logoff or a
        // failed logon this does nothing.
        EndSession(0);
        auto& live = LiveSessions();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }

    const std::string& ProfileName() const { return m_profile.name; }
    bool LoggedOn() const { return m_fLoggedOn; }

    // Services may use the session while they log on (a transport looks for the stores), so the
    // session counts as logged on from the start; the stores table is filled again at the end.
    HRESULT LogonServices(ULONG_PTR ulUIParam, ULONG ulFlags)
    {
        m_fLoggedOn = true;
        for (const ServiceConfig& service : m_profile.services) {
            const ServiceProvider* provider = FindServiceProvider(service.provider);
            if (!provider) {
                // The services started so far are logged off before the text is set, so nothing
                // their logoff reports can replace this message.
                LogoffStarted(ulFlags);
                SetLastLogonErrorText("profile '" + m_profile.name + "': service '" + service.id
                    + "' needs the provider '" + service.provider + "', which is not available");
                Diagnostic(GetLastLogonErrorText());
                return MAPI_E_LOGON_FAILED;
            }
            std::shared_ptr<ProviderSession> ps;
            LogonContext context { m_profile, service, this, ulUIParam, ulFlags };
            // A provider may say why it failed (a damaged or newer file, named) through the text.
            SetLastLogonErrorText({});
            HRESULT hr = provider->logon(context, ps);
            // A provider that reports success but hands back no session counts as failed, so
            // m_services holds no null session.
            if (FAILED(hr) || !ps) {
                // The provider's reason is copied before the other services log off, because their
                // logoff may change the shared text.
                std::string why = GetLastLogonErrorText();
                LogoffStarted(ulFlags);
                SetLastLogonErrorText("profile '" + m_profile.name + "': service '" + service.id + "' ("
                    + provider->name + ") failed to log on" + (why.empty() ? std::string() : ": " + why));
                Diagnostic(GetLastLogonErrorText());
                return FAILED(hr) ? hr : MAPI_E_LOGON_FAILED;
            }
            // A service is entered after its logon succeeded, so LogoffStarted touches started
            // services alone, and a service that logs on later can already reach this one through
            // the session.
            m_services.push_back({ provider->kind, service.id, std::move(ps) });
        }
        // The source exists here if a service asked for the stores table during its logon. It was
        // then filled from the services started up to that point, so it is filled again now that
        // they have all logged on.
        if (m_stores)
            FillStores();
        return S_OK;
    }

    // IMAPISession
    STDMETHODIMP GetLastError(HRESULT, ULONG, LPMAPIERROR* lppMAPIError) override
    {
        if (!lppMAPIError)
            return MAPI_E_INVALID_PARAMETER;
        *lppMAPIError = nullptr;
        // No details are kept for errors: success with a null pointer tells the caller there is
        // nothing more to say.
        return S_OK;
    }
    STDMETHODIMP GetMsgStoresTable(ULONG, LPMAPITABLE* lppTable) override
    {
        if (!lppTable)
            return MAPI_E_INVALID_PARAMETER;
        *lppTable = nullptr;
        if (!m_fLoggedOn)
            return MAPI_E_END_OF_SESSION;
        // Built on the first request and then shared by the tables made here, so when
        // SetDefaultStore refills it, it is the source of the tables already open that changes.
        if (!m_stores)
            BuildStoresSource();
        return HrCreateTable(m_stores, lppTable);
    }
    STDMETHODIMP OpenMsgStore(ULONG_PTR ulUIParam, ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface,
        ULONG ulFlags, LPMDB* lppMDB) override
    {
        if (!lppMDB)
            return MAPI_E_INVALID_PARAMETER;
        *lppMDB = nullptr;
        if (!m_fLoggedOn)
            return MAPI_E_END_OF_SESSION;
        ProviderSession* owner = nullptr;
        // Routing is limited to message store services, so an address book's identifier ends in
        // MAPI_E_UNKNOWN_ENTRYID here.
        if (HRESULT hr = Route(cbEntryID, lpEntryID, &owner, ServiceKind::MessageStore); FAILED(hr))
            return hr;
        return owner->OpenMsgStore(ulUIParam, cbEntryID, lpEntryID, lpInterface, ulFlags, lppMDB);
    }
    STDMETHODIMP OpenAddressBook(ULONG_PTR, LPCIID lpInterface, ULONG, LPADRBOOK* lppAdrBook) override
    {
        if (!lppAdrBook)
            return MAPI_E_INVALID_PARAMETER;
        *lppAdrBook = nullptr;
        if (!m_fLoggedOn)
            return MAPI_E_END_OF_SESSION;
        // A null interface means the default one. The three accepted interfaces are all served by
        // the same IAddrBook object.
        if (lpInterface && !IsEqualIID(*lpInterface, IID_IAddrBook)
            && !IsEqualIID(*lpInterface, IID_IMAPIProp) && !IsEqualIID(*lpInterface, IID_IUnknown))
            return MAPI_E_INTERFACE_NOT_SUPPORTED;
        // One address book serves the whole session. It is made on the first request, over the
        // address book services logged on at that moment.
        if (!m_pAdrBook) {
            const AddressBookFactory& factory = GetAddressBookFactory();
            if (!factory)
                return MAPI_E_NO_SUPPORT;
            std::vector<std::shared_ptr<ProviderSession>> books;
            for (const LoggedOnService& s : m_services)
                if (s.kind == ServiceKind::AddressBook)
                    books.push_back(s.session);
            // A failed attempt leaves the member null, so the next call tries again and EndSession
            // has nothing to release.
            if (HRESULT hr = factory(this, books, &m_pAdrBook); FAILED(hr)) {
                m_pAdrBook = nullptr;
                return hr;
            }
            if (!m_pAdrBook)
                return MAPI_E_NO_SUPPORT;
        }
        // The reference from the factory remains the session's own until EndSession; this one
        // belongs to the caller.
        m_pAdrBook->AddRef();
        *lppAdrBook = m_pAdrBook;
        return S_OK;
    }
    STDMETHODIMP GetStatusTable(ULONG, LPMAPITABLE* lppTable) override
    {
        if (lppTable)
            *lppTable = nullptr;
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
        ULONG* lpulObjType, LPUNKNOWN* lppUnk) override
    {
        if (!lpulObjType || !lppUnk)
            return MAPI_E_INVALID_PARAMETER;
        *lppUnk = nullptr;
        *lpulObjType = 0;
        if (!m_fLoggedOn)
            return MAPI_E_END_OF_SESSION;
        ProviderSession* owner = nullptr;
        // Without a kind, a service of either sort may own the identifier, so objects in stores
        // and address book entries open through the same call.
        if (HRESULT hr = Route(cbEntryID, lpEntryID, &owner, std::nullopt); FAILED(hr))
            return hr;
        HRESULT hr = owner->OpenEntry(cbEntryID, lpEntryID, lpInterface, ulFlags, lpulObjType, lppUnk);
        // Turns success without an object into an error, so a caller that checks the HRESULT may
        // use the pointer.
        if (SUCCEEDED(hr) && !*lppUnk)
            return MAPI_E_UNKNOWN_ENTRYID;
        return hr;
    }
    STDMETHODIMP CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2,
        LPENTRYID lpEntryID2, ULONG ulFlags, ULONG* lpulResult) override
    {
        if (!lpulResult)
            return MAPI_E_INVALID_PARAMETER;
        *lpulResult = FALSE;
        if (!m_fLoggedOn)
            return MAPI_E_END_OF_SESSION;
        // The identifiers are split here just to compare their provider UIDs; what follows the UID
        // is left to the owning service.
        MAPIUID uid1, uid2;
        if (FAILED(HrSplitEntryID(cbEntryID1, lpEntryID1, &uid1, nullptr, nullptr))
            || FAILED(HrSplitEntryID(cbEntryID2, lpEntryID2, &uid2, nullptr, nullptr)))
            return MAPI_E_INVALID_ENTRYID;
        ProviderSession* owner = nullptr;
        if (HRESULT hr = Route(cbEntryID1, lpEntryID1, &owner, std::nullopt); FAILED(hr))
            return hr;
        // Equal UIDs route to the same service, so a second search is needed only when they
        // differ. A service may own several UIDs: if both lead to it, it makes the comparison
        // itself below.
        if (!(uid1 == uid2)) {
            ProviderSession* other = nullptr;
            if (HRESULT hr = Route(cbEntryID2, lpEntryID2, &other, std::nullopt); FAILED(hr))
                return hr;
            if (other != owner) {
                // Different providers never name the same object; each still checks its own
                // identifier, so a malformed one is reported as such.
                ULONG ignored = 0;
                // Comparing an identifier with itself makes the provider parse it; the answer is
                // thrown away and a failure alone counts. *lpulResult still holds the FALSE set at
                // the start.
                if (HRESULT hr = owner->CompareEntryIDs(
                        cbEntryID1, lpEntryID1, cbEntryID1, lpEntryID1, ulFlags, &ignored);
                    FAILED(hr))
                    return hr;
                if (HRESULT hr = other->CompareEntryIDs(
                        cbEntryID2, lpEntryID2, cbEntryID2, lpEntryID2, ulFlags, &ignored);
                    FAILED(hr))
                    return hr;
                return S_OK;
            }
        }
        return owner->CompareEntryIDs(cbEntryID1, lpEntryID1, cbEntryID2, lpEntryID2, ulFlags, lpulResult);
    }
    STDMETHODIMP Advise(ULONG, LPENTRYID, ULONG, LPMAPIADVISESINK, ULONG* lpulConnection) override
    {
        if (lpulConnection)
            *lpulConnection = 0;
        // The session has no notifications of its own; connection number 0 tells the caller there
        // is nothing to unadvise.
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP Unadvise(ULONG) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP QueryIdentity(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) override
    {
        if (!lpcbEntryID || !lppEntryID)
            return MAPI_E_INVALID_PARAMETER;
        *lpcbEntryID = 0;
        *lppEntryID = nullptr;
        if (!m_fLoggedOn)
            return MAPI_E_END_OF_SESSION;
        // Asks the services in logon order and takes the first that yields an identifier. A
        // service that fails or has none is passed over, so its error code does not reach the
        // caller.
        for (const LoggedOnService& s : m_services) {
            HRESULT hr = s.session->QueryIdentity(lpcbEntryID, lppEntryID);
            if (SUCCEEDED(hr) && *lppEntryID)
                return hr;
        }
        return MAPI_E_NOT_FOUND;
    }
    STDMETHODIMP Logoff(ULONG_PTR, ULONG ulFlags, ULONG) override
    {
        if (!m_fLoggedOn)
            return MAPI_E_END_OF_SESSION;
        // Logons without MAPI_NEW_SESSION can share this object, so the session ends for all its
        // holders. Their references stay valid and still have to be released; a second Logoff gets
        // MAPI_E_END_OF_SESSION.
        EndSession(ulFlags);
        return S_OK;
    }
    STDMETHODIMP SetDefaultStore(ULONG, ULONG cbEntryID, LPENTRYID lpEntryID) override
    {
        if (!m_fLoggedOn)
            return MAPI_E_END_OF_SESSION;
        ProviderSession* owner = nullptr;
        // Checks that a message store service owns the identifier, not that a store with it is
        // listed. If none is, FillStores falls back to its other choices.
        if (HRESULT hr = Route(cbEntryID, lpEntryID, &owner, ServiceKind::MessageStore); FAILED(hr))
            return hr;
        // The bytes are copied because the buffer is the caller's. The choice lasts as long as
        // this object and is not written to the profile.
        m_defaultStore.assign(
            reinterpret_cast<BYTE*>(lpEntryID), reinterpret_cast<BYTE*>(lpEntryID) + cbEntryID);
        // Without a source yet there is nothing to refresh; BuildStoresSource applies the choice
        // when the table is first asked for.
        if (m_stores)
            FillStores();
        return S_OK;
    }

protected:
    bool SupportsInterface(REFIID riid) const override
    {
        return IsEqualIID(riid, IID_IMAPISession) || UnknownT::SupportsInterface(riid);
    }

private:
    // The logged-on service that owns the identifier's provider MAPIUID (of the kind, if given).
    HRESULT Route(
        ULONG cbEntryID, LPENTRYID lpEntryID, ProviderSession** owner, std::optional<ServiceKind> kind)
    {
        // The UID at the front of the identifier is all that routing looks at; an identifier that
        // cannot be split is invalid, while one with a UID no service claims is unknown.
        MAPIUID uid;
        if (FAILED(HrSplitEntryID(cbEntryID, lpEntryID, &uid, nullptr, nullptr)))
            return MAPI_E_INVALID_ENTRYID;
        for (const LoggedOnService& s : m_services) {
            if (kind && s.kind != *kind)
                continue;
            // The first match in logon order wins. The pointer handed out is borrowed: it holds
            // while the service stays in m_services, so callers use it at once and do not keep it.
            if (s.session->OwnsEntryUid(uid)) {
                *owner = s.session.get();
                return S_OK;
            }
        }
        return MAPI_E_UNKNOWN_ENTRYID;
    }

    void BuildStoresSource()
    {
        // Lists nine columns although FillStores sets eight values, because the table itself
        // supplies PR_INSTANCE_KEY.
        m_stores = std::make_shared<MemoryRowSource>(
            std::vector<ULONG> { PR_INSTANCE_KEY, PR_ENTRYID, PR_DISPLAY_NAME, PR_DEFAULT_STORE,
                PR_PROVIDER_DISPLAY, PR_MDB_PROVIDER, PR_RESOURCE_FLAGS, PR_OBJECT_TYPE, PR_RECORD_KEY });
        FillStores();
    }

    // Needs m_stores to exist. It rewrites the whole list, as a new default changes two rows: the
    // one that loses the mark and the one that gains it.
    void FillStores()
    {
        std::vector<StoreInfo> stores;
        for (const LoggedOnService& s : m_services)
            if (s.kind == ServiceKind::MessageStore)
                s.session->GetStores(stores);
        // One default store: the one set for the session, else the one a provider marks, else the first.
        size_t def = stores.size();
        // def equal to the number of stores means that none is chosen yet, which also ends each
        // loop at its first match. With three stores, a session choice that is not listed and the
        // second store marked by its provider, def stays 3 here, becomes 1 in the next loop, and
        // row 1 is the default.
        for (size_t i = 0; i < stores.size() && def == stores.size(); ++i)
            if (!m_defaultStore.empty() && stores[i].entryId == m_defaultStore)
                def = i;
        for (size_t i = 0; i < stores.size() && def == stores.size(); ++i)
            if (stores[i].fDefault)
                def = i;
        // An empty list is left alone: def is then 0 and equals the size, and no row is written.
        if (def == stores.size() && !stores.empty())
            def = 0;
        m_stores->Clear();
        for (size_t i = 0; i < stores.size(); ++i) {
            StoreInfo& st = stores[i];
            SPropValue v[8] {};
            v[0].ulPropTag = PR_ENTRYID;
            // The strings and binaries in v point into the entries of stores without a copy;
            // stores lives until this function returns, past the AddRow call.
            v[0].Value.bin = { static_cast<ULONG>(st.entryId.size()), st.entryId.data() };
            v[1].ulPropTag = PR_DISPLAY_NAME;
            v[1].Value.lpszA = st.displayName.data();
            v[2].ulPropTag = PR_DEFAULT_STORE;
            v[2].Value.b = i == def;
            v[3].ulPropTag = PR_PROVIDER_DISPLAY;
            v[3].Value.lpszA = st.providerDisplay.data();
            v[4].ulPropTag = PR_MDB_PROVIDER;
            v[4].Value.bin = { sizeof(MAPIUID), st.mdbProvider.ab };
            v[5].ulPropTag = PR_RESOURCE_FLAGS;
            // The provider's own default bit is cleared and set again from def, so it agrees with
            // PR_DEFAULT_STORE. If stores 0 and 1 both come marked and def is 0, row 1 loses the
            // bit.
            v[5].Value.ul
                = (st.ulResourceFlags & ~STATUS_DEFAULT_STORE) | (i == def ? STATUS_DEFAULT_STORE : 0);
            v[6].ulPropTag = PR_OBJECT_TYPE;
            v[6].Value.ul = MAPI_STORE;
            v[7].ulPropTag = PR_RECORD_KEY;
            // The record key shares the entry identifier's bytes, so the two columns are equal in
            // each row.
            v[7].Value.bin = v[0].Value.bin;
            // The count must match the length of v; a new column needs a larger array, this number
            // and an entry in BuildStoresSource.
            m_stores->AddRow(8, v);
        }
    }

    // A logon that failed part-way logs off the services it had started.
    void LogoffStarted(ULONG ulFlags)
    {
        // Cleared before the logoffs, so a service that calls back into the session meanwhile gets
        // MAPI_E_END_OF_SESSION.
        m_fLoggedOn = false;
        m_stores.reset();
        // Last started, first stopped: a service may rely on those logged on before it, as a
        // transport does on the stores.
        for (auto it = m_services.rbegin(); it != m_services.rend(); ++it)
            it->session->Logoff(ulFlags);
        m_services.clear();
    }

    void EndSession(ULONG ulFlags)
    {
        // Makes the call repeatable: the destructor runs it again after an explicit Logoff, and
        // the services must not be logged off twice.
        if (!m_fLoggedOn)
            return;
        m_fLoggedOn = false;
        // The address book was built over the services' sessions, so the session lets go of it
        // before they log off.
        ReleaseAndNull(m_pAdrBook);
        for (auto it = m_services.rbegin(); it != m_services.rend(); ++it)
            it->session->Logoff(ulFlags);
        m_services.clear();
        m_stores.reset();
    }

    ProfileConfig m_profile;
    // In the order of the profile's services, which is the order of logon.
    std::vector<LoggedOnService> m_services;
    // Null until the stores table is first asked for, and null again after the session ends.
    std::shared_ptr<MemoryRowSource> m_stores;
    // Entry identifier given to SetDefaultStore; empty while the session has made no choice.
    std::vector<BYTE> m_defaultStore;
    // Holds one reference, released in EndSession; null until OpenAddressBook first succeeds.
    IAddrBook* m_pAdrBook = nullptr;
    bool m_fLoggedOn = false;
};

// The login name, which names the first profile; "Telvane" when it cannot name a profile.
std::string UserName()
{
    // USER is preferred and the password database is the fallback when it is unset or empty.
    std::string name;
    if (const char* u = std::getenv("USER"); u && *u)
        name = u;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        name = pw->pw_name;
    // A login name such as "a]b", or one with a space at either end, gives "Telvane".
    if (name.empty() || name.find_first_of("]\r\n") != std::string::npos || name.front() == ' '
        || name.back() == ' ')
        return "Telvane";
    return name;
}

std::string UserDisplayName(const std::string& user)
{
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_gecos && *pw->pw_gecos) {
        std::string gecos = pw->pw_gecos;
        // The full name is the part before the first comma: "Mail User,Room 4" gives "Mail User".
        // Without a comma find returns npos and substr keeps the whole text; ",Room 4" leaves
        // nothing, so the login name is used.
        gecos = gecos.substr(0, gecos.find(','));
        if (!gecos.empty())
            return gecos;
    }
    return user;
}

// Picks the profile MAPILogon uses, creating the default one on first run and asking the logon
// dialog when allowed. out name.
HRESULT ChooseProfile(ULONG_PTR ulUIParam, const std::string& requested, FLAGS flFlags, std::string& name)
{
    ProfileFile file;
    HRESULT hr = file.Load();
    if (FAILED(hr)) {
        SetLastLogonErrorText(file.ErrorText() + " (the file is left as it is; correct or remove it)");
        Diagnostic(GetLastLogonErrorText());
        return MAPI_E_LOGON_FAILED;
    }
    const bool ui = (flFlags & MAPI_LOGON_UI) != 0;
    const bool none = file.ProfileNames().empty();
    // A file that exists but holds no profile counts as a first run when no dialog is allowed.
    // With MAPI_LOGON_UI the same file leads to the logon dialog further down instead.
    if (requested.empty() && none && (!file.Exists() || !ui)) {
        // First run: a default profile for this user with every default service. Without any
        // service to put in it nothing is written, so a later run with the providers present
        // still gets a complete profile.
        bool anyService = false;
        for (const std::string& provider : ServiceProviderNames())
            anyService |= FindServiceProvider(provider)->fDefaultService;
        if (!anyService) {
            SetLastLogonErrorText("no messaging services are available to make a profile with");
            Diagnostic(GetLastLogonErrorText());
            return MAPI_E_LOGON_FAILED;
        }
        std::string user = UserName();
        hr = HrCreateProfile(user, { { "DisplayName", UserDisplayName(user) }, { "Mailbox", user } }, true);
        // Damaged profile data is reported as a failed logon, as it is when the file cannot be
        // loaded above; other codes pass through.
        if (FAILED(hr))
            return hr == MAPI_E_CORRUPT_DATA ? MAPI_E_LOGON_FAILED : hr;
        name = user;
        return S_OK;
    }
    // No name was asked for and profiles exist, so the default is taken without a dialog, even
    // when one is allowed.
    if (requested.empty() && !none) {
        name = file.DefaultProfile();
        return S_OK;
    }
    if (!requested.empty() && file.Find(requested)) {
        name = requested;
        return S_OK;
    }
    // Here a name was asked for and not found: an empty name without the dialog flag has already
    // returned, through the first run or the default profile.
    if (!ui) {
        SetLastLogonErrorText("there is no profile named '" + requested + "'");
        return MAPI_E_LOGON_FAILED;
    }
    const LogonDialogFn& dialog = GetLogonDialog();
    // With no dialog registered the user cannot be asked, which is reported just like a dialog
    // that was cancelled.
    if (!dialog)
        return MAPI_E_USER_CANCEL;
    LogonDialogRequest request { requested, file.ProfileNames(), file.DefaultProfile() };
    std::string chosen;
    hr = dialog(ulUIParam, request, chosen);
    if (FAILED(hr))
        return hr;
    // The file is read again because profiles may have been made or removed while the dialog was
    // open; the list loaded at the top would not show that.
    if (FAILED(file.Load()) || !file.Find(chosen)) {
        SetLastLogonErrorText("the logon dialog chose no existing profile");
        return MAPI_E_LOGON_FAILED;
    }
    name = chosen;
    return S_OK;
}

} // namespace
} // namespace tlv::mapi

HRESULT MAPIInitialize(LPVOID lpMapiInit)
{
    // Checked before the count goes up, so a refused call does not have to be balanced by
    // MAPIUninitialize. A null argument is accepted.
    if (lpMapiInit && static_cast<LPMAPIINIT_0>(lpMapiInit)->ulVersion != MAPI_INIT_VERSION)
        return MAPI_E_VERSION;
    bool registerDefaults = false;
    {
        std::lock_guard lock(tlv::mapi::g_initMutex);
        ++tlv::mapi::g_initCount;
        // The flag is read and set under one lock, so a single caller gets to register the
        // providers. The registration itself runs after the lock is released, since the mutex is
        // not recursive.
        registerDefaults = !tlv::mapi::g_defaultsRegistered;
        tlv::mapi::g_defaultsRegistered = true;
    }
    if (registerDefaults)
        tlv::mapi::RegisterDefaultProviders();
    return S_OK;
}

void MAPIUninitialize()
{
    // Lowers the count and nothing else: open sessions and registered providers stay. Surplus
    // calls leave it at 0 instead of wrapping below.
    std::lock_guard lock(tlv::mapi::g_initMutex);
    if (tlv::mapi::g_initCount > 0)
        --tlv::mapi::g_initCount;
}

HRESULT HrGetSessionProfileName(LPMAPISESSION lpSession, std::string& name)
{
    using namespace tlv::mapi;
    std::lock_guard lock(g_initMutex);
    // lpSession is compared by address and not dereferenced, so a pointer to a session already
    // destroyed, or null, yields MAPI_E_INVALID_PARAMETER. The cast to IMAPISession makes both
    // sides addresses of the same base. A session that has logged off still gives its name.
    for (const Session* s : LiveSessions())
        if (lpSession && static_cast<const IMAPISession*>(s) == lpSession) {
            name = s->ProfileName();
            return S_OK;
        }
    return MAPI_E_INVALID_PARAMETER;
}

HRESULT MAPILogon(
    ULONG_PTR ulUIParam, LPCSTR lpszProfileName, LPCSTR, FLAGS flFlags, ULONG, LPMAPISESSION* lppSession)
{
    using namespace tlv::mapi;
    if (!lppSession)
        return MAPI_E_INVALID_PARAMETER;
    *lppSession = nullptr;
    {
        // The lock covers just this check; it is free again before the profile choice, which may
        // wait on a dialog.
        std::lock_guard lock(g_initMutex);
        if (g_initCount == 0)
            return MAPI_E_NOT_INITIALIZED;
    }
    // Cleared so that a text found after a failure belongs to this logon and not to an earlier
    // one.
    SetLastLogonErrorText({});
    std::string name;
    // A null profile name is treated as an empty one, which asks for the default profile.
    if (HRESULT hr = ChooseProfile(ulUIParam, lpszProfileName ? lpszProfileName : "", flFlags, name);
        FAILED(hr))
        return hr;
    if (!(flFlags & MAPI_NEW_SESSION)) {
        for (Session* s : LiveSessions()) {
            // A session for the profile that has been logged off may still be listed while someone
            // holds it; it cannot be revived, so it is skipped and a new one is made.
            if (s->LoggedOn() && s->ProfileName() == name) {
                s->AddRef();
                *lppSession = s;
                return S_OK;
            }
        }
    }
    // Loaded anew because ChooseProfile used a ProfileFile of its own and may have created the
    // profile after loading it.
    ProfileFile file;
    if (FAILED(file.Load()) || !file.Find(name))
        return MAPI_E_LOGON_FAILED;
    auto* session = new Session(*file.Find(name));
    if (HRESULT hr = session->LogonServices(ulUIParam, flFlags); FAILED(hr)) {
        // LogonServices has already logged off what it started, so the destructor's EndSession
        // finds nothing left to do.
        session->Release();
        return hr;
    }
    *lppSession = session;
    return S_OK;
}
