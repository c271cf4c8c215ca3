// Registration of the IMAP store provider, its cache files, and its logged-on sessions: the local
// store's session over the cache file, with a sync worker beside it.
#include "mapi/imap/ImapStore.h"

#include "mapi/Notify.h"
#include "mapi/Secrets.h"
#include "mapi/imap/ImapCache.h"
#include "mapi/imap/ImapSync.h"
#include "mapi/imap/detail/ComRef.h"
#include "mapi/smtp/SmtpAccount.h"
#include "mapi/store/StoreProvider.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace tlv::mapi::imap {

namespace {

// Gives a profile a mail store that the local store provider serves from a cache file while a
// worker exchanges changes with the IMAP server. CreateService makes the cache file and records
// its path; Logon prepares its tables, finds the password, logs on to the local provider and wraps
// that session in a CImapStoreSession, which starts the worker. The logged-on sessions are listed
// in LiveSessions, through which the status functions, the wake request and the store's opened
// hooks find the right one. Logoff takes a session off that list before its worker is destroyed.
class CImapStoreSession;

// The pointers are not owned: the constructor adds a session and Logoff removes it. A listed
// session still has its worker, so callers use sync() without a null check.
std::vector<CImapStoreSession*>& LiveSessions()
{
    static std::vector<CImapStoreSession*> sessions;
    return sessions;
}

// The local store's session over the cache file, with the worker that keeps it in step with the
// server and a pump hook that wakes the worker when the session queued work.
class CImapStoreSession final : public ProviderSession {
public:
    CImapStoreSession(std::shared_ptr<ProviderSession> inner, std::string displayName, std::string path,
        std::unique_ptr<CImapSync> sync)
        : m_inner(std::move(inner))
        , m_displayName(std::move(displayName))
        , m_path(std::move(path))
        , m_sync(std::move(sync))
    {
        // This is the session's own connection to the cache file, used to look at the queue and at
        // cached rows. The last queued id is read as a starting point: work left from an earlier
        // logon needs no wake, because the worker's first round begins by replaying the queue.
        if (m_watch.Open(m_path, sqlite::OpenMode::Shared))
            CImapCache(m_watch).LastPendingId(m_lastPending);
        LiveSessions().push_back(this);
        m_hook = RegisterPumpHook([this] { Pump(); });
        m_thread = std::this_thread::get_id();
        // The worker starts last, when the hook, the list entry and m_thread are in place.
        m_sync->Start();
    }
    // After an explicit Logoff this does nothing, because m_sync is already null.
    ~CImapStoreSession() override { Logoff(0); }

    bool OwnsEntryUid(const MAPIUID& uid) const override { return m_inner->OwnsEntryUid(uid); }
    HRESULT OpenEntry(ULONG cb, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags, ULONG* lpulObjType,
        LPUNKNOWN* lppUnk) override
    {
        return m_inner->OpenEntry(cb, lpEntryID, lpInterface, ulFlags, lpulObjType, lppUnk);
    }
    HRESULT CompareEntryIDs(
        ULONG cb1, LPENTRYID e1, ULONG cb2, LPENTRYID e2, ULONG ulFlags, ULONG* lpulResult) override
    {
        return m_inner->CompareEntryIDs(cb1, e1, cb2, e2, ulFlags, lpulResult);
    }
    void GetStores(std::vector<StoreInfo>& stores) override
    {
        // The vector may already hold stores of other services. With two entries on arrival and
        // one added by the inner session, only index 2 is renamed.
        size_t first = stores.size();
        m_inner->GetStores(stores);
        for (size_t i = first; i < stores.size(); ++i) {
            stores[i].displayName = m_displayName;
            stores[i].providerDisplay = "Telvane IMAP Store";
        }
    }
    HRESULT OpenMsgStore(ULONG_PTR ulUIParam, ULONG cb, LPENTRYID lpEntryID, LPCIID lpInterface,
        ULONG ulFlags, LPMDB* lppMDB) override
    {
        return m_inner->OpenMsgStore(ulUIParam, cb, lpEntryID, lpInterface, ulFlags, lppMDB);
    }
    void Logoff(ULONG ulFlags) override
    {
        // A null m_sync marks a session that has logged off, so a second call returns here.
        if (!m_sync)
            return;
        // The hook and the list entry go first, so that neither Pump nor a walk over LiveSessions
        // meets a session without a worker. Stop then joins the worker's threads, so they have
        // ended before the watch connection closes and the inner session logs off.
        UnregisterPumpHook(m_hook);
        auto& live = LiveSessions();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        m_sync->Stop();
        m_sync.reset();
        m_watch.Close();
        m_inner->Logoff(ulFlags);
    }

