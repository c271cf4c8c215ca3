// The directory's workers, its cache and the contents table over it.
#include "mapi/abook/detail/LdapDirectory.h"

#include "mapi/abook/detail/AbObjects.h"
#include "mapi/abook/detail/AbProps.h"
#include "mapi/abook/detail/LdapFilter.h"
#include "mapi/abook/detail/PropConvert.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <thread>

namespace tlv::mapi::abook {

namespace {

// Whether one of the resolution attributes begins with the name. The server has compared them
// already; this is asked again only of names with control characters, because a server may end
// an IA5 string (mail) at a NUL when it normalises it, and so match what the name does not say.
bool BeginsLiterally(const SLdapEntry& e, std::string_view name)
{
    bool fControl = false;
    for (unsigned char c : name)
        fControl |= c < 0x20;
    if (!fControl)
        return true;
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const char* attr : { "cn", "sn", "givenName", "mail", "uid" })
        if (const auto* values = e.values(attr))
            for (const std::string& v : *values)
                if (v.size() >= name.size()
                    && std::equal(name.begin(), name.end(), v.begin(),
                        [&](char a, char b) { return fold(a) == fold(b); }))
                    return true;
    return false;
}

} // namespace

struct CLdapWorker::Shared {
    explicit Shared(SLdapSettings settings)
        : connection(std::move(settings))
    {
    }
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void(CLdapConnection&)>> jobs;
    bool fStop = false;
    CLdapConnection connection; // touched only by the worker thread
};

CLdapWorker::CLdapWorker(SLdapSettings settings)
    : m_shared(std::make_shared<Shared>(std::move(settings)))
{
    std::thread([shared = m_shared] {
        std::unique_lock lock(shared->mutex);
        for (;;) {
            shared->wake.wait(lock, [&] { return shared->fStop || !shared->jobs.empty(); });
            if (shared->fStop)
                break;
            auto job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
            lock.unlock();
            job(shared->connection);
            lock.lock();
        }
        shared->jobs.clear();
        lock.unlock();
        shared->connection.Close();
    }).detach();
}

CLdapWorker::~CLdapWorker()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->fStop = true;
    m_shared->wake.notify_all();
}

void CLdapWorker::Post(std::function<void(CLdapConnection&)> job)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->jobs.push_back(std::move(job));
    m_shared->wake.notify_all();
}

struct CLdapDirectory::SInbox {
    std::mutex mutex;
    std::vector<SLdapEntry> entries;
    bool fDone = false;
    HRESULT hr = S_OK;
    std::string strError;
    bool fCancelled = false; // the directory is gone: the listing stops at its next page
};

bool CLdapDirectory::NameOrder::operator()(
    const std::pair<std::string, mapi::RowKey>& a, const std::pair<std::string, mapi::RowKey>& b) const
{
    // The order of a table sorted by PR_DISPLAY_NAME: CompareProps, then the key.
    SPropValue va {}, vb {};
    va.ulPropTag = vb.ulPropTag = PR_DISPLAY_NAME;
    va.Value.lpszA = const_cast<char*>(a.first.c_str());
    vb.Value.lpszA = const_cast<char*>(b.first.c_str());
    int c = mapi::CompareProps(va, vb);
    return c != 0 ? c < 0 : a.second < b.second;
}

CLdapDirectory::CLdapDirectory(const Uid& uid, SLdapSettings settings)
    : m_uid(uid)
    , m_settings(std::move(settings))
    , m_lister(std::make_unique<CLdapWorker>(m_settings))
    , m_searcher(std::make_unique<CLdapWorker>(m_settings))
    , m_inbox(std::make_shared<SInbox>())
{
}

CLdapDirectory::~CLdapDirectory()
{
    std::lock_guard lock(m_inbox->mutex);
    m_inbox->fCancelled = true;
}

std::vector<std::uint8_t> CLdapDirectory::containerId() const
{
    return EncodeLdapEntryId(m_uid, { AbObject::Container, {} });
}

