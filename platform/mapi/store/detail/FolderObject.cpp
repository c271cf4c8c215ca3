// The store's folders.
#include "mapi/store/detail/FolderObject.h"

#include "mapi/store/StoreProvider.h"
#include "mapi/store/detail/MessageObject.h"
#include "mapi/store/detail/MsgStoreObject.h"
#include "mapi/store/detail/ObjectProps.h"
#include "mapi/store/detail/PropConvert.h"
#include "mapi/store/detail/SetPropsReport.h"
#include "mapi/store/detail/StoreTables.h"

namespace tlv::mapi::store {

// Presents one folder row of the store database as a MAPI folder, with its properties, its tables
// and the operations on its messages and subfolders. Open fills the record, the depth and the
// property bag through Reload; property changes gather in the bag until Persist writes them.
// Copying, moving, deleting and creating folders check access and arguments first, then run their
// database steps in one Transaction and end in Finish, which commits or records the error.
// SetReadFlags instead hands each message to its own object.
HRESULT FolderObject::Open(
    std::shared_ptr<StoreContext> ctx, ObjectId id, bool writable, FolderObject** ppFolder)
{
    auto* f = new FolderObject(std::move(ctx), id);
    HRESULT hr = f->Reload();
    if (FAILED(hr)) {
        f->Release();
        return hr;
    }
    f->SetWritable(writable);
    *ppFolder = f;
    return S_OK;
}

HRESULT FolderObject::Reload()
{
    DbStatus status = m_ctx->db().GetFolder(m_id, m_record);
    if (!status)
        return status.error == DbError::NotFound ? MAPI_E_NOT_FOUND : ResultFor(status);
    if (!(status = m_ctx->db().FolderDepth(m_id, m_depth)))
        return ResultFor(status);
    DbPropList props;
    if (!(status = m_ctx->db().LoadFolderProps(m_id, props)))
        return ResultFor(status);
    return LoadStoredBag(Bag(), props, true);
}

STDMETHODIMP FolderObject::GetProps(
    LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues, LPSPropValue* lppPropArray)
{
    // Counts and names change under other objects and processes: read them fresh.
    FolderRecord rec;
    DbStatus status = m_ctx->db().GetFolder(m_id, rec);
    if (status.error == DbError::NotFound)
        return SetLastError(MAPI_E_OBJECT_DELETED, "The folder was deleted."), MAPI_E_OBJECT_DELETED;
    // Any failure other than a missing row is tolerated: the call goes on with the record read
    // last.
    if (status)
        m_record = rec;
    return GetPropsImpl(lpPropTagArray, ulFlags, lpcValues, lppPropArray);
}

// Answers from m_record and m_depth, which is why GetProps refreshes the record before it asks for
// values.
HRESULT FolderObject::GetComputedProp(ULONG tag, LPVOID lpParent, LPSPropValue lpProp)
{
    return FolderComputedProp(*m_ctx, m_record, m_depth, tag, lpParent, *lpProp);
}

void FolderObject::GetComputedTags(std::vector<ULONG>& tags)
{
    for (ULONG t : FolderComputedTags())
        tags.push_back(t);
}

// Decides whether one value may enter the bag, before anything is written. Computed properties are
// refused first, then the name rules apply, and last a trial conversion with ToStored shows
// whether the store can hold the value at all.
SCODE FolderObject::CheckSetProp(const SPropValue& value)
{
    if (IsFolderComputed(value.ulPropTag))
        return MAPI_E_COMPUTED;
    // Compares the property id alone, so the 8-bit and the Unicode form of the name both come
    // under these rules, and a name of any other type is caught rather than stored as an ordinary
    // property.
    if (PROP_ID(value.ulPropTag) == PROP_ID(PR_DISPLAY_NAME)) {
        if (PROP_TYPE(value.ulPropTag) != PT_STRING8 && PROP_TYPE(value.ulPropTag) != PT_UNICODE)
            return MAPI_E_INVALID_TYPE;
        // A folder with parent 0 is the top of the tree and cannot be renamed.
        if (m_record.parent == 0)
            return MAPI_E_NO_ACCESS;
    }
    DbProp p;
    SCODE sc = ToStored(value, p);
    // The name is tested after conversion, so one check for an empty name covers both string
    // types.
    if (sc == S_OK && PROP_ID(value.ulPropTag) == PROP_ID(PR_DISPLAY_NAME) && p.value.bytes.empty())
        return MAPI_E_INVALID_PARAMETER;
    return sc;
}

// The display name cannot be deleted, only changed, because Persist keeps it through RenameFolder
// and not as an ordinary folder property.
SCODE FolderObject::CheckDeleteProp(ULONG tag)
{
    if (IsFolderComputed(tag) || PROP_ID(tag) == PROP_ID(PR_DISPLAY_NAME))
        return MAPI_E_COMPUTED;
    return S_OK;
}

// Common end of the folder's transactions. A status that already failed skips Commit, so the
// caller's steps are not committed in part; the error is then recorded as the caller's phrase, a
// colon and the database error. Poll runs only once the commit has succeeded.
HRESULT FolderObject::Finish(DbStatus status, Transaction& tx, const char* what)
{
    if (status)
        status = tx.Commit();
    if (!status) {
        HRESULT hr = ResultFor(status);
        SetLastError(hr, std::string(what) + ": " + DescribeDbError(status.error));
        return hr;
    }
    m_ctx->Poll();
    return S_OK;
}

HRESULT FolderObject::Persist()
{
    if (!Bag().IsDirty())
        return S_OK;
    Transaction tx(m_ctx->db().db());
    StoreDb& db = m_ctx->db();
    auto write = [&](const DbProp& p) -> DbStatus {
        if (PROP_ID(p.tag) != PROP_ID(PR_DISPLAY_NAME))
            return db.WriteFolderProp(m_id, p);
        ObjectId other = 0;
        if (db.FindFolder(m_record.parent, p.value.bytes, other).ok() && other != m_id)
            return { DbError::Constraint, "a sibling folder has that name" };
        return db.RenameFolder(m_id, p.value.bytes);
    };
    DbStatus status = WriteBagChanges(
        Bag(), tx.Status(), write, [&](ULONG tag) { return db.DeleteFolderProp(m_id, tag); });
    if (status && Bag().DeletedIds().size() + Bag().ChangedTags().size() > 0)
        status = m_ctx->db().TouchFolder(m_id);
    if (status.error == DbError::NotFound)
        status = { DbError::NotFound, "the folder was deleted" };
    HRESULT hr = Finish(status, tx, "The folder's properties could not be saved");
    if (FAILED(hr)) {
        // The bag goes back to what the store holds, so the object never shows an unsaved name.
        Reload();
        return status.error == DbError::NotFound ? MAPI_E_OBJECT_DELETED : hr;
    }
    Bag().ClearChanges();
    m_ctx->db().GetFolder(m_id, m_record);
    return S_OK;
}

// Works in two stages: the values go into the bag, with refused ones listed as problems, and then
// Persist writes the bag at once, without waiting for SaveChanges. If both stages succeed, the
// first stage's result is returned, so a success code other than S_OK is not lost.
STDMETHODIMP FolderObject::SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems)
{
    HRESULT hr = SetPropsReporting(*this, cValues, lpPropArray, lppProblems);
    if (FAILED(hr))
        return hr;
    HRESULT saved = Persist();
    // A failed call must not leave the caller an array to free, so the one made by the first stage
    // is released and the pointer cleared.
    if (FAILED(saved) && lppProblems && *lppProblems) {
        MAPIFreeBuffer(*lppProblems);
        *lppProblems = nullptr;
    }
    return FAILED(saved) ? saved : hr;
}