    bool IsStore(IMsgStore* lpMDB) const
    {
        // No database behind the store means it is not one of ours. The paths are compared by
        // their elements without asking the file system, so a link to the same file does not
        // match.
        sqlite::Database* db = store::StoreDatabase(lpMDB);
        return db && std::filesystem::path(db->path()) == std::filesystem::path(m_path);
    }
    CImapSync* sync() const { return m_sync.get(); }
    const std::string& displayName() const { return m_displayName; }

    // A message of this cache opened on the session's thread: one whose body is not cached yet is
    // fetched before anything else.
    bool Opened(const std::string& path, std::int64_t row)
    {
        // m_watch is used for lookups only on the thread that made the session. A false result
        // tells the hook to try the next session.
        if (std::this_thread::get_id() != m_thread || !m_sync || !m_watch.isOpen()
            || std::filesystem::path(path) != std::filesystem::path(m_path))
            return false;
        std::optional<SCachedMessage> m;
        // WantWhole queues the row and wakes the worker, which fetches wanted messages ahead of
        // the folder sync. A message that is already whole, or that has no mapping to the server,
        // needs nothing.
        if (CImapCache(m_watch).FindMessage(row, m) && m && !m->whole)
            m_sync->WantWhole(row);
        // True means that the path is this session's cache, whether or not a fetch was needed, and
        // it ends the search in the hook.
        return true;
    }

    // A contents table of this cache made on the session's thread: its folder is watched on the
    // server too.
    bool ContentsOpened(const std::string& path, std::int64_t folder)
    {
        if (std::this_thread::get_id() != m_thread || !m_sync || !m_watch.isOpen()
            || std::filesystem::path(path) != std::filesystem::path(m_path))
            return false;
        std::optional<SCachedFolder> f;
        // A folder without a server name exists only on this computer, so there is nothing to
        // watch. Watch itself ignores a repeated name, and the watcher leaves INBOX to the
        // worker's main connection.
        if (CImapCache(m_watch).FindFolder(folder, f) && f && !f->serverName.empty())
            m_sync->Watch(f->serverName);
        return true;
    }

private:
    // Work the session queued (the triggers wrote it with the change) wakes the worker.
    void Pump()
    {
        // If the cache could not be opened for watching, the session sends no wake from here and
        // queued work waits for the worker's next round.
        if (!m_watch.isOpen() || !m_sync)
            return;
        std::int64_t last = 0;
        // Any difference from the remembered id counts as new work. If the id goes from 7 to 9
        // between two pumps, the worker is woken once and replays both operations.
        if (CImapCache(m_watch).LastPendingId(last) && last != m_lastPending) {
            m_lastPending = last;
            m_sync->Wake();
        }
    }

