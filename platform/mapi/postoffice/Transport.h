// The post office transport provider: registration with the provider registry (a profile service
// naming the post office folder and the mailbox), the spooler it runs in every session, the store
// hooks that feed the spooler, and the directory's view of the post office's mailboxes.
#pragma once

#include "mapi/Provider.h"

#include <chrono>
#include <string>

namespace tlv::mapi::postoffice {

inline constexpr const char* kPostOfficeProviderName = "telvane.postoffice";
// Service settings: the post office folder and the mailbox of the profile.
inline constexpr const char* kFolderSetting = "Folder";
inline constexpr const char* kMailboxSetting = "Mailbox";

// The default post office a first-run profile joins (made when missing).
inline constexpr const char* kDefaultPostOfficeName = "Post Office";
inline constexpr const char* kDefaultMailDomain = "localhost";

// Registers "telvane.postoffice" (a default service of new profiles), the store hooks and the
// directory's mailbox source. A new profile's service joins the post office of the profile setting
// "PostOffice" (default CPostOffice::DefaultFolder()), creating it when missing, and gets a mailbox
// named by the profile's "Mailbox" setting (made safe as a mailbox name) with its "DisplayName".
void RegisterPostOfficeProvider();

// Makes the profile's mailbox name from a user name: letters, digits, '.', '-' and '_' kept,
// lower-cased; "user" when nothing is left.
std::string MailboxNameFor(const std::string& userName);

// How long idle spoolers wait between looks at their mailboxes (2 s unless changed; tests use 0).
void SetSpoolerIdleInterval(std::chrono::milliseconds interval);
// Whether a spooler of any session in this process has work for the next pump at once.
bool SpoolersBusy();

// How long spoolers wait for another process's lock on the post office or the store: 0 unless
// changed, as they run on the window's thread, which must not wait; what was busy is tried again a
// little later. A command-line tool may wait.
void SetSpoolerLockWait(std::chrono::milliseconds wait);

// Takes a submitted message of lpMDB back from its session's spooler before it reaches the post
// office, and deletes it, in one transaction: S_OK means it will never be delivered.
// MAPI_E_UNABLE_TO_ABORT when the post office has it already (it is delivered; the spooler puts it
// away when it can) or another spooler is sending it; MAPI_E_NOT_FOUND without a spooler there.
HRESULT HrWithdrawSubmission(IMsgStore* lpMDB, ULONG cbEntryID, LPENTRYID lpEntryID);

} // namespace tlv::mapi::postoffice
