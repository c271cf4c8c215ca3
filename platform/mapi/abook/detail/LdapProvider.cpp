// The LDAP provider's container, distribution lists and mail users.
#include "mapi/abook/detail/LdapProvider.h"

#include "mapi/abook/detail/AbObjects.h"
#include "mapi/abook/detail/AdrListResolve.h"
#include "mapi/abook/detail/PropConvert.h"

namespace tlv::mapi::abook {

namespace {

// The directory's container: read-only; opening its contents table starts the listing.
class CLdapContainer : public CAbContainerBase<IABContainer> {
public:
    // The properties are taken through p->m_directory because the parameter is empty after the
    // move. The false makes the object read-only.
    static HRESULT Create(std::shared_ptr<CLdapDirectory> directory, CLdapContainer** lppOut)
    {
        auto* p = new CLdapContainer;
        p->m_directory = std::move(directory);
        return detail::LoadAndHandOut(p, p->m_directory->containerProps(), false, lppOut);
    }

    // The table starts with what the cache holds and grows as pages arrive (TABLE_CHANGED).
    STDMETHODIMP GetContentsTable(ULONG, LPMAPITABLE* lppTable) override
    {
        if (!lppTable)
            return MAPI_E_INVALID_PARAMETER;
        // The directory object is itself the row source of the table, so the listing is started
        // and pumped once before the table is made; rows that come later arrive through further
        // pumping.
        m_directory->StartListing();
        m_directory->Pump();
        // A failed listing does not fail the call: its text is left for GetLastError, and the
        // table still opens over the rows the directory holds.
        if (m_directory->listing() == LdapListing::Failed)
            SetLastError(S_OK, m_directory->LastError());
        return mapi::HrCreateTable(m_directory, lppTable);
    }

    // Runs one directory search per open name, passing the same vector each time, and then matches
    // the whole list once in ResolveFlagged.
    STDMETHODIMP ResolveNames(LPSPropTagArray, ULONG, LPADRLIST lpAdrList, LPFlagList lpFlagList) override
    {
        // The two lists are parallel: ulFlag[i] belongs to aEntries[i], so their counts must agree
        // before either is indexed.
        if (!lpAdrList || !lpFlagList || lpFlagList->cFlags != lpAdrList->cEntries)
            return MAPI_E_INVALID_PARAMETER;
        std::vector<SResolveCandidate> candidates;
        for (ULONG i = 0; i < lpAdrList->cEntries; ++i) {
            const char* name = AdrEntryName(lpAdrList->aEntries[i]);
            // Recipients already resolved, and those without a name, cost no search.
            if (lpFlagList->ulFlag[i] != MAPI_UNRESOLVED || !name)
                continue;
            // A failed search ends the call before ResolveFlagged runs, so no flag or recipient
            // has been changed at that point.
            if (HRESULT hr = m_directory->Candidates(name, candidates); FAILED(hr)) {
                SetLastError(hr, m_directory->LastError());
                return hr;
            }
        }
        return ResolveFlagged(candidates, lpAdrList, lpFlagList);
    }

private:
    std::shared_ptr<CLdapDirectory> m_directory;
};

// A group as a distribution list: its members are read from the directory when asked for.
class CLdapDistList : public CAbContainerBase<IDistList> {
public:
    static HRESULT Create(std::shared_ptr<CLdapDirectory> directory, SLdapEntry entry, IDistList** lppOut)
    {
        auto* p = new CLdapDistList;
        p->m_directory = std::move(directory);
        p->m_entry = std::move(entry);
        // Built from p->m_entry, not from the parameter, which the move above has emptied.
        return detail::LoadAndHandOut(p, LdapEntryProps(p->m_directory->uid(), p->m_entry), false, lppOut);
    }