    std::shared_ptr<ProviderSession> m_inner;
    std::string m_displayName, m_path;
    // Reset by Logoff; null from then on.
    std::unique_ptr<CImapSync> m_sync;
    sqlite::Database m_watch;
    // The queue id seen at the last wake, or at logon.
    std::int64_t m_lastPending = 0;
    ULONG m_hook = 0;
    // The thread that constructed the session; Opened and ContentsOpened refuse calls from others.
    std::thread::id m_thread;
};

// Finds the session by its cache path, since the caller holds only the local store's object. Null
// means that the store belongs to no logged-on IMAP service.
CImapStoreSession* SessionOf(IMsgStore* lpMDB)
{
    for (CImapStoreSession* s : LiveSessions())
        if (s->IsStore(lpMDB))
            return s;
    return nullptr;
}

// Copies the bytes into out, so they outlive the property buffer freed below. On failure out keeps
// what it had.
HRESULT GetBinary(IMAPIProp* lpObj, ULONG tag, std::vector<BYTE>& out)
{
    LPSPropValue v = nullptr;
    HRESULT hr = HrGetOneProp(lpObj, tag, &v);
    // A property returned under another tag, such as an error value, has no binary to read and is
    // reported as not found.
    if (SUCCEEDED(hr) && v->ulPropTag == tag)
        out.assign(v->Value.bin.lpb, v->Value.bin.lpb + v->Value.bin.cb);
    else if (SUCCEEDED(hr))
        hr = MAPI_E_NOT_FOUND;
    MAPIFreeBuffer(v);
    return hr;
}

// A folder under parent (empty: the root), its identifier out.
HRESULT MakeFolder(
    IMsgStore* lpMDB, const std::vector<BYTE>& parent, const char* name, std::vector<BYTE>& eid)
{
    CComRef<IMAPIFolder> p, f;
    ULONG type = 0;
    // A zero length with a null identifier asks MAPI for the root folder. The cast is needed
    // because the interface takes a non-const identifier, and MAPI_MODIFY because a folder is
    // created below.
    HRESULT hr = lpMDB->OpenEntry(static_cast<ULONG>(parent.size()),
        parent.empty() ? nullptr : reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(parent.data())), nullptr,
        MAPI_MODIFY, &type, p.putUnknown());
    // OPEN_IF_EXISTS makes a name that is already there succeed with the existing folder.
    if (SUCCEEDED(hr))
        hr = p->CreateFolder(FOLDER_GENERIC, name, nullptr, nullptr, OPEN_IF_EXISTS, f.put());
    if (SUCCEEDED(hr))
        hr = GetBinary(f.get(), PR_ENTRYID, eid);
    return hr;
}

// Sets one binary property; the value is lent to SetProps for the call, not copied here.
HRESULT SetBinary(IMsgStore* lpMDB, ULONG tag, std::vector<BYTE>& value)
{
    SPropValue v {};
    v.ulPropTag = tag;
    v.Value.bin = { static_cast<ULONG>(value.size()), value.data() };
    LPSPropProblemArray problems = nullptr;
    HRESULT hr = lpMDB->SetProps(1, &v, &problems);
    // SetProps can succeed as a call and still refuse a property. With only one property passed,
    // the first problem entry tells its result.
    if (SUCCEEDED(hr) && problems && problems->cProblem)
        hr = problems->aProblem[0].scode;
    MAPIFreeBuffer(problems);
    return hr;
}

// The password of the account, as the SMTP transport finds it: kept, else asked at logon and kept
// in memory. Nothing when there is no user to log in as.
HRESULT PasswordFor(const LogonContext& context, const smtp::SAccount& account, std::string& password)
{
    password.clear();
    if (account.user.empty())
        return S_OK;
    // The profile name is part of the key, so the same address in two profiles has two separate
    // secrets.
    const SSecretKey key { SecretKind::MailAccount, context.profile.name, account.address };
    if (auto kept = FindSecret(key)) {
        password = std::move(*kept);
        return S_OK;
    }
    if (const PasswordPromptFn& ask = GetPasswordPrompt(); ask) {
        // Only a cancelled prompt stops the logon. After any other failure the password is emptied
        // and the logon goes on, so the cached mail can still be opened.
        HRESULT hr = ask(context.ulUIParam, { key, account.address, account.user }, password);
        if (hr == MAPI_E_USER_CANCEL)
            return hr;
        if (SUCCEEDED(hr))
            KeepSecretInMemory(key, password);
        else
            password.clear();
        return S_OK;
    }
    Diagnostic("IMAP: no password is kept for " + account.address + "; the cached mail is shown offline");
    return S_OK;
}