std::vector<SPabProp> CLdapDirectory::containerProps() const
{
    auto id = containerId();
    return { { PR_ENTRYID, id }, { PR_RECORD_KEY, id }, { PR_OBJECT_TYPE, std::int64_t(MAPI_ABCONT) },
        { PR_DISPLAY_NAME, m_settings.strName },
        { PR_CONTAINER_FLAGS, std::int64_t(AB_RECIPIENTS | AB_UNMODIFIABLE) },
        { PR_DISPLAY_TYPE, std::int64_t(DT_GLOBAL) } };
}

void CLdapDirectory::SetError(std::string text)
{
    std::lock_guard lock(m_mutexError);
    m_strError = std::move(text);
}

std::string CLdapDirectory::LastError() const
{
    std::lock_guard lock(m_mutexError);
    return m_strError;
}

HRESULT CLdapDirectory::Call(
    std::function<HRESULT(CLdapConnection&, std::vector<SLdapEntry>&)> job, std::vector<SLdapEntry>& out)
{
    const std::string where = "The directory " + m_settings.strUri;
    if (m_pending->load() > 0) {
        SetError(where + " has not answered an earlier search yet.");
        return MAPI_E_BUSY;
    }
    if (std::chrono::steady_clock::now() < m_downUntil) {
        // One wait per retry delay, not one per name of a Check Names.
        SetError(m_strDownReason + " It is tried again shortly.");
        return MAPI_E_NETWORK_ERROR;
    }
    struct SResult {
        HRESULT hr = S_OK;
        std::string strError;
        std::vector<SLdapEntry> entries;
    };
    auto promise = std::make_shared<std::promise<SResult>>();
    std::future<SResult> future = promise->get_future();
    ++*m_pending;
    m_searcher->Post([promise, pending = m_pending, job = std::move(job)](CLdapConnection& c) {
        SResult r;
        r.hr = job(c, r.entries);
        if (FAILED(r.hr))
            r.strError = c.ErrorText();
        --*pending; // before the answer, so that a caller who has it may search again at once
        promise->set_value(std::move(r));
    });
    if (future.wait_for(m_settings.timeout) != std::future_status::ready) {
        long s = static_cast<long>((m_settings.timeout.count() + 999) / 1000);
        SetError(where + " did not answer within " + std::to_string(s) + (s == 1 ? " second." : " seconds."));
        m_strDownReason = LastError();
        m_downUntil = std::chrono::steady_clock::now() + kRetryDelay;
        return MAPI_E_NETWORK_ERROR;
    }
    SResult r = future.get();
    SetError(r.strError);
    if (r.hr == MAPI_E_NETWORK_ERROR) {
        m_strDownReason = r.strError;
        m_downUntil = std::chrono::steady_clock::now() + kRetryDelay;
    }
    if (SUCCEEDED(r.hr))
        out = std::move(r.entries);
    return r.hr;
}

HRESULT CLdapDirectory::Candidates(std::string_view name, std::vector<SResolveCandidate>& out)
{
    std::string exact = LdapExactNameFilter(name), prefix = LdapPrefixNameFilter(name);
    std::string base = m_settings.strBase;
    std::vector<SLdapEntry> entries;
    HRESULT hr = Call(
        [=](CLdapConnection& c, std::vector<SLdapEntry>& found) {
            auto collect = [&](std::vector<SLdapEntry>&& page) {
                for (SLdapEntry& e : page)
                    found.push_back(std::move(e));
                return true;
            };
            HRESULT hr = c.Search(
                base, LdapScope::Subtree, exact, LdapEntryAttributes(), kMaxCandidates, false, collect);
            if (SUCCEEDED(hr) && found.empty())
                hr = c.Search(
                    base, LdapScope::Subtree, prefix, LdapEntryAttributes(), kMaxCandidates, false, collect);
            return hr;
        },
        entries);
    if (FAILED(hr))
        return hr;
    for (const SLdapEntry& e : entries)
        if (BeginsLiterally(e, name))
            out.push_back(LdapCandidate(m_uid, e));
    return S_OK;
}

