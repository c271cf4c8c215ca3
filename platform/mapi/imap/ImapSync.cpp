// The sync worker: replay of the queue, then folders and messages from the server into the cache.
#include "mapi/imap/ImapSync.h"

#include "mapi/Diagnostics.h"
#include "mapi/MapiFlags.h"
#include "mapi/imap/detail/ImapProps.h"
#include "mapi/imap/detail/LocalStore.h"
#include "mapi/mime/MimeCodec.h"
#include "mapi/postoffice/StoreImage.h"
#include "mapi/postoffice/TransportProps.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace tlv::mapi::imap {

namespace {

thread_local bool t_fSyncWorker = false;

// The flags that mirror the message's state here: read, answered, flagged for follow-up.
constexpr std::uint32_t kMarkFlags = kImapSeen | kImapAnswered | kImapFlagged;

FILETIME FileTimeOfUnix(std::int64_t seconds)
{
    const std::uint64_t ticks = (static_cast<std::uint64_t>(seconds) + 11644473600ULL) * 10000000ULL;
    FILETIME ft {};
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

std::int64_t UnixOfFileTime(const FILETIME& ft)
{
    const std::uint64_t ticks = (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

// The message a header block (or a whole message) describes, with the server's arrival time as
// its delivery time.
HRESULT ImageOf(const std::string& text, std::int64_t internalDate, postoffice::SMessageImage& image)
{
    std::string block = text;
    if (block.find("\n\n") == std::string::npos && block.find("\r\n\r\n") == std::string::npos)
        block += "\r\n";
    HRESULT hr = mime::HrDecodeMime(block.data(), block.size(), image);
    if (FAILED(hr))
        return hr;
    if (internalDate > 0)
        postoffice::BagSetTime(image.props, PR_MESSAGE_DELIVERY_TIME, FileTimeOfUnix(internalDate));
    return S_OK;
}

std::string Hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// Why a call failed: the server's side in the client's words, the cache's by its code.
std::string Describe(const CImapClient& c, HRESULT hr)
{
    if (hr != MAPI_E_NETWORK_ERROR && hr != MAPI_E_LOGON_FAILED && hr != MAPI_E_CALL_FAILED)
        return "the cache could not be updated, " + Hex(hr);
    std::string why = c.LastError();
    return why.empty() ? Hex(hr) : why;
}

// The local folder a server folder with a special use (or, without SPECIAL-USE, a usual name)
// maps to; 0 for an ordinary folder.
FolderId StandardFolderFor(const SImapFolder& f, const SStandardRows& rows)
{
    switch (f.use) {
    case SpecialUse::Inbox:
        return rows.inbox;
    case SpecialUse::Sent:
        return rows.sent;
    case SpecialUse::Trash:
        return rows.trash;
    case SpecialUse::Drafts:
        return rows.drafts;
    default:
        break;
    }
    if (f.name.find(f.delimiter) != std::string::npos)
        return 0;
    static const std::map<std::string, int> usual
        = { { "Sent", 1 }, { "Sent Items", 1 }, { "Sent Messages", 1 }, { "Trash", 2 },
              { "Deleted Items", 2 }, { "Deleted Messages", 2 }, { "Drafts", 3 } };
    auto it = usual.find(f.name);
    if (it == usual.end())
        return 0;
    return it->second == 1 ? rows.sent : it->second == 2 ? rows.trash : rows.drafts;
}

} // namespace

bool OnSyncWorker()
{
    return t_fSyncWorker;
}

struct CImapSync::SWork {
    CLocalStore local;
    CImapClient client;
    SStandardRows rows;
    std::string selected; // the server folder selected now
    SImapStatus selectedStatus;
    std::set<std::string> serverFolders; // selectable server folders seen by the last LIST
    bool connected = false;
    std::string account; // user@host: whose server a message's origin names
    std::function<void(const std::string&)> progress; // a status line for a long sync

    CImapCache& cache() { return local.cache(); }

    HRESULT Select(const std::string& name)
    {
        if (name == selected)
            return S_OK;
        selected.clear();
        HRESULT hr = client.Select(name, selectedStatus);
        if (SUCCEEDED(hr))
            selected = name;
        return hr;
    }

    // An operation left queued for after the folder's sync.
    static constexpr HRESULT kDeferred = static_cast<HRESULT>(0x00040001);
    // A failure the next round should retry (the connection), not drop the work for.
    static bool Transient(HRESULT hr) { return hr == MAPI_E_NETWORK_ERROR || hr == MAPI_E_LOGON_FAILED; }

    HRESULT Replay();
    HRESULT ReplayOne(const SPendingOp& op);
    HRESULT AppendLocal(MessageId message, FolderId toFolder);
    HRESULT CopyOrAppend(MessageId message, FolderId toFolder);
    // Records where on the server the message is now (uid in the folder).
    void PlaceOrigin(MessageId message, FolderId folder, std::uint32_t uid);
    std::string ServerNameFor(FolderId folder, char delimiter, HRESULT& hr);

    HRESULT SyncFolders();
    HRESULT SyncFolder(const SCachedFolder& folder, std::uint32_t headerBatch);
    HRESULT SyncSelected(const SCachedFolder& folder, std::uint32_t headerBatch);
    HRESULT AddNew(const SCachedFolder& f, const std::vector<SImapSummary>& summaries);
    HRESULT ApplyFlags(const SCachedFolder& f, const std::vector<SImapSummary>& summaries);
    HRESULT RemoveGone(const SCachedFolder& f, const std::vector<std::uint32_t>& uids);
    HRESULT Refetch(const SCachedFolder& f, std::uint32_t headerBatch);
    // Up to count whole messages for header-only ones, those in wanted first, until interrupt
    // turns true. out fetched: how many were looked at.
    HRESULT FetchBodies(std::size_t count, std::vector<MessageId> wanted, const std::atomic<bool>& interrupt,
        std::size_t& fetched);
};

CImapSync::CImapSync(SSyncConfig config)
    : m_config(std::move(config))
    , m_work(std::make_unique<SWork>())
{
}

CImapSync::~CImapSync()
{
    Stop();
}

void CImapSync::Start()
{
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    m_watcher = std::thread([this] { RunWatcher(); });
}

void CImapSync::Stop()
{
    m_stop = true;
    Wake();
    m_rewatch = true;
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_watcher.joinable())
        m_watcher.join();
    SetStatus(SyncState::Stopped, "");
}

std::uint64_t CImapSync::Wake()
{
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        ticket = ++m_tickets;
        m_wake = true;
    }
    m_cv.notify_all();
    return ticket;
}

std::string CImapSync::StatusText() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void CImapSync::SetStatus(SyncState state, const std::string& text)
{
    SyncState before = m_state.exchange(state);
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        changed = text != m_status;
        m_status = text;
    }
    // The change of state is said once, not at every retry.
    if (state == SyncState::Offline && (before != SyncState::Offline || changed))
        Diagnostic("IMAP: " + text);
}