// Makes a new cache file for the profile's account and writes its path and name into service. The
// settings are written last, so a failure leaves service as it was.
HRESULT CreateService(const ProfileConfig& profile, ServiceConfig& service)
{
    smtp::SAccount account = smtp::AccountOf(profile);
    if (account.imapHost.empty()) {
        SetLastLogonErrorText("the profile '" + profile.name + "' names no IMAP server");
        return MAPI_E_INVALID_PARAMETER;
    }
    std::filesystem::path dir = ProfileDataDir(profile.name);
    std::filesystem::path path = dir / "imap.tlvstore";
    // Existing caches are kept and the first free name is taken: with imap.tlvstore and
    // imap-2.tlvstore present, the new file is imap-3.tlvstore.
    for (int n = 2; std::filesystem::exists(path); ++n)
        path = dir / ("imap-" + std::to_string(n) + ".tlvstore");
    const std::string name = account.address.empty() ? account.imapHost : account.address;
    std::string error;
    HRESULT hr = HrCreateImapCache(path.string(), name, &error);
    if (FAILED(hr)) {
        SetLastLogonErrorText(error);
        return hr;
    }
    service.settings[kCachePathSetting] = path.string();
    service.settings[kStoreNameSetting] = name;
    return S_OK;
}

// Everything that can fail comes before the session is constructed, because constructing it starts
// the worker's threads.
HRESULT Logon(const LogonContext& context, std::shared_ptr<ProviderSession>& session)
{
    const std::string path = context.service.Get(kCachePathSetting);
    const ServiceProvider* local = FindServiceProvider(store::kStoreProviderName);
    // The cache is served by the local store provider, so that provider must be registered as
    // well.
    if (path.empty() || !local)
        return MAPI_E_NOT_FOUND;
    smtp::SAccount account = smtp::AccountOf(context.profile);
    if (account.imapHost.empty()) {
        SetLastLogonErrorText("the profile '" + context.profile.name + "' names no IMAP server");
        return MAPI_E_LOGON_FAILED;
    }
    {
        // The cache's tables and triggers, on every logon (a store migration may have dropped them).
        CComRef<IMsgStore> mdb;
        std::string error;
        HRESULT hr = store::HrOpenStoreFile(path, MDB_WRITE, mdb.put(), &error);
        sqlite::Database* db = SUCCEEDED(hr) ? store::StoreDatabase(mdb.get()) : nullptr;
        if (FAILED(hr) || !db) {
            SetLastLogonErrorText(error);
            return FAILED(hr) ? hr : MAPI_E_NO_SUPPORT;
        }
        // The store opened for this step is released at the end of the block, before the local
        // provider logs on to the same path.
        if (!EnsureCacheSchema(*db)) {
            SetLastLogonErrorText("the IMAP cache " + path + " cannot be prepared");
            return MAPI_E_CALL_FAILED;
        }
    }
    std::string password;
    // The only failure that comes back is the user cancelling the prompt; a missing password
    // arrives as an empty string.
    if (HRESULT hr = PasswordFor(context, account, password); FAILED(hr))
        return hr;
    std::shared_ptr<ProviderSession> inner;
    ServiceConfig localService = context.service;
    localService.settings["Path"] = path;
    LogonContext innerContext { context.profile, localService, context.lpSession, context.ulUIParam,
        context.ulFlags };
    if (HRESULT hr = local->logon(innerContext, inner); FAILED(hr))
        return hr;
    SSyncConfig config;
    config.cachePath = path;
    config.server = smtp::ReceivingServer(account, password);
    // atoi gives 0 for text that is not a number, and values of 0 or less leave the value that
    // SSyncConfig starts with. The batch size is treated alike, since header ranges advance by it
    // and a step of 0 would never end.
    if (int poll = std::atoi(context.profile.Get(kPollSecondsSetting, "60").c_str()); poll > 0)
        config.pollSeconds = poll;
    if (int batch = std::atoi(context.profile.Get(kHeaderBatchSetting, "500").c_str()); batch > 0)
        config.headerBatch = static_cast<std::uint32_t>(batch);
    // Here 0 is a valid choice: FetchBodies then takes no header-only messages by itself and
    // fetches just those the user opened.
    if (int ahead = std::atoi(context.profile.Get(kBodiesAheadSetting, "200").c_str()); ahead >= 0)
        config.bodiesAhead = static_cast<std::size_t>(ahead);
    session = std::make_shared<CImapStoreSession>(std::move(inner),
        context.service.Get(kStoreNameSetting, account.address), path, std::make_unique<CImapSync>(config));
    return S_OK;
}

} // namespace

