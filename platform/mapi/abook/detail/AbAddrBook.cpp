// The address book of a session: root container, entry routing, resolution and dialogs.
#include "mapi/abook/detail/AbAddrBook.h"

#include "mapi/abook/OneOff.h"
#include "mapi/abook/detail/AbObjects.h"
#include "mapi/abook/detail/AddressSyntax.h"
#include "mapi/abook/detail/AdrListResolve.h"
#include "mapi/abook/detail/DirectoryProvider.h"
#include "mapi/abook/detail/PabProvider.h"
#include "mapi/abook/detail/PropConvert.h"

namespace tlv::mapi::abook {

namespace {

// The root container: no entries of its own; its hierarchy lists every provider's containers.
class CAbRootContainer : public CAbContainerBase<IABContainer> {
public:
    // Takes its own copy of the provider pointers, so an opened root container does not depend on
    // the address book object that made it.
    static HRESULT Create(std::vector<std::shared_ptr<CAbProvider>> providers, IABContainer** lppOut)
    {
        auto* p = new CAbRootContainer;
        p->m_providers = std::move(providers);
        auto id = RootEntryId();
        // The root's identifier serves as both entry id and record key. The numbers are stored as
        // int64_t, the alternative in which SPabProp keeps PT_LONG values.
        std::vector<SPabProp> props = { { PR_ENTRYID, id }, { PR_RECORD_KEY, id },
            { PR_OBJECT_TYPE, std::int64_t(MAPI_ABCONT) }, { PR_DISPLAY_NAME, std::string() },
            { PR_CONTAINER_FLAGS, std::int64_t(AB_SUBCONTAINERS | AB_UNMODIFIABLE) },
            { PR_DISPLAY_TYPE, std::int64_t(DT_NOT_SPECIFIC) } };
        return detail::LoadAndHandOut(p, props, false, lppOut);
    }

    STDMETHODIMP GetContentsTable(ULONG, LPMAPITABLE* lppTable) override
    {
        if (!lppTable)
            return MAPI_E_INVALID_PARAMETER;
        // The root has no entries, so callers get a table with the contents columns and no rows
        // instead of an error.
        return mapi::HrCreateTable(std::make_shared<mapi::MemoryRowSource>(ContentsColumns()), lppTable);
    }

