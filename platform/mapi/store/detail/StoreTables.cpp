// Contents and hierarchy row sources over the store file.
#include "mapi/store/detail/StoreTables.h"

#include "mapi/store/detail/ObjectProps.h"
#include "mapi/store/detail/PropConvert.h"
#include "mapi/store/detail/SqlOrder.h"
#include "mapi/store/detail/SqlRestriction.h"

namespace tlv::mapi::store {

// Contents ----------------------------------------------------------------------------------------

ContentsSource::ContentsSource(std::shared_ptr<StoreContext> ctx, ObjectId folder)
    : m_ctx(std::move(ctx))
    , m_folder(folder)
{
    // The context is given a plain pointer to this object, so the destructor has to take it back.
    // The shared pointer in m_ctx keeps the context alive until then.
    m_ctx->AddListener(this);
}

ContentsSource::~ContentsSource()
{
    m_ctx->RemoveListener(this);
}

HRESULT ContentsSource::GetAllKeys(std::vector<mapi::RowKey>& keys)
{
    std::vector<ObjectId> ids;
    // The empty sort list asks for the folder's natural order. The store-wide source needs a query
    // of its own, because kAllFolders is 0 and not the number of a real folder.
    DbStatus status = m_folder == kAllFolders ? m_ctx->db().ListFolderMessages(ids)
                                              : m_ctx->db().ListMessages(m_folder, {}, ids);
    // On failure keys is left as the caller passed it; it is replaced only after a complete read.
    if (!status)
        return ResultFor(status);
    keys.assign(ids.begin(), ids.end());
    return S_OK;
}

// Reads all stored values the row needs in one call, then goes through the columns in order,
// taking each from MessageComputedProp or, if it is not computed, from the values read.
HRESULT ContentsSource::GetRowProps(
    mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps)
{
    // The identities are computed: looking for stored values of them would read the property
    // table's index once for each row, a page from anywhere in a large store.
    std::vector<std::uint32_t> tags;
    for (ULONG i = 0; i < cols.cValues; ++i)
        if (!IsMessageIdentityTag(cols.aulPropTag[i]))
            tags.push_back(cols.aulPropTag[i]);
    // These three are read even if the caller did not ask for them, because the row is also the
    // input of MessageComputedProp. A column asked for as well is then simply listed twice.
    tags.push_back(PR_MESSAGE_FLAGS);
    tags.push_back(PR_HASATTACH);
    tags.push_back(PR_MESSAGE_CLASS);
    DbPropList row;
    ObjectId id = static_cast<ObjectId>(key);
    DbStatus status = m_ctx->db().ReadMessageProps(id, tags, row);
    if (!status)
        return ResultFor(status);
    // In the store-wide table each row may have a different parent, so the message's own folder is
    // looked up; for a single folder that extra query is saved.
    ObjectId folder = m_folder;
    if (folder == kAllFolders && !(status = m_ctx->db().MessageFolder(id, folder)))
        return ResultFor(status);
    for (ULONG i = 0; i < cols.cValues; ++i) {
        ULONG tag = cols.aulPropTag[i];
        HRESULT hr = MessageComputedProp(*m_ctx, id, folder, row, tag, lpParent, lpProps[i]);
        // MAPI_E_NOT_FOUND means here that the column is not a computed one. It is itself a
        // failure code, so it must be tested before FAILED, or the first stored column would end
        // the row.
        if (hr == MAPI_E_NOT_FOUND)
            FillFromStored(row, tag, lpParent, lpProps[i]);
        else if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT ContentsSource::GetOrderedKeys(
    const SRestriction* lpRes, const SSortOrderSet* lpSort, std::vector<mapi::RowKey>& keys)
{
    // Without a restriction the store file orders the rows itself (through the column indexes for
    // one stored column); a restriction is evaluated by the engine on the rows' values.
    if (lpRes || m_folder == kAllFolders) {
        // The engine cannot search the full-text index: a search it is left with is refused.
        if (lpRes && HasSearch(*lpRes)) {
            // A search always ends in an error on this path: the specific one from CheckSearchable
            // if there is one, otherwise MAPI_E_TOO_COMPLEX.
            HRESULT hr = CheckSearchable(*m_ctx, lpRes);
            return FAILED(hr) ? hr : MAPI_E_TOO_COMPLEX;
        }
        return RowSource::GetOrderedKeys(lpRes, lpSort, keys);
    }
    std::vector<SortKey> sort;
    if (lpSort) {
        // One computed column anywhere in the sort sends the whole sort to the base class, and the
        // keys collected so far are dropped, since SQL could order by only a part of them.
        for (ULONG i = 0; i < lpSort->cSorts; ++i) {
            ULONG tag = lpSort->aSort[i].ulPropTag;
            // Computed columns are not stored: the engine sorts those from the row values.
            if (PROP_ID(tag) == PROP_ID(PR_ENTRYID) || PROP_ID(tag) == PROP_ID(PR_RECORD_KEY)
                || PROP_ID(tag) == PROP_ID(PR_PARENT_ENTRYID) || PROP_ID(tag) == PROP_ID(PR_INSTANCE_KEY)
                || PROP_ID(tag) == PROP_ID(PR_MESSAGE_CLASS) || PROP_ID(tag) == PROP_ID(PR_MESSAGE_FLAGS))
                return RowSource::GetOrderedKeys(lpRes, lpSort, keys);
            // Both string types of a property become one sort key: PR_SUBJECT as 0x0037001F is
            // sorted as 0x0037001E.
            if (PROP_TYPE(tag) == PT_UNICODE)
                tag = CHANGE_PROP_TYPE(tag, PT_STRING8);
            sort.push_back({ tag, (lpSort->aSort[i].ulOrder & TABLE_SORT_DESCEND) != 0 });
        }
    }
    std::vector<ObjectId> ids;
    // Without lpSort the list is empty, and the result is the same natural order that GetAllKeys
    // gives.
    DbStatus status = m_ctx->db().ListMessages(m_folder, sort, ids);
    if (!status)
        return ResultFor(status);
    keys.assign(ids.begin(), ids.end());
    return S_OK;
}

HRESULT ContentsSource::OpenOrder(
    const SRestriction* lpRes, const SSortOrderSet* lpSort, std::unique_ptr<mapi::RowOrder>& lppOrder)
{
    // With indexed orders switched off the pointer is cleared as well, so no earlier order is left
    // beside the error code.
    if (!m_indexedOrders) {
        lppOrder.reset();
        return MAPI_E_NO_SUPPORT;
    }
    return SqlOrder::Open(m_ctx, m_folder, lpRes, lpSort, lppOrder);
}

void ContentsSource::GetDefaultColumns(std::vector<ULONG>& tags)
{
    tags = { PR_ENTRYID, PR_MESSAGE_FLAGS, PR_SENDER_NAME, PR_SUBJECT, PR_MESSAGE_DELIVERY_TIME,
        PR_MESSAGE_SIZE, PR_MESSAGE_CLASS, PR_DISPLAY_TO };
}

void ContentsSource::GetAllColumns(std::vector<ULONG>& tags)
{
    tags = { PR_ENTRYID, PR_RECORD_KEY, PR_PARENT_ENTRYID, PR_OBJECT_TYPE, PR_STORE_ENTRYID,
        PR_STORE_RECORD_KEY, PR_MESSAGE_FLAGS, PR_MESSAGE_CLASS, PR_SUBJECT, PR_SENDER_NAME,
        PR_MESSAGE_DELIVERY_TIME, PR_CLIENT_SUBMIT_TIME, PR_CREATION_TIME, PR_LAST_MODIFICATION_TIME,
        PR_MESSAGE_SIZE, PR_DISPLAY_TO, PR_DISPLAY_CC, PR_DISPLAY_BCC, PR_HASATTACH, PR_PRIORITY,
        PR_IMPORTANCE, PR_SENSITIVITY, PR_SEARCH_KEY };
}

void ContentsSource::OnStoreChange(const ChangeRecord& c)
{
    // Folder changes must not reach the switch below. Folders and messages are numbered in
    // separate tables, so a folder's number may also be the key of a message row.
    if (c.objectKind == ObjectKind::Folder) {
        // A folder deleted takes its messages with it, without a change of their own.
        if ((c.object == m_folder || m_folder == kAllFolders) && c.kind == ChangeKind::Deleted)
            NotifyReload();
        return;
    }
    auto key = static_cast<mapi::RowKey>(c.object);
    // Every folder's message is a row of the store-wide table; a move changes only its parent.
    auto mine = [&](ObjectId f) { return m_folder == kAllFolders ? f != 0 : f == m_folder; };
    switch (c.kind) {
    case ChangeKind::Created:
        if (mine(c.folder))
            NotifyRowAdded(key);
        break;
    case ChangeKind::Modified:
        if (mine(c.folder))
            NotifyRowModified(key);
        break;
    case ChangeKind::Deleted:
        if (mine(c.folder))
            NotifyRowDeleted(key);
        break;
    case ChangeKind::Moved:
        if (m_folder == kAllFolders) {
            NotifyRowModified(key);
            break;
        }
        // The two tests are independent. For a move from folder 5 to folder 7, the table of 5
        // loses the row, the table of 7 gains it, and the table of any other folder reports
        // nothing.
        if (c.oldFolder == m_folder)
            NotifyRowDeleted(key);
        if (c.folder == m_folder)
            NotifyRowAdded(key);
        break;
    }
}

// Hierarchy ---------------------------------------------------------------------------------------

HierarchySource::HierarchySource(std::shared_ptr<StoreContext> ctx, ObjectId parent, bool allLevels)
    : m_ctx(std::move(ctx))
    , m_parent(parent)
    , m_allLevels(allLevels)
{
    // As in ContentsSource, the context holds a plain pointer from here until the destructor
    // removes it.
    m_ctx->AddListener(this);
}

HierarchySource::~HierarchySource()
{
    m_ctx->RemoveListener(this);
}

HRESULT HierarchySource::GetAllKeys(std::vector<mapi::RowKey>& keys)
{
    keys.clear();
    std::vector<ObjectId> level;
    DbStatus status = m_ctx->db().ListSubfolders(m_parent, level);
    if (!status)
        return ResultFor(status);
    if (!m_allLevels) {
        keys.assign(level.begin(), level.end());
        return S_OK;
    }
    // Depth first: each folder is followed by its subfolders.
    std::vector<ObjectId> stack(level.rbegin(), level.rend());
    // The stack holds siblings in reverse, so the first one is on top. With folders 10 and 20, and
    // 11 below 10, it starts as 20, 10; taking 10 pushes 11, and the keys come out as 10, 11, 20.
    while (!stack.empty()) {
        ObjectId f = stack.back();
        stack.pop_back();
        keys.push_back(static_cast<mapi::RowKey>(f));
        std::vector<ObjectId> kids;
        if (!(status = m_ctx->db().ListSubfolders(f, kids)))
            return ResultFor(status);
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    return S_OK;
}

// Climbs from the folder towards the root and counts the steps until it meets m_parent. The parent
// itself gives 0, as the climb starts above it.
int HierarchySource::DepthOf(ObjectId folder)
{
    FolderRecord f;
    ObjectId at = folder;
    // The limit ends the climb if the parent links ever form a loop.
    for (int depth = 1; depth < 10000; ++depth) {
        if (!m_ctx->db().GetFolder(at, f).ok())
            return 0;
        // With m_parent 3 and folder 9 inside 7 inside 3, the first turn sees parent 7 and the
        // second sees 3, so the depth is 2. This test stands before the one for 0, so that with
        // m_parent 0 a top folder still counts as depth 1.
        if (f.parent == m_parent)
            return depth;
        if (f.parent == 0)
            return 0;
        at = f.parent;
    }
    return 0;
}

HRESULT HierarchySource::GetRowProps(
    mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps)
{
    FolderRecord f;
    ObjectId id = static_cast<ObjectId>(key);
    DbStatus status = m_ctx->db().GetFolder(id, f);
    if (!status)
        return ResultFor(status);
    // A table of direct subfolders takes depth 1 without climbing. With all levels, a folder that
    // no longer lies below the parent gives 0 and is reported as not found.
    int depth = m_allLevels ? DepthOf(id) : 1;
    if (depth == 0)
        return MAPI_E_NOT_FOUND;
    // The stored properties are read at the first column that is not computed and then kept for
    // the rest of the row, so a row of computed columns costs no such query.
    DbPropList stored;
    bool loaded = false;
    for (ULONG i = 0; i < cols.cValues; ++i) {
        ULONG tag = cols.aulPropTag[i];
        HRESULT hr = FolderComputedProp(*m_ctx, f, depth, tag, lpParent, lpProps[i]);
        if (hr != MAPI_E_NOT_FOUND) {
            if (FAILED(hr))
                return hr;
            continue;
        }
        if (!loaded) {
            m_ctx->db().LoadFolderProps(id, stored);
            loaded = true;
        }
        FillFromStored(stored, tag, lpParent, lpProps[i]);
    }
    return S_OK;
}

void HierarchySource::GetDefaultColumns(std::vector<ULONG>& tags)
{
    tags = { PR_ENTRYID, PR_DISPLAY_NAME, PR_SUBFOLDERS, PR_CONTENT_COUNT, PR_CONTENT_UNREAD, PR_DEPTH,
        PR_FOLDER_TYPE, PR_OBJECT_TYPE, PR_INSTANCE_KEY };
}

void HierarchySource::OnStoreChange(const ChangeRecord& c)
{
    // Takes the parent of a folder, not the folder, and tells whether a folder with that parent is
    // a row here. The direct comparison is needed first, because DepthOf gives 0 for m_parent
    // itself.
    auto below = [&](ObjectId parent) {
        if (parent == m_parent)
            return true;
        return m_allLevels && parent != 0 && DepthOf(parent) > 0;
    };
    if (c.objectKind == ObjectKind::Message) {
        // A message change alters its folder's counts; a move alters two folders'.
        for (ObjectId f : { c.folder, c.oldFolder }) {
            if (f == 0)
                continue;
            // The folder's record is read to learn its parent. If the folder is already gone the
            // read fails and no row is reported.
            FolderRecord rec;
            if (m_ctx->db().GetFolder(f, rec).ok() && below(rec.parent))
                NotifyRowModified(static_cast<mapi::RowKey>(f));
        }
        return;
    }
    // When the parent goes, all rows go with it, so one reload takes the place of separate
    // deletions.
    if (c.object == m_parent && c.kind == ChangeKind::Deleted) {
        NotifyReload();
        return;
    }
    // A deletion reloads wherever the folder was: below climbs through folder rows, and those
    // above the deleted folder may have been removed with it.
    if (m_allLevels && c.kind != ChangeKind::Modified) {
        // A subtree appears, vanishes or moves at once: the order of the rows is rebuilt.
        if (below(c.folder) || (c.oldFolder && below(c.oldFolder)) || c.kind == ChangeKind::Deleted)
            NotifyReload();
        return;
    }
    // Only direct-subfolder tables get here with a folder created, deleted or moved; a table of
    // all levels arrives only with a modified one.
    auto key = static_cast<mapi::RowKey>(c.object);
    switch (c.kind) {
    case ChangeKind::Created:
        if (below(c.folder))
            NotifyRowAdded(key);
        break;
    case ChangeKind::Modified:
        if (below(c.folder))
            NotifyRowModified(key);
        break;
    case ChangeKind::Deleted:
        if (below(c.folder))
            NotifyRowDeleted(key);
        break;
    case ChangeKind::Moved:
        if (c.oldFolder && below(c.oldFolder))
            NotifyRowDeleted(key);
        if (below(c.folder))
            NotifyRowAdded(key);
        break;
    }
    // The parent row's PR_SUBFOLDERS follows a child's coming and going.
    if (c.kind != ChangeKind::Modified) {
        // If folder 12 is created in 7, the table of 7's parent gains no row, but row 7 is
        // reported as modified. m_parent is passed over because it is not a row of its own table.
        for (ObjectId p : { c.folder, c.oldFolder }) {
            FolderRecord rec;
            if (p && p != m_parent && m_ctx->db().GetFolder(p, rec).ok() && below(rec.parent))
                NotifyRowModified(static_cast<mapi::RowKey>(p));
        }
    }
}

} // namespace tlv::mapi::store
