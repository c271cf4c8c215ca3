// The post office: a folder holding one SQLite database of mailboxes and of the messages queued
// for them, shared safely by every session of every process that names it (WAL, synchronous=FULL,
// a busy timeout, immediate write transactions). Opening checks the schema version and the file's
// health first and never changes a post office that is missing, locked, newer or damaged.
#pragma once

#include "mapi/detail/Sqlite.h"
#include "mapi/postoffice/Claimer.h"
#include "ole/NonCopyable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tlv::mapi::postoffice {

enum class PoError {
    None,
    Missing, // no post office in that folder
    Exists, // Create found one already there
    Locked, // another process holds it beyond the busy timeout
    Newer, // written by a later version of the schema
    Corrupt, // a damaged database
    NotAPostOffice, // an SQLite file of something else
    ReadOnly, // the folder or file cannot be written
    Io, // reading or writing failed (disk full, I/O error)
    InvalidName, // a mailbox, display, post office or domain name that is not allowed
    NotFound, // no mailbox of that name
    Collision, // a mailbox of that name exists already
    Owned, // the mailbox belongs to another profile
};
const char* PoErrorName(PoError e);

struct PoStatus {
    PoError error = PoError::None;
    std::string text; // for people: what failed, with the path or name concerned

    bool ok() const { return error == PoError::None; }
    explicit operator bool() const { return ok(); }
};

struct SMailboxInfo {
    std::int64_t id = 0;
    std::string name; // the local part of the address, unique in the post office (case-insensitive)
    std::string displayName;
    std::string address; // name@domain
    std::int64_t created = 0; // seconds since 1970 (UTC)
    bool enabled = true;
};

// The profile a mailbox belongs to: only that profile collects and sends for it.
struct SMailboxOwner {
    std::string ownerId; // the profile's identity (its ProfileId), random and never reused
    std::string profileName; // for messages only
    std::string userName; // the login name that made the claim
    std::string host; // the machine it was made on
    std::string profilesFile; // the profiles.ini that holds the profile
    std::int64_t since = 0; // seconds since 1970 (UTC)
};

struct SQueuedMessage {
    std::int64_t id = 0;
    std::int64_t mailboxId = 0;
    std::vector<std::uint8_t> submissionId;
    std::int64_t queued = 0; // seconds since 1970 (UTC)
    int attempts = 0; // collections that began with this message before this one
    // The collecting store's change sequence before the first collection began (0: unknown): a
    // copy saved by a collection that ended before the queue learnt of it is newer than that.
    std::int64_t storeSeq = 0;
    std::vector<std::uint8_t> data; // the message in MessageCodec form
};

// One copy of a message for one mailbox.
struct SDelivery {
    std::int64_t mailboxId = 0;
    std::vector<std::uint8_t> submissionId; // unique per mailbox: a copy queued twice is kept once
    std::vector<std::uint8_t> data;
};

// Version 2 adds the owners of mailboxes, and claims on queued messages with ids never reused.
inline constexpr int kPostOfficeSchemaVersion = 2;
// "TLVP" in the database header marks a post office.
inline constexpr int kPostOfficeApplicationId = 0x544C5650;
inline constexpr const char* kPostOfficeFileName = "postoffice.db";

using PoUid = std::array<std::uint8_t, 16>;

struct SOpenOptions {
    int busyTimeoutMs = 10000; // how long a call waits for another process's lock
};

// What a claim attempt found.
enum class ClaimResult {
    Claimed, // the message is this post office object's to collect
    Empty, // nothing queued for the mailbox
    AllClaimed, // every queued message is being collected by a live claimer
};

// Name rules. Mailbox names: 1 to 64 letters, digits, '.', '-' and '_', starting with a letter or
// digit, no two dots together and no dot at the end. Domains: dot-separated labels of letters,
// digits and inner hyphens. Display and post office names: 1 to 256 bytes without control
// characters.
bool IsValidMailboxName(const std::string& name);
bool IsValidDomain(const std::string& domain);
bool IsValidDisplayName(const std::string& name);

class CPostOffice : private tlv::NonCopyable {
public:
    ~CPostOffice();

    // The folder of the default post office: $XDG_DATA_HOME/telvane/postoffice (default
    // ~/.local/share/telvane/postoffice).
    static std::string DefaultFolder();
    static std::string DatabasePath(const std::string& folder);