void CImapSync::Watch(const std::string& serverName)
{
    {
        std::lock_guard lock(m_mutex);
        if (serverName == m_watched)
            return;
        m_watched = serverName;
        m_rewatch = true;
    }
    m_cv.notify_all();
}

void CImapSync::RunWatcher()
{
    t_fSyncWorker = true;
    CImapClient client;
    std::string selected;
    while (!m_stop) {
        std::string folder;
        {
            std::unique_lock lock(m_mutex);
            // Nothing to watch, or the Inbox, which the worker's own connection waits on.
            m_cv.wait(lock, [this] { return m_stop.load() || (!m_watched.empty() && m_watched != "INBOX"); });
            m_rewatch = false;
            folder = m_watched;
        }
        if (m_stop)
            break;
        if (!client.IsConnected()) {
            selected.clear();
            if (FAILED(client.Connect(m_config.server))) {
                // The worker says why in the status line; this waits for it to come back.
                client.Disconnect();
                std::unique_lock lock(m_mutex);
                m_cv.wait_for(lock, std::chrono::seconds(m_config.retrySeconds),
                    [this] { return m_stop.load() || m_rewatch.load(); });
                continue;
            }
        }
        if (folder != selected) {
            SImapStatus status;
            selected.clear();
            if (FAILED(client.Select(folder, status, true))) {
                // Gone, or not selectable: nothing to wait on until another folder is shown.
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [this] { return m_stop.load() || m_rewatch.load(); });
                continue;
            }
            selected = folder;
        }
        bool changed = false;
        if (FAILED(client.Idle(m_config.pollSeconds, m_rewatch, changed))) {
            client.Disconnect();
            continue;
        }
        if (changed)
            Wake();
    }
    client.Disconnect();
}

void CImapSync::WaitFor(int seconds)
{
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stop.load() || m_wake.load(); });
    m_wake = false;
}

void CImapSync::Run()
{
    t_fSyncWorker = true;
    SWork& w = *m_work;
    w.account = m_config.server.user + "@" + m_config.server.host;
    w.progress = [this](const std::string& text) { SetStatus(SyncState::Syncing, text); };
    std::string error;
    if (HRESULT hr = w.local.Open(m_config.cachePath, error); FAILED(hr)) {
        SetStatus(SyncState::Offline, "the cache " + m_config.cachePath + " cannot be opened: " + error);
        return;
    }
    {
        CQuietTransaction tx(w.local.db());
        if (FAILED(w.local.StandardRows(w.rows)) || !tx.Commit()) {
            SetStatus(SyncState::Offline, "the cache " + m_config.cachePath + " has no standard folders");
            return;
        }
    }
    const std::string where = m_config.server.host + ":" + std::to_string(m_config.server.port);
    while (!m_stop) {
        if (!w.connected) {
            SetStatus(SyncState::Starting, "Connecting to " + where + "...");
            HRESULT hr = w.client.Connect(m_config.server);
            if (FAILED(hr)) {
                SetStatus(SyncState::Offline,
                    "the server " + where + " cannot be reached (" + Describe(w.client, hr)
                        + "); cached mail stays readable and changes wait until it can");
                w.client.Disconnect();
                WaitFor(m_config.retrySeconds);
                continue;
            }
            w.connected = true;
            w.selected.clear();
        }
        const std::uint64_t ticket = m_tickets.load();
        HRESULT hr = Round();
        if (FAILED(hr)) {
            w.client.Disconnect();
            w.connected = false;
            w.selected.clear();
            if (!m_stop)
                SetStatus(SyncState::Offline,
                    "the connection to " + where + " was lost (" + Describe(w.client, hr)
                        + "); cached mail stays readable and changes wait until it is back");
            if (!SWork::Transient(hr))
                WaitFor(m_config.retrySeconds);
            else
                WaitFor(std::min(m_config.retrySeconds, 5));
            continue;
        }
        ++m_rounds;
        m_synced = ticket;
        SetStatus(SyncState::Online, "Online: " + where);
        if (m_stop)
            break;
        if (FAILED(hr = FetchAhead())) {
            w.client.Disconnect();
            w.connected = false;
            w.selected.clear();
            continue;
        }
        // Wait on the Inbox for the server's news; queued work ends the wait early.
        if (m_wake.exchange(false))
            continue;
        std::optional<SCachedFolder> inbox;
        w.cache().FindFolder(w.rows.inbox, inbox);
        if (!inbox || FAILED(w.Select(inbox->serverName))) {
            WaitFor(m_config.pollSeconds);
            continue;
        }
        bool changed = false;
        std::atomic<bool>& stopWait = m_wake;
        // Stop also ends the wait: Stop sets m_wake through Wake.
        hr = w.client.Idle(m_config.pollSeconds, stopWait, changed);
        m_wake = false;
        if (FAILED(hr)) {
            w.client.Disconnect();
            w.connected = false;
            w.selected.clear();
        }
    }
    w.client.Disconnect();
}