HRESULT CLdapDirectory::ReadEntry(const std::string& dn, bool fMembers, SLdapEntry& out)
{
    if (!fMembers)
        if (auto it = m_keys.find(LdapDnKey(dn)); it != m_keys.end()) {
            out = Unpack(m_records.at(it->second));
            return S_OK;
        }
    std::vector<SLdapEntry> found;
    if (HRESULT hr = ReadEntries({ dn }, found); FAILED(hr))
        return hr;
    if (found.empty())
        return MAPI_E_NOT_FOUND;
    out = std::move(found.front());
    return S_OK;
}

HRESULT CLdapDirectory::ReadEntries(const std::vector<std::string>& dns, std::vector<SLdapEntry>& out)
{
    return Call(
        [dns](CLdapConnection& c, std::vector<SLdapEntry>& found) {
            for (const std::string& dn : dns) {
                HRESULT hr = c.Search(dn, LdapScope::Base, LdapEntriesFilter(), LdapGroupAttributes(), 1,
                    false, [&](std::vector<SLdapEntry>&& page) {
                        for (SLdapEntry& e : page)
                            found.push_back(std::move(e));
                        return true;
                    });
                if (hr == MAPI_E_NOT_FOUND)
                    continue;
                if (FAILED(hr))
                    return hr;
            }
            return S_OK;
        },
        out);
}

void CLdapDirectory::StartListing()
{
    if (m_listing == LdapListing::Running || m_listing == LdapListing::Done)
        return;
    m_listing = LdapListing::Running;
    ++m_ulGeneration;
    std::string base = m_settings.strBase;
    m_lister->Post([inbox = m_inbox, base](CLdapConnection& c) {
        HRESULT hr = c.Search(base, LdapScope::Subtree, LdapEntriesFilter(), LdapEntryAttributes(), 0, true,
            [&](std::vector<SLdapEntry>&& page) {
                std::lock_guard lock(inbox->mutex);
                for (SLdapEntry& e : page)
                    inbox->entries.push_back(std::move(e));
                return !inbox->fCancelled;
            });
        std::lock_guard lock(inbox->mutex);
        inbox->fDone = true;
        inbox->hr = hr;
        inbox->strError = FAILED(hr) ? c.ErrorText() : std::string();
    });
}

bool CLdapDirectory::Store(SLdapEntry entry)
{
    std::string dnKey = LdapDnKey(entry.strDn);
    std::string name = LdapDisplayName(entry);
    std::string packed = Pack(entry);
    auto [it, fNew] = m_keys.emplace(dnKey, m_nextKey);
    if (fNew) {
        mapi::RowKey key = m_nextKey++;
        m_order.emplace(name, key);
        m_records.emplace(
            key, SRecord { std::move(entry.strDn), std::move(packed), std::move(name), m_ulGeneration });
        return true;
    }
    SRecord& r = m_records.at(it->second);
    r.ulGeneration = m_ulGeneration;
    if (r.strName != name) {
        m_order.erase({ r.strName, it->second });
        m_order.emplace(name, it->second);
        r.strName = name;
    }
    bool fChanged = r.strPacked != packed || r.strDn != entry.strDn;
    r.strPacked = std::move(packed);
    r.strDn = std::move(entry.strDn);
    return fChanged;
}

// Each value as a byte with the attribute name's length, the name, four bytes with the value's
// length and the value, so that any bytes a server sends survive; of the object classes only a
// group's is kept, as nothing else reads them.
std::string CLdapDirectory::Pack(const SLdapEntry& e)
{
    std::string out;
    auto put = [&](const std::string& name, const std::string& value) {
        if (name.size() > 255 || value.size() > 0xFFFFFFFFu)
            return;
        out += static_cast<char>(name.size());
        out += name;
        auto cb = static_cast<std::uint32_t>(value.size());
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((cb >> (8 * i)) & 0xFF);
        out += value;
    };
    for (const auto& [name, values] : e.attrs)
        if (name != "objectclass")
            for (const std::string& v : values)
                put(name, v);
    if (e.isGroup())
        put("objectclass", "groupOfNames");
    return out;
}

