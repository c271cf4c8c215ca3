// The state of one LDAP directory in a session: two worker threads with a connection each (one
// for listings, one for the short searches of name resolution and entry reads, so a long listing
// never holds up Check Names), and the local cache of entries the container's contents table is
// served from, kept sorted by display name. Pages of a listing arrive on the worker and join the
// cache at the session's pump, on the caller's thread; waits for a short search end after the
// settings' timeout, leaving the worker to finish or fail on its own.
#pragma once

#include "mapi/Provider.h"
#include "mapi/abook/detail/LdapConnection.h"
#include "mapi/abook/detail/NameResolver.h"
#include "ole/NonCopyable.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tlv::mapi::abook {

// Runs jobs one after another on a thread of its own, with its own connection. Destroying it
// does not wait: a job still waiting for the network finishes (or times out) alone.
class CLdapWorker : private tlv::NonCopyable {
public:
    explicit CLdapWorker(SLdapSettings settings);
    ~CLdapWorker();

    void Post(std::function<void(CLdapConnection&)> job);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

enum class LdapListing { NotStarted, Running, Done, Failed };

class CLdapDirectory : public mapi::RowSource, public std::enable_shared_from_this<CLdapDirectory> {
public:
    CLdapDirectory(const Uid& uid, SLdapSettings settings);
    ~CLdapDirectory() override;

    const Uid& uid() const { return m_uid; }
    const SLdapSettings& settings() const { return m_settings; }
    std::vector<std::uint8_t> containerId() const;
    std::vector<SPabProp> containerProps() const;

    // The candidates a typed name may designate: the entries it fits exactly (cn or mail), or if
    // there are none those it begins (cn, sn, givenName, mail, uid), at most kMaxCandidates.
    // Waits at most the timeout; MAPI_E_NETWORK_ERROR (LastError() says why) when the directory
    // cannot answer, and at once for kRetryDelay after that; MAPI_E_BUSY at once while an
    // earlier search is still unanswered.
    HRESULT Candidates(std::string_view name, std::vector<SResolveCandidate>& out);
    static constexpr int kMaxCandidates = 200;
    static constexpr std::chrono::seconds kRetryDelay { 30 };

    // One entry by DN: from the cache, else from the server (with fMembers, always from the
    // server with the group's member attributes). MAPI_E_NOT_FOUND when there is none.
    HRESULT ReadEntry(const std::string& dn, bool fMembers, SLdapEntry& out);
    // Several entries by DN in one wait (a group's members); those not found are left out.
    HRESULT ReadEntries(const std::vector<std::string>& dns, std::vector<SLdapEntry>& out);

    // Starts listing the directory into the cache unless a listing runs or one has completed.
    void StartListing();
    // Moves the pages that arrived into the cache (the pump does this); tables follow.
    // true when something changed.
    bool Pump();
    LdapListing listing() const;
    // Why the last call or listing failed; empty after success.
    std::string LastError() const;
    std::size_t CachedCount() const { return m_records.size(); }

    // RowSource over the cache, in display-name order.
    HRESULT GetAllKeys(std::vector<mapi::RowKey>& keys) override;
    HRESULT GetRowProps(
        mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps) override;
    HRESULT GetOrderedKeys(
        const SRestriction* lpRes, const SSortOrderSet* lpSort, std::vector<mapi::RowKey>& keys) override;
    void GetDefaultColumns(std::vector<ULONG>& tags) override;

private:
    // An entry as the cache keeps it: its attributes packed into one string (a directory of
    // 100,000 people is held in a few tens of megabytes), unpacked for the rows a table reads.
    struct SRecord {
        std::string strDn;
        std::string strPacked;
        std::string strName;
        std::uint64_t ulGeneration = 0;
    };
    static std::string Pack(const SLdapEntry& e);
    static SLdapEntry Unpack(const SRecord& r);
    struct NameOrder {
        bool operator()(const std::pair<std::string, mapi::RowKey>& a,
            const std::pair<std::string, mapi::RowKey>& b) const;
    };
    struct SInbox; // pages handed from the listing worker to the pump

    // Runs job on the interactive worker and waits at most the timeout.
    HRESULT Call(
        std::function<HRESULT(CLdapConnection&, std::vector<SLdapEntry>&)> job, std::vector<SLdapEntry>& out);
    void SetError(std::string text);
    bool Store(SLdapEntry entry);

    Uid m_uid;
    SLdapSettings m_settings;
    std::unique_ptr<CLdapWorker> m_lister;
    std::unique_ptr<CLdapWorker> m_searcher;
    // Searches posted to m_searcher and not yet answered.
    std::shared_ptr<std::atomic<int>> m_pending = std::make_shared<std::atomic<int>>(0);
    // After a network failure searches fail at once until then, with the reason.
    std::chrono::steady_clock::time_point m_downUntil {};
    std::string m_strDownReason;
    std::shared_ptr<SInbox> m_inbox;
    std::unordered_map<std::string, mapi::RowKey> m_keys; // by LdapDnKey
    std::unordered_map<mapi::RowKey, SRecord> m_records;
    std::set<std::pair<std::string, mapi::RowKey>, NameOrder> m_order;
    mapi::RowKey m_nextKey = 1;
    std::uint64_t m_ulGeneration = 0;
    LdapListing m_listing = LdapListing::NotStarted;
    mutable std::mutex m_mutexError;
    std::string m_strError;
};

} // namespace tlv::mapi::abook
