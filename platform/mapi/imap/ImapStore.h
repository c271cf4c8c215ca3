// The IMAP message store provider ("telvane.imap"): a profile's store kept on an IMAP server and
// served from a local cache, a store file of the local store's own kind with the cache's tables
// beside it. The session uses the cache as it uses a local store (contents tables, sorts,
// restrictions and notifications unchanged); a change made there is queued for the server in the
// same transaction, and a sync worker per logged-on store brings both sides together.
#pragma once

#include "mapi/Provider.h"

#include <string>
#include <vector>

namespace tlv::mapi::imap {

inline constexpr const char kImapStoreProviderName[] = "telvane.imap";
// The service's settings: the cache file and the display name.
inline constexpr const char kCachePathSetting[] = "Path";
inline constexpr const char kStoreNameSetting[] = "DisplayName";
// How long one wait on the Inbox lasts, in seconds (60 unless the profile says otherwise).
inline constexpr const char kPollSecondsSetting[] = "ImapPollSeconds";
// How many uids one header fetch asks for (500 unless the profile says otherwise).
inline constexpr const char kHeaderBatchSetting[] = "ImapHeaderBatch";
// How many whole messages are fetched ahead at a time in the background (200 unless the profile
// says otherwise; 0: a message's body is fetched only when it is opened).
inline constexpr const char kBodiesAheadSetting[] = "ImapBodiesAhead";

// Makes a cache file with the standard folders (Inbox, Outbox, Sent Mail, Deleted Mail, Drafts)
// and the cache's tables. MAPI_E_COLLISION when the file exists. out error (optional).
HRESULT HrCreateImapCache(
    const std::string& path, const std::string& displayName, std::string* error = nullptr);

// Gives a profile (its settings name an IMAP server) the IMAP store in place of its local store
// service; the local store's file is left where it is. S_OK without change when it has the IMAP
// store already. The caller saves the profile (under the profiles file's lock).
HRESULT HrUseImapStore(ProfileConfig& profile);

// The status line of every logged-on IMAP store of this process: what its worker does now, or why
// the server cannot be reached.
std::vector<std::string> ImapStatusLines();
// What a status bar shows for them: each store's progress in a long sync and, when its server
// cannot be reached, why, after the store's name ("; " between stores). Empty while every store is
// online and idle (or there is none).
std::string ImapStatusBarText();
// For a store of a logged-on IMAP service: whether its worker is connected, its rounds so far
// (replay and sync of every folder) and the last ticket a finished round served; and a request to
// look at the server now, whose ticket is out. false for another store.
bool ImapStoreOnline(
    IMsgStore* lpMDB, bool* lpfOnline, unsigned long long* lpRounds, unsigned long long* lpSynced = nullptr);
bool ImapStoreWake(IMsgStore* lpMDB, unsigned long long* lpTicket = nullptr);

// Registers the provider (not a default service: a profile with an IMAP server gets it in place
// of the local store).
void RegisterImapStoreProvider();

} // namespace tlv::mapi::imap
