// The directory provider: its container, its contents table over the post office's mailboxes,
// its mail users and the pump that follows the post office.
#include "mapi/abook/detail/DirectoryProvider.h"

#include "mapi/abook/detail/AbObjects.h"
#include "mapi/abook/detail/AbProps.h"
#include "mapi/abook/detail/AdrListResolve.h"
#include "mapi/abook/detail/DirectorySnapshot.h"
#include "mapi/abook/detail/PropConvert.h"

#include <map>

namespace tlv::mapi::abook {

// The contents of the directory container: one row per mailbox, keyed by a number given to each
// mailbox name when it first appears.
class CDirectoryState : public mapi::RowSource {
public:
    CDirectoryState(std::shared_ptr<IMailboxSource> source, std::string strOwnMailbox)
        : m_source(std::move(source))
        , m_strOwnMailbox(std::move(strOwnMailbox))
    {
        m_uid = m_source->uid();
        m_snapshot.load(*m_source);
        for (const auto& [name, e] : m_snapshot.entries())
            KeyOf(name);
    }

    const Uid& uid() const { return m_uid; }
    const std::string& ownMailbox() const { return m_strOwnMailbox; }
    std::string containerName() const { return m_source->postOfficeName(); }
    const CDirectorySnapshot& snapshot() const { return m_snapshot; }
    std::vector<std::uint8_t> containerId() const
    {
        return EncodeDirEntryId(m_uid, { AbObject::Container, {} });
    }

    std::vector<SPabProp> containerProps() const
    {
        auto id = containerId();
        return { { PR_ENTRYID, id }, { PR_RECORD_KEY, id }, { PR_OBJECT_TYPE, std::int64_t(MAPI_ABCONT) },
            { PR_DISPLAY_NAME, containerName() },
            { PR_CONTAINER_FLAGS, std::int64_t(AB_RECIPIENTS | AB_UNMODIFIABLE) },
            { PR_DISPLAY_TYPE, std::int64_t(DT_GLOBAL) } };
    }

    void refresh()
    {
        CDirectorySnapshot next;
        if (!next.load(*m_source))
            return; // an unreadable post office keeps the last known list
        SDirChanges changes = next.changesSince(m_snapshot);
        m_snapshot = std::move(next);
        for (const std::string& name : changes.removed) {
            auto it = m_keys.find(name);
            if (it == m_keys.end())
                continue;
            mapi::RowKey key = it->second;
            m_names.erase(key);
            m_keys.erase(it);
            NotifyRowDeleted(key);
        }
        for (const std::string& name : changes.added)
            NotifyRowAdded(KeyOf(name));
        for (const std::string& name : changes.modified)
            NotifyRowModified(KeyOf(name));
    }

    HRESULT GetAllKeys(std::vector<mapi::RowKey>& keys) override
    {
        keys.clear();
        for (const auto& [name, e] : m_snapshot.entries())
            keys.push_back(KeyOf(name));
        return S_OK;
    }

    HRESULT GetRowProps(
        mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps) override
    {
        auto it = m_names.find(key);
        const SDirEntry* e = it == m_names.end() ? nullptr : m_snapshot.find(it->second);
        if (!e)
            return MAPI_E_NOT_FOUND;
        return detail::FillColumns(DirEntryProps(m_uid, *e), cols, lpParent, lpProps);
    }

    void GetDefaultColumns(std::vector<ULONG>& tags) override { tags = ContentsColumns(); }

private:
    mapi::RowKey KeyOf(const std::string& name)
    {
        auto [it, fNew] = m_keys.emplace(name, m_nextKey);
        if (fNew) {
            m_names.emplace(m_nextKey, name);
            ++m_nextKey;
        }
        return it->second;
    }

    std::shared_ptr<IMailboxSource> m_source;
    std::string m_strOwnMailbox;
    Uid m_uid {};
    CDirectorySnapshot m_snapshot;
    std::map<std::string, mapi::RowKey> m_keys;
    std::map<mapi::RowKey, std::string> m_names;
    mapi::RowKey m_nextKey = 1;
};

namespace {

std::vector<SResolveCandidate> Candidates(const CDirectoryState& state)
{
    std::vector<SResolveCandidate> out;
    for (const auto& [name, e] : state.snapshot().entries()) {
        auto key = AddressSearchKey("SMTP", e.strEmailAddress);
        out.push_back(
            { { e.strDisplayName, e.strEmailAddress, std::string(key.begin(), key.end()), e.strMailbox },
                DirEntryProps(state.uid(), e) });
    }
    return out;
}

// The post office's container: read-only, with the mailboxes as contents.
class CDirContainer : public CAbContainerBase<IABContainer> {
public:
    static HRESULT Create(std::shared_ptr<CDirectoryState> state, CDirContainer** lppOut)
    {
        auto* p = new CDirContainer;
        p->m_state = std::move(state);
        return detail::LoadAndHandOut(p, p->m_state->containerProps(), false, lppOut);
    }

