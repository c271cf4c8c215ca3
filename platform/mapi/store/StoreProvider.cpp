// Registration of the store provider, the store files' creation and opening, and the transport hooks.
#include "mapi/store/StoreProvider.h"

#include "mapi/Diagnostics.h"

#include "mapi/store/detail/EntryIds.h"
#include "mapi/store/detail/MessageObject.h"
#include "mapi/store/detail/MsgStoreObject.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>

namespace tlv::mapi::store {

namespace {

// Built on the first call, so a setter may run during another file's static initialisation without
// depending on the order in which the files are initialised.
StoreHooks& Hooks()
{
    static StoreHooks hooks;
    return hooks;
}

MessageOpenedHook& MessageOpened()
{
    static MessageOpenedHook hook;
    return hook;
}

ContentsOpenedHook& ContentsOpened()
{
    static ContentsOpenedHook hook;
    return hook;
}

// Shared by profile logon and both direct openings. On failure ctx is left as it was and *error,
// if given, gets the general description, a space and the status's own text; on success *error is
// not touched. Each call makes a connection and a context of its own, even for a path that is
// already open.
HRESULT OpenContext(
    const std::string& path, std::shared_ptr<StoreContext>& ctx, std::string* error, bool pump = true)
{
    auto db = std::make_shared<StoreDb>();
    DbStatus status = db->Open(path);
    if (!status) {
        if (error)
            *error = std::string(DescribeDbError(status.error)) + " " + status.text;
        return ResultFor(status);
    }
    ctx = std::make_shared<StoreContext>(std::move(db), true, pump);
    return S_OK;
}

// One store service of a logged-on profile: it owns the identifiers carrying its store's MAPIUID.
class StoreService final : public mapi::ProviderSession {
public:
    StoreService(std::shared_ptr<StoreContext> ctx, std::string displayName)
        : m_ctx(std::move(ctx))
        , m_displayName(std::move(displayName))
    {
    }

    // Compares all 16 bytes of the identifier, so a service answers only for the store whose
    // context it holds.
    bool OwnsEntryUid(const MAPIUID& uid) const override
    {
        return std::memcmp(uid.ab, m_ctx->uid().data(), sizeof uid.ab) == 0;
    }

    HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID, ULONG ulFlags, ULONG* lpulObjType,
        LPUNKNOWN* lppUnk) override
    {
        return OpenStoreEntry(m_ctx, true, cbEntryID, lpEntryID, ulFlags, lpulObjType, lppUnk);
    }

    HRESULT CompareEntryIDs(
        ULONG cb1, LPENTRYID e1, ULONG cb2, LPENTRYID e2, ULONG, ULONG* lpulResult) override
    {
        // Checked here so that CompareEntryIds gets a place to write its answer; the flags are not
        // used.
        if (!lpulResult)
            return MAPI_E_INVALID_PARAMETER;
        return CompareEntryIds(cb1, e1, cb2, e2, m_ctx->uid(), lpulResult);
    }

    // Appends one entry and leaves those already in the list, so the caller can gather the stores
    // of several services in one vector.
    void GetStores(std::vector<mapi::StoreInfo>& stores) override
    {
        mapi::StoreInfo info;
        std::string eid = m_ctx->StoreEntryId();
        // The identifier is binary data held in a std::string and may contain zero bytes, so it is
        // copied by range and not as a C string.
        info.entryId.assign(eid.begin(), eid.end());
        info.displayName = m_displayName;
        info.providerDisplay = "Telvane Message Store";
        info.mdbProvider = kStoreProviderUid;
        info.ulResourceFlags = STATUS_DEFAULT_STORE;
        info.fDefault = true;
        stores.push_back(std::move(info));
    }

