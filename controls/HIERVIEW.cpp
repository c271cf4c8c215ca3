// CHierarchyView: levels of hierarchy tables shown as one pre-order list of items, expanded and
// collapsed by the user, and rebuilt level by level when a level's table changes.
#include "controls/HIERVIEW.h"

#include "app/heron.h"
#include "controls/TABLEVW.h"
#include "diagnostics/TRACE.h"
#include "mapisupport/MAPIERR.h"
#include "mapisupport/OBJMGR.h"
#include "mapisupport/UTILS.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <vector>

// Shows MAPI hierarchy tables in an owner-drawn list box whose items hold no text, just a packed
// level slot, table row and expanded flag; names and identifiers are read from the table when
// needed. The slot indexes m_aptdTables, whose descriptors own a table, its notification
// connection and the identifier of the row they were opened from. Slots of closed levels are left
// empty and reused, so the numbers inside the items stay valid. Expanding opens a row's container
// and inserts its rows below it; collapsing deletes them and then their levels. A table
// notification records the open folders, collapses and rereads the level, reopens the folders and
// restores the selection.
IMPLEMENT_DYNAMIC(CHierarchyView, CListBox)

BEGIN_MESSAGE_MAP(CHierarchyView, CListBox)
ON_WM_CREATE()
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_WM_DESTROY()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

constexpr int kImage = 16; // width and height of an image, and the indent of one level
constexpr int kOutlineLeft = 4; // the outline box's left edge from the level's indent

// A copy of an entry identifier in a new MAPI buffer.
HRESULT CopyEntryID(ULONG cb, const void* pb, LPENTRYID* ppEntryID)
{
    LPVOID pv = nullptr;
    // The output pointer is written on success alone; the caller then owns the buffer and frees it
    // with MAPIFreeBuffer.
    HRESULT hr = MAPIAllocateBuffer(cb, &pv);
    if (FAILED(hr))
        return hr;
    if (cb)
        std::memcpy(pv, pb, cb);
    *ppEntryID = static_cast<LPENTRYID>(pv);
    return S_OK;
}

// A plain byte comparison. Two empty identifiers are equal, and memcmp is not reached for them, so
// their pointers may be null.
bool SameEntryID(ULONG cb1, const void* pb1, ULONG cb2, const void* pb2)
{
    return cb1 == cb2 && (cb1 == 0 || std::memcmp(pb1, pb2, cb1) == 0);
}

// The PR_ENTRYID = identifier restriction of FindRow.
struct SEntryIDRestriction {
    // res points at val in the same object, and val at the caller's bytes, so the object must not
    // be copied and both must outlive the call that uses res.
    SPropValue val {};
    SRestriction res {};
    SEntryIDRestriction(ULONG cb, LPBYTE pb)
    {
        val.ulPropTag = PR_ENTRYID;
        val.Value.bin.cb = cb;
        val.Value.bin.lpb = pb;
        res.rt = RES_PROPERTY;
        res.res.resProperty.relop = RELOP_EQ;
        res.res.resProperty.ulPropTag = PR_ENTRYID;
        res.res.resProperty.lpProp = &val;
    }
};

// The table row index of the row the restriction finds, or false.
bool FindRowIndex(LPMAPITABLE ptbl, SRestriction* pres, ULONG* pulRow)
{
    ULONG ulNum = 0, ulDen = 1;
    // FindRow leaves the table's cursor on the match, and QueryPosition then gives its index. The
    // cursor stays moved, which is why readers of a row seek first.
    return SUCCEEDED(ptbl->FindRow(pres, BOOKMARK_BEGINNING, 0))
        && SUCCEEDED(ptbl->QueryPosition(pulRow, &ulNum, &ulDen));
}

} // namespace

// ---- The level descriptor ----

STableDescriptor::STableDescriptor(CHierarchyView* lpView, ULONG ulObjType, int nDepth, LPMAPITABLE ptbl,
    ULONG cbEntryID, LPENTRYID lpEntryID)
    : m_ulObjType(ulObjType)
    , m_nDepth(nDepth)
    , m_ptbl(ptbl)
    , m_lpView(lpView)
    , m_cbEntryID(cbEntryID)
    , m_lpEntryID(lpEntryID)
{
}

// MAPI receives the descriptor as its advise sink directly, so there is no interface to hand out.
STDMETHODIMP STableDescriptor::QueryInterface(REFIID, void** ppvObj)
{
    DbgTrace(tagHierView, "Warning: STableDescriptor::QueryInterface() failed\n");
    if (ppvObj)
        *ppvObj = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) STableDescriptor::AddRef()
{
    return ++m_cRef;
}

// Reaching zero does not delete the descriptor: DeleteTableDescriptor decides its lifetime,
// whatever references are still counted. The test for a positive count keeps it from wrapping
// below zero.
STDMETHODIMP_(ULONG) STableDescriptor::Release()
{
    if (m_cRef > 0 && --m_cRef == 0) {
        DbgTrace(tagHierView, "Final Release called on STableDescriptor - not deleted\n");
        return 0;
    }
    return m_cRef;
}

STDMETHODIMP_(ULONG) STableDescriptor::OnNotify(ULONG cNotif, LPNOTIFICATION lpNotifications)
{
    // The descriptor passes itself along so that the view can tell which level the change belongs
    // to.
    return m_lpView->OnTableChanged(this, cNotif, lpNotifications);
}

// ---- Creation and levels ----

CHierarchyView::CHierarchyView()
{
    // Both bitmaps are borrowed from the application and are not deleted here.
    m_pbmIcons = theApp.GetBitmapFolders();
    m_pbmOutline = theApp.GetBitmapOutline();
}

CHierarchyView::~CHierarchyView()
{
    ResetContent();
    // The window is destroyed while the object is still a CHierarchyView, so OnDestroy still runs;
    // its ResetContent finds nothing left to release.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CHierarchyView::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CListBox::Create(dwStyle | WS_VSCROLL, rect, pParentWnd, nID);
}