HRESULT CImapSync::Round()
{
    SWork& w = *m_work;
    HRESULT hr = w.Replay();
    if (FAILED(hr))
        return hr;
    // Messages the user opened come before the rest of the server's news.
    if (FAILED(hr = FetchWanted()))
        return hr;
    if (FAILED(hr = w.SyncFolders()))
        return hr;
    std::vector<SCachedFolder> folders;
    if (!w.cache().Folders(folders))
        return MAPI_E_CALL_FAILED;
    // The Inbox first: new mail shows before the rest is looked at.
    std::stable_partition(
        folders.begin(), folders.end(), [&](const SCachedFolder& f) { return f.folder == w.rows.inbox; });
    for (const SCachedFolder& f : folders) {
        if (m_stop)
            return S_OK;
        if (f.serverName.empty() || !w.serverFolders.count(f.serverName))
            continue;
        // Work queued meanwhile goes out before the next folder comes in.
        if (FAILED(hr = w.Replay()))
            return hr;
        SetStatus(SyncState::Online, "Synchronizing " + f.serverName + "...");
        if (FAILED(hr = w.SyncFolder(f, m_config.headerBatch)))
            return hr;
    }
    if (m_stop)
        return S_OK;
    // What waited for a folder's new numbering goes out now.
    return w.Replay();
}

HRESULT CImapSync::FetchAhead()
{
    // Whole messages in the background, a chunk at a time, until there is other work.
    for (;;) {
        std::vector<MessageId> wanted;
        {
            std::lock_guard lock(m_mutex);
            wanted.swap(m_wanted);
        }
        if (m_stop || (m_wake && wanted.empty()))
            return S_OK;
        std::size_t fetched = 0;
        HRESULT hr = m_work->FetchBodies(m_config.bodiesAhead, std::move(wanted), m_wake, fetched);
        if (FAILED(hr) || fetched == 0)
            return hr;
    }
}

HRESULT CImapSync::FetchWanted()
{
    std::vector<MessageId> wanted;
    {
        std::lock_guard lock(m_mutex);
        wanted.swap(m_wanted);
    }
    if (wanted.empty())
        return S_OK;
    const std::atomic<bool> never { false };
    std::size_t fetched = 0;
    return m_work->FetchBodies(0, std::move(wanted), never, fetched);
}

void CImapSync::WantWhole(std::int64_t message)
{
    {
        std::lock_guard lock(m_mutex);
        m_wanted.push_back(message);
    }
    Wake();
}

// ---- Replay of the queue ----

HRESULT CImapSync::SWork::Replay()
{
    // In queue order; an operation on a folder the server numbers anew waits, queued, until the
    // folder has been matched again.
    std::int64_t after = 0;
    for (;;) {
        std::vector<SPendingOp> ops;
        if (!cache().Pending(after, ops))
            return MAPI_E_CALL_FAILED;
        if (ops.empty())
            return S_OK;
        for (const SPendingOp& op : ops) {
            after = op.id;
            HRESULT hr = ReplayOne(op);
            if (hr == kDeferred)
                continue;
            if (Transient(hr))
                return hr;
            if (FAILED(hr))
                Diagnostic("IMAP: a queued change could not be made on the server and was dropped: "
                    + client.LastError());
            cache().RemovePending(op.id);
        }
    }
}

std::string CImapSync::SWork::ServerNameFor(FolderId folder, char delimiter, HRESULT& hr)
{
    std::string name;
    FolderId parent = 0;
    hr = local.FolderName(folder, name, parent);
    if (FAILED(hr))
        return {};
    std::optional<SCachedFolder> p;
    cache().FindFolder(parent, p);
    if (!p || name.find(delimiter) != std::string::npos || !IsSafeFolderName(name)) {
        hr = MAPI_E_INVALID_PARAMETER;
        return {};
    }
    return p->serverName.empty() ? name : p->serverName + p->delimiter + name;
}