    // Opens no file: the store object is made over the context that logon opened, so repeated
    // calls share one database connection. Write access is decided per object, by MDB_WRITE.
    HRESULT OpenMsgStore(
        ULONG_PTR, ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID, ULONG ulFlags, LPMDB* lppMDB) override
    {
        if (!lppMDB)
            return MAPI_E_INVALID_PARAMETER;
        *lppMDB = nullptr;
        EntryKind kind {};
        ObjectId id = 0;
        SCODE sc = ParseEntryId(cbEntryID, lpEntryID, m_ctx->uid(), kind, id);
        if (sc != S_OK)
            return sc;
        // A folder or message identifier of this same store parses well too, but it does not name
        // a store.
        if (kind != EntryKind::Store)
            return MAPI_E_INVALID_ENTRYID;
        *lppMDB = MsgStoreObject::Create(m_ctx, (ulFlags & MDB_WRITE) != 0);
        return S_OK;
    }

private:
    std::shared_ptr<StoreContext> m_ctx;
    std::string m_displayName;
};

} // namespace

void SetMessageOpenedHook(MessageOpenedHook hook)
{
    MessageOpened() = std::move(hook);
}
// Returns a reference to the hook in place, not a copy, so a later set changes what an earlier
// caller's reference refers to.
const MessageOpenedHook& GetMessageOpenedHook()
{
    return MessageOpened();
}

void SetContentsOpenedHook(ContentsOpenedHook hook)
{
    ContentsOpened() = std::move(hook);
}
const ContentsOpenedHook& GetContentsOpenedHook()
{
    return ContentsOpened();
}

void SetStoreHooks(StoreHooks hooks)
{
    Hooks() = std::move(hooks);
}
const StoreHooks& GetStoreHooks()
{
    return Hooks();
}

HRESULT HrCreateStoreFile(const std::string& path, const std::string& displayName, std::string* error)
{
    std::error_code ec;
    // The overload with an error code does not throw. If the path cannot be examined it returns
    // false, and the attempt goes on to Create, which reports its own failure.
    if (std::filesystem::exists(path, ec)) {
        if (error)
            *error = "The file " + path + " already exists.";
        return MAPI_E_COLLISION;
    }
    // The StoreDb lives for this call only; a caller that wants to use the new file opens it
    // afterwards.
    StoreDb db;
    DbStatus status = db.Create(path, displayName);
    if (!status) {
        if (error)
            *error = std::string(DescribeDbError(status.error)) + " " + status.text;
        return ResultFor(status);
    }
    return S_OK;
}

HRESULT HrOpenStoreFile(const std::string& path, ULONG ulFlags, LPMDB* lppMDB, std::string* error)
{
    if (!lppMDB)
        return MAPI_E_INVALID_PARAMETER;
    *lppMDB = nullptr;
    // The output was set to null above, so a failed opening leaves the caller with null and not a
    // stale pointer.
    std::shared_ptr<StoreContext> ctx;
    HRESULT hr = OpenContext(path, ctx, error);
    if (FAILED(hr))
        return hr;
    *lppMDB = MsgStoreObject::Create(ctx, (ulFlags & MDB_WRITE) != 0);
    return S_OK;
}

HRESULT HrOpenWorkerStoreFile(const std::string& path, LPMDB* lppMDB, std::string* error)
{
    if (!lppMDB)
        return MAPI_E_INVALID_PARAMETER;
    *lppMDB = nullptr;
    std::shared_ptr<StoreContext> ctx;
    // The last argument turns the pump off for this context. There is no flags parameter: a
    // worker's store is opened for writing in each case.
    HRESULT hr = OpenContext(path, ctx, error, false);
    if (FAILED(hr))
        return hr;
    *lppMDB = MsgStoreObject::Create(ctx, true);
    return S_OK;
}

mapi::sqlite::Database* StoreDatabase(IMsgStore* lpMDB)
{
    // The cast gives null both for a null pointer and for another provider's object. The result is
    // borrowed from the store's context: the caller must not delete it, nor use it after releasing
    // the store.
    auto* store = dynamic_cast<MsgStoreObject*>(lpMDB);
    return store ? &store->context()->db().db() : nullptr;
}