    STDMETHODIMP GetContentsTable(ULONG, LPMAPITABLE* lppTable) override
    {
        if (!lppTable)
            return MAPI_E_INVALID_PARAMETER;
        return mapi::HrCreateTable(m_state, lppTable);
    }

    STDMETHODIMP ResolveNames(LPSPropTagArray, ULONG, LPADRLIST lpAdrList, LPFlagList lpFlagList) override
    {
        return ResolveFlagged(Candidates(*m_state), lpAdrList, lpFlagList);
    }

    // Refused as every write here is, with the reason in GetLastError (a rename shows it).
    STDMETHODIMP SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems) override
    {
        HRESULT hr = SetPropsImpl(cValues, lpPropArray, lppProblems);
        if (hr == MAPI_E_NO_ACCESS)
            SetLastError(hr, "The directory lists the post office's mailboxes and cannot be changed here.");
        return hr;
    }

private:
    std::shared_ptr<CDirectoryState> m_state;
};

} // namespace

CDirectoryProvider::CDirectoryProvider(std::shared_ptr<IMailboxSource> source, std::string strOwnMailbox)
    : m_state(std::make_shared<CDirectoryState>(std::move(source), std::move(strOwnMailbox)))
    , m_pumpHook([weak = std::weak_ptr(m_state)] {
        if (auto state = weak.lock())
            state->refresh();
    })
{
}

void CDirectoryProvider::Logoff(ULONG)
{
    m_pumpHook.Reset();
}

const Uid& CDirectoryProvider::uid() const
{
    return m_state->uid();
}

void CDirectoryProvider::Refresh()
{
    m_state->refresh();
}

std::vector<std::uint8_t> CDirectoryProvider::ContainerEntryId() const
{
    return m_state->containerId();
}

void CDirectoryProvider::TopContainers(std::vector<SAbContainerRow>& out, bool)
{
    out.push_back(
        { m_state->containerId(), m_state->containerName(), AB_RECIPIENTS | AB_UNMODIFIABLE, DT_GLOBAL, 0 });
}

HRESULT CDirectoryProvider::ContainerCandidates(
    const std::uint8_t* pbContainer, std::size_t cbContainer, std::vector<SResolveCandidate>& out)
{
    SDirRef ref;
    if (!DecodeDirEntryId(uid(), pbContainer, cbContainer, ref) || ref.type != AbObject::Container)
        return MAPI_E_NOT_FOUND;
    auto more = Candidates(*m_state);
    out.insert(out.end(), more.begin(), more.end());
    return S_OK;
}

HRESULT CDirectoryProvider::QueryIdentity(ULONG* lpcbEntryID, LPENTRYID* lppEntryID)
{
    if (m_state->ownMailbox().empty())
        return MAPI_E_NOT_FOUND;
    return detail::DupEntryId(
        EncodeDirEntryId(uid(), { AbObject::MailUser, m_state->ownMailbox() }), lpcbEntryID, lppEntryID);
}

HRESULT CDirectoryProvider::OpenOwnEntry(
    ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk)
{
    (void)ulFlags; // MAPI_MODIFY is accepted; the objects refuse every write
    SDirRef ref;
    if (!DecodeDirEntryId(uid(), detail::Bytes(lpEntryID), cbEntryID, ref))
        return MAPI_E_INVALID_ENTRYID;
    if (ref.type == AbObject::Container) {
        CDirContainer* p = nullptr;
        if (HRESULT hr = CDirContainer::Create(m_state, &p); FAILED(hr))
            return hr;
        *lpulObjType = MAPI_ABCONT;
        *lppUnk = static_cast<IABContainer*>(p);
        return S_OK;
    }
    const SDirEntry* e = m_state->snapshot().find(ref.strMailbox);
    if (!e)
        return MAPI_E_NOT_FOUND;
    CAbReadOnlyUser* p = nullptr;
    if (HRESULT hr = CAbReadOnlyUser::Create(DirEntryProps(uid(), *e), &p); FAILED(hr))
        return hr;
    *lpulObjType = MAPI_MAILUSER;
    *lppUnk = static_cast<IMailUser*>(p);
    return S_OK;
}

} // namespace tlv::mapi::abook