HRESULT CImapSync::SWork::AppendLocal(MessageId message, FolderId toFolder)
{
    std::optional<SCachedFolder> dest;
    cache().FindFolder(toFolder, dest);
    if (!dest || dest->serverName.empty())
        return S_OK;
    std::string origin;
    bool headerOnly = false;
    HRESULT hr = local.MessageOrigin(message, origin, headerOnly);
    if (hr == MAPI_E_NOT_FOUND)
        return S_OK;
    if (FAILED(hr))
        return hr;
    if (headerOnly) {
        // Its body is on no server this worker can reach: a header alone never goes up as if it
        // were the message. The local copy stays as it is.
        Diagnostic("IMAP: a copy whose body was never fetched stays on this computer only");
        return S_OK;
    }
    CComRef<IMessage> m;
    if (FAILED(hr = local.OpenMessage(message, false, m)))
        return hr;
    postoffice::SMessageImage image;
    ULONG flags = 0;
    if (FAILED(hr = postoffice::HrReadMessageImage(m.get(), image, &flags)))
        return hr;
    std::string text;
    if (FAILED(hr = mime::HrEncodeMime(image, text)))
        return hr;
    std::int64_t date = 0;
    if (const SPropValue* v = image.props.Find(PR_MESSAGE_DELIVERY_TIME))
        date = UnixOfFileTime(v->Value.ft);
    else if (const SPropValue* s = image.props.Find(PR_CLIENT_SUBMIT_TIME))
        date = UnixOfFileTime(s->Value.ft);
    const std::uint32_t serverFlags = (flags & MSGFLAG_READ) ? std::uint32_t(kImapSeen) : 0;
    std::uint32_t uid = 0;
    selected.clear();
    if (FAILED(hr = client.Append(dest->serverName, text, serverFlags, date, &uid)))
        return hr;
    CQuietTransaction tx(local.db());
    if (uid) {
        cache().MapMessage({ message, toFolder, uid, serverFlags, true });
        PlaceOrigin(message, toFolder, uid);
    } else
        // The server does not say the new uid: the copy comes back from it at the next sync.
        local.DeleteMessages(toFolder, { message });
    return tx.Commit() ? S_OK : MAPI_E_CALL_FAILED;
}

void CImapSync::SWork::PlaceOrigin(MessageId message, FolderId folder, std::uint32_t uid)
{
    std::optional<SCachedFolder> f;
    cache().FindFolder(folder, f);
    const std::uint32_t validity
        = f && f->serverName == selected ? selectedStatus.uidValidity : (f ? f->uidValidity : 0);
    // Best effort: without it a later copy of the message goes up whole instead of by COPY.
    local.SetOrigin(message, SServerOrigin { account, folder, validity, uid }.Text());
}

HRESULT CImapSync::SWork::CopyOrAppend(MessageId message, FolderId toFolder)
{
    std::optional<SCachedFolder> dest;
    cache().FindFolder(toFolder, dest);
    if (!dest || dest->serverName.empty())
        return S_OK;
    std::string text;
    bool headerOnly = false;
    HRESULT hr = local.MessageOrigin(message, text, headerOnly);
    if (hr == MAPI_E_NOT_FOUND)
        return S_OK;
    if (FAILED(hr))
        return hr;
    // A copy of a message of this account: the server copies its own, whole, whatever is cached.
    const std::optional<SServerOrigin> origin = SServerOrigin::Parse(text);
    std::optional<SCachedFolder> from;
    if (origin && origin->account == account)
        cache().FindFolder(origin->folder, from);
    if (from && !from->serverName.empty()) {
        hr = Select(from->serverName);
        if (Transient(hr))
            return hr;
        // A COPY of a uid the server no longer has succeeds with nothing copied: it is looked
        // for first.
        std::vector<SImapSummary> there;
        if (SUCCEEDED(hr) && selectedStatus.uidValidity == origin->uidValidity)
            hr = client.FetchSummaries(origin->uid, origin->uid, false, there);
        if (Transient(hr))
            return hr;
        if (SUCCEEDED(hr) && selectedStatus.uidValidity == origin->uidValidity && there.size() == 1
            && there[0].uid == origin->uid) {
            std::vector<std::uint32_t> newUids;
            hr = client.Copy({ origin->uid }, dest->serverName, &newUids);
            if (Transient(hr))
                return hr;
            if (SUCCEEDED(hr)) {
                std::optional<SCachedMessage> source;
                cache().FindUid(origin->folder, origin->uid, source);
                CQuietTransaction tx(local.db());
                if (newUids.size() == 1) {
                    cache().MapMessage(
                        { message, toFolder, newUids[0], source ? source->serverFlags : 0, !headerOnly });
                    PlaceOrigin(message, toFolder, newUids[0]);
                } else {
                    // No uid from the server: the copy comes back from it at the next sync.
                    local.DeleteMessages(toFolder, { message });
                }
                return tx.Commit() ? S_OK : MAPI_E_CALL_FAILED;
            }
        }
    }
    // Gone from the server, or from elsewhere: it goes up as it is here, if it is whole.
    return AppendLocal(message, toFolder);
}