    // One row per top container of each provider, in provider order; CONVENIENT_DEPTH adds the
    // subcontainers after their parents with their PR_DEPTH.
    STDMETHODIMP GetHierarchyTable(ULONG ulFlags, LPMAPITABLE* lppTable) override
    {
        if (!lppTable)
            return MAPI_E_INVALID_PARAMETER;
        auto source = std::make_shared<mapi::MemoryRowSource>(HierarchyColumns());
        for (const auto& provider : m_providers) {
            std::vector<SAbContainerRow> rows;
            // Without CONVENIENT_DEPTH the provider is asked for its top containers alone; the
            // order in which it returns rows is the order of the table.
            provider->TopContainers(rows, (ulFlags & CONVENIENT_DEPTH) != 0);
            for (const SAbContainerRow& r : rows) {
                std::vector<SPabProp> props = { { PR_ENTRYID, r.entryId },
                    { PR_DISPLAY_NAME, r.strDisplayName },
                    { PR_CONTAINER_FLAGS, std::int64_t(r.ulContainerFlags) },
                    { PR_DEPTH, std::int64_t(r.ulDepth) }, { PR_OBJECT_TYPE, std::int64_t(MAPI_ABCONT) },
                    { PR_DISPLAY_TYPE, std::int64_t(r.ulDisplayType) } };
                if (HRESULT hr = detail::AddRow(*source, props); FAILED(hr))
                    return hr;
            }
        }
        return mapi::HrCreateTable(source, lppTable);
    }

private:
    // Shared ownership: the providers stay alive while this container is open, even after the
    // address book has been released.
    std::vector<std::shared_ptr<CAbProvider>> m_providers;
};

// A row set with one row per item, holding the values valuesOf(item) gives.
template<typename Items, typename ValuesOf>
HRESULT RowsOf(const Items& items, ValuesOf valuesOf, LPSRowSet* lppRows)
{
    LPVOID pv = nullptr;
    // Room for at least one row is allocated, so an empty item list still gives a complete
    // SRowSet, with cRows 0.
    if (SCODE sc = MAPIAllocateBuffer(static_cast<ULONG>(CbNewSRowSet(items.size() ? items.size() : 1)), &pv);
        FAILED(sc))
        return sc;
    auto* rows = static_cast<LPSRowSet>(pv);
    // cRows counts finished rows only and grows after a row's properties are in place. If the
    // third item fails, cRows is 2, and FreeProws releases those two rows and the set without
    // reading the unfinished one.
    rows->cRows = 0;
    for (const auto& item : items) {
        SRow& row = rows->aRow[rows->cRows];
        row.ulAdrEntryPad = 0;
        if (HRESULT hr = detail::DupProps(valuesOf(item), &row.cValues, &row.lpProps); FAILED(hr)) {
            FreeProws(rows);
            return hr;
        }
        ++rows->cRows;
    }
    *lppRows = rows;
    return S_OK;
}

// The candidates handed to the resolution dialog, as the values a recipient would receive.
HRESULT CandidateRows(
    const std::vector<SResolveCandidate>& all, const std::vector<std::size_t>& which, LPSRowSet* lppRows)
{
    // The numbers in `which` are indexes into `all`, so both must come from the same resolution:
    // the candidate vector given to ResolveText and the outcome it returned.
    return RowsOf(
        which, [&](std::size_t i) { return RecipientValues(all[i]); }, lppRows);
}

// Finds the provider whose uid is in the entry identifier, opens the entry there and reads its
// recipient values. An identifier without a uid, a provider that is unknown or already gone, and
// an entry that will not open all give an empty vector, so the caller cannot tell these cases
// apart.
std::vector<SPabProp> LookUpPeer(
    const std::vector<std::weak_ptr<CAbProvider>>& providers, const std::uint8_t* pb, std::size_t cb)
{
    Uid uid;
    if (!EntryIdUid(pb, cb, uid))
        return {};
    for (const auto& weak : providers) {
        // The locked pointer keeps the provider alive until the entry has been opened, read and
        // released.
        auto provider = weak.lock();
        if (!provider || provider->uid() != uid)
            continue;
        // OpenEntry takes a non-const identifier, so it gets a copy instead of the caller's const
        // bytes.
        std::vector<std::uint8_t> id(pb, pb + cb);
        ULONG ulType = 0;
        LPUNKNOWN lpUnk = nullptr;
        // Asking for IID_IMAPIProp is what makes the cast of lpUnk below valid; the two must
        // change together.
        if (FAILED(provider->OpenEntry(static_cast<ULONG>(cb), reinterpret_cast<LPENTRYID>(id.data()),
                &IID_IMAPIProp, 0, &ulType, &lpUnk)))
            return {};
        auto out = RecipientValuesOf(reinterpret_cast<IMAPIProp*>(lpUnk));
        lpUnk->Release();
        return out;
    }
    return {};
}

} // namespace

// Wires the providers to one another before handing them to the new object. The order matters: the
// weak pointers and the lookup are set up from `providers`, which is empty once it has been moved
// into the object.
HRESULT CAbAddrBook::Create(std::vector<std::shared_ptr<CAbProvider>> providers, LPADRBOOK* lppAdrBook)
{
    if (!lppAdrBook)
        return MAPI_E_INVALID_PARAMETER;
    // Each provider shows the others' entries through a lookup that holds them weakly.
    std::vector<std::weak_ptr<CAbProvider>> weak(providers.begin(), providers.end());
    // The lambda holds its own copy of the weak pointers. Shared ones would form a cycle, as each
    // provider would hold a lookup that owns the providers, and none of them would ever be
    // destroyed.
    PeerLookup lookup = [weak](const std::uint8_t* pb, std::size_t cb) { return LookUpPeer(weak, pb, cb); };
    for (const auto& provider : providers)
        provider->SetPeerLookup(lookup);
    auto* p = new CAbAddrBook;
    p->m_providers = std::move(providers);
    p->Bag().Clear();
    p->SetWritable(false);
    *lppAdrBook = p;
    return S_OK;
}

bool CAbAddrBook::SupportsInterface(REFIID riid) const
{
    return IsEqualIID(riid, IID_IAddrBook) || MAPIPropT<IAddrBook>::SupportsInterface(riid);
}

// The pointer is borrowed from m_providers and must not outlive this object. Null means that the
// identifier carries no uid or that no provider here has it; if two had the same uid, the earlier
// one would answer.
CAbProvider* CAbAddrBook::ProviderOf(ULONG cbEntryID, const ENTRYID* lpEntryID) const
{
    Uid uid;
    if (!EntryIdUid(detail::Bytes(lpEntryID), cbEntryID, uid))
        return nullptr;
    for (const auto& p : m_providers)
        if (p->uid() == uid)
            return p.get();
    return nullptr;
}

// Tries the kinds of identifier in a fixed order: root, one-off, then the provider named by the
// uid. The address book builds the first two itself; an entry of a provider is opened by that
// provider, which also handles the requested interface and flags.
HRESULT CAbAddrBook::OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
    ULONG* lpulObjType, LPUNKNOWN* lppUnk)
{
    if (!lpulObjType || !lppUnk)
        return MAPI_E_INVALID_PARAMETER;
    *lppUnk = nullptr;
    const auto* pb = detail::Bytes(lpEntryID);
    // An empty identifier means the root container, so this test has to come before the null and
    // size check below, which would reject it.
    if (cbEntryID == 0 || IsRootEntryId(pb, cbEntryID)) {
        IABContainer* lpRoot = nullptr;
        if (HRESULT hr = CAbRootContainer::Create(m_providers, &lpRoot); FAILED(hr))
            return hr;
        *lpulObjType = MAPI_ABCONT;
        // The reference from Create is dropped whether or not HandOut succeeds; if it fails, its
        // error is returned and the root container is not leaked.
        HRESULT hr = HandOut(lpRoot, lpInterface, lppUnk);
        lpRoot->Release();
        return hr;
    }
    // Null or too short for the entry identifier header is MAPI_E_INVALID_ENTRYID; long enough but
    // belonging to no provider is MAPI_E_UNKNOWN_ENTRYID further down.
    if (!lpEntryID || cbEntryID < mapi::kEntryIdHeaderSize)
        return MAPI_E_INVALID_ENTRYID;
    if (IsOneOffEntryId(pb, cbEntryID)) {
        LPUNKNOWN lpObj = nullptr;
        if (HRESULT hr = OpenOneOffEntry(cbEntryID, lpEntryID, lpulObjType, &lpObj); FAILED(hr))
            return hr;
        HRESULT hr = HandOut(lpObj, lpInterface, lppUnk);
        lpObj->Release();
        return hr;
    }
    CAbProvider* provider = ProviderOf(cbEntryID, lpEntryID);
    if (!provider)
        return MAPI_E_UNKNOWN_ENTRYID;
    return provider->OpenEntry(cbEntryID, lpEntryID, lpInterface, ulFlags, lpulObjType, lppUnk);
}

