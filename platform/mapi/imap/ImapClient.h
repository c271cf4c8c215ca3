// One connection to an IMAP server (RFC 9051/3501 with IDLE, CONDSTORE/QRESYNC, MOVE, UIDPLUS and
// SPECIAL-USE when the server offers them). libcurl makes the connection (TLS or STARTTLS with the
// certificate checked, as for SMTP) and this code speaks IMAP on it. Every call blocks until the server has
// answered or the server's timeout has passed: callers run it on a worker, never on the window's
// thread. Each call returns S_OK or a MAPI error code (MAPI_E_NETWORK_ERROR when the server cannot
// be reached or the connection is cut, MAPI_E_LOGON_FAILED when TLS or the login is refused,
// MAPI_E_NOT_FOUND for a missing folder or uid, MAPI_E_CALL_FAILED otherwise); LastError() says why
// in words, never with the password in them.
#pragma once

#include "mapi/MapiTypes.h"
#include "mapi/smtp/SmtpClient.h"
#include "ole/NonCopyable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tlv::mapi::imap {

struct SImapServer {
    std::string host;
    int port = 0;
    smtp::Security security = smtp::Security::Tls;
    std::string user, password; // the password is kept only as long as the object lives
    std::string caFile; // empty: the system's certificate authorities
    int timeoutSeconds = 30;
};

enum class SpecialUse { None, Inbox, Sent, Trash, Drafts, Junk, Archive, All, Flagged };

struct SImapFolder {
    std::string name; // full server name in UTF-8 (modified UTF-7 decoded)
    std::string serverName; // as sent on the wire
    char delimiter = '/';
    bool noSelect = false, hasChildren = false;
    SpecialUse use = SpecialUse::None;
};

struct SImapStatus {
    uint32_t uidValidity = 0, uidNext = 0, exists = 0;
    uint64_t highestModSeq = 0; // 0 when the server has no CONDSTORE
};

enum : uint32_t { kImapSeen = 1, kImapAnswered = 2, kImapFlagged = 4, kImapDeleted = 8, kImapDraft = 16 };

struct SImapSummary {
    uint32_t uid = 0;
    uint32_t flags = 0; // kImap* bits
    uint64_t modSeq = 0;
    uint32_t size = 0;
    int64_t internalDate = 0; // unix seconds
    std::string header; // the raw header block, only when asked for
};

struct SImapChanges {
    std::vector<SImapSummary> changed; // flags and modseq; the header only for uids at or above knownUidNext
    std::vector<uint32_t> vanished;
};

class CImapClient : private tlv::NonCopyable {
public:
    CImapClient();
    ~CImapClient();

    // TCP, TLS or STARTTLS with the certificate verified (the system's authorities or caFile);
    // security none only to 127.0.0.1 or localhost. LOGIN only over TLS, or with security none to
    // the local host. Then CAPABILITY, and ENABLE QRESYNC (or CONDSTORE) when offered.
    HRESULT Connect(const SImapServer& server);
    // name in any case ("IDLE", "QRESYNC", "AUTH=PLAIN").
    bool HasCapability(std::string_view name) const;

    // LIST "" "*" (with the SPECIAL-USE return option when offered); INBOX is always Inbox.
    HRESULT List(std::vector<SImapFolder>& folders);
    HRESULT Select(const std::string& serverName, SImapStatus& status, bool readOnly = false);
    // UID FETCH firstUid:lastUid (lastUid 0: up to the last) of UID FLAGS RFC822.SIZE INTERNALDATE,
    // MODSEQ with CONDSTORE, the header block when withHeader. Batches are the caller's choice.
    HRESULT FetchSummaries(
        uint32_t firstUid, uint32_t lastUid, bool withHeader, std::vector<SImapSummary>& out);
    // What changed in the selected folder since sinceModSeq (CHANGEDSINCE, with VANISHED under
    // QRESYNC). MAPI_E_NO_SUPPORT without CONDSTORE, MAPI_E_OBJECT_CHANGED when the folder's
    // UIDVALIDITY is no longer uidValidity (its contents must be fetched again).
    HRESULT FetchChanges(
        uint32_t uidValidity, uint64_t sinceModSeq, uint32_t knownUidNext, SImapChanges& out);
    // UID SEARCH ALL: every uid in the selected folder, ascending.
    HRESULT SearchUids(std::vector<uint32_t>& uids);
    // The whole message, byte for byte (BODY.PEEK[], the \Seen flag untouched).
    HRESULT FetchMessage(uint32_t uid, std::string& rfc822);
    // UID STORE +FLAGS.SILENT (add) or -FLAGS.SILENT of the kImap* bits.
    HRESULT StoreFlags(const std::vector<uint32_t>& uids, uint32_t flags, bool add);
    // newUids (may be null): the copies' uids in the order of uids, when the server says them
    // (UIDPLUS); left empty otherwise.
    HRESULT Copy(
        const std::vector<uint32_t>& uids, const std::string& destServerName, std::vector<uint32_t>* newUids);
    // MOVE, or COPY, \Deleted and UID EXPUNGE where MOVE is missing (plain EXPUNGE without
    // UIDPLUS, which also removes other messages marked \Deleted).
    HRESULT Move(
        const std::vector<uint32_t>& uids, const std::string& destServerName, std::vector<uint32_t>* newUids);
    // date: unix seconds, 0 for the server's now. newUid (may be null): 0 when the server does not say.
    HRESULT Append(const std::string& serverName, const std::string& rfc822, uint32_t flags, int64_t date,
        uint32_t* newUid);
    // UID EXPUNGE of those uids (UIDPLUS), else EXPUNGE of everything marked \Deleted.
    HRESULT Expunge(const std::vector<uint32_t>& uids);
    // Folder names in UTF-8, encoded to modified UTF-7 here.
    HRESULT CreateFolder(const std::string& name);
    HRESULT RenameFolder(const std::string& from, const std::string& to);
    HRESULT DeleteFolder(const std::string& name);
    // Waits on the selected folder until the server reports a change (changed true), timeoutSeconds
    // pass or stop turns true (checked at least every 200 ms). NOOP polling where IDLE is missing.
    HRESULT Idle(int timeoutSeconds, const std::atomic<bool>& stop, bool& changed);
    HRESULT Noop();
    // LOGOUT when connected; safe to call at any time.
    void Disconnect();
    bool IsConnected() const;
    const std::string& LastError() const;
    // Bytes this connection read and wrote, TLS framing aside.
    uint64_t BytesReceived() const;
    uint64_t BytesSent() const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};

// Connects and logs in, for the Test button. out text: what worked ("connected over TLS, logged in
// as ann; the server offers IDLE ...") or why it failed.
HRESULT HrImapProbe(const SImapServer& server, std::string& text);

// Modified UTF-7 (RFC 3501) from and to UTF-8. Decoding false for a malformed name.
std::string EncodeFolderName(const std::string& utf8);
bool DecodeFolderName(const std::string& wire, std::string& utf8);
// Whether a name may go to the server at all: not empty, no CR, LF or NUL.
bool IsSafeFolderName(const std::string& name);

} // namespace tlv::mapi::imap