HRESULT CImapSync::SWork::ReplayOne(const SPendingOp& op)
{
    HRESULT hr = S_OK;
    switch (op.op) {
    case PendingOp::Flags: {
        std::optional<SCachedMessage> m;
        cache().FindMessage(op.message, m);
        std::optional<SCachedFolder> f;
        if (m)
            cache().FindFolder(m->folder, f);
        if (!m || !f || f->serverName.empty())
            return S_OK;
        std::uint32_t want = 0;
        if (FAILED(hr = local.MessageMarks(op.message, want)))
            return hr == MAPI_E_NOT_FOUND ? S_OK : hr;
        const std::uint32_t have = m->serverFlags & kMarkFlags;
        if (want == have)
            return S_OK;
        if (FAILED(hr = Select(f->serverName)))
            return hr;
        if (selectedStatus.uidValidity != f->uidValidity)
            return kDeferred; // the folder is refetched and its messages matched anew first
        if (const std::uint32_t add = want & ~have;
            add && FAILED(hr = client.StoreFlags({ m->uid }, add, true)))
            return hr;
        if (const std::uint32_t remove = have & ~want;
            remove && FAILED(hr = client.StoreFlags({ m->uid }, remove, false)))
            return hr;
        return cache().SetServerFlags(op.message, (m->serverFlags & ~kMarkFlags) | want) ? S_OK
                                                                                         : MAPI_E_CALL_FAILED;
    }
    case PendingOp::Move: {
        if (FAILED(hr = Select(op.serverName)))
            return hr == MAPI_E_NOT_FOUND ? AppendLocal(op.message, op.toFolder) : hr;
        if (selectedStatus.uidValidity != op.uidValidity) {
            // The uid means nothing any more: the message goes up from here as it is.
            CQuietTransaction tx(local.db());
            cache().UnmapMessage(op.message);
            if (!tx.Commit())
                return MAPI_E_CALL_FAILED;
            return AppendLocal(op.message, op.toFolder);
        }
        std::optional<SCachedFolder> dest;
        cache().FindFolder(op.toFolder, dest);
        std::optional<SCachedMessage> m;
        cache().FindMessage(op.message, m);
        if (!dest || dest->serverName.empty()) {
            // Into a folder of this computer only: the server's copy goes, the local one stays,
            // whole (a message not fetched yet is fetched first).
            std::string origin;
            bool headerOnly = false;
            if (FAILED(hr = local.MessageOrigin(op.message, origin, headerOnly)))
                return hr == MAPI_E_NOT_FOUND ? S_OK : hr;
            if (headerOnly) {
                std::string text;
                postoffice::SMessageImage image;
                if (FAILED(hr = client.FetchMessage(op.uid, text)))
                    return hr;
                if (FAILED(hr = ImageOf(text, 0, image)))
                    return hr;
                CQuietTransaction tx(local.db());
                if (FAILED(hr = local.CompleteMessage(op.message, image)))
                    return hr;
                if (!tx.Commit())
                    return MAPI_E_CALL_FAILED;
            }
            if (FAILED(hr = client.StoreFlags({ op.uid }, kImapDeleted, true)) && hr != MAPI_E_NOT_FOUND)
                return hr;
            if (FAILED(hr = client.Expunge({ op.uid })) && hr != MAPI_E_NOT_FOUND)
                return hr;
            CQuietTransaction tx(local.db());
            cache().UnmapMessage(op.message);
            return tx.Commit() ? S_OK : MAPI_E_CALL_FAILED;
        }
        std::vector<std::uint32_t> newUids;
        hr = client.Move({ op.uid }, dest->serverName, &newUids);
        if (hr == MAPI_E_NOT_FOUND) {
            // Gone from the server meanwhile: the local copy goes up, so no message is lost.
            CQuietTransaction tx(local.db());
            cache().UnmapMessage(op.message);
            if (!tx.Commit())
                return MAPI_E_CALL_FAILED;
            return AppendLocal(op.message, op.toFolder);
        }
        if (FAILED(hr))
            return hr;
        CQuietTransaction tx(local.db());
        if (newUids.size() == 1 && m) {
            cache().MapMessage({ op.message, op.toFolder, newUids[0], m->serverFlags, m->whole });
            PlaceOrigin(op.message, op.toFolder, newUids[0]);
        } else if (m)
            // No uid from the server: the moved message comes back from it at the next sync.
            local.DeleteMessages(op.toFolder, { op.message });
        return tx.Commit() ? S_OK : MAPI_E_CALL_FAILED;
    }
    case PendingOp::Append:
        return CopyOrAppend(op.message, op.toFolder);
    case PendingOp::Delete: {
        if (FAILED(hr = Select(op.serverName)))
            return hr == MAPI_E_NOT_FOUND ? S_OK : hr;
        if (selectedStatus.uidValidity != op.uidValidity)
            return S_OK;
        if (FAILED(hr = client.StoreFlags({ op.uid }, kImapDeleted, true)))
            return hr == MAPI_E_NOT_FOUND ? S_OK : hr;
        hr = client.Expunge({ op.uid });
        return hr == MAPI_E_NOT_FOUND ? S_OK : hr;
    }
    case PendingOp::CreateFolder: {
        std::optional<SCachedFolder> parentRow;
        std::string name;
        FolderId parent = 0;
        if (FAILED(hr = local.FolderName(op.folder, name, parent)))
            return hr == MAPI_E_NOT_FOUND ? S_OK : hr;
        cache().FindFolder(parent, parentRow);
        const char delimiter = parentRow ? parentRow->delimiter : '/';
        std::string serverName = ServerNameFor(op.folder, delimiter, hr);
        if (FAILED(hr))
            return hr;
        selected.clear();
        hr = client.CreateFolder(serverName);
        if (FAILED(hr) && Transient(hr))
            return hr;
        // A folder of that name may be there already: the mapping serves either way.
        CQuietTransaction tx(local.db());
        cache().MapFolder(op.folder, serverName, delimiter);
        return tx.Commit() ? S_OK : MAPI_E_CALL_FAILED;
    }
    case PendingOp::RenameFolder: {
        std::optional<SCachedFolder> f;
        cache().FindFolder(op.folder, f);
        if (!f)
            return S_OK;
        std::string serverName = ServerNameFor(op.folder, f->delimiter, hr);
        if (FAILED(hr))
            return hr;
        selected.clear();
        if (FAILED(hr = client.RenameFolder(op.serverName, serverName)))
            return hr;
        return cache().RenameMapped(op.serverName, serverName, f->delimiter) ? S_OK : MAPI_E_CALL_FAILED;
    }
    case PendingOp::DeleteFolder:
        selected.clear();
        hr = client.DeleteFolder(op.serverName);
        return hr == MAPI_E_NOT_FOUND ? S_OK : hr;
    }
    return S_OK;
}

// ---- Server to cache ----