STDMETHODIMP FolderObject::DeleteProps(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems)
{
    return WrittenThrough(DeletePropsImpl(lpPropTagArray, lppProblems), [this] { return Persist(); });
}

HRESULT FolderObject::OnSaveChanges(ULONG)
{
    return Persist();
}

STDMETHODIMP FolderObject::GetContentsTable(ULONG ulFlags, LPMAPITABLE* lppTable)
{
    if (!lppTable)
        return MAPI_E_INVALID_PARAMETER;
    if (ulFlags & MAPI_ASSOCIATED) {
        // The store keeps no associated (hidden) messages: their table is empty.
        auto empty
            = std::make_shared<mapi::MemoryRowSource>(std::vector<ULONG> { PR_ENTRYID, PR_MESSAGE_CLASS });
        return mapi::HrCreateTable(empty, lppTable);
    }
    HRESULT hr = mapi::HrCreateTable(std::make_shared<ContentsSource>(m_ctx, m_id), lppTable);
    if (SUCCEEDED(hr))
        if (const ContentsOpenedHook& opened = GetContentsOpenedHook(); opened)
            opened(m_ctx->db().path(), m_id);
    return hr;
}

STDMETHODIMP FolderObject::GetHierarchyTable(ULONG ulFlags, LPMAPITABLE* lppTable)
{
    if (!lppTable)
        return MAPI_E_INVALID_PARAMETER;
    return mapi::HrCreateTable(
        std::make_shared<HierarchySource>(m_ctx, m_id, (ulFlags & CONVENIENT_DEPTH) != 0), lppTable);
}