void CHierarchyView::AssertValid() const
{
    CListBox::AssertValid();
    // IndexFromPoint divides by the row height.
    ASSERT(m_cyRow != 0);
    if (m_hWnd) {
        for (int i = 0; i < GetCount(); ++i)
            ASSERT(HvSlot(ItemData(i)) < m_aptdTables.GetSize());
    }
}

int CHierarchyView::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    // Setting the item height needs the finished list box, so this follows the default creation.
    RecalcRowHeight();
    return 0;
}

void CHierarchyView::OnDestroy()
{
    // The levels are released while the list box still exists, so its items can be cleared with
    // them.
    ResetContent();
    Default();
}

void CHierarchyView::FreeSelEntryID()
{
    MAPIFreeBuffer(m_lpEntryIDSel);
    m_lpEntryIDSel = nullptr;
    m_cbEntryIDSel = 0;
}

void CHierarchyView::ResetContent()
{
    for (int i = 0; i < m_aptdTables.GetSize(); ++i) {
        if (auto* pTD = static_cast<STableDescriptor*>(m_aptdTables[i]))
            DeleteTableDescriptor(pTD);
    }
    // The slots vanish before the items do; a draw request in between finds its slot past the end
    // and draws nothing.
    m_aptdTables.RemoveAll();
    if (m_hWnd)
        CListBox::ResetContent();
    FreeSelEntryID();
}

// Takes over ptbl whether it succeeds or not. The root level has depth 0 and no identifier, as no
// row was expanded to reach it. Any failure of AddLevel is reported as E_OUTOFMEMORY.
HRESULT CHierarchyView::SetRoot(ULONG ulObjType, LPMAPITABLE ptbl)
{
    ResetContent();
    if (!AddLevel(ulObjType, 0, 0, ptbl, 0, nullptr))
        return E_OUTOFMEMORY;
    // With an empty table this finds no identifier and leaves the stored selection empty.
    SelectRow(0);
    return S_OK;
}

HRESULT CHierarchyView::SetTableColumns(LPMAPITABLE ptbl)
{
    // The column order is fixed for the readers: GetRowEntryID expects the identifier at index 0,
    // DrawItem the subfolder flag at 1 and the name at 2.
    SizedSPropTagArray(3, tagaCols) = { 3, { PR_ENTRYID, PR_SUBFOLDERS, PR_DISPLAY_NAME } };
    HRESULT hr = ptbl->SetColumns(LPSPROPTAGARRAY_OF(tagaCols), 0);
    if (FAILED(hr)) {
        TraceMapiResult("SetColumns", hr);
        DbgTrace(tagHierView, "AddLevel - could not set columns\n");
        return hr;
    }
    SizedSSortOrderSet(1, sosName) = { 1, 0, 0, { { PR_DISPLAY_NAME, TABLE_SORT_ASCEND } } };
    // The table's sort order is also the list's order, since items are inserted by row number. A
    // failed sort makes AddLevel give up the level.
    hr = ptbl->SortTable(LPSSORTORDERSET_OF(sosName), 0);
    if (FAILED(hr))
        TraceMapiResult("SortTable", hr);
    return hr;
}

// Takes over ptbl and lpEntryID in all cases: a new level keeps them, and a failure releases both
// and empties the slot again. lpEntryID names the expanded row, nInsert is the item index for the
// first row, and nDepth sets the indent.
STableDescriptor* CHierarchyView::AddLevel(
    ULONG ulObjType, int nDepth, int nInsert, LPMAPITABLE ptbl, ULONG cbEntryID, LPENTRYID lpEntryID)
{
    auto fail = [&](int nSlot) -> STableDescriptor* {
        if (nSlot >= 0)
            m_aptdTables[nSlot] = nullptr;
        SafeReleaseObject(ptbl);
        MAPIFreeBuffer(lpEntryID);
        return nullptr;
    };
    if (FAILED(SetTableColumns(ptbl)))
        return fail(-1);
    int nSlot = -1;
    std::unique_ptr<STableDescriptor> pTD;
    try {
        pTD = std::make_unique<STableDescriptor>(this, ulObjType, nDepth, ptbl, cbEntryID, lpEntryID);
        // The first empty slot is reused before the array grows. Existing levels keep their
        // places, because the items already carry their slot numbers.
        for (int i = 0; i < m_aptdTables.GetSize() && nSlot < 0; ++i)
            if (!m_aptdTables[i])
                nSlot = i;
        if (nSlot < 0)
            nSlot = m_aptdTables.Add(nullptr);
        m_aptdTables[nSlot] = pTD.get();
    } catch (const std::bad_alloc&) {
        DbgTrace(tagHierView, "Warning: AddLevel failing\n");
        return fail(nSlot);
    }
    // The slot number has to fit into its share of the item data.
    ASSERT(DWORD(nSlot) <= hvSlotMask);
    ULONG cRows = 0;
    if (FAILED(ptbl->GetRowCount(0, &cRows)))
        return fail(nSlot);
    for (ULONG r = 0; r < cRows; ++r) {
        // The list box stores this value as item data, not as a string, and LB_INSERTSTRING
        // inserts by position without sorting. If the list box is full, the level stays with the
        // rows inserted so far.
        LRESULT l = SendMessage(LB_INSERTSTRING, WPARAM(nInsert + int(r)), LPARAM(HvItemData(nSlot, r)));
        if (l == LB_ERR || l == LB_ERRSPACE)
            break;
    }
    HRESULT hr = ptbl->Advise(fnevTableModified, pTD.get(), &pTD->m_ulConn);
    if (FAILED(hr)) {
        TraceMapiResult("Advise", hr);
        // Without a connection the level still works but is not refreshed; the zero tells
        // DeleteTableDescriptor that there is nothing to unadvise.
        pTD->m_ulConn = 0;
    }
    // From here on the pointer in m_aptdTables is the owner.
    return pTD.release();
}