// An object's row number is the ObjectId inside its identifier. The outputs are written only once
// all checks have passed, so a failure leaves them unchanged.
HRESULT HrEntryIdToRow(
    IMsgStore* lpMDB, ULONG cbEntryID, LPENTRYID lpEntryID, bool* lpfFolder, std::int64_t* lpRow)
{
    auto* store = dynamic_cast<MsgStoreObject*>(lpMDB);
    if (!store)
        return MAPI_E_NO_SUPPORT;
    if (!lpfFolder || !lpRow)
        return MAPI_E_INVALID_PARAMETER;
    EntryKind kind {};
    ObjectId id = 0;
    SCODE sc = ParseEntryId(cbEntryID, lpEntryID, store->context()->uid(), kind, id);
    if (sc != S_OK)
        return sc;
    // The store's own identifier stands for neither a folder nor a message, so there is no row to
    // give.
    if (kind == EntryKind::Store)
        return MAPI_E_INVALID_ENTRYID;
    *lpfFolder = kind == EntryKind::Folder;
    *lpRow = id;
    return S_OK;
}

// The caller must pass the fFolder that belongs to the row, as HrEntryIdToRow gave it: the kind
// becomes part of the identifier, and nothing here compares it with the row. Earlier contents of
// entryId are replaced.
HRESULT HrRowToEntryId(IMsgStore* lpMDB, bool fFolder, std::int64_t row, std::vector<BYTE>& entryId)
{
    auto* store = dynamic_cast<MsgStoreObject*>(lpMDB);
    if (!store)
        return MAPI_E_NO_SUPPORT;
    std::string eid = store->context()->EntryId(fFolder ? EntryKind::Folder : EntryKind::Message, row);
    entryId.assign(eid.begin(), eid.end());
    return S_OK;
}

std::int32_t StoreFileApplicationId()
{
    return kStoreApplicationId;
}

int StoreFileSchemaVersion()
{
    return kSchemaVersion;
}

// The two callbacks meet in the service's settings: createService stores the path and display name
// when a profile is made, and logon reads them back each time the profile is used.
void RegisterStoreProvider()
{
    mapi::ServiceProvider p;
    p.name = kStoreProviderName;
    p.kind = mapi::ServiceKind::MessageStore;
    p.displayName = "Personal Folders";
    p.fDefaultService = true;
    p.createService = [](const mapi::ProfileConfig& profile, mapi::ServiceConfig& service) -> HRESULT {
        std::filesystem::path dir = mapi::ProfileDataDir(profile.name);
        // Never over an existing file: a profile made again beside an old store gets a new file.
        std::filesystem::path path = dir / "store.tlvstore";
        // With store.tlvstore and store-2.tlvstore present, the loop tries both and stops at
        // store-3.tlvstore. HrCreateStoreFile checks once more, so a file that appears in between
        // gives MAPI_E_COLLISION.
        for (int n = 2; std::filesystem::exists(path); ++n)
            path = dir / ("store-" + std::to_string(n) + ".tlvstore");
        HRESULT hr = HrCreateStoreFile(path.string(), "Personal Folders");
        if (FAILED(hr))
            return hr;
        // Written only after the file was made, so a failed creation leaves no path to a store
        // that does not exist.
        service.settings["Path"] = path.string();
        service.settings["DisplayName"] = "Personal Folders";
        return S_OK;
    };
    p.logon
        = [](const mapi::LogonContext& context, std::shared_ptr<mapi::ProviderSession>& session) -> HRESULT {
        std::string path = context.service.Get("Path");
        if (path.empty())
            return MAPI_E_NOT_FOUND;
        std::shared_ptr<StoreContext> ctx;
        std::string error;
        HRESULT hr = OpenContext(path, ctx, &error);
        if (FAILED(hr)) {
            // The callback can return only a code, so the readable text travels separately for
            // whoever reports the failed logon.
            mapi::SetLastLogonErrorText(error);
            return hr;
        }
        session = std::make_shared<StoreService>(ctx, context.service.Get("DisplayName", "Personal Folders"));
        return S_OK;
    };
    mapi::RegisterServiceProvider(std::move(p));
}

// For the post office transport.
HRESULT HrSetMessageFlags(IMessage* lpMessage, ULONG ulSet, ULONG ulClear)
{
    auto* m = dynamic_cast<MessageObject*>(lpMessage);
    if (!m)
        return MAPI_E_NO_SUPPORT;
    // The casts only change the type to the signed LONG that PR_MESSAGE_FLAGS holds; the bits stay
    // the same.
    return m->SetTransportFlags(static_cast<LONG>(ulSet), static_cast<LONG>(ulClear));
}