    // Makes a new post office in folder (created with its parents when missing). Exists when the
    // folder already holds one. out po: the open post office.
    static PoStatus Create(const std::string& folder, const std::string& name, const std::string& domain,
        std::unique_ptr<CPostOffice>& po, const SOpenOptions& options = {});
    // Opens an existing post office. out po: the open post office.
    static PoStatus Open(
        const std::string& folder, std::unique_ptr<CPostOffice>& po, const SOpenOptions& options = {});
    // Opens the post office in folder, creating it with name and domain when there is none.
    static PoStatus OpenOrCreate(const std::string& folder, const std::string& name,
        const std::string& domain, std::unique_ptr<CPostOffice>& po, const SOpenOptions& options = {});

    const std::string& Folder() const { return m_strFolder; }
    const std::string& Name() const { return m_strName; }
    const std::string& Domain() const { return m_strDomain; }
    const PoUid& Uid() const { return m_uid; }

    // Mailboxes. Names compare without regard to ASCII case.
    PoStatus AddMailbox(const std::string& name, const std::string& displayName, SMailboxInfo* out = nullptr);
    PoStatus RenameMailbox(const std::string& name, const std::string& newName);
    PoStatus SetMailboxDisplayName(const std::string& name, const std::string& displayName);
    PoStatus SetMailboxEnabled(const std::string& name, bool fEnabled);
    // out mailboxes: every mailbox, enabled or not, ordered by name.
    PoStatus ListMailboxes(std::vector<SMailboxInfo>& mailboxes);
    PoStatus FindMailbox(const std::string& name, SMailboxInfo& out);
    PoStatus FindMailboxById(std::int64_t id, SMailboxInfo& out);

    // Ownership. ClaimMailbox gives the mailbox to owner when no profile owns it (or owner owns it
    // already); when another does, Owned with *previous filled in, unless fTakeOver, which moves
    // the mailbox to owner (and still fills in *previous). One transaction, so two claims at once
    // cannot both win.
    PoStatus ClaimMailbox(
        const std::string& mailbox, const SMailboxOwner& owner, bool fTakeOver, SMailboxOwner* previous);
    // Gives the mailbox up when ownerId owns it; nothing happens when another profile does.
    PoStatus ReleaseMailbox(const std::string& mailbox, const std::string& ownerId);
    // NotFound when no profile owns the mailbox (or there is no such mailbox).
    PoStatus FindMailboxOwner(const std::string& mailbox, SMailboxOwner& out);

    // Queues every copy in one durable transaction: all or none. A copy whose mailbox already holds
    // or has collected (within two months) the same submission id is not queued again: a submission
    // repeated after a crash is delivered once.
    PoStatus Enqueue(const std::vector<SDelivery>& deliveries);
    // out messages: up to cMax of the mailbox's queued messages, oldest first among those tried
    // least often (so one message that cannot be collected does not hold up the others).
    PoStatus PeekQueue(std::int64_t mailboxId, size_t cMax, std::vector<SQueuedMessage>& messages);
    // Claims the first of the mailbox's queued messages (in PeekQueue's order) that nobody alive
    // is collecting, for this object, in one transaction: a claim left by a dead claimer is void,
    // and one of this object's own (a removal that failed) is taken again.
    // The claim counts as an attempt; storeSeq (the collecting store's change sequence now) is
    // kept from the first attempt on. Queue ids are never reused; the ids in skip are passed over.
    // out message: the claimed one (attempts and storeSeq as they were before this claim), out
    // result: what was found.
    PoStatus ClaimNext(std::int64_t mailboxId, std::int64_t storeSeq, SQueuedMessage& message,
        ClaimResult& result, const std::vector<std::int64_t>& skip = {});
    // Gives up this object's claim on a message (its collection failed before the store kept it).
    PoStatus ReleaseClaim(std::int64_t queueId);
    // Removes a message this object has claimed and remembers its submission id as collected;
    // one already gone, or claimed by another, is left alone and is not an error. out *pfRemoved
    // (optional): whether this call removed it.
    PoStatus Dequeue(std::int64_t queueId, bool* pfRemoved = nullptr);
    // How long later calls wait for another process's lock (0: they fail with Locked at once).
    void SetBusyTimeout(int ms);
    // The claimer this object's claims name.
    SClaimer Claimer() const { return m_token.Claimer(); }
    PoStatus QueueLength(std::int64_t mailboxId, std::int64_t& count);

private:
    CPostOffice() = default;
    PoStatus OpenDb(const std::string& folder, bool fCreate, const SOpenOptions& options);
    // Runs the migration steps an older file needs, in one transaction.
    PoStatus Upgrade();
    PoStatus Failure(int rc, const std::string& what) const;

    std::string m_strFolder;
    std::string m_strName;
    std::string m_strDomain;
    PoUid m_uid {};
    tlv::mapi::sqlite::Database m_db;
    CClaimToken m_token;
};

} // namespace tlv::mapi::postoffice