// Unadvise comes first because it needs the table and stops notifications to a descriptor about to
// be deleted. The caller must also take the pointer out of m_aptdTables.
void CHierarchyView::DeleteTableDescriptor(STableDescriptor* pTD)
{
    if (pTD->m_ulConn != 0) {
        pTD->m_ptbl->Unadvise(pTD->m_ulConn);
        pTD->m_ulConn = 0;
    }
    SafeReleaseObject(pTD->m_ptbl);
    pTD->m_ptbl = nullptr;
    MAPIFreeBuffer(pTD->m_lpEntryID);
    pTD->m_lpEntryID = nullptr;
    delete pTD;
}

void CHierarchyView::DeleteSlot(int nSlot)
{
    if (auto* pTD = GetLevel(nSlot)) {
        // The slot is emptied before the teardown, so lookups made meanwhile no longer meet the
        // dying level. The hole remains for AddLevel to fill.
        m_aptdTables[nSlot] = nullptr;
        DeleteTableDescriptor(pTD);
    }
}

// An index outside the list gives null, which lets callers ask about the row after the last one.
STableDescriptor* CHierarchyView::LevelOf(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    const int nSlot = HvSlot(ItemData(nIndex));
    return nSlot < m_aptdTables.GetSize() ? GetLevel(nSlot) : nullptr;
}

int CHierarchyView::SlotOf(const STableDescriptor* pTD) const
{
    for (int i = 0; i < m_aptdTables.GetSize(); ++i)
        if (m_aptdTables[i] == pTD)
            return i;
    return -1;
}

// A level whose table has no rows gives -1, although it is open; callers must handle that case.
int CHierarchyView::FirstItemOf(int nSlot) const
{
    const int cItems = GetCount();
    for (int i = 0; i < cItems; ++i)
        if (HvSlot(ItemData(i)) == nSlot)
            return i;
    return -1;
}

// ---- Expanding and collapsing ----

BOOL CHierarchyView::ExpandRow(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    // A row already expanded is refused, as a second level for it would duplicate its rows.
    const DWORD dwData = ItemData(nIndex);
    if (dwData & hvExpanded)
        return FALSE;
    STableDescriptor* pTD = LevelOf(nIndex);
    ASSERT(pTD != nullptr);
    if (!pTD)
        return FALSE;
    ULONG cbEntryID = 0;
    LPENTRYID lpEntryID = nullptr;
    // This copy later becomes the level's identifier. Until AddLevel takes it over, the error
    // exits below must free it.
    if (FAILED(GetRowEntryID(nIndex, &cbEntryID, &lpEntryID, PR_ENTRYID)))
        return FALSE;

    IMAPISession* pSession = theApp.GetMAPISession();
    LPMDB pmdb = nullptr;
    LPMAPICONTAINER pContainer = nullptr;
    ULONG ulType = 0;
    // A store row is opened in two steps, first the message store and then a folder within it;
    // other rows open directly as containers.
    if (pTD->m_ulObjType == MAPI_STORE) {
        const ULONG_PTR ulUIParam
            = theApp.m_pMainWnd ? reinterpret_cast<ULONG_PTR>(theApp.m_pMainWnd->GetSafeHwnd()) : 0;
        HRESULT hr = pSession->OpenMsgStore(ulUIParam, cbEntryID, lpEntryID, nullptr, MDB_WRITE, &pmdb);
        if (FAILED(hr)) {
            TraceMapiResult("OpenMsgStore", hr);
            MAPIFreeBuffer(lpEntryID);
            return FALSE;
        }
        SizedSPropTagArray(1, tagaSubtree) = { 1, { PR_IPM_SUBTREE_ENTRYID } };
        ULONG cValues = 0;
        LPSPropValue pval = nullptr;
        if (SUCCEEDED(pmdb->GetProps(LPSPROPTAGARRAY_OF(tagaSubtree), 0, &cValues, &pval))) {
            ASSERT(cValues == 1);
            // GetProps can succeed and still return an error value in place of the property, so
            // the tag is checked before the identifier is used.
            if (pval && pval[0].ulPropTag == PR_IPM_SUBTREE_ENTRYID
                && FAILED(
                    pmdb->OpenEntry(pval[0].Value.bin.cb, reinterpret_cast<LPENTRYID>(pval[0].Value.bin.lpb),
                        nullptr, MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pContainer)))) {
                DbgTrace(tagHierView, "ExpandRow - could not open PR_IPM_SUBTREE_ENTRYID container\n");
                pContainer = nullptr;
            }
        }
        MAPIFreeBuffer(pval);
        // An empty identifier opens the store's root folder, used when the subtree is not given or
        // cannot be opened.
        if (!pContainer
            && FAILED(pmdb->OpenEntry(
                0, nullptr, nullptr, MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pContainer)))) {
            DbgTrace(tagHierView, "ExpandRow - could not open root container\n");
            pmdb->Release();
            MAPIFreeBuffer(lpEntryID);
            return FALSE;
        }
    } else {
        HRESULT hr = pSession->OpenEntry(
            cbEntryID, lpEntryID, nullptr, 0, &ulType, reinterpret_cast<LPUNKNOWN*>(&pContainer));
        if (FAILED(hr)) {
            TraceMapiResult("OpenEntry", hr);
            MAPIFreeBuffer(lpEntryID);
            return FALSE;
        }
    }
    LPMAPITABLE ptbl = nullptr;
    if (FAILED(pContainer->GetHierarchyTable(0, &ptbl))) {
        DbgTrace(tagHierView, "ExpandRow - could not open container\n");
        pContainer->Release();
        if (pmdb)
            pmdb->Release();
        MAPIFreeBuffer(lpEntryID);
        return FALSE;
    }
    // The table keeps the container alive, and the container the store, until the level goes.
    if (pmdb) {
        MakeIndependentObject(pContainer, pmdb, __FILE__, __LINE__);
        pmdb->Release();
    }
    MakeIndependentObject(ptbl, pContainer, __FILE__, __LINE__);
    pContainer->Release();

    // The rows go directly below nIndex, one level deeper. On failure AddLevel has already
    // released the table and the identifier, so nothing is freed here.
    if (!AddLevel(MAPI_FOLDER, pTD->m_nDepth + 1, nIndex + 1, ptbl, cbEntryID, lpEntryID))
        return FALSE;
    // The flag is set once the level exists, so a failed expansion leaves the row collapsed. The
    // insertions came after nIndex and did not move it.
    SetItemData(nIndex, DWORD_PTR(ItemData(nIndex) | hvExpanded));
    return TRUE;
}