STDMETHODIMP FolderObject::OpenEntry(
    ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk)
{
    // No identifier means this folder itself. It is opened through the same route as any other
    // entry, giving a separate object; self must stay alive during the call because only a pointer
    // to its bytes is passed.
    if (cbEntryID == 0 && !lpEntryID) {
        std::string self = m_ctx->EntryId(EntryKind::Folder, m_id);
        return OpenStoreEntry(m_ctx, m_ctx->writable(), static_cast<ULONG>(self.size()),
            reinterpret_cast<LPENTRYID>(self.data()), ulFlags, lpulObjType, lppUnk);
    }
    HRESULT hr = OpenStoreEntry(m_ctx, m_ctx->writable(), cbEntryID, lpEntryID, ulFlags, lpulObjType, lppUnk);
    if (FAILED(hr))
        SetLastError(hr,
            hr == MAPI_E_INVALID_ENTRYID       ? "The entry identifier is malformed."
                : hr == MAPI_E_UNKNOWN_ENTRYID ? "The entry identifier belongs to another store."
                                               : "The object does not exist (it may have been deleted).");
    return hr;
}

STDMETHODIMP FolderObject::CreateMessage(LPCIID, ULONG ulFlags, LPMESSAGE* lppMessage)
{
    if (!lppMessage)
        return MAPI_E_INVALID_PARAMETER;
    *lppMessage = nullptr;
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    if (ulFlags & MAPI_ASSOCIATED)
        return MAPI_E_NO_SUPPORT;
    MessageObject* m = nullptr;
    HRESULT hr = MessageObject::CreateNew(m_ctx, m_id, &m);
    if (SUCCEEDED(hr))
        *lppMessage = m;
    return hr;
}

// Finds the row number behind a caller's destination folder by asking it for PR_ENTRYID through
// the public interface, so it need not be a FolderObject. The pointer is cast without a query and
// must therefore really be an IMAPIFolder.
HRESULT FolderObject::DestinationFolder(LPVOID lpDestFolder, ObjectId& out)
{
    if (!lpDestFolder)
        return MAPI_E_INVALID_PARAMETER;
    auto* dest = static_cast<IMAPIFolder*>(lpDestFolder);
    SizedSPropTagArray(1, tags) = { 1, { PR_ENTRYID } };
    ULONG count = 0;
    LPSPropValue values = nullptr;
    HRESULT hr = dest->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &count, &values);
    if (FAILED(hr))
        return hr;
    EntryKind kind {};
    SCODE sc = MAPI_E_INVALID_OBJECT;
    // GetProps can succeed and still return an error value in place of the property. The tag then
    // differs from PR_ENTRYID, and sc keeps MAPI_E_INVALID_OBJECT.
    if (count == 1 && values[0].ulPropTag == PR_ENTRYID)
        sc = ParseEntryId(values[0].Value.bin.cb, reinterpret_cast<const ENTRYID*>(values[0].Value.bin.lpb),
            m_ctx->uid(), kind, out);
    MAPIFreeBuffer(values);
    // A well-formed identifier of another store means a copy between stores, which is reported as
    // unsupported rather than as a bad object.
    if (sc == MAPI_E_UNKNOWN_ENTRYID)
        return MAPI_E_NO_SUPPORT;
    if (sc != S_OK || kind != EntryKind::Folder)
        return MAPI_E_INVALID_OBJECT;
    return S_OK;
}

