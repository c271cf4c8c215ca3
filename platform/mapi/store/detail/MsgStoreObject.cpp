// The store object.
#include "mapi/store/detail/MsgStoreObject.h"

#include "mapi/SearchProps.h"
#include "mapi/store/StoreProvider.h"
#include "mapi/store/detail/FolderObject.h"
#include "mapi/store/detail/MessageObject.h"
#include "mapi/store/detail/ObjectProps.h"
#include "mapi/store/detail/PropConvert.h"
#include "mapi/store/detail/SetPropsReport.h"
#include "mapi/store/detail/StoreTables.h"

#include <cstring>

namespace tlv::mapi::store {

namespace {

// Implements the store object on top of the shared StoreContext, which holds the database, the
// store's uid and the advise registrations. Identifiers from callers are resolved by ParseEntryId
// against that uid into a kind and an object id before the database is asked for the object.
// Property edits go into the bag first; Persist then writes them in one transaction, and a failed
// write reloads the bag from the database. The other writing methods use the same chain of
// transaction status, change and commit, where a failed step skips those after it.
constexpr ULONG kStandardFolders[][2] = {
    { PR_IPM_SUBTREE_ENTRYID, FOLDER_IPM_SUBTREE_VALID },
    { PR_IPM_OUTBOX_ENTRYID, FOLDER_IPM_OUTBOX_VALID },
    { PR_IPM_WASTEBASKET_ENTRYID, FOLDER_IPM_WASTEBASKET_VALID },
    { PR_IPM_SENTMAIL_ENTRYID, FOLDER_IPM_SENTMAIL_VALID },
};

// Compares property ids only, so a computed property is recognised whatever type the caller puts
// in the tag. The list has to match GetComputedProp and GetComputedTags: a property missing here
// could be set by callers while reads still go to the computed value.
bool IsStoreComputed(ULONG tag)
{
    switch (PROP_ID(tag)) {
    case PROP_ID(PR_ENTRYID):
    case PROP_ID(PR_STORE_ENTRYID):
    case PROP_ID(PR_RECORD_KEY):
    case PROP_ID(PR_STORE_RECORD_KEY):
    case PROP_ID(PR_OBJECT_TYPE):
    case PROP_ID(PR_MDB_PROVIDER):
    case PROP_ID(PR_VALID_FOLDER_MASK):
    case PROP_ID(PR_TLV_SEARCH_PROGRESS):
        return true;
    default:
        return false;
    }
}

} // namespace

HRESULT OpenStoreEntry(const std::shared_ptr<StoreContext>& ctx, bool storeWritable, ULONG cbEntryID,
    LPENTRYID lpEntryID, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk)
{
    if (!lppUnk)
        return MAPI_E_INVALID_PARAMETER;
    *lppUnk = nullptr;
    bool modify = (ulFlags & MAPI_MODIFY) != 0;
    // Write access needs both a store opened for writing and a writable file. From here on
    // storeWritable describes the store, and writable below describes the object being opened.
    storeWritable = storeWritable && ctx->writable();
    if (modify && !storeWritable)
        return MAPI_E_NO_ACCESS;
    // MAPI_BEST_ACCESS settles for what is possible: on a read-only store the object opens for
    // reading, where MAPI_MODIFY has already failed above. With neither flag the object opens for
    // reading even on a writable store.
    bool writable = storeWritable && (modify || (ulFlags & MAPI_BEST_ACCESS));
    // These defaults stand when the count is 0 and the pointer is null, which opens the root
    // folder. If just one of the two is empty, ParseEntryId decides.
    EntryKind kind = EntryKind::Folder;
    ObjectId id = ctx->db().rootFolder();
    if (cbEntryID != 0 || lpEntryID) {
        SCODE sc = ParseEntryId(cbEntryID, lpEntryID, ctx->uid(), kind, id);
        if (sc != S_OK)
            return sc;
    }
    switch (kind) {
    case EntryKind::Store: {
        // The new store object takes storeWritable, not writable, so opening the store by its own
        // identifier keeps the access of the present one without MAPI_MODIFY in the flags.
        MsgStoreObject* store = MsgStoreObject::Create(ctx, storeWritable);
        if (lpulObjType)
            *lpulObjType = MAPI_STORE;
        *lppUnk = static_cast<IMsgStore*>(store);
        return S_OK;
    }
    case EntryKind::Folder: {
        FolderObject* folder = nullptr;
        HRESULT hr = FolderObject::Open(ctx, id, writable, &folder);
        if (FAILED(hr))
            return hr;
        if (lpulObjType)
            *lpulObjType = MAPI_FOLDER;
        *lppUnk = static_cast<IMAPIFolder*>(folder);
        return S_OK;
    }
    case EntryKind::Message: {
        MessageObject* message = nullptr;
        HRESULT hr = MessageObject::Open(ctx, id, writable, &message);
        if (FAILED(hr))
            return hr;
        // Open has already handed over one reference, so it must be released on this path, where
        // the caller receives no object.
        if (message->state()->folder == 0) {
            // Embedded messages are reached through their attachment only.
            message->Release();
            return MAPI_E_NOT_FOUND;
        }
        if (lpulObjType)
            *lpulObjType = MAPI_MESSAGE;
        *lppUnk = static_cast<IMessage*>(message);
        // Runs last, when the caller's outputs are set, and only for a message that was really
        // opened. The hook may be unset.
        if (const MessageOpenedHook& opened = GetMessageOpenedHook(); opened)
            opened(ctx->db().path(), id);
        return S_OK;
    }
    }
    return MAPI_E_INVALID_ENTRYID;
}

MsgStoreObject* MsgStoreObject::Create(std::shared_ptr<StoreContext> ctx, bool writable)
{
    auto* s = new MsgStoreObject(std::move(ctx));
    s->Reload();
    // The caller's wish alone is not enough: a store over a read-only file stays read-only.
    s->SetWritable(writable && s->m_ctx->writable());
    return s;
}

MsgStoreObject::MsgStoreObject(std::shared_ptr<StoreContext> ctx)
    : m_ctx(std::move(ctx))
{
}

HRESULT MsgStoreObject::Reload()
{
    DbPropList props;
    // The bag is touched only after a successful read, so a failed load leaves its contents as
    // they were.
    DbStatus status = m_ctx->db().LoadStoreProps(props);
    if (!status)
        return ResultFor(status);
    return LoadStoredBag(Bag(), props, true);
}

HRESULT MsgStoreObject::GetComputedProp(ULONG tag, LPVOID lpParent, LPSPropValue lpProp)
{
    const ULONG want = PROP_TYPE(tag);
    // Accepts PT_BINARY or PT_UNSPECIFIED and answers under the property's own tag; another type
    // gives MAPI_E_NOT_FOUND. The bytes are copied into memory chained to lpParent, so they are
    // freed together with it.
    auto binary = [&](ULONG own, std::string_view bytes) -> HRESULT {
        if (want != PT_UNSPECIFIED && want != PT_BINARY)
            return MAPI_E_NOT_FOUND;
        return SetBinaryProp(*lpProp, own, bytes, lpParent);
    };
    // A view of the context's own bytes, without a copy. It serves both record keys, since the
    // store's key is its bare uid.
    std::string_view uid(reinterpret_cast<const char*>(m_ctx->uid().data()), m_ctx->uid().size());
    switch (PROP_ID(tag)) {
    case PROP_ID(PR_ENTRYID):
        return binary(PR_ENTRYID, m_ctx->StoreEntryId());
    case PROP_ID(PR_STORE_ENTRYID):
        return binary(PR_STORE_ENTRYID, m_ctx->StoreEntryId());
    case PROP_ID(PR_RECORD_KEY):
        return binary(PR_RECORD_KEY, uid);
    case PROP_ID(PR_STORE_RECORD_KEY):
        return binary(PR_STORE_RECORD_KEY, uid);
    case PROP_ID(PR_MDB_PROVIDER):
        // The length is given because the uid is raw bytes without a terminating zero.
        return binary(
            PR_MDB_PROVIDER, std::string_view(reinterpret_cast<const char*>(kStoreProviderUid.ab), 16));
    case PROP_ID(PR_OBJECT_TYPE):
        SetLongProp(*lpProp, PR_OBJECT_TYPE, MAPI_STORE);
        return S_OK;
    case PROP_ID(PR_TLV_SEARCH_PROGRESS): {
        int percent = 0;
        if (DbStatus s = m_ctx->db().SearchProgress(percent); !s)
            return ResultFor(s);
        SetLongProp(*lpProp, PR_TLV_SEARCH_PROGRESS, percent);
        return S_OK;
    }
    case PROP_ID(PR_VALID_FOLDER_MASK): {
        // A standard folder counts when its property names a folder that still exists.
        LONG mask = 0;
        // Three things must hold before a bit is set: the property is in the bag, its identifier
        // parses for this store as a folder, and the database still has that folder. A deleted
        // outbox therefore loses FOLDER_IPM_OUTBOX_VALID although its property remains. The record
        // read into rec serves only as proof of existence.
        for (const auto& [prop, bit] : kStandardFolders) {
            const SPropValue* v = Bag().Find(prop);
            EntryKind kind {};
            ObjectId id = 0;
            FolderRecord rec;
            if (v
                && ParseEntryId(v->Value.bin.cb, reinterpret_cast<const ENTRYID*>(v->Value.bin.lpb),
                       m_ctx->uid(), kind, id)
                    == S_OK
                && kind == EntryKind::Folder && m_ctx->db().GetFolder(id, rec).ok())
                mask |= static_cast<LONG>(bit);
        }
        // The inbox has no entry in kStandardFolders. Its bit depends on whether the receive
        // folder lookup for class IPM succeeds.
        ObjectId inbox = 0;
        std::string cls;
        if (m_ctx->db().GetReceiveFolder("IPM", inbox, cls).ok())
            mask |= FOLDER_IPM_INBOX_VALID;
        SetLongProp(*lpProp, PR_VALID_FOLDER_MASK, mask);
        return S_OK;
    }
    default:
        return MAPI_E_NOT_FOUND;
    }
}

void MsgStoreObject::GetComputedTags(std::vector<ULONG>& tags)
{
    for (ULONG t : { PR_ENTRYID, PR_STORE_ENTRYID, PR_RECORD_KEY, PR_STORE_RECORD_KEY, PR_MDB_PROVIDER,
             PR_OBJECT_TYPE, PR_VALID_FOLDER_MASK, PR_TLV_SEARCH_PROGRESS })
        tags.push_back(t);
}

SCODE MsgStoreObject::CheckSetProp(const SPropValue& value)
{
    if (IsStoreComputed(value.ulPropTag))
        return MAPI_E_COMPUTED;
    // A trial conversion: p is thrown away and only the result code counts. A value that cannot be
    // stored is thus refused here, before Persist would have to write it.
    DbProp p;
    return ToStored(value, p);
}

SCODE MsgStoreObject::CheckDeleteProp(ULONG tag)
{
    return IsStoreComputed(tag) ? MAPI_E_COMPUTED : S_OK;
}

HRESULT MsgStoreObject::Persist()
{
    Transaction tx(m_ctx->db().db());
    StoreDb& db = m_ctx->db();
    // The transaction's own status is passed in as the starting point, so a transaction that could
    // not begin is reported through the same status as a failed write.
    DbStatus status = WriteBagChanges(
        Bag(), tx.Status(), [&](const DbProp& p) { return db.WriteStoreProp(p); },
        [&](ULONG tag) { return db.DeleteStoreProp(tag); });
    if (status)
        status = tx.Commit();
    if (!status) {
        HRESULT hr = ResultFor(status);
        SetLastError(
            hr, std::string("The store's properties could not be saved: ") + DescribeDbError(status.error));
        // Drops the edits that could not be written by loading the stored values again. Without
        // this, later reads would show properties that the database does not hold.
        Reload();
        return hr;
    }
    // The change marks go only after the commit, and the next Persist then has just the later
    // edits to write.
    Bag().ClearChanges();
    return S_OK;
}

STDMETHODIMP MsgStoreObject::SetProps(
    ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems)
{
    // The bag is changed first, because the argument is evaluated before the call. Its result goes
    // to WrittenThrough together with Persist as the step that writes.
    return WrittenThrough(
        SetPropsReporting(*this, cValues, lpPropArray, lppProblems), [this] { return Persist(); });
}

STDMETHODIMP MsgStoreObject::DeleteProps(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems)
{
    return WrittenThrough(DeletePropsImpl(lpPropTagArray, lppProblems), [this] { return Persist(); });
}

HRESULT MsgStoreObject::OnSaveChanges(ULONG)
{
    return Persist();
}

STDMETHODIMP MsgStoreObject::Advise(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulEventMask,
    LPMAPIADVISESINK lpAdviseSink, ULONG* lpulConnection)
{
    std::vector<BYTE> entry;
    // Without an identifier the entry stays empty, which is the registration for the whole store.
    if (cbEntryID) {
        EntryKind kind {};
        ObjectId id = 0;
        // The parse only checks that the identifier is well formed and belongs to this store. Its
        // kind and id are not used further; the registration receives the raw bytes.
        SCODE sc = ParseEntryId(cbEntryID, lpEntryID, m_ctx->uid(), kind, id);
        if (sc != S_OK)
            return sc;
        // Copied, so the registration does not depend on the caller's buffer after this call
        // returns.
        entry.assign(
            reinterpret_cast<const BYTE*>(lpEntryID), reinterpret_cast<const BYTE*>(lpEntryID) + cbEntryID);
    }
    return m_ctx->advises().Advise(ulEventMask, lpAdviseSink, lpulConnection, std::move(entry));
}

STDMETHODIMP MsgStoreObject::Unadvise(ULONG ulConnection)
{
    return m_ctx->advises().Unadvise(ulConnection);
}

// The flags are ignored. The result is set to FALSE before the comparison, so a caller who
// overlooks an error does not start from an unset value.
STDMETHODIMP MsgStoreObject::CompareEntryIDs(
    ULONG cb1, LPENTRYID e1, ULONG cb2, LPENTRYID e2, ULONG, ULONG* lpulResult)
{
    if (!lpulResult)
        return MAPI_E_INVALID_PARAMETER;
    *lpulResult = FALSE;
    return CompareEntryIds(cb1, e1, cb2, e2, m_ctx->uid(), lpulResult);
}

STDMETHODIMP MsgStoreObject::OpenEntry(
    ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk)
{
    HRESULT hr = OpenStoreEntry(m_ctx, IsWritable(), cbEntryID, lpEntryID, ulFlags, lpulObjType, lppUnk);
    // The text follows from the code alone. MAPI_MODIFY on a read-only store, for example, gives
    // MAPI_E_NO_ACCESS and so the general text at the end.
    if (FAILED(hr))
        SetLastError(hr,
            hr == MAPI_E_INVALID_ENTRYID       ? "The entry identifier is malformed."
                : hr == MAPI_E_UNKNOWN_ENTRYID ? "The entry identifier belongs to another store."
                : hr == MAPI_E_NOT_FOUND       ? "The object does not exist (it may have been deleted)."
                                               : "The object could not be opened.");
    return hr;
}

STDMETHODIMP MsgStoreObject::SetReceiveFolder(
    LPCSTR lpszMessageClass, ULONG, ULONG cbEntryID, LPENTRYID lpEntryID)
{
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    // A null class counts as the empty class, here and in GetReceiveFolder, so both address the
    // same registration.
    std::string cls = lpszMessageClass ? lpszMessageClass : "";
    ObjectId folder = 0;
    // Without an identifier the folder stays 0 and goes to the database as 0, past the checks on
    // kind and existence.
    if (cbEntryID || lpEntryID) {
        EntryKind kind {};
        SCODE sc = ParseEntryId(cbEntryID, lpEntryID, m_ctx->uid(), kind, folder);
        if (sc != S_OK)
            return sc;
        if (kind != EntryKind::Folder)
            return MAPI_E_INVALID_ENTRYID;
        FolderRecord rec;
        if (!m_ctx->db().GetFolder(folder, rec).ok())
            return MAPI_E_NOT_FOUND;
    }
    // Commit is reached only if the transaction began and the change succeeded, and the first
    // failure is the one reported.
    Transaction tx(m_ctx->db().db());
    DbStatus status = tx.Status();
    if (status)
        status = m_ctx->db().SetReceiveFolder(cls, folder);
    if (status)
        status = tx.Commit();
    if (!status) {
        HRESULT hr = ResultFor(status);
        SetLastError(
            hr, std::string("The receive folder could not be set: ") + DescribeDbError(status.error));
        return hr;
    }
    return S_OK;
}

STDMETHODIMP MsgStoreObject::GetReceiveFolder(
    LPCSTR lpszMessageClass, ULONG, ULONG* lpcbEntryID, LPENTRYID* lppEntryID, LPSTR* lppszExplicitClass)
{
    if (!lpcbEntryID || !lppEntryID)
        return MAPI_E_INVALID_PARAMETER;
    *lpcbEntryID = 0;
    *lppEntryID = nullptr;
    // The outputs are cleared before the lookup, so on failure the caller finds null pointers and
    // not leftovers.
    if (lppszExplicitClass)
        *lppszExplicitClass = nullptr;
    ObjectId folder = 0;
    std::string cls;
    DbStatus status = m_ctx->db().GetReceiveFolder(lpszMessageClass ? lpszMessageClass : "", folder, cls);
    if (!status) {
        HRESULT hr = ResultFor(status);
        SetLastError(hr, "No receive folder is registered for that message class.");
        return hr;
    }
    // No parent block is given, so the identifier is a buffer of its own, which the caller
    // releases with MAPIFreeBuffer.
    SCODE sc = CopyEntryId(m_ctx->EntryId(EntryKind::Folder, folder), nullptr, lpcbEntryID, lppEntryID);
    if (sc != S_OK)
        return sc;
    if (lppszExplicitClass) {
        void* p = nullptr;
        // The class name is a second, separate buffer with room for its terminating zero: IPM.Note
        // has 8 characters and takes 9 bytes.
        if (MAPIAllocateBuffer(static_cast<ULONG>(cls.size() + 1), &p) != S_OK) {
            // Takes back the identifier already handed out, so the caller gets both results or
            // neither.
            MAPIFreeBuffer(*lppEntryID);
            *lppEntryID = nullptr;
            *lpcbEntryID = 0;
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        std::memcpy(p, cls.c_str(), cls.size() + 1);
        *lppszExplicitClass = static_cast<LPSTR>(p);
    }
    return S_OK;
}

STDMETHODIMP MsgStoreObject::GetReceiveFolderTable(ULONG, LPMAPITABLE* lppTable)
{
    if (lppTable)
        *lppTable = nullptr;
    return MAPI_E_NO_SUPPORT;
}

STDMETHODIMP MsgStoreObject::StoreLogoff(ULONG* lpulFlags)
{
    if (lpulFlags)
        *lpulFlags = 0;
    return S_OK;
}

STDMETHODIMP MsgStoreObject::AbortSubmit(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG)
{
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    EntryKind kind {};
    ObjectId id = 0;
    SCODE sc = ParseEntryId(cbEntryID, lpEntryID, m_ctx->uid(), kind, id);
    if (sc != S_OK)
        return sc;
    if (kind != EntryKind::Message)
        return MAPI_E_INVALID_ENTRYID;
    DbPropList props;
    DbStatus status = m_ctx->db().ReadMessageProps(id, { PR_MESSAGE_FLAGS }, props);
    if (!status)
        return ResultFor(status);
    const DbProp* f = FindProp(props, PR_MESSAGE_FLAGS);
    // A message without stored flags counts as 0 and ends at MAPI_E_NOT_IN_QUEUE below.
    LONG flags = f ? static_cast<LONG>(f->value.i) : 0;
    if (!(flags & MSGFLAG_SUBMIT))
        return MAPI_E_NOT_IN_QUEUE;
    Transaction tx(m_ctx->db().db());
    status = tx.Status();
    // Clears the submit bit alone. Flags of MSGFLAG_SUBMIT and MSGFLAG_UNSENT become
    // MSGFLAG_UNSENT, and the message stays in its folder.
    if (status)
        status = m_ctx->db().SetMessageFlags(id, flags & ~static_cast<LONG>(MSGFLAG_SUBMIT));
    if (status)
        status = tx.Commit();
    if (!status)
        return ResultFor(status);
    // Polled only after the commit, when the changed flags are in the database.
    m_ctx->Poll();
    return S_OK;
}

// The submitted messages of the outbox, in the order of submission.
STDMETHODIMP MsgStoreObject::GetOutgoingQueue(ULONG, LPMAPITABLE* lppTable)
{
    if (!lppTable)
        return MAPI_E_INVALID_PARAMETER;
    *lppTable = nullptr;
    // The outbox is known only through the store's own property, so a store where it is absent, or
    // does not name a folder, has no queue to show.
    const SPropValue* v = Bag().Find(PR_IPM_OUTBOX_ENTRYID);
    EntryKind kind {};
    ObjectId outbox = 0;
    if (!v
        || ParseEntryId(v->Value.bin.cb, reinterpret_cast<const ENTRYID*>(v->Value.bin.lpb), m_ctx->uid(),
               kind, outbox)
            != S_OK
        || kind != EntryKind::Folder) {
        SetLastError(MAPI_E_NOT_FOUND, "The store names no outbox.");
        return MAPI_E_NOT_FOUND;
    }
    HRESULT hr = mapi::HrCreateTable(std::make_shared<ContentsSource>(m_ctx, outbox), lppTable);
    if (FAILED(hr))
        return hr;
    // BMR_NEZ keeps the rows where the flags and MSGFLAG_SUBMIT share a set bit. A message in the
    // outbox that is still being written, without that bit, is left out.
    SRestriction submitted {};
    submitted.rt = RES_BITMASK;
    submitted.res.resBitMask = { BMR_NEZ, PR_MESSAGE_FLAGS, MSGFLAG_SUBMIT };
    hr = (*lppTable)->Restrict(&submitted, 0);
    // The table already exists at this point. It is released and the output cleared, because
    // unfiltered it would pass drafts off as submitted messages.
    if (FAILED(hr)) {
        (*lppTable)->Release();
        *lppTable = nullptr;
    }
    return hr;
}

STDMETHODIMP MsgStoreObject::SetLockState(LPMESSAGE, ULONG)
{
    return S_OK;
}
STDMETHODIMP MsgStoreObject::FinishedMsg(ULONG, ULONG, LPENTRYID)
{
    return S_OK;
}

STDMETHODIMP MsgStoreObject::NotifyNewMail(LPNOTIFICATION lpNotification)
{
    if (!lpNotification)
        return MAPI_E_INVALID_PARAMETER;
    // The notification has to be one for new mail, because the newmail member of the union is read
    // without a look at the event type. Its identifier is passed separately, beside the
    // notification itself.
    m_ctx->advises().Notify(*lpNotification, lpNotification->info.newmail.cbEntryID,
        reinterpret_cast<const BYTE*>(lpNotification->info.newmail.lpEntryID));
    return S_OK;
}

} // namespace tlv::mapi::store