// Succeeds even when the row was not expanded, so in ToggleRow a FALSE for a valid index means a
// failed expansion.
BOOL CHierarchyView::CollapseRow(int nIndex)
{
    RemoveLevel(nIndex);
    return TRUE;
}

BOOL CHierarchyView::ToggleRow(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    return (ItemData(nIndex) & hvExpanded) ? CollapseRow(nIndex) : ExpandRow(nIndex);
}

// Closes the whole subtree, nested levels included, and does nothing for a row that is not
// expanded.
void CHierarchyView::RemoveLevel(int nIndex)
{
    STableDescriptor* pTD = LevelOf(nIndex);
    if (!pTD)
        return;
    const DWORD dwData = ItemData(nIndex);
    if (!(dwData & hvExpanded))
        return;
    SetItemData(nIndex, DWORD_PTR(dwData & ~hvExpanded));
    const int nDepth = pTD->m_nDepth;

    // The expanded rows of the subtree, the collapsed row first: each names its open level by
    // identifier, which also finds a level that shows no rows of its own.
    struct SOpenRow {
        int nDepth;
        ULONG cb;
        LPENTRYID lpEntryID;
    };
    std::vector<SOpenRow> aOpen;
    std::set<int> setSlots;
    // The identifiers have to be read before the rows are deleted, since GetRowEntryID works from
    // the item index.
    auto noteOpen = [&](int i, int nRowDepth) {
        SOpenRow open { nRowDepth, 0, nullptr };
        if (SUCCEEDED(GetRowEntryID(i, &open.cb, &open.lpEntryID, PR_ENTRYID)))
            aOpen.push_back(open);
    };
    noteOpen(nIndex, nDepth);
    // In pre-order the subtree is the run of deeper rows right after nIndex. For depths 1, 2, 3,
    // 2, 1 with nIndex at the first, the next three rows go and the last one stops the loop. The
    // index does not advance, because each deletion moves the next row up.
    while (nIndex + 1 < GetCount()) {
        STableDescriptor* pChild = LevelOf(nIndex + 1);
        if (!pChild || pChild->m_nDepth <= nDepth)
            break;
        if (ItemData(nIndex + 1) & hvExpanded)
            noteOpen(nIndex + 1, pChild->m_nDepth);
        // Levels are only noted here; the loop still needs their descriptors for the depth of the
        // remaining rows.
        setSlots.insert(HvSlot(ItemData(nIndex + 1)));
        DeleteString(UINT(nIndex + 1));
    }
    for (const SOpenRow& open : aOpen) {
        for (int nSlot = 0; nSlot < m_aptdTables.GetSize(); ++nSlot) {
            // A level without rows was not met in the loop above, so it is recognized by its depth
            // and the identifier of the row that opened it.
            const STableDescriptor* pLevel = GetLevel(nSlot);
            if (pLevel && pLevel->m_nDepth == open.nDepth + 1
                && SameEntryID(pLevel->m_cbEntryID, pLevel->m_lpEntryID, open.cb, open.lpEntryID)
                && FirstItemOf(nSlot) < 0)
                setSlots.insert(nSlot);
        }
        MAPIFreeBuffer(open.lpEntryID);
    }
    for (int nSlot : setSlots)
        DeleteSlot(nSlot);
}

// Afterwards the level's rows follow one another without deeper rows between them, which
// RescanTable needs.
void CHierarchyView::CloseSubFolders(int nSlot)
{
    ASSERT(nSlot >= 0 && nSlot < m_aptdTables.GetSize() && GetLevel(nSlot));
    const int nDepth = GetLevel(nSlot)->m_nDepth;
    int i = FirstItemOf(nSlot);
    if (i < 0) {
        DbgTrace(tagHierView, "Warning: Root of subtree not found in table\n");
        return;
    }
    while (i < GetCount()) {
        STableDescriptor* pTD = LevelOf(i);
        if (!pTD || pTD->m_nDepth < nDepth)
            break;
        if (pTD->m_nDepth > nDepth) {
            // The first deeper row comes right after the expanded row that owns it, so i - 1 is
            // the row to collapse. With A, its children B and C, then D, i reaches B, A is
            // collapsed and i is then at D.
            CollapseRow(i - 1);
            continue; // the item after the collapsed row is now at i
        }
        // An expanded row whose level shows no rows has nothing below it to find it by; it is
        // collapsed too, so that its level does not outlive the rebuild.
        if ((ItemData(i) & hvExpanded) && !HasItemsBelow(i))
            CollapseRow(i);
        ++i;
    }
}

// In pre-order a child can only come directly after its parent, so looking at one row is enough.
bool CHierarchyView::HasItemsBelow(int nIndex) const
{
    const STableDescriptor* pTD = LevelOf(nIndex);
    const STableDescriptor* pNext = LevelOf(nIndex + 1);
    return pTD && pNext && pNext->m_nDepth > pTD->m_nDepth;
}