// Turns one list entry into a message id and insists that the message lies in this folder. The
// list operations depend on this: a valid identifier of a message in some other folder gives
// MAPI_E_NOT_FOUND, so it cannot be moved or deleted through the wrong folder.
HRESULT FolderObject::MessageInThisFolder(const SBinary& entry, ObjectId& id)
{
    EntryKind kind {};
    SCODE sc = ParseEntryId(entry.cb, reinterpret_cast<const ENTRYID*>(entry.lpb), m_ctx->uid(), kind, id);
    if (sc != S_OK)
        return sc;
    if (kind != EntryKind::Message)
        return MAPI_E_INVALID_ENTRYID;
    ObjectId folder = 0;
    DbStatus status = m_ctx->db().MessageFolder(id, folder);
    if (!status)
        return status.error == DbError::NotFound ? MAPI_E_NOT_FOUND : ResultFor(status);
    return folder == m_id ? S_OK : MAPI_E_NOT_FOUND;
}

STDMETHODIMP FolderObject::CopyMessages(
    LPENTRYLIST lpMsgList, LPCIID, LPVOID lpDestFolder, ULONG_PTR, LPMAPIPROGRESS, ULONG ulFlags)
{
    if (!lpMsgList || (lpMsgList->cValues && !lpMsgList->lpbin))
        return MAPI_E_INVALID_PARAMETER;
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    ObjectId dest = 0;
    HRESULT hr = DestinationFolder(lpDestFolder, dest);
    if (FAILED(hr))
        return hr;
    FolderRecord destRec;
    // The destination object may have outlived its row, so the row is looked up before any message
    // is touched.
    if (!m_ctx->db().GetFolder(dest, destRec).ok())
        return MAPI_E_NOT_FOUND;
    // Every identifier is checked before anything changes: a bad one changes nothing.
    std::vector<ObjectId> ids;
    for (ULONG i = 0; i < lpMsgList->cValues; ++i) {
        ObjectId id = 0;
        if (FAILED(hr = MessageInThisFolder(lpMsgList->lpbin[i], id)))
            return SetLastError(hr, "A message to copy is not in this folder."), hr;
        ids.push_back(id);
    }
    // One transaction covers the whole list: if the third of five messages fails, the loop stops,
    // Commit is not called and the first two are not committed either.
    Transaction tx(m_ctx->db().db());
    DbStatus status = tx.Status();
    for (ObjectId id : ids) {
        if (!status)
            break;
        if (ulFlags & MESSAGE_MOVE) {
            status = m_ctx->db().MoveMessage(id, dest);
        } else {
            ObjectId copy = 0;
            status = m_ctx->db().CopyMessage(id, dest, copy);
        }
    }
    return Finish(status, tx,
        (ulFlags & MESSAGE_MOVE) ? "The messages could not be moved" : "The messages could not be copied");
}