HRESULT HrCreateImapCache(const std::string& path, const std::string& displayName, std::string* error)
{
    HRESULT hr = store::HrCreateStoreFile(path, displayName, error);
    if (FAILED(hr))
        return hr;
    CComRef<IMsgStore> mdb;
    if (FAILED(hr = store::HrOpenStoreFile(path, MDB_WRITE, mdb.put(), error)))
        return hr;
    sqlite::Database* db = store::StoreDatabase(mdb.get());
    if (!db)
        return MAPI_E_NO_SUPPORT;
    // The standard folders first, so that none of them is queued for the server.
    std::vector<BYTE> subtree, inbox, outbox, sent, trash, drafts;
    // The chain stops at the first failure with its code in hr. The subtree comes first because
    // the other folders are made inside it. Outbox, Sent Mail and Deleted Mail are recorded as
    // store properties, while the Inbox is made known as the receive folder for the class IPM.
    if (SUCCEEDED(hr = MakeFolder(mdb.get(), {}, "IPM_SUBTREE", subtree))
        && SUCCEEDED(hr = SetBinary(mdb.get(), PR_IPM_SUBTREE_ENTRYID, subtree))
        && SUCCEEDED(hr = MakeFolder(mdb.get(), subtree, "Inbox", inbox))
        && SUCCEEDED(hr = MakeFolder(mdb.get(), subtree, "Outbox", outbox))
        && SUCCEEDED(hr = SetBinary(mdb.get(), PR_IPM_OUTBOX_ENTRYID, outbox))
        && SUCCEEDED(hr = MakeFolder(mdb.get(), subtree, "Sent Mail", sent))
        && SUCCEEDED(hr = SetBinary(mdb.get(), PR_IPM_SENTMAIL_ENTRYID, sent))
        && SUCCEEDED(hr = MakeFolder(mdb.get(), subtree, "Deleted Mail", trash))
        && SUCCEEDED(hr = SetBinary(mdb.get(), PR_IPM_WASTEBASKET_ENTRYID, trash))
        && SUCCEEDED(hr = MakeFolder(mdb.get(), subtree, "Drafts", drafts)))
        hr = mdb->SetReceiveFolder(
            "IPM", 0, static_cast<ULONG>(inbox.size()), reinterpret_cast<LPENTRYID>(inbox.data()));
    if (FAILED(hr)) {
        if (error)
            *error = "the standard folders could not be made in " + path;
        return hr;
    }
    if (!EnsureCacheSchema(*db)) {
        if (error)
            *error = "the cache's tables could not be made in " + path;
        return MAPI_E_CALL_FAILED;
    }
    return S_OK;
}

// CreateService runs before the service list is touched, so a failure leaves the profile unchanged
// and the iterator to the local service stays valid.
HRESULT HrUseImapStore(ProfileConfig& profile)
{
    for (const ServiceConfig& s : profile.services)
        if (s.provider == kImapStoreProviderName)
            return S_OK;
    auto local = std::find_if(profile.services.begin(), profile.services.end(),
        [](const ServiceConfig& s) { return s.provider == store::kStoreProviderName; });
    std::string id = "MsgStore";
    // The new service takes over the id of the one it replaces, so that id still names the
    // profile's store.
    if (local != profile.services.end())
        id = local->id;
    ServiceConfig service { id, kImapStoreProviderName, {} };
    if (HRESULT hr = CreateService(profile, service); FAILED(hr))
        return hr;
    // Only the first local store service is replaced, in its place in the list. Without one, the
    // IMAP store goes to the front.
    if (local != profile.services.end())
        *local = std::move(service);
    else
        profile.services.insert(profile.services.begin(), std::move(service));
    return S_OK;
}