// Finds the open level of an expanded row that has no items to lead to it, by comparing depth and
// identifier. Null if there is none or the row's identifier cannot be read.
STableDescriptor* CHierarchyView::EmptyLevelOf(int nIndex)
{
    const STableDescriptor* pTD = LevelOf(nIndex);
    ULONG cb = 0;
    LPENTRYID lpEntryID = nullptr;
    if (!pTD || FAILED(GetRowEntryID(nIndex, &cb, &lpEntryID, PR_ENTRYID)))
        return nullptr;
    STableDescriptor* pFound = nullptr;
    for (int nSlot = 0; nSlot < m_aptdTables.GetSize() && !pFound; ++nSlot) {
        STableDescriptor* pLevel = GetLevel(nSlot);
        if (pLevel && pLevel->m_nDepth == pTD->m_nDepth + 1
            && SameEntryID(pLevel->m_cbEntryID, pLevel->m_lpEntryID, cb, lpEntryID) && FirstItemOf(nSlot) < 0)
            pFound = pLevel;
    }
    MAPIFreeBuffer(lpEntryID);
    return pFound;
}

// Replaces the level's items with fresh ones in the same place, all unexpanded. CloseSubFolders
// must run first, or the deletion would stop at the first deeper row.
void CHierarchyView::RescanTable(int nSlot)
{
    ASSERT(nSlot >= 0 && nSlot < m_aptdTables.GetSize() && GetLevel(nSlot));
    const int iFirst = FirstItemOf(nSlot);
    if (iFirst < 0) {
        DbgTrace(tagHierView, "Warning: Root of subtree not found in table\n");
        return;
    }
    // Each deletion brings the next item to iFirst, so the index stays put: items 5, 6 and 7 are
    // removed by deleting 5 three times.
    while (iFirst < GetCount() && HvSlot(ItemData(iFirst)) == nSlot)
        DeleteString(UINT(iFirst));
    ULONG cRows = 0;
    if (FAILED(GetLevel(nSlot)->m_ptbl->GetRowCount(0, &cRows)))
        return;
    for (ULONG r = 0; r < cRows; ++r) {
        LRESULT l = SendMessage(LB_INSERTSTRING, WPARAM(iFirst + int(r)), LPARAM(HvItemData(nSlot, r)));
        if (l == LB_ERR || l == LB_ERRSPACE)
            break;
    }
}

// ---- Open-folder lists ----

BOOL CHierarchyView::GetOpenFolderList(int nSlot, LPFLATENTRYLIST* lppList)
{
    ASSERT(nSlot >= 0 && nSlot < m_aptdTables.GetSize() && GetLevel(nSlot));
    // The tags are scratch marks of this method and may be left from the previous call.
    for (int i = 0; i < m_aptdTables.GetSize(); ++i)
        if (auto* pTD = GetLevel(i))
            pTD->m_fTagged = FALSE;
    const int nDepth = GetLevel(nSlot)->m_nDepth;
    int i = FirstItemOf(nSlot);
    if (i < 0) {
        DbgTrace(tagHierView, "Warning: Root of subtree not found in table\n");
        return FALSE;
    }
    ULONG cEntries = 0, cbEntries = 0;
    for (; i < GetCount(); ++i) {
        STableDescriptor* pTD = LevelOf(i);
        if (!pTD || pTD->m_nDepth < nDepth)
            break;
        // Levels below this one, met through their rows, or, for an expanded row whose level
        // shows no rows, through the identifier that level records.
        STableDescriptor* pOpen = pTD->m_nDepth > nDepth ? pTD : nullptr;
        for (STableDescriptor* pLevel :
            { pOpen, (ItemData(i) & hvExpanded) && !HasItemsBelow(i) ? EmptyLevelOf(i) : nullptr }) {
            if (!pLevel || pLevel->m_fTagged)
                continue;
            // A level is met once for each of its rows; the tag makes it count once.
            pLevel->m_fTagged = TRUE;
            if (pLevel->m_lpEntryID) {
                ++cEntries;
                // An entry is a 4-byte length followed by the identifier. Identifiers of 24 and 46
                // bytes take 28 + 50 = 78 bytes.
                cbEntries += pLevel->m_cbEntryID + 4;
            }
        }
    }
    LPVOID pv = nullptr;
    // The added 12 bytes leave room for the two counts in front of abEntries. The caller frees the
    // list with MAPIFreeBuffer.
    if (FAILED(MAPIAllocateBuffer(cbEntries + 12, &pv))) {
        DbgTrace(tagHierView, "Failed to allocate FLATENTRYLIST!!\n");
        return FALSE;
    }
    DbgTrace(
        tagHierView, "GetOpenFolderList(%d): %ld entries taking %ld bytes\n", nSlot, cEntries, cbEntries);
    auto* pList = static_cast<LPFLATENTRYLIST>(pv);
    pList->cEntries = cEntries;
    pList->cbEntries = cbEntries;
    BYTE* pb = pList->abEntries;
    // Entries are written in slot order, so a child can precede its parent; OpenFolderList allows
    // for that. They are packed without padding, hence the memcpy for the length.
    for (int s = 0; s < m_aptdTables.GetSize(); ++s) {
        STableDescriptor* pTD = GetLevel(s);
        if (!pTD || !pTD->m_fTagged || !pTD->m_lpEntryID)
            continue;
        const ULONG cb = pTD->m_cbEntryID;
        std::memcpy(pb, &cb, sizeof cb);
        std::memcpy(pb + sizeof cb, pTD->m_lpEntryID, cb);
        pb += sizeof cb + cb;
    }
    *lppList = pList;
    return TRUE;
}