STDMETHODIMP FolderObject::DeleteMessages(LPENTRYLIST lpMsgList, ULONG_PTR, LPMAPIPROGRESS, ULONG ulFlags)
{
    if (!lpMsgList || (lpMsgList->cValues && !lpMsgList->lpbin))
        return MAPI_E_INVALID_PARAMETER;
    // The two accepted flags are allowed for the caller's convenience only; neither changes what
    // follows.
    if (ulFlags & ~(MESSAGE_DIALOG | MAPI_DECLINE_OK))
        return MAPI_E_UNKNOWN_FLAGS;
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    std::vector<ObjectId> ids;
    for (ULONG i = 0; i < lpMsgList->cValues; ++i) {
        ObjectId id = 0;
        HRESULT hr = MessageInThisFolder(lpMsgList->lpbin[i], id);
        if (FAILED(hr))
            return SetLastError(hr, "A message to delete is not in this folder."), hr;
        ids.push_back(id);
    }
    // A message deleted unread that asked for a non-receipt notification goes to the transport first.
    if (GetStoreHooks().deletedUnread) {
        for (ObjectId id : ids) {
            DbPropList props;
            // If the flags cannot be read, only the notification is skipped; the message is still
            // in ids and is deleted below.
            if (!m_ctx->db().ReadMessageProps(id, { PR_MESSAGE_FLAGS }, props).ok())
                continue;
            const DbProp* f = FindProp(props, PR_MESSAGE_FLAGS);
            if (f && (f->value.i & MSGFLAG_READ))
                continue;
            MessageObject* m = nullptr;
            if (FAILED(MessageObject::Open(m_ctx, id, false, &m)))
                continue;
            SizedSPropTagArray(1, tags) = { 1, { PR_NON_RECEIPT_NOTIFICATION_REQUESTED } };
            ULONG n = 0;
            LPSPropValue v = nullptr;
            if (SUCCEEDED(m->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &n, &v)) && n == 1
                && v[0].ulPropTag == PR_NON_RECEIPT_NOTIFICATION_REQUESTED && v[0].Value.b) {
                // The hook gets a store object made just for this call. Both it and the message
                // are released straight afterwards, so a hook that keeps either must add its own
                // reference. All this precedes the transaction, while the message can still be
                // opened and read.
                MsgStoreObject* store = MsgStoreObject::Create(m_ctx);
                GetStoreHooks().deletedUnread(store, m);
                store->Release();
            }
            // v is still null if GetProps failed, which MAPIFreeBuffer accepts.
            MAPIFreeBuffer(v);
            m->Release();
        }
    }
    Transaction tx(m_ctx->db().db());
    DbStatus status = tx.Status();
    for (ObjectId id : ids) {
        if (status)
            status = m_ctx->db().DeleteMessage(id);
    }
    return Finish(status, tx, "The messages could not be deleted");
}

STDMETHODIMP FolderObject::CreateFolder(ULONG ulFolderType, LPCSTR lpszFolderName, LPCSTR lpszFolderComment,
    LPCIID, ULONG ulFlags, LPMAPIFOLDER* lppFolder)
{
    if (!lppFolder || !lpszFolderName || !*lpszFolderName)
        return MAPI_E_INVALID_PARAMETER;
    *lppFolder = nullptr;
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    if (ulFolderType == FOLDER_SEARCH)
        return MAPI_E_NO_SUPPORT;
    if (ulFolderType != FOLDER_GENERIC)
        return MAPI_E_INVALID_PARAMETER;
    if (ulFlags & ~(OPEN_IF_EXISTS | MAPI_DEFERRED_ERRORS | MAPI_UNICODE))
        return MAPI_E_UNKNOWN_FLAGS;
    std::string name = lpszFolderName;
    ObjectId id = 0;
    DbStatus found = m_ctx->db().FindFolder(m_id, name, id);
    if (found) {
        if (!(ulFlags & OPEN_IF_EXISTS))
            return SetLastError(MAPI_E_COLLISION, "A folder of that name already exists here."),
                   MAPI_E_COLLISION;
    } else if (found.error != DbError::NotFound) {
        return ResultFor(found);
    } else {
        // Another process may have made the folder since the look above: under the write lock the
        // name is looked up again, so OPEN_IF_EXISTS opens the folder that won the race.
        Transaction tx(m_ctx->db().db());
        DbStatus status = tx.Status();
        bool made = false;
        if (status) {
            status = m_ctx->db().FindFolder(m_id, name, id);
            if (status.ok() && !(ulFlags & OPEN_IF_EXISTS))
                return SetLastError(MAPI_E_COLLISION, "A folder of that name already exists here."),
                       MAPI_E_COLLISION;
            if (status.error == DbError::NotFound) {
                made = true;
                status = m_ctx->db().CreateFolder(m_id, name, static_cast<std::int32_t>(ulFolderType), id);
            }
        }
        if (status && made && lpszFolderComment && *lpszFolderComment)
            status = m_ctx->db().WriteFolderProp(id, { PR_COMMENT, DbValue::String(lpszFolderComment) });
        HRESULT hr = Finish(status, tx, "The folder could not be created");
        if (FAILED(hr))
            return hr;
    }
    FolderObject* folder = nullptr;
    HRESULT hr = Open(m_ctx, id, true, &folder);
    if (FAILED(hr))
        return hr;
    *lppFolder = folder;
    return S_OK;
}