HRESULT CAbAddrBook::CompareEntryIDs(
    ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2, ULONG, ULONG* lpulResult)
{
    return CompareAbEntryIds(cbEntryID1, lpEntryID1, cbEntryID2, lpEntryID2, lpulResult);
}

HRESULT CAbAddrBook::CreateOneOff(LPCSTR lpszName, LPCSTR lpszAdrType, LPCSTR lpszAddress, ULONG ulFlags,
    ULONG* lpcbEntryID, LPENTRYID* lppEntryID)
{
    // The display name may be null and is then stored as empty; type and address are required.
    // MAPI_UNICODE is refused because the strings are read as 8-bit text.
    if (!lpszAdrType || !lpszAddress || !lpcbEntryID || !lppEntryID || (ulFlags & MAPI_UNICODE))
        return MAPI_E_INVALID_PARAMETER;
    if (!IsValidAddressForType(lpszAdrType, lpszAddress))
        return MAPI_E_INVALID_PARAMETER;
    std::vector<std::uint8_t> id;
    // The address is checked against the type as the caller wrote it, but the identifier stores
    // the normalized type.
    if (!EncodeOneOffEntryId({ lpszName ? lpszName : "", NormalizeAddrType(lpszAdrType), lpszAddress }, id))
        return MAPI_E_INVALID_PARAMETER;
    return detail::DupEntryId(id, lpcbEntryID, lppEntryID);
}