void CHierarchyView::OpenFolderList(LPFLATENTRYLIST lpList)
{
    struct SEntry {
        ULONG cb;
        LPBYTE pb;
    };
    // The entries point into lpList, which must stay allocated until this method returns.
    std::vector<SEntry> aEntries;
    std::vector<bool> afDone;
    try {
        LPBYTE pb = lpList->abEntries;
        const LPBYTE pbEnd = pb + lpList->cbEntries;
        for (ULONG i = 0; i < lpList->cEntries && pb + sizeof(ULONG) <= pbEnd; ++i) {
            ULONG cb = 0;
            std::memcpy(&cb, pb, sizeof cb);
            pb += sizeof cb;
            // A length reaching past the end stops the reading; the entries before it are still
            // used.
            if (cb > ULONG(pbEnd - pb))
                break;
            aEntries.push_back({ cb, pb });
            pb += cb;
        }
        afDone.assign(aEntries.size(), false);
    } catch (const std::bad_alloc&) {
        return;
    }
    // A folder can be found only after its parent's table is open, so passes repeat until one
    // expands nothing. With child B listed before parent A, the first pass opens A, the second B
    // and the third ends the loop. A folder that no longer exists is not found and holds nothing
    // up.
    for (bool fExpanded = true; fExpanded;) {
        fExpanded = false;
        for (size_t e = 0; e < aEntries.size(); ++e) {
            if (afDone[e])
                continue;
            SEntryIDRestriction restrict(aEntries[e].cb, aEntries[e].pb);
            for (int nSlot = 0; nSlot < m_aptdTables.GetSize(); ++nSlot) {
                STableDescriptor* pTD = GetLevel(nSlot);
                ULONG ulRow = 0;
                if (!pTD || !FindRowIndex(pTD->m_ptbl, & restrict.res, &ulRow))
                    continue;
                // The wanted value lacks the expanded flag, so a row that is already open does not
                // match.
                const DWORD dwWanted = HvItemData(nSlot, ulRow);
                int iItem = -1;
                for (int i = 0; i < GetCount() && iItem < 0; ++i)
                    if (ItemData(i) == dwWanted)
                        iItem = i;
                if (iItem >= 0 && ExpandRow(iItem)) {
                    afDone[e] = true;
                    fExpanded = true;
                    break;
                }
            }
        }
    }
}

// ---- Notifications ----

ULONG CHierarchyView::OnTableChanged(STableDescriptor* pTD, ULONG cNotif, LPNOTIFICATION lpNotifications)
{
    for (ULONG n = 0; n < cNotif; ++n) {
        // The slot is looked up again for each notification by comparing pointers alone; a
        // descriptor that is no longer in the array is turned away.
        const int nSlot = SlotOf(pTD);
        if (nSlot < 0) {
            DbgTrace(tagHierView, "ERROR: Table notification directed to wrong hierarchy view\n");
            return 0;
        }
        if (lpNotifications[n].ulEventType != fnevTableModified)
            continue;
        // These events all lead to the same full rebuild of the level; the row details in the
        // notification are not used. Other events are ignored.
        switch (lpNotifications[n].info.tab.ulTableEvent) {
        case TABLE_CHANGED:
        case TABLE_ROW_ADDED:
        case TABLE_ROW_DELETED:
        case TABLE_ROW_MODIFIED:
            break;
        default:
            continue;
        }
        LPFLATENTRYLIST pList = nullptr;
        // The order matters: the list copies the identifiers before closing the subfolders frees
        // them, and folders are reopened after the rescan because their rows may have moved.
        if (!GetOpenFolderList(nSlot, &pList))
            continue;
        CloseSubFolders(nSlot);
        RescanTable(nSlot);
        OpenFolderList(pList);
        MAPIFreeBuffer(pList);
        int nIndex = -1;
        // The selected row is sought by identifier, as its index may have changed. If it is gone,
        // the row now at the old index is selected instead. SetCurSel leaves m_iRowSel alone;
        // GetSelEntryID notices the difference and catches up.
        if (m_lpEntryIDSel && SUCCEEDED(FindRowEntryID(m_cbEntryIDSel, m_lpEntryIDSel, &nIndex)))
            SetCurSel(nIndex);
        else
            SelectRow(m_iRowSel);
    }
    return 0;
}

// ---- Rows and selection ----

HRESULT CHierarchyView::GetRowEntryID(int nIndex, ULONG* pcb, LPENTRYID* ppEntryID, ULONG)
{
    // An index outside the list is given the largest slot number, which the next test rejects as
    // long as the array is not that long.
    const int nSlot = (nIndex >= 0 && nIndex < GetCount()) ? HvSlot(ItemData(nIndex)) : int(hvSlotMask);
    if (nSlot >= m_aptdTables.GetSize() || !GetLevel(nSlot))
        return E_FAIL;
    LPMAPITABLE ptbl = GetLevel(nSlot)->m_ptbl;
    HRESULT hr = ptbl->SeekRow(BOOKMARK_BEGINNING, LONG(HvRow(ItemData(nIndex))), nullptr);
    if (FAILED(hr))
        return hr;
    LPSRowSet prws = nullptr;
    hr = ptbl->QueryRows(1, 0, &prws);
    if (FAILED(hr))
        return hr;
    // The table can have fewer rows than when the item was inserted, and an error value carries a
    // different tag; both count as not found.
    if (prws->cRows == 0 || prws->aRow[0].cValues == 0 || prws->aRow[0].lpProps[0].ulPropTag != PR_ENTRYID) {
        FreeRowSet(prws);
        return MAPI_E_NOT_FOUND;
    }
    const SBinary& bin = prws->aRow[0].lpProps[0].Value.bin;
    // The identifier lies inside the row set, so it is copied before the set is freed.
    hr = CopyEntryID(bin.cb, bin.lpb, ppEntryID);
    if (SUCCEEDED(hr))
        *pcb = bin.cb;
    FreeRowSet(prws);
    return hr;
}

// Keeps the list box selection, m_iRowSel and the stored identifier in step. An index without a
// row, such as LB_ERR, leaves no identifier, and GetSelEntryID then returns hrNoRow.
void CHierarchyView::SelectRow(int nIndex)
{
    FreeSelEntryID();
    if (GetCurSel() != nIndex)
        SetCurSel(nIndex);
    m_iRowSel = nIndex;
    HRESULT hr = GetRowEntryID(nIndex, &m_cbEntryIDSel, &m_lpEntryIDSel, PR_ENTRYID);
    if (FAILED(hr)) {
        TraceMapiResult("GetRowEntryID", hr);
        m_lpEntryIDSel = nullptr;
        m_cbEntryIDSel = 0;
    }
}