HRESULT FolderObject::SubfolderToChange(ULONG cbEntryID, LPENTRYID lpEntryID, ObjectId& id, FolderRecord& rec)
{
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    EntryKind kind {};
    SCODE sc = ParseEntryId(cbEntryID, lpEntryID, m_ctx->uid(), kind, id);
    if (sc != S_OK)
        return sc;
    if (kind != EntryKind::Folder || !m_ctx->db().GetFolder(id, rec).ok() || rec.parent != m_id)
        return MAPI_E_NOT_FOUND;
    return S_OK;
}

STDMETHODIMP FolderObject::CopyFolder(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID, LPVOID lpDestFolder,
    LPCSTR lpszNewFolderName, ULONG_PTR, LPMAPIPROGRESS, ULONG ulFlags)
{
    ObjectId id = 0;
    FolderRecord rec;
    if (HRESULT hr = SubfolderToChange(cbEntryID, lpEntryID, id, rec); FAILED(hr))
        return hr;
    ObjectId dest = 0;
    HRESULT hr = DestinationFolder(lpDestFolder, dest);
    if (FAILED(hr))
        return hr;
    bool cycle = false;
    m_ctx->db().IsAncestor(id, dest, cycle);
    if (cycle)
        return SetLastError(MAPI_E_FOLDER_CYCLE, "A folder cannot go into itself or its subfolders."),
               MAPI_E_FOLDER_CYCLE;
    std::string name = lpszNewFolderName && *lpszNewFolderName ? lpszNewFolderName : rec.name;
    ObjectId clash = 0;
    if (m_ctx->db().FindFolder(dest, name, clash).ok() && clash != id)
        return SetLastError(MAPI_E_COLLISION, "The destination has a folder of that name."), MAPI_E_COLLISION;
    Transaction tx(m_ctx->db().db());
    DbStatus status = tx.Status();
    if (status && (ulFlags & FOLDER_MOVE)) {
        status = m_ctx->db().MoveFolder(id, dest, name);
    } else if (status) {
        // A copy: the folder, its properties and messages, and with COPY_SUBFOLDERS the whole subtree.
        struct Item {
            ObjectId from, toParent;
            std::string name;
        };
        std::vector<Item> work { { id, dest, name } };
        while (!work.empty() && status) {
            Item item = work.back();
            work.pop_back();
            FolderRecord src;
            ObjectId copy = 0;
            if (!(status = m_ctx->db().GetFolder(item.from, src)))
                break;
            if (!(status = m_ctx->db().CreateFolder(item.toParent, item.name, src.folderType, copy)))
                break;
            DbPropList props;
            if (!(status = m_ctx->db().LoadFolderProps(item.from, props)))
                break;
            for (const DbProp& p : props) {
                if (!(status = m_ctx->db().WriteFolderProp(copy, p)))
                    break;
            }
            std::vector<ObjectId> msgs;
            if (status)
                status = m_ctx->db().ListMessages(item.from, {}, msgs);
            for (ObjectId m : msgs) {
                ObjectId newId = 0;
                if (!(status = m_ctx->db().CopyMessage(m, copy, newId)))
                    break;
            }
            if (status && (ulFlags & COPY_SUBFOLDERS)) {
                std::vector<ObjectId> kids;
                if ((status = m_ctx->db().ListSubfolders(item.from, kids))) {
                    for (ObjectId k : kids) {
                        FolderRecord kr;
                        if ((status = m_ctx->db().GetFolder(k, kr)))
                            work.push_back({ k, copy, kr.name });
                    }
                }
            }
        }
    }
    return Finish(status, tx,
        (ulFlags & FOLDER_MOVE) ? "The folder could not be moved" : "The folder could not be copied");
}