SLdapEntry CLdapDirectory::Unpack(const SRecord& r)
{
    SLdapEntry e;
    e.strDn = r.strDn;
    const std::string& p = r.strPacked;
    std::size_t pos = 0;
    while (pos < p.size()) {
        std::size_t cbName = static_cast<unsigned char>(p[pos++]);
        std::string name = p.substr(pos, cbName);
        pos += cbName;
        std::uint32_t cb = 0;
        for (int i = 0; i < 4 && pos < p.size(); ++i)
            cb |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[pos++])) << (8 * i);
        std::string value = p.substr(std::min(pos, p.size()), cb);
        pos += cb;
        if (e.attrs.empty() || e.attrs.back().first != name)
            e.attrs.emplace_back(std::move(name), std::vector<std::string> {});
        e.attrs.back().second.push_back(std::move(value));
    }
    return e;
}

bool CLdapDirectory::Pump()
{
    std::vector<SLdapEntry> arrived;
    bool fDone = false;
    HRESULT hr = S_OK;
    std::string error;
    {
        std::lock_guard lock(m_inbox->mutex);
        arrived.swap(m_inbox->entries);
        std::swap(fDone, m_inbox->fDone);
        hr = m_inbox->hr;
        error = m_inbox->strError;
    }
    bool fChanged = false;
    for (SLdapEntry& e : arrived)
        fChanged |= Store(std::move(e));
    if (fDone && m_listing == LdapListing::Running) {
        m_listing = SUCCEEDED(hr) ? LdapListing::Done : LdapListing::Failed;
        SetError(error);
        if (SUCCEEDED(hr)) {
            // Entries the complete listing did not bring back have left the directory.
            for (auto it = m_records.begin(); it != m_records.end();) {
                if (it->second.ulGeneration == m_ulGeneration) {
                    ++it;
                    continue;
                }
                m_order.erase({ it->second.strName, it->first });
                m_keys.erase(LdapDnKey(it->second.strDn));
                it = m_records.erase(it);
                fChanged = true;
            }
        }
    }
    if (fChanged)
        NotifyReload();
    return fChanged;
}

LdapListing CLdapDirectory::listing() const
{
    return m_listing;
}

HRESULT CLdapDirectory::GetAllKeys(std::vector<mapi::RowKey>& keys)
{
    keys.clear();
    keys.reserve(m_order.size());
    for (const auto& [name, key] : m_order)
        keys.push_back(key);
    return S_OK;
}

HRESULT CLdapDirectory::GetRowProps(
    mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps)
{
    auto it = m_records.find(key);
    if (it == m_records.end())
        return MAPI_E_NOT_FOUND;
    return detail::FillColumns(LdapEntryProps(m_uid, Unpack(it->second)), cols, lpParent, lpProps);
}

HRESULT CLdapDirectory::GetOrderedKeys(
    const SRestriction* lpRes, const SSortOrderSet* lpSort, std::vector<mapi::RowKey>& keys)
{
    // The cache is already in display-name order; only other orders and restrictions read rows.
    const bool fByName = lpSort && lpSort->cSorts == 1 && lpSort->cCategories == 0
        && PROP_ID(lpSort->aSort[0].ulPropTag) == PROP_ID(PR_DISPLAY_NAME)
        && lpSort->aSort[0].ulOrder == TABLE_SORT_ASCEND;
    if (!lpRes && (!lpSort || lpSort->cSorts == 0 || fByName))
        return GetAllKeys(keys);
    return RowSource::GetOrderedKeys(lpRes, lpSort, keys);
}

void CLdapDirectory::GetDefaultColumns(std::vector<ULONG>& tags)
{
    tags = ContentsColumns();
}

} // namespace tlv::mapi::abook