HRESULT CHierarchyView::GetSelEntryID(ULONG* pcb, LPENTRYID* ppEntryID, ULONG* pulObjType)
{
    const int iCur = GetCurSel();
    // The list box can change its selection without SelectRow, so the stored row is brought up to
    // date first.
    if (iCur != m_iRowSel)
        SelectRow(iCur);
    if (!m_lpEntryIDSel)
        return hrNoRow;
    // The caller gets its own copy to free; the stored one goes with the next selection.
    HRESULT hr = CopyEntryID(m_cbEntryIDSel, m_lpEntryIDSel, ppEntryID);
    if (FAILED(hr))
        return hr;
    *pcb = m_cbEntryIDSel;
    if (pulObjType) {
        const STableDescriptor* pTD = LevelOf(m_iRowSel);
        *pulObjType = pTD ? pTD->m_ulObjType : 0;
    }
    return S_OK;
}

// Searches the open tables in slot order and then looks for the item showing that table row. A row
// that is in a table but not in the list does not count.
HRESULT CHierarchyView::FindRowEntryID(ULONG cbEntryID, LPENTRYID lpEntryID, int* pnIndex)
{
    SEntryIDRestriction restrict(cbEntryID, reinterpret_cast<LPBYTE>(lpEntryID));
    for (int nSlot = 0; nSlot < m_aptdTables.GetSize(); ++nSlot) {
        STableDescriptor* pTD = GetLevel(nSlot);
        ULONG ulRow = 0;
        if (!pTD || !FindRowIndex(pTD->m_ptbl, & restrict.res, &ulRow))
            continue;
        const DWORD dwWanted = HvItemData(nSlot, ulRow);
        for (int i = 0; i < GetCount(); ++i) {
            // The expanded flag is masked out so that open and closed rows both match.
            if ((ItemData(i) & ~hvExpanded) == dwWanted) {
                *pnIndex = i;
                return S_OK;
            }
        }
    }
    return MAPI_E_NOT_FOUND;
}

int CHierarchyView::IndexFromPoint(CPoint pt) const
{
    // Rows share one height: with top index 10, height 16 and y 50, the index is 10 + 3 = 13. The
    // sign test is needed because a small negative y also divides to 0.
    const int nIndex = GetTopIndex() + pt.y / m_cyRow;
    return (pt.y >= 0 && nIndex >= 0 && nIndex < GetCount()) ? nIndex : -1;
}

// ---- Font, drawing ----

LRESULT CHierarchyView::OnSetFont(WPARAM wParam, LPARAM lParam)
{
    // The font is borrowed from the sender and kept for DrawItem, so it must outlive its use here.
    m_hFont = reinterpret_cast<HFONT>(wParam);
    RecalcRowHeight();
    if (LOWORD(lParam))
        Invalidate(TRUE);
    return 0;
}

void CHierarchyView::RecalcRowHeight()
{
    CClientDC dc(this);
    HGDIOBJ hOld = m_hFont ? ::SelectObject(dc.m_hDC, m_hFont) : nullptr;
    TEXTMETRIC tm {};
    VERIFY(::GetTextMetrics(dc.m_hDC, &tm));
    if (hOld)
        ::SelectObject(dc.m_hDC, hOld);
    // A row is at least as high as an image: a 13 pixel font gives 16, a 20 pixel font gives 20.
    const int cy = std::max<int>(tm.tmHeight, kImage);
    if (cy != m_cyRow) {
        m_cyRow = cy;
        SetItemHeight(0, UINT(cy));
    }
}

void CHierarchyView::MeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
    lpMIS->itemHeight = UINT(m_cyRow);
}

int CHierarchyView::CompareItem(LPCOMPAREITEMSTRUCT)
{
    // Items are inserted by position, so a request to compare them means the list box was created
    // with a sorting style.
    ASSERT(FALSE);
    return 0;
}