std::vector<std::string> ImapStatusLines()
{
    std::vector<std::string> lines;
    for (CImapStoreSession* s : LiveSessions())
        lines.push_back(s->sync()->StatusText());
    return lines;
}

// Builds its text from the sessions that are syncing or offline and joins them with a semicolon.
std::string ImapStatusBarText()
{
    std::string text;
    for (CImapStoreSession* s : LiveSessions()) {
        const SyncState state = s->sync()->State();
        // An ordinary round keeps the state Online even while its text says that it is
        // synchronizing. The worker reports Syncing only for a folder whose new messages take more
        // than one header batch, so short syncs do not flicker in the bar.
        if (state != SyncState::Syncing && state != SyncState::Offline)
            continue;
        std::string line = s->sync()->StatusText();
        if (line.empty())
            continue;
        // The worker's offline texts begin in lower case, as in "the server ...", and get a
        // capital here. The cast to unsigned char is required because islower and toupper are
        // undefined for negative values other than EOF.
        if (state == SyncState::Offline && std::islower(static_cast<unsigned char>(line[0])))
            line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        if (!text.empty())
            text += "; ";
        text += s->displayName() + ": " + line;
    }
    return text;
}

// Each out pointer may be null, and for a store without a session none of them is written.
bool ImapStoreOnline(
    IMsgStore* lpMDB, bool* lpfOnline, unsigned long long* lpRounds, unsigned long long* lpSynced)
{
    CImapStoreSession* s = SessionOf(lpMDB);
    if (!s)
        return false;
    // Syncing counts as online, since the worker reports it only while connected.
    if (lpfOnline)
        *lpfOnline = s->sync()->State() == SyncState::Online || s->sync()->State() == SyncState::Syncing;
    if (lpRounds)
        *lpRounds = s->sync()->Rounds();
    if (lpSynced)
        *lpSynced = s->sync()->Synced();
    return true;
}

// The ticket is served once the lpSynced value of ImapStoreOnline reaches it. A round records the
// ticket count read before it began: if ticket 5 is given out during a round that began at 4, that
// round records 4 and a later one covers 5.
bool ImapStoreWake(IMsgStore* lpMDB, unsigned long long* lpTicket)
{
    CImapStoreSession* s = SessionOf(lpMDB);
    if (!s)
        return false;
    unsigned long long ticket = s->sync()->Wake();
    if (lpTicket)
        *lpTicket = ticket;
    return true;
}

void RegisterImapStoreProvider()
{
    ServiceProvider p;
    p.name = kImapStoreProviderName;
    p.kind = ServiceKind::MessageStore;
    p.displayName = "IMAP Mail";
    p.fDefaultService = false;
    p.createService = CreateService;
    p.logon = Logon;
    // When registration is refused, the hooks are left alone.
    if (RegisterServiceProvider(std::move(p)) != S_OK)
        return;
    store::SetMessageOpenedHook([](const std::string& path, std::int64_t row) {
        // The worker opens messages of the cache itself; without this test its own work could ask
        // for further fetches.
        if (OnSyncWorker())
            return;
        for (CImapStoreSession* s : LiveSessions())
            if (s->Opened(path, row))
                return;
    });
    store::SetContentsOpenedHook([](const std::string& path, std::int64_t folder) {
        // The same test keeps tables made by the worker from changing which folder is watched.
        if (OnSyncWorker())
            return;
        for (CImapStoreSession* s : LiveSessions())
            if (s->ContentsOpened(path, folder))
                return;
    });
}

} // namespace tlv::mapi::imap