HRESULT CImapSync::SWork::SyncFolders()
{
    std::vector<SImapFolder> list;
    HRESULT hr = client.List(list);
    if (FAILED(hr))
        return hr;
    // Parents before their children.
    std::sort(list.begin(), list.end(), [](const SImapFolder& a, const SImapFolder& b) {
        return std::count(a.name.begin(), a.name.end(), a.delimiter)
            < std::count(b.name.begin(), b.name.end(), b.delimiter);
    });
    serverFolders.clear();
    CQuietTransaction tx(local.db());
    if (!tx.Status())
        return MAPI_E_CALL_FAILED;
    cache().MapFolder(rows.subtree, "", list.empty() ? '/' : list.front().delimiter);
    std::set<std::string> listed;
    for (const SImapFolder& f : list) {
        listed.insert(f.serverName);
        if (!f.noSelect)
            serverFolders.insert(f.serverName);
        std::optional<SCachedFolder> known;
        cache().FindFolderByName(f.serverName, known);
        if (known)
            continue;
        FolderId folder = StandardFolderFor(f, rows);
        if (folder) {
            std::optional<SCachedFolder> taken;
            cache().FindFolder(folder, taken);
            if (taken && !taken->serverName.empty() && listed.count(taken->serverName))
                folder = 0; // a second folder of the same use is an ordinary one
        }
        if (!folder) {
            FolderId parent = rows.subtree;
            std::string leaf = f.name;
            if (size_t cut = f.name.rfind(f.delimiter); cut != std::string::npos) {
                std::optional<SCachedFolder> p;
                // The parent's wire name: the wire name up to its last delimiter.
                size_t wcut = f.serverName.rfind(f.delimiter);
                if (wcut != std::string::npos)
                    cache().FindFolderByName(f.serverName.substr(0, wcut), p);
                if (p)
                    parent = p->folder;
                leaf = f.name.substr(cut + 1);
            }
            if (leaf.empty() || FAILED(local.MakeFolder(parent, leaf, folder)))
                continue;
        }
        cache().MapFolder(folder, f.serverName, f.delimiter);
    }
    // Folders gone from the server go here too (toward the server's state).
    std::vector<SCachedFolder> mapped;
    cache().Folders(mapped);
    for (const SCachedFolder& m : mapped) {
        if (m.serverName.empty() || listed.count(m.serverName))
            continue;
        const bool standard = m.folder == rows.inbox || m.folder == rows.sent || m.folder == rows.trash
            || m.folder == rows.drafts;
        if (standard) {
            cache().UnmapFolder(m.folder);
        } else {
            local.DeleteFolder(m.folder);
            cache().UnmapFolder(m.folder);
        }
    }
    return tx.Commit() ? S_OK : MAPI_E_CALL_FAILED;
}

HRESULT CImapSync::SWork::AddNew(const SCachedFolder& f, const std::vector<SImapSummary>& summaries)
{
    for (const SImapSummary& s : summaries) {
        std::optional<SCachedMessage> known;
        cache().FindUid(f.folder, s.uid, known);
        if (known)
            continue;
        postoffice::SMessageImage image;
        if (FAILED(ImageOf(s.header, s.internalDate, image)))
            continue; // nothing readable: left for the whole message to tell
        // Where it is on the server, carried by any copy made here, and that only its header is
        // here yet.
        const std::uint32_t validity = selected == f.serverName ? selectedStatus.uidValidity : f.uidValidity;
        postoffice::BagSetString(
            image.props, PR_TLV_IMAP_ORIGIN, SServerOrigin { account, f.folder, validity, s.uid }.Text());
        postoffice::BagSetBool(image.props, PR_TLV_IMAP_HEADER_ONLY, true);
        if (s.flags & kImapAnswered)
            postoffice::BagSetLong(image.props, PR_LAST_VERB_EXECUTED, EXCHIVERB_REPLYTOSENDER);
        if (s.flags & kImapFlagged)
            postoffice::BagSetLong(image.props, PR_FLAG_STATUS, followupFlagged);
        MessageId message = 0;
        HRESULT hr = local.AddMessage(f.folder, image, (s.flags & kImapSeen) != 0, message);
        if (FAILED(hr))
            return hr;
        if (!cache().MapMessage({ message, f.folder, s.uid, s.flags, false }))
            return MAPI_E_CALL_FAILED;
    }
    return S_OK;
}

HRESULT CImapSync::SWork::ApplyFlags(const SCachedFolder& f, const std::vector<SImapSummary>& summaries)
{
    std::vector<MessageId> read, unread, gone;
    for (const SImapSummary& s : summaries) {
        std::optional<SCachedMessage> m;
        cache().FindUid(f.folder, s.uid, m);
        if (!m)
            continue;
        if (s.flags & kImapDeleted) {
            gone.push_back(m->message);
            continue;
        }
        if ((s.flags & kImapSeen) != (m->serverFlags & kImapSeen))
            ((s.flags & kImapSeen) ? read : unread).push_back(m->message);
        if ((s.flags ^ m->serverFlags) & (kImapAnswered | kImapFlagged))
            if (HRESULT hr = local.ApplyMarks(m->message, s.flags); FAILED(hr) && hr != MAPI_E_NOT_FOUND)
                return hr;
        if (s.flags != m->serverFlags)
            cache().SetServerFlags(m->message, s.flags);
    }
    HRESULT hr = local.SetRead(f.folder, read, true);
    if (SUCCEEDED(hr))
        hr = local.SetRead(f.folder, unread, false);
    (void)gone; // marked for deletion only: it goes when the server expunges it
    return hr;
}

