// The message store provider on SQLite, one file per store: registration with the provider
// registry (a new profile gets a store file; logon opens it), direct creation and opening of store
// files, and the hooks through which the transport learns of submitted and first-read messages.
#pragma once

#include "mapi/Provider.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tlv::mapi::sqlite {
class Database;
}

namespace tlv::mapi::store {

inline constexpr const char kStoreProviderName[] = "telvane.store";

// The transport's hooks. Each runs on the thread of the call that caused it, after the store's
// change was committed; the objects passed are valid for the call only (AddRef to keep them).
struct StoreHooks {
    // SubmitMessage, before it writes: the transport fills stamp with properties (the submission's
    // id, its submitter) that are written with the message and its MSGFLAG_SUBMIT in the same
    // transaction. A failure fails the submission, which then changes nothing.
    std::function<HRESULT(IMsgStore* lpMDB, IMessage* lpMessage, tlv::mapi::PropBag& stamp)> submitting;
    // SubmitMessage: the message now carries MSGFLAG_SUBMIT and sits in the outbox (when the store
    // names one in PR_IPM_OUTBOX_ENTRYID).
    std::function<void(IMsgStore* lpMDB, ULONG cbEntryID, LPENTRYID lpEntryID)> submitted;
    // The first read of a message with PR_READ_RECEIPT_REQUESTED, unless SUPPRESS_RECEIPT was given.
    std::function<void(IMsgStore* lpMDB, IMessage* lpMessage)> firstRead;
    // A message with PR_NON_RECEIPT_NOTIFICATION_REQUESTED is deleted unread; runs before the
    // deletion, so the message can still be read.
    std::function<void(IMsgStore* lpMDB, IMessage* lpMessage)> deletedUnread;
};
void SetStoreHooks(StoreHooks hooks);
const StoreHooks& GetStoreHooks();

// For the post office transport: sets the bits ulSet and clears the bits ulClear of a stored
// message's PR_MESSAGE_FLAGS at once (MSGFLAG_UNSENT and MSGFLAG_SUBMIT after submission,
// MSGFLAG_RN_PENDING and MSGFLAG_NRN_PENDING once a receipt is dealt with). MAPI_E_NO_SUPPORT for a
// message of another provider.
HRESULT HrSetMessageFlags(IMessage* lpMessage, ULONG ulSet, ULONG ulClear);
// For the transports: clears the bits ulClear of a stored message's PR_MESSAGE_FLAGS, as stored
// now, in one transaction, if a bit of ulRequired is still set there; MAPI_E_OBJECT_CHANGED when
// none is. So of two processes that owe one receipt (MSGFLAG_RN_PENDING), one sends it.
HRESULT HrClaimMessageFlags(IMessage* lpMessage, ULONG ulRequired, ULONG ulClear);

// For the post office transport, each one transaction on a stored, submitted message of this
// provider (MAPI_E_NO_SUPPORT for another's; MAPI_E_NOT_IN_QUEUE when it no longer carries
// MSGFLAG_SUBMIT):
// HrClaimSubmission sets the binary property ulPropTag to claim if it still holds expected (empty:
// absent), else MAPI_E_OBJECT_CHANGED; so of two processes taking over one submission, one wins.
HRESULT HrClaimSubmission(
    IMessage* lpMessage, ULONG ulPropTag, const SBinary& expected, const SBinary& claim);
// What becomes of a message whose submission is over.
enum class SubmissionEnd { Keep, Move, Delete };
// HrFinishSubmission clears the bits ulClear of its flags and keeps it, moves it to the folder
// lpFolderEntryID names (SubmissionEnd::Move) or deletes it, all at once.
HRESULT HrFinishSubmission(IMessage* lpMessage, ULONG ulClear, SubmissionEnd end, ULONG cbFolderEntryID = 0,
    LPENTRYID lpFolderEntryID = nullptr);

// For the post office transport: the store's change sequence now (out *lpSeq), and whether a
// delivered message made after the change seq has the binary property ulPropTag holding value
// (out *lpfFound), so a collection cut short after the store kept its message is not saved twice.
// Both MAPI_E_NO_SUPPORT for another provider's store.
HRESULT HrGetStoreChangeSeq(IMsgStore* lpMDB, std::int64_t* lpSeq);
HRESULT HrFindDeliveredMessage(
    IMsgStore* lpMDB, std::int64_t seq, ULONG ulPropTag, const SBinary& value, bool* lpfFound);

// For the post office transport, whose spooler runs on the window's thread: how long the calls on
// this store wait for another process's lock from now on, in milliseconds (negative: the store's
// usual wait). MAPI_E_NO_SUPPORT for another provider's store.
HRESULT HrSetStoreLockWait(IMsgStore* lpMDB, int ms);

// Makes a new store file with a root folder only. MAPI_E_COLLISION when the file exists; out
// *error (optional): a readable text on failure.
HRESULT HrCreateStoreFile(
    const std::string& path, const std::string& displayName, std::string* error = nullptr);

// Opens a store file; MDB_WRITE in ulFlags for writing. A missing file gives MAPI_E_NOT_FOUND; a
// file that is not a store or is damaged (a quick check of every page fails) gives
// MAPI_E_CORRUPT_STORE, one written by a newer version MAPI_E_VERSION, and either is left as it
// was; a failure to read it gives the failure (MAPI_E_DISK_ERROR, MAPI_E_NOT_ENOUGH_DISK, ...); a
// store locked by another process beyond a short wait gives MAPI_E_BUSY. A store that meets damage
// later refuses every write from then on with MAPI_E_CORRUPT_STORE. out *error (optional): a
// readable text on failure, naming the file.
HRESULT HrOpenStoreFile(const std::string& path, ULONG ulFlags, LPMDB* lppMDB, std::string* error = nullptr);

// For a provider that keeps a store file as its cache and writes it from a worker thread: the file
// opened for writing as that thread's own (the session pump never polls it; changes reach the
// session's own opening of the file through the change log as another process's do).
HRESULT HrOpenWorkerStoreFile(const std::string& path, LPMDB* lppMDB, std::string* error = nullptr);
// The database connection of a store of this provider (null for another's), for a provider that
// keeps tables of its own in the store file and writes them in the same transactions as the
// store's changes. Used from the thread that uses the store.
mapi::sqlite::Database* StoreDatabase(IMsgStore* lpMDB);

// For a provider that keeps a store file as a cache and completes its messages on demand: called
// on the opening thread each time a message of a store file is opened, with the file's path (as
// the file was opened) and the message's row number. One hook; setting another replaces it.
using MessageOpenedHook = std::function<void(const std::string& path, std::int64_t row)>;
void SetMessageOpenedHook(MessageOpenedHook hook);
const MessageOpenedHook& GetMessageOpenedHook();
// Likewise each time a folder's contents table is made, with the folder's row number: the folder a
// list shows now.
using ContentsOpenedHook = std::function<void(const std::string& path, std::int64_t folderRow)>;
void SetContentsOpenedHook(ContentsOpenedHook hook);
const ContentsOpenedHook& GetContentsOpenedHook();

// The row number behind an entry identifier of a store of this provider, and back, for a provider
// that keys tables of its own by the store's folders and messages. MAPI_E_NO_SUPPORT for another
// provider's store; MAPI_E_INVALID_ENTRYID for an identifier that is not of this store.
HRESULT HrEntryIdToRow(
    IMsgStore* lpMDB, ULONG cbEntryID, LPENTRYID lpEntryID, bool* lpfFolder, std::int64_t* lpRow);
HRESULT HrRowToEntryId(IMsgStore* lpMDB, bool fFolder, std::int64_t row, std::vector<BYTE>& entryId);

// What marks a store file (its SQLite application id) and the newest schema this build reads, for
// integrity checks that look at a file without opening it as a store.
std::int32_t StoreFileApplicationId();
int StoreFileSchemaVersion();

// Registers the provider "telvane.store" with the registry (a default service of new profiles).
void RegisterStoreProvider();

} // namespace tlv::mapi::store