HRESULT CAbAddrBook::NewEntry(ULONG_PTR ulUIParam, ULONG ulFlags, ULONG cbEIDContainer,
    LPENTRYID lpEIDContainer, ULONG cbEIDNewEntryTpl, LPENTRYID lpEIDNewEntryTpl, ULONG* lpcbEIDNewEntry,
    LPENTRYID* lppEIDNewEntry)
{
    // The dialogs are functions registered elsewhere. While none is set, this method, Address and
    // Details answer MAPI_E_NO_SUPPORT; otherwise they pass their arguments on unchanged, with
    // this address book in front.
    const auto& fn = mapi::GetAddressBookDialogs().newEntry;
    if (!fn)
        return MAPI_E_NO_SUPPORT;
    return fn(this, ulUIParam, ulFlags, cbEIDContainer, lpEIDContainer, cbEIDNewEntryTpl, lpEIDNewEntryTpl,
        lpcbEIDNewEntry, lppEIDNewEntry);
}

HRESULT CAbAddrBook::Address(ULONG_PTR* lpulUIParam, LPADRPARM lpAdrParms, LPADRLIST* lppAdrList)
{
    const auto& fn = mapi::GetAddressBookDialogs().address;
    if (!fn)
        return MAPI_E_NO_SUPPORT;
    return fn(this, lpulUIParam, lpAdrParms, lppAdrList);
}

HRESULT CAbAddrBook::Details(ULONG_PTR* lpulUIParam, LPFNDISMISS lpfnDismiss, LPVOID lpvDismissContext,
    ULONG cbEntryID, LPENTRYID lpEntryID, LPFNBUTTON lpfButtonCallback, LPVOID lpvButtonContext,
    LPCSTR lpszButtonText, ULONG ulFlags)
{
    const auto& fn = mapi::GetAddressBookDialogs().details;
    if (!fn)
        return MAPI_E_NO_SUPPORT;
    return fn(this, lpulUIParam, lpfnDismiss, lpvDismissContext, cbEntryID, lpEntryID, lpfButtonCallback,
        lpvButtonContext, lpszButtonText, ulFlags);
}

// Appends the containers that can hold recipients, in provider order. ResolveName asks them in
// this order, so it also sets the order of the candidates.
void CAbAddrBook::SearchPath(std::vector<SAbContainerRow>& out) const
{
    for (const auto& p : m_providers) {
        std::vector<SAbContainerRow> rows;
        // Subcontainers are requested too and each row is judged by its own flags: a parent
        // without AB_RECIPIENTS is left out while its child with the flag is kept.
        p->TopContainers(rows, true);
        for (SAbContainerRow& r : rows)
            if (r.ulContainerFlags & AB_RECIPIENTS)
                out.push_back(std::move(r));
    }
}