HRESULT CImapSync::SWork::RemoveGone(const SCachedFolder& f, const std::vector<std::uint32_t>& uids)
{
    std::vector<MessageId> messages;
    for (std::uint32_t uid : uids) {
        std::optional<SCachedMessage> m;
        cache().FindUid(f.folder, uid, m);
        if (m)
            messages.push_back(m->message);
    }
    // A message moved here locally and not yet moved on the server still has its old mapping: it
    // stays where the user put it.
    std::vector<MessageId> here;
    for (MessageId id : messages) {
        bool read = false;
        std::string mid;
        if (SUCCEEDED(local.MessageState(id, read, mid)))
            here.push_back(id);
    }
    HRESULT hr = local.DeleteMessages(f.folder, here);
    for (MessageId id : messages)
        cache().UnmapMessage(id);
    return hr;
}

HRESULT CImapSync::SWork::Refetch(const SCachedFolder& f, std::uint32_t headerBatch)
{
    // The server numbers the folder anew: its messages are matched to the cached ones by
    // Message-ID, so the cached ones keep their identity and any queued work on them.
    std::vector<SCachedMessage> cached;
    cache().FolderMessages(f.folder, cached);
    std::multimap<std::string, MessageId> byId;
    for (const SCachedMessage& m : cached) {
        bool read = false;
        std::string mid;
        if (SUCCEEDED(local.MessageState(m.message, read, mid)) && !mid.empty())
            byId.emplace(mid, m.message);
    }
    {
        CQuietTransaction tx(local.db());
        for (const SCachedMessage& m : cached)
            cache().UnmapMessage(m.message);
        if (!tx.Commit())
            return MAPI_E_CALL_FAILED;
    }
    std::set<MessageId> kept;
    const std::uint32_t last = selectedStatus.uidNext ? selectedStatus.uidNext - 1 : 0;
    for (std::uint32_t first = 1; first <= last; first += headerBatch) {
        std::vector<SImapSummary> batch;
        HRESULT hr = client.FetchSummaries(
            first, std::min<std::uint32_t>(last, first + headerBatch - 1), true, batch);
        if (FAILED(hr))
            return hr;
        CQuietTransaction tx(local.db());
        std::vector<SImapSummary> fresh;
        for (const SImapSummary& s : batch) {
            postoffice::SMessageImage image;
            std::string mid;
            if (SUCCEEDED(ImageOf(s.header, 0, image)))
                mid = postoffice::BagString(image.props, PR_INTERNET_MESSAGE_ID);
            auto it = mid.empty() ? byId.end() : byId.find(mid);
            if (it == byId.end()) {
                fresh.push_back(s);
                continue;
            }
            cache().MapMessage({ it->second, f.folder, s.uid, s.flags, false });
            kept.insert(it->second);
            byId.erase(it);
        }
        if (FAILED(hr = AddNew(f, fresh)))
            return hr;
        if (!tx.Commit())
            return MAPI_E_CALL_FAILED;
    }
    // What the server no longer has goes, unless a queued change still refers to it.
    CQuietTransaction tx(local.db());
    std::vector<MessageId> drop;
    for (const auto& [mid, id] : byId)
        drop.push_back(id);
    local.DeleteMessages(f.folder, drop);
    cache().SetFolderState(
        f.folder, selectedStatus.uidValidity, selectedStatus.uidNext, selectedStatus.highestModSeq);
    return tx.Commit() ? S_OK : MAPI_E_CALL_FAILED;
}

HRESULT CImapSync::SWork::SyncSelected(const SCachedFolder& f, std::uint32_t headerBatch)
{
    // The connection has had the folder open (waiting on it, typically): what changed since the
    // last mod-sequence, new messages with their headers among it, comes without opening the
    // folder again, which costs a large folder's scan on the server.
    SImapChanges changes;
    HRESULT hr = client.FetchChanges(f.uidValidity, f.highestModSeq, f.uidNext, changes);
    if (FAILED(hr))
        return hr;
    std::uint64_t modSeq = f.highestModSeq;
    std::uint32_t uidNext = f.uidNext;
    std::vector<SImapSummary> known, fresh;
    for (SImapSummary& s : changes.changed) {
        modSeq = std::max(modSeq, s.modSeq);
        uidNext = std::max(uidNext, s.uid + 1);
        (s.uid >= f.uidNext ? fresh : known).push_back(std::move(s));
    }
    for (size_t at = 0; at < fresh.size(); at += headerBatch) {
        std::vector<SImapSummary> batch(fresh.begin() + static_cast<std::ptrdiff_t>(at),
            fresh.begin() + static_cast<std::ptrdiff_t>(std::min(fresh.size(), at + headerBatch)));
        CQuietTransaction tx(local.db());
        if (FAILED(hr = AddNew(f, batch)))
            return hr;
        cache().SetFolderState(f.folder, f.uidValidity, batch.back().uid + 1, f.highestModSeq);
        if (!tx.Commit())
            return MAPI_E_CALL_FAILED;
    }
    CQuietTransaction tx(local.db());
    if (FAILED(hr = ApplyFlags(f, known)) || FAILED(hr = RemoveGone(f, changes.vanished)))
        return hr;
    cache().SetFolderState(f.folder, f.uidValidity, uidNext, modSeq);
    return tx.Commit() ? S_OK : MAPI_E_CALL_FAILED;
}