void CHierarchyView::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    // An empty list box that has the focus asks for drawing with this item number.
    if (lpDIS->itemID == UINT(-1))
        return;
    const DWORD dwData = DWORD(lpDIS->itemData);
    const int nSlot = HvSlot(dwData);
    const STableDescriptor* pTD = nSlot < m_aptdTables.GetSize() ? GetLevel(nSlot) : nullptr;
    if (!pTD)
        return;
    DbgTrace(tagHierView, "Draw Hierarchy row (%d,%ld) %s%s%s(%s%s)\n", nSlot, LONG(HvRow(dwData)),
        (lpDIS->itemAction & ODA_DRAWENTIRE) ? "DRAWENTIRE " : "",
        (lpDIS->itemAction & ODA_FOCUS) ? "FOCUS " : "", (lpDIS->itemAction & ODA_SELECT) ? "SELECT " : "",
        (lpDIS->itemState & ODS_FOCUS) ? "FOCUS " : "", (lpDIS->itemState & ODS_SELECTED) ? "SELECTED " : "");
    // Rows are read from the table at drawing time, so a failed read leaves the item undrawn.
    if (FAILED(pTD->m_ptbl->SeekRow(BOOKMARK_BEGINNING, LONG(HvRow(dwData)), nullptr))) {
        DbgTrace(tagHierView, "Table seek failed\n");
        return;
    }
    LPSRowSet prws = nullptr;
    if (FAILED(pTD->m_ptbl->QueryRows(1, TBL_NOADVANCE, &prws))) {
        DbgTrace(tagHierView, "Table QueryRows failed\n");
        return;
    }
    if (prws->cRows == 0 || prws->aRow[0].cValues == 0) {
        DbgTrace(tagHierView, "CTableView::DrawItem: Warning - no data in item\n");
        FreeRowSet(prws);
        return;
    }
    const SRow& row = prws->aRow[0];
    // A missing name arrives as an error value with another type, and an empty string is drawn for
    // it.
    const char* pszName = row.cValues > 2 && PROP_TYPE(row.lpProps[2].ulPropTag) == PT_STRING8
        ? row.lpProps[2].Value.lpszA
        : "";
    const bool fSubfolders
        = row.cValues > 1 && row.lpProps[1].ulPropTag == PR_SUBFOLDERS && row.lpProps[1].Value.b;

    HDC hdc = lpDIS->hDC;
    HGDIOBJ hOldFont = m_hFont ? ::SelectObject(hdc, m_hFont) : nullptr;
    const RECT& rc = lpDIS->rcItem;
    // At depth 2 the outline box starts at 2 * 16 + 4 = 36, the icon at 52, the text background at
    // 72 and the text at 76.
    const int x0 = pTD->m_nDepth * kImage + kOutlineLeft;
    // Images are centered in taller rows: a height of 20 puts them 2 pixels down.
    const int dy = (m_cyRow - kImage) / 2;
    // The indent is erased together with the box area, since a row without subfolders draws no box
    // over an old one.
    RECT rcIndent { 0, rc.top, x0 + kImage, rc.bottom };
    ::SetBkColor(hdc, ::GetSysColor(COLOR_WINDOW));
    ::ExtTextOut(hdc, 0, rc.top, ETO_OPAQUE, &rcIndent, "", 0, nullptr);

    HDC hdcMem = ::CreateCompatibleDC(hdc);
    // The bitmaps are strips of 16 pixel images and nImage picks one, so image 2 begins at x 32. A
    // bitmap that is not loaded is skipped.
    auto blit = [&](CBitmap* pbm, int nImage, int x) {
        if (!pbm || !pbm->m_hObject)
            return;
        HGDIOBJ hOldBm = ::SelectObject(hdcMem, pbm->m_hObject);
        ::BitBlt(hdc, x, rc.top + dy, kImage, kImage, hdcMem, nImage * kImage, 0, SRCCOPY);
        ::SelectObject(hdcMem, hOldBm);
    };
    const bool fExpanded = (dwData & hvExpanded) != 0;
    if (fSubfolders)
        blit(m_pbmOutline, fExpanded ? 1 : 0, x0);
    const bool fSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    ::SetBkColor(hdc, ::GetSysColor(fSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetTextColor(hdc, ::GetSysColor(fSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // Image 2 marks a store, 1 the selected row and 0 any other.
    blit(m_pbmIcons, pTD->m_ulObjType == MAPI_STORE ? 2 : (fSelected ? 1 : 0), x0 + kImage);
    ::DeleteDC(hdcMem);

    RECT rcText { x0 + 36, rc.top, rc.right, rc.bottom };
    ::ExtTextOut(hdc, x0 + 40, rc.top, ETO_OPAQUE | ETO_CLIPPED, &rcText, pszName, UINT(std::strlen(pszName)),
        nullptr);
    // The focus frame comes after the text, whose opaque background would cover it.
    if (lpDIS->itemState & ODS_FOCUS)
        ::DrawFocusRect(hdc, &rcText);
    if (hOldFont)
        ::SelectObject(hdc, hOldFont);
    // pszName points into the row set, so it is freed after the last drawing.
    FreeRowSet(prws);
}

// ---- Keys and mouse ----

void CHierarchyView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const int iCur = GetCurSel();
    if (iCur != LB_ERR) {
        switch (nChar) {
        // Tab reaches this window because OnGetDlgCode claims all keys; it is passed on so that
        // the parent can move the focus.
        case 9:
            if (CWnd* pParent = GetParent())
                pParent->SendMessage(WM_CHAR, nChar, MAKELPARAM(nRepCnt, nFlags));
            break;
        case 13:
            if (!ToggleRow(iCur)) {
                DbgTrace(tagHierView, "ToggleRow(%d) failed\n", iCur);
                ::MessageBeep(MB_ICONHAND);
            }
            break;
        case '+':
            if (!ExpandRow(iCur)) {
                DbgTrace(tagHierView, "ExpandRow(%d) failed\n", iCur);
                ::MessageBeep(MB_ICONHAND);
            }
            break;
        case '-':
            CollapseRow(iCur);
            break;
        default:
            break;
        }
    }
    Default();
}

void CHierarchyView::OnKeyDown(UINT, UINT, UINT)
{
    // The list box handles the key first, so the row recorded below is the one it moved to.
    Default();
    if (GetCurSel() != LB_ERR)
        SelectRow(GetCurSel());
}

UINT CHierarchyView::OnGetDlgCode()
{
    // Otherwise a dialog would take Enter and Tab before OnChar sees them.
    return UINT(Default()) | DLGC_WANTALLKEYS;
}

void CHierarchyView::OnLButtonDown(UINT, CPoint point)
{
    Default();
    const int nIndex = IndexFromPoint(point);
    if (const STableDescriptor* pTD = nIndex >= 0 ? LevelOf(nIndex) : nullptr) {
        const int xBox = pTD->m_nDepth * kImage + kOutlineLeft;
        // At depth 1 the box covers x 20 to 35. Toggling changes only the rows below nIndex, so
        // the index from before stays right.
        if (point.x >= xBox && point.x < xBox + kImage)
            ToggleRow(nIndex);
    }
    if (GetCurSel() != LB_ERR)
        SelectRow(GetCurSel());
}

void CHierarchyView::OnLButtonDblClk(UINT, CPoint point)
{
    Default();
    const int nIndex = IndexFromPoint(point);
    if (const STableDescriptor* pTD = nIndex >= 0 ? LevelOf(nIndex) : nullptr) {
        const int xBox = pTD->m_nDepth * kImage + kOutlineLeft;
        // A double click on the box is left out because its first press has already toggled the
        // row in OnLButtonDown.
        if (point.x < xBox || point.x >= xBox + kImage)
            ToggleRow(nIndex);
    }
}