HRESULT CAbAddrBook::GetSearchPath(ULONG, LPSRowSet* lppSearchPath)
{
    if (!lppSearchPath)
        return MAPI_E_INVALID_PARAMETER;
    std::vector<SAbContainerRow> path;
    SearchPath(path);
    // An empty search path is not an error: the caller gets a row set with cRows 0 and S_OK.
    return RowsOf(
        path,
        [](const SAbContainerRow& r) {
            return std::vector<SPabProp> { { PR_ENTRYID, r.entryId }, { PR_DISPLAY_NAME, r.strDisplayName } };
        },
        lppSearchPath);
}

HRESULT CAbAddrBook::GetPAB(ULONG* lpcbEntryID, LPENTRYID* lppEntryID)
{
    // The personal book is recognized by its class; with several of them, the first in provider
    // order is returned.
    for (const auto& p : m_providers)
        if (auto* pab = dynamic_cast<CPabProvider*>(p.get()))
            return detail::DupEntryId(pab->RootContainerEntryId(), lpcbEntryID, lppEntryID);
    return MAPI_E_NOT_FOUND;
}

HRESULT CAbAddrBook::GetDefaultDir(ULONG* lpcbEntryID, LPENTRYID* lppEntryID)
{
    for (const auto& p : m_providers)
        if (auto* dir = dynamic_cast<CDirectoryProvider*>(p.get()))
            return detail::DupEntryId(dir->ContainerEntryId(), lpcbEntryID, lppEntryID);
    // Without a directory provider the personal book is the default, so MAPI_E_NOT_FOUND comes
    // back only when neither exists.
    return GetPAB(lpcbEntryID, lppEntryID);
}