HRESULT CImapSync::SWork::SyncFolder(const SCachedFolder& f, std::uint32_t headerBatch)
{
    if (selected == f.serverName && f.uidValidity == selectedStatus.uidValidity && f.highestModSeq
        && f.uidNext > 1 && client.HasCapability("QRESYNC"))
        return SyncSelected(f, headerBatch);
    selected.clear();
    HRESULT hr = Select(f.serverName);
    if (FAILED(hr))
        return hr == MAPI_E_NOT_FOUND ? S_OK : hr;
    const SImapStatus now = selectedStatus;
    if (f.uidValidity != 0 && f.uidValidity != now.uidValidity)
        return Refetch(f, headerBatch);
    if (f.uidValidity == now.uidValidity && f.uidNext == now.uidNext && now.highestModSeq != 0
        && f.highestModSeq == now.highestModSeq)
        return S_OK; // nothing at all changed

    // New messages in uid ranges from the last uid seen, each batch committed with the uid it
    // reached, so a cut connection resumes where it stopped.
    std::uint32_t from = std::max<std::uint32_t>(f.uidNext, 1);
    const std::uint32_t last = now.uidNext ? now.uidNext - 1 : 0;
    const std::uint32_t span = last >= from ? last - from + 1 : 0;
    for (; from <= last && now.uidNext > f.uidNext; from += headerBatch) {
        const std::uint32_t to = std::min<std::uint32_t>(last, from + headerBatch - 1);
        if (progress && span > headerBatch)
            progress("Synchronizing " + f.serverName + ": "
                + std::to_string(100 - (last - from + 1) * 100ULL / span) + "% of " + std::to_string(span)
                + " new messages...");
        std::vector<SImapSummary> batch;
        if (FAILED(hr = client.FetchSummaries(from, to, true, batch)))
            return hr;
        CQuietTransaction tx(local.db());
        if (FAILED(hr = AddNew(f, batch)))
            return hr;
        // The mod-sequence stays where it was until the whole folder is in.
        cache().SetFolderState(f.folder, now.uidValidity, to + 1, f.highestModSeq);
        if (!tx.Commit())
            return MAPI_E_CALL_FAILED;
    }

    // Flags and expunges of the messages known before.
    CQuietTransaction tx(local.db());
    if (f.uidNext > 1) {
        SImapChanges changes;
        if (now.highestModSeq && f.highestModSeq && client.HasCapability("CONDSTORE")) {
            if (FAILED(hr = client.FetchChanges(now.uidValidity, f.highestModSeq, now.uidNext, changes)))
                return hr;
            if (FAILED(hr = ApplyFlags(f, changes.changed)))
                return hr;
            if (!client.HasCapability("QRESYNC")) {
                // Without VANISHED, expunges show only in the set of uids that are left.
                std::vector<std::uint32_t> uids;
                if (FAILED(hr = client.SearchUids(uids)))
                    return hr;
                changes.vanished.clear();
                std::vector<SCachedMessage> cached;
                cache().FolderMessages(f.folder, cached);
                for (const SCachedMessage& m : cached)
                    if (!std::binary_search(uids.begin(), uids.end(), m.uid))
                        changes.vanished.push_back(m.uid);
            }
            if (FAILED(hr = RemoveGone(f, changes.vanished)))
                return hr;
        } else {
            std::vector<SImapSummary> known;
            if (FAILED(hr = client.FetchSummaries(1, f.uidNext - 1, false, known)))
                return hr;
            if (FAILED(hr = ApplyFlags(f, known)))
                return hr;
            std::vector<std::uint32_t> present;
            for (const SImapSummary& s : known)
                present.push_back(s.uid);
            std::sort(present.begin(), present.end());
            std::vector<SCachedMessage> cached;
            cache().FolderMessages(f.folder, cached);
            std::vector<std::uint32_t> gone;
            for (const SCachedMessage& m : cached)
                if (m.uid < f.uidNext && !std::binary_search(present.begin(), present.end(), m.uid))
                    gone.push_back(m.uid);
            if (FAILED(hr = RemoveGone(f, gone)))
                return hr;
        }
    }
    cache().SetFolderState(f.folder, now.uidValidity, now.uidNext, now.highestModSeq);
    return tx.Commit() ? S_OK : MAPI_E_CALL_FAILED;
}

HRESULT CImapSync::SWork::FetchBodies(std::size_t count, std::vector<MessageId> wanted,
    const std::atomic<bool>& interrupt, std::size_t& fetched)
{
    fetched = 0;
    std::vector<SCachedMessage> todo;
    for (MessageId id : wanted) {
        std::optional<SCachedMessage> m;
        cache().FindMessage(id, m);
        if (m && !m->whole)
            todo.push_back(*m);
    }
    std::vector<SCachedMessage> ahead;
    if (count && !cache().HeaderOnly(count, ahead))
        return MAPI_E_CALL_FAILED;
    std::stable_partition(
        ahead.begin(), ahead.end(), [&](const SCachedMessage& m) { return m.folder == rows.inbox; });
    todo.insert(todo.end(), ahead.begin(), ahead.end());
    for (const SCachedMessage& m : todo) {
        if (interrupt && fetched >= wanted.size())
            return S_OK;
        ++fetched;
        std::optional<SCachedFolder> f;
        cache().FindFolder(m.folder, f);
        if (!f || f->serverName.empty())
            continue;
        HRESULT hr = Select(f->serverName);
        if (FAILED(hr))
            return Transient(hr) ? hr : S_OK;
        std::string text;
        hr = client.FetchMessage(m.uid, text);
        if (Transient(hr))
            return hr;
        CQuietTransaction tx(local.db());
        postoffice::SMessageImage image;
        if (SUCCEEDED(hr) && SUCCEEDED(ImageOf(text, 0, image)))
            local.CompleteMessage(m.message, image);
        // A message the server no longer has, or cannot give, is not asked for again.
        cache().SetWhole(m.message);
        if (!tx.Commit())
            return MAPI_E_CALL_FAILED;
    }
    return S_OK;
}

} // namespace tlv::mapi::imap