    // The members, as a table fixed at the time of the call; members no longer in the directory
    // are left out.
    STDMETHODIMP GetContentsTable(ULONG, LPMAPITABLE* lppTable) override
    {
        if (!lppTable)
            return MAPI_E_INVALID_PARAMETER;
        std::vector<SLdapEntry> members;
        // The member DNs are those read when the list was opened, while the entries behind them
        // are read again on each call. A failed read fails the call and gives no partial table.
        if (HRESULT hr = m_directory->ReadEntries(m_entry.memberDns(), members); FAILED(hr)) {
            SetLastError(hr, m_directory->LastError());
            return hr;
        }
        auto source = std::make_shared<mapi::MemoryRowSource>(ContentsColumns());
        for (const SLdapEntry& m : members) {
            ULONG c = 0;
            LPSPropValue lp = nullptr;
            // DupProps allocates the row; the loop owns it and frees it once AddRow has taken the
            // values.
            if (HRESULT hr = detail::DupProps(LdapEntryProps(m_directory->uid(), m), &c, &lp); FAILED(hr))
                return hr;
            source->AddRow(c, lp);
            MAPIFreeBuffer(lp);
        }
        return mapi::HrCreateTable(source, lppTable);
    }

protected:
    // IDistList derives from IMAPIContainer, so a caller may ask for either; the remaining
    // interfaces are left to MAPIPropT.
    bool SupportsInterface(REFIID riid) const override
    {
        return IsEqualIID(riid, IID_IDistList) || IsEqualIID(riid, IID_IMAPIContainer)
            || mapi::MAPIPropT<IDistList>::SupportsInterface(riid);
    }

private:
    std::shared_ptr<CLdapDirectory> m_directory;
    SLdapEntry m_entry;
};

} // namespace

// The hook captures a weak pointer, so it does not keep the directory alive, and a pump after its
// end does nothing. It is made from the member, not the moved-from parameter, which requires
// m_directory to be declared before m_pumpHook.
CLdapProvider::CLdapProvider(std::shared_ptr<CLdapDirectory> directory)
    : m_directory(std::move(directory))
    , m_pumpHook([weak = std::weak_ptr(m_directory)] {
        if (auto directory = weak.lock())
            directory->Pump();
    })
{
}

void CLdapProvider::Logoff(ULONG)
{
    // Stops the pumping by this provider. Containers and lists still open hold the directory
    // themselves and stay usable.
    m_pumpHook.Reset();
}

const Uid& CLdapProvider::uid() const
{
    return m_directory->uid();
}

void CLdapProvider::TopContainers(std::vector<SAbContainerRow>& out, bool)
{
    // A directory has one container at depth 0 and no subcontainers, so the flag asking for all
    // levels changes nothing.
    out.push_back({ m_directory->containerId(), m_directory->settings().strName,
        AB_RECIPIENTS | AB_UNMODIFIABLE, DT_GLOBAL, 0 });
}

HRESULT CLdapProvider::ContainerCandidates(const std::uint8_t*, std::size_t, std::vector<SResolveCandidate>&)
{
    // Names are looked up on the server (NameCandidates); the directory is never read whole here.
    return MAPI_E_NOT_FOUND;
}

HRESULT CLdapProvider::NameCandidates(const std::uint8_t* pbContainer, std::size_t cbContainer,
    std::string_view strName, std::vector<SResolveCandidate>& out)
{
    SLdapRef ref;
    // The identifier must decode under this directory's uid and name its container; a person's or
    // a group's identifier is not a place to search.
    if (!DecodeLdapEntryId(uid(), pbContainer, cbContainer, ref) || ref.type != AbObject::Container)
        return MAPI_E_NOT_FOUND;
    return m_directory->Candidates(strName, out);
}

std::string CLdapProvider::ErrorText() const
{
    return m_directory->LastError();
}

// The type inside the identifier decides which object is made. A container needs no server read
// here; people and groups are read by their DN first, and the entry's own kind is then checked
// against the identifier.
HRESULT CLdapProvider::OpenOwnEntry(
    ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk)
{
    (void)ulFlags; // MAPI_MODIFY is accepted; the objects refuse every write
    SLdapRef ref;
    if (!DecodeLdapEntryId(uid(), detail::Bytes(lpEntryID), cbEntryID, ref))
        return MAPI_E_INVALID_ENTRYID;
    if (ref.type == AbObject::Container) {
        CLdapContainer* p = nullptr;
        if (HRESULT hr = CLdapContainer::Create(m_directory, &p); FAILED(hr))
            return hr;
        *lpulObjType = MAPI_ABCONT;
        *lppUnk = static_cast<IABContainer*>(p);
        return S_OK;
    }
    SLdapEntry entry;
    // The second argument is true just for list identifiers, since the member attributes are
    // needed when a group is opened and not for a person.
    if (HRESULT hr = m_directory->ReadEntry(ref.strDn, ref.type == AbObject::DistList, entry); FAILED(hr))
        return hr;
    if (entry.isGroup() != (ref.type == AbObject::DistList))
        return MAPI_E_NOT_FOUND; // the DN now names an entry of another kind
    if (ref.type == AbObject::DistList) {
        IDistList* p = nullptr;
        if (HRESULT hr = CLdapDistList::Create(m_directory, std::move(entry), &p); FAILED(hr))
            return hr;
        *lpulObjType = MAPI_DISTLIST;
        *lppUnk = p;
        return S_OK;
    }
    // A mail user gets finished property values and no link to the directory, so later changes on
    // the server do not show in an open object.
    CAbReadOnlyUser* p = nullptr;
    if (HRESULT hr = CAbReadOnlyUser::Create(LdapEntryProps(uid(), entry), &p); FAILED(hr))
        return hr;
    *lpulObjType = MAPI_MAILUSER;
    *lppUnk = static_cast<IMailUser*>(p);
    return S_OK;
}

} // namespace tlv::mapi::abook