// Works in two stages: it first prepares one step per search-path container, then goes through the
// unresolved entries, matching each name and, if allowed, asking the user. Entries are changed in
// place as they are resolved, so those already done keep their values when a later one fails.
HRESULT CAbAddrBook::ResolveName(
    ULONG_PTR ulUIParam, ULONG ulFlags, LPCSTR lpszNewEntryTitle, LPADRLIST lpAdrList)
{
    if (!lpAdrList)
        return MAPI_E_INVALID_PARAMETER;
    std::vector<SAbContainerRow> path;
    SearchPath(path);
    // Containers that list their entries are read once; those that search by name (a directory
    // server) are asked per name, in search-path order all the same.
    struct SStep {
        // Points into `path`, which must therefore stay unchanged for as long as the steps are
        // used.
        const SAbContainerRow* container = nullptr;
        CAbProvider* byName = nullptr;
        std::vector<SResolveCandidate> listed;
    };
    std::vector<SStep> steps;
    bool fByName = false;
    for (const SAbContainerRow& c : path) {
        SStep step { &c, nullptr, {} };
        // Looks for the provider that serves this container. One that resolves by name is
        // recognized by its uid alone and is not queried yet; any other shows that the container
        // is its own by delivering the candidates.
        for (const auto& p : m_providers) {
            if (p->ResolvesByName()) {
                Uid uid;
                if (EntryIdUid(c.entryId.data(), c.entryId.size(), uid) && uid == p->uid()) {
                    step.byName = p.get();
                    fByName = true;
                    break;
                }
            } else if (SUCCEEDED(p->ContainerCandidates(c.entryId.data(), c.entryId.size(), step.listed))) {
                break;
            }
        }
        steps.push_back(std::move(step));
    }
    // One flat list for the case where no container is searched by name, so it need not be rebuilt
    // for each entry. The candidates are copied, not moved, because candidatesFor reads
    // step.listed as well.
    std::vector<SResolveCandidate> listed;
    for (SStep& step : steps)
        for (SResolveCandidate& c : step.listed)
            listed.push_back(c);
    std::string strUnanswered;
    auto candidatesFor = [&](const char* name, std::vector<SResolveCandidate>& out) {
        out.clear();
        for (const SStep& step : steps) {
            if (!step.byName) {
                out.insert(out.end(), step.listed.begin(), step.listed.end());
                continue;
            }
            const auto& id = step.container->entryId;
            // The query stands first in the condition so that it runs for every name even after a
            // failure; with the operands swapped, one failure would silence later lookups. Only
            // the first error text is kept, and the other containers still contribute.
            if (FAILED(step.byName->NameCandidates(id.data(), id.size(), name, out))
                && strUnanswered.empty()) {
                strUnanswered = step.byName->ErrorText();
                mapi::Diagnostic("Address book: " + strUnanswered);
            }
        }
    };
    std::vector<SResolveCandidate> perName;
    const auto& dialog = mapi::GetAddressBookDialogs().resolveName;
    // Both are needed: the caller's permission and a registered dialog. Otherwise unresolved names
    // are only reported through the return value.
    const bool fDialog = (ulFlags & MAPI_DIALOG) && dialog;
    bool fAmbiguous = false, fUnknown = false;
    for (ULONG i = 0; i < lpAdrList->cEntries; ++i) {
        ADRENTRY& entry = lpAdrList->aEntries[i];
        if (AdrEntryResolved(entry))
            continue;
        const char* name = AdrEntryName(entry);
        if (fByName && name)
            candidatesFor(name, perName);
        // The indexes in out.aiCandidates refer to this very vector, so the dialog rows below must
        // be built from it too.
        const std::vector<SResolveCandidate>& candidates = fByName ? perName : listed;
        SResolveOutcome out = name ? ResolveText(name, candidates) : SResolveOutcome {};
        if (out.status == ResolveStatus::Resolved) {
            if (HRESULT hr = MergeIntoAdrEntry(entry, out.props); FAILED(hr))
                return hr;
            continue;
        }
        if (fDialog) {
            LPSRowSet lpRows = nullptr;
            if (HRESULT hr = CandidateRows(candidates, out.aiCandidates, &lpRows); FAILED(hr))
                return hr;
            ULONG cValues = 0;
            LPSPropValue lpProps = nullptr;
            HRESULT hr = dialog(this, ulUIParam, lpszNewEntryTitle, entry, lpRows, &cValues, &lpProps);
            // The rows belong to this function and are freed before the dialog's result is looked
            // at, so no return below can leak them.
            FreeProws(lpRows);
            // Cancelling ends the whole call, not just this entry. Any other dialog failure leaves
            // the entry unresolved and the loop goes on.
            if (hr == MAPI_E_USER_CANCEL)
                return hr;
            if (SUCCEEDED(hr) && lpProps) {
                hr = MergeIntoAdrEntry(entry, cValues, lpProps);
                // Freed before the merge result is tested, so that the error return does not leak
                // the dialog's properties.
                MAPIFreeBuffer(lpProps);
                if (FAILED(hr))
                    return hr;
                // A successful dialog does not prove that the entry is resolved, so it is tested
                // again; if it is still open, it counts as ambiguous or unknown according to the
                // earlier text match.
                if (AdrEntryResolved(entry))
                    continue;
            }
        }
        (out.status == ResolveStatus::Ambiguous ? fAmbiguous : fUnknown) = true;
    }
    // A container that could not be asked is recorded even when all names were resolved; the error
    // is then stored with S_OK, and the text tells the caller that the search was incomplete.
    if (!strUnanswered.empty())
        SetLastError(fAmbiguous ? MAPI_E_AMBIGUOUS_RECIP
                : fUnknown      ? MAPI_E_NOT_FOUND
                                : S_OK,
            strUnanswered + " Names were looked up without it.");
    // Ambiguity outranks an unknown name: with one ambiguous and two unknown entries the result is
    // MAPI_E_AMBIGUOUS_RECIP.
    if (fAmbiguous)
        return MAPI_E_AMBIGUOUS_RECIP;
    return fUnknown ? MAPI_E_NOT_FOUND : S_OK;
}

} // namespace tlv::mapi::abook