STDMETHODIMP FolderObject::DeleteFolder(
    ULONG cbEntryID, LPENTRYID lpEntryID, ULONG_PTR, LPMAPIPROGRESS, ULONG ulFlags)
{
    ObjectId id = 0;
    FolderRecord rec;
    if (HRESULT hr = SubfolderToChange(cbEntryID, lpEntryID, id, rec); FAILED(hr))
        return hr;
    if (rec.contentCount > 0 && !(ulFlags & DEL_MESSAGES))
        return SetLastError(MAPI_E_HAS_MESSAGES, "The folder holds messages."), MAPI_E_HAS_MESSAGES;
    if (rec.subfolderCount > 0 && !(ulFlags & DEL_FOLDERS))
        return SetLastError(MAPI_E_HAS_FOLDERS, "The folder holds subfolders."), MAPI_E_HAS_FOLDERS;
    Transaction tx(m_ctx->db().db());
    DbStatus status = tx.Status();
    if (status)
        status = m_ctx->db().DeleteFolder(id);
    return Finish(status, tx, "The folder could not be deleted");
}

STDMETHODIMP FolderObject::SetReadFlags(LPENTRYLIST lpMsgList, ULONG_PTR, LPMAPIPROGRESS, ULONG ulFlags)
{
    if (ulFlags
        & ~(SUPPRESS_RECEIPT | CLEAR_READ_FLAG | MESSAGE_DIALOG | MAPI_DEFERRED_ERRORS
            | GENERATE_RECEIPT_ONLY))
        return MAPI_E_UNKNOWN_FLAGS;
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    std::vector<ObjectId> ids;
    // A null list means every message in the folder, while a list with no entries means none and
    // gives S_OK.
    if (!lpMsgList) {
        DbStatus status = m_ctx->db().ListMessages(m_id, {}, ids);
        if (!status)
            return ResultFor(status);
    } else {
        for (ULONG i = 0; i < lpMsgList->cValues; ++i) {
            ObjectId id = 0;
            HRESULT hr = MessageInThisFolder(lpMsgList->lpbin[i], id);
            if (FAILED(hr))
                return hr;
            ids.push_back(id);
        }
    }
    // Each message goes through its own SetReadFlag, so receipts follow the same rule everywhere.
    HRESULT result = S_OK;
    for (ObjectId id : ids) {
        MessageObject* m = nullptr;
        HRESULT hr = MessageObject::Open(m_ctx, id, false, &m);
        if (SUCCEEDED(hr)) {
            // MESSAGE_DIALOG is accepted for the list call but removed here, so the single message
            // is not given it.
            hr = m->SetReadFlag(ulFlags & ~static_cast<ULONG>(MESSAGE_DIALOG));
            m->Release();
        }
        // A message that fails does not stop the rest. If several fail, the caller gets the code
        // of the last one.
        if (FAILED(hr))
            result = hr;
    }
    return result;
}

// Clears the folder but keeps the folder itself. The subfolders go one by one through the
// database's DeleteFolder, then EmptyFolder runs on this folder's own row, all in one transaction,
// so a failure at any step leaves nothing committed.
STDMETHODIMP FolderObject::EmptyFolder(ULONG_PTR, LPMAPIPROGRESS, ULONG)
{
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    Transaction tx(m_ctx->db().db());
    DbStatus status = tx.Status();
    std::vector<ObjectId> kids;
    if (status)
        status = m_ctx->db().ListSubfolders(m_id, kids);
    for (ObjectId k : kids) {
        if (status)
            status = m_ctx->db().DeleteFolder(k);
    }
    if (status)
        status = m_ctx->db().EmptyFolder(m_id);
    return Finish(status, tx, "The folder could not be emptied");
}

} // namespace tlv::mapi::store