HRESULT HrClaimMessageFlags(IMessage* lpMessage, ULONG ulRequired, ULONG ulClear)
{
    auto* m = dynamic_cast<MessageObject*>(lpMessage);
    if (!m)
        return MAPI_E_NO_SUPPORT;
    return m->ClaimFlags(static_cast<LONG>(ulRequired), static_cast<LONG>(ulClear));
}

HRESULT HrClaimSubmission(IMessage* lpMessage, ULONG ulPropTag, const SBinary& expected, const SBinary& claim)
{
    auto* m = dynamic_cast<MessageObject*>(lpMessage);
    if (!m)
        return MAPI_E_NO_SUPPORT;
    return m->ClaimSubmission(ulPropTag, expected, claim);
}

HRESULT HrFinishSubmission(
    IMessage* lpMessage, ULONG ulClear, SubmissionEnd end, ULONG cbFolderEntryID, LPENTRYID lpFolderEntryID)
{
    auto* m = dynamic_cast<MessageObject*>(lpMessage);
    if (!m)
        return MAPI_E_NO_SUPPORT;
    // Folder 0 means no move. Keep passes 0 and false, Move passes the folder's row and false,
    // Delete passes 0 and true. The identifier arguments are looked at for Move only.
    ObjectId folder = 0;
    if (end == SubmissionEnd::Move) {
        EntryKind kind {};
        // Parsed against the message's own store, so the target must be a folder of that store. A
        // bad target is refused before the flags or the message are touched.
        SCODE sc = ParseEntryId(cbFolderEntryID, lpFolderEntryID, m->state()->ctx->uid(), kind, folder);
        if (sc != S_OK)
            return sc;
        if (kind != EntryKind::Folder)
            return MAPI_E_INVALID_ENTRYID;
    }
    return m->FinishSubmission(static_cast<LONG>(ulClear), folder, end == SubmissionEnd::Delete);
}

HRESULT HrSetStoreLockWait(IMsgStore* lpMDB, int ms)
{
    auto* store = dynamic_cast<MsgStoreObject*>(lpMDB);
    if (!store)
        return MAPI_E_NO_SUPPORT;
    // Must match the wait the shared database layer sets when it opens a store.
    constexpr int kUsualWaitMs = 2000;
    // The wait belongs to the connection, so it applies to all objects that share this context
    // until it is set again. With 0 SQLite does not wait at all and a locked database fails at
    // once; -1 gives 2000 ms.
    sqlite3_busy_timeout(store->context()->db().db().handle(), ms < 0 ? kUsualWaitMs : ms);
    return S_OK;
}

HRESULT HrGetStoreChangeSeq(IMsgStore* lpMDB, std::int64_t* lpSeq)
{
    auto* store = dynamic_cast<MsgStoreObject*>(lpMDB);
    if (!store)
        return MAPI_E_NO_SUPPORT;
    if (!lpSeq)
        return MAPI_E_INVALID_PARAMETER;
    return ResultFor(store->context()->db().LastChange(*lpSeq));
}

HRESULT HrFindDeliveredMessage(
    IMsgStore* lpMDB, std::int64_t seq, ULONG ulPropTag, const SBinary& value, bool* lpfFound)
{
    auto* store = dynamic_cast<MsgStoreObject*>(lpMDB);
    if (!store)
        return MAPI_E_NO_SUPPORT;
    // The value is bound as bytes, so a tag of another property type is refused instead of being
    // searched for in vain.
    if (!lpfFound || PROP_TYPE(ulPropTag) != PT_BINARY)
        return MAPI_E_INVALID_PARAMETER;
    // Row 0 stands for no match. Test the returned code before the flag: after a failed query,
    // false does not mean that the message is absent.
    ObjectId found = 0;
    DbStatus status = store->context()->db().FindDeliveredMessage(seq, ulPropTag,
        DbValue::Bytes(std::string(reinterpret_cast<const char*>(value.lpb), value.cb)), found);
    *lpfFound = found != 0;
    return ResultFor(status);
}

} // namespace tlv::mapi::store
