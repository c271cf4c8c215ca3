// The personal address-book provider: containers, mail users and distribution lists over the
// book's file, with contents and hierarchy tables that follow the changes made through them.
#include "mapi/abook/detail/PabProvider.h"

#include "mapi/abook/OneOff.h"
#include "mapi/abook/detail/AbObjects.h"
#include "mapi/abook/detail/AbProps.h"
#include "mapi/abook/detail/AddressSyntax.h"
#include "mapi/abook/detail/AdrListResolve.h"
#include "mapi/abook/detail/PropConvert.h"
#include "ole/EnumTable.h"

#include <cstring>
#include <map>

namespace tlv::mapi::abook {

HRESULT HrFromPab(PabStatus st)
{
    // Results stand in the order of the PabStatus enumerators, so a status added or moved there
    // needs the same change here. Two statuses may share a result, as the two corrupt-data ones
    // do.
    static constexpr HRESULT kResults[] = { S_OK, MAPI_E_NOT_FOUND, MAPI_E_COLLISION, MAPI_E_BUSY,
        MAPI_E_VERSION, MAPI_E_CORRUPT_DATA, MAPI_E_CORRUPT_DATA, MAPI_E_NO_ACCESS, MAPI_E_DISK_ERROR,
        MAPI_E_NOT_FOUND, MAPI_E_FOLDER_CYCLE, MAPI_E_BAD_VALUE };
    return EnumTableEntry<PabStatus::Invalid>(kResults, st, E_FAIL);
}

namespace {

// Declared ahead because CPabState hands these row sources out while they in turn hold the state.
class CPabContents;
class CPabHierarchy;

} // namespace

// What every object of one book shares: the file, and the row sources of the open tables.
class CPabState : public std::enable_shared_from_this<CPabState> {
public:
    explicit CPabState(std::unique_ptr<CPabDatabase> db)
        : m_db(std::move(db))
    {
        // Copies as many bytes as Uid holds, so the book's uid must be at least that long.
        std::memcpy(m_uid.data(), m_db->uid().data(), m_uid.size());
    }

    CPabDatabase& db() { return *m_db; }
    const Uid& uid() const { return m_uid; }
    void setLookup(PeerLookup lookup) { m_lookup = std::move(lookup); }
    // The values of an entry of another provider, or nothing.
    std::vector<SPabProp> lookUp(const std::vector<std::uint8_t>& id) const
    {
        // Without a lookup, before one is set or after Logoff, foreign entries simply have no
        // values.
        return m_lookup ? m_lookup(id.data(), id.size()) : std::vector<SPabProp> {};
    }

    // Open tables over one container share one row source, so a single notification reaches them
    // together.
    std::shared_ptr<CPabContents> contents(std::int64_t container);
    std::shared_ptr<CPabHierarchy> hierarchy(std::int64_t container);
    // Tells the tables over a container (and over a list, for its members) what changed.
    void entryAdded(std::int64_t container, std::int64_t id);
    void entryModified(std::int64_t container, std::int64_t id);
    void entryDeleted(std::int64_t container, std::int64_t id);
    void containerChanged(std::optional<std::int64_t> parent);

    std::vector<SPabProp> containerProps(const SPabContainer& c);

private:
    std::unique_ptr<CPabDatabase> m_db;
    PeerLookup m_lookup;
    Uid m_uid {};
    // Weak on purpose: the row sources hold the state, and strong pointers here would form a cycle
    // that keeps the book open. An expired slot stays in the map until the container is opened
    // again.
    std::map<std::int64_t, std::weak_ptr<CPabContents>> m_contents;
    std::map<std::int64_t, std::weak_ptr<CPabHierarchy>> m_hierarchies;
};

namespace {

// The rows of one container: its entries by record id.
class CPabContents : public mapi::RowSource {
public:
    CPabContents(std::shared_ptr<CPabState> state, std::int64_t container)
        : m_state(std::move(state))
        , m_container(container)
    {
    }
    HRESULT GetAllKeys(std::vector<mapi::RowKey>& keys) override
    {
        std::vector<std::int64_t> ids;
        if (PabStatus st = m_state->db().listEntryIds(m_container, ids); st != PabStatus::Ok)
            return HrFromPab(st);
        // The row key is the record id itself, so entryAdded and its companions can name a row
        // without any lookup.
        keys.assign(ids.begin(), ids.end());
        return S_OK;
    }
    HRESULT GetRowProps(
        mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps) override
    {
        // Each row is read from the book when it is asked for, so a change notification needs to
        // carry just the key.
        SPabEntry e;
        if (PabStatus st = m_state->db().getEntry(static_cast<std::int64_t>(key), e); st != PabStatus::Ok)
            return HrFromPab(st);
        // Record ids are looked up in the whole book, so a key alone does not prove that the entry
        // belongs to this container.
        if (e.container != m_container)
            return MAPI_E_NOT_FOUND;
        return detail::FillColumns(PabEntryProps(m_state->uid(), e), cols, lpParent, lpProps);
    }
    void GetDefaultColumns(std::vector<ULONG>& tags) override { tags = ContentsColumns(); }

private:
    std::shared_ptr<CPabState> m_state;
    std::int64_t m_container;
};

// The subcontainers of one container (or, for the provider's top level, its top container).
class CPabHierarchy : public mapi::RowSource {
public:
    // An empty parent stands for the level above the root, whose listing gives the top container.
    CPabHierarchy(std::shared_ptr<CPabState> state, std::optional<std::int64_t> parent)
        : m_state(std::move(state))
        , m_parent(parent)
    {
    }
    HRESULT GetAllKeys(std::vector<mapi::RowKey>& keys) override
    {
        std::vector<SPabContainer> subs;
        if (PabStatus st = m_state->db().listContainers(m_parent, subs); st != PabStatus::Ok)
            return HrFromPab(st);
        keys.clear();
        for (const SPabContainer& c : subs)
            keys.push_back(static_cast<mapi::RowKey>(c.id));
        return S_OK;
    }
    HRESULT GetRowProps(
        mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps) override
    {
        SPabContainer c;
        if (PabStatus st = m_state->db().getContainer(static_cast<std::int64_t>(key), c); st != PabStatus::Ok)
            return HrFromPab(st);
        auto props = m_state->containerProps(c);
        // The table lists direct subcontainers, so each row is at depth 0; deeper levels come from
        // opening the subcontainer.
        props.push_back({ PR_DEPTH, std::int64_t(0) });
        return detail::FillColumns(props, cols, lpParent, lpProps);
    }
    void GetDefaultColumns(std::vector<ULONG>& tags) override { tags = HierarchyColumns(); }

private:
    std::shared_ptr<CPabState> m_state;
    std::optional<std::int64_t> m_parent;
};

SCODE ScFromWrite(PropWrite w)
{
    // In the order of the PropWrite enumerators: a computed property, a wrong type and a bad value
    // each have their own code.
    static constexpr SCODE kCodes[] = { S_OK, MAPI_E_COMPUTED, MAPI_E_INVALID_TYPE, MAPI_E_BAD_VALUE };
    return EnumTableEntry<PropWrite::BadValue>(kCodes, w, MAPI_E_BAD_VALUE);
}

// The record behind a mail user or a list, and the property handling both share: writes checked
// against the record, SaveChanges creating or updating it.
class CPabRecord {
public:
    // fNew means the entry has no record in the book yet. It selects how props() builds the values
    // and whether save() creates or updates.
    CPabRecord(std::shared_ptr<CPabState> state, SPabEntry e, bool fNew)
        : m_state(std::move(state))
        , m_entry(std::move(e))
        , m_fNew(fNew)
    {
    }

    std::vector<SPabProp> props() const
    {
        // A saved entry's properties, identifier and times included, come from the stored record.
        if (!m_fNew)
            return PabEntryProps(m_state->uid(), m_entry);
        // Not saved yet: no identifier, no times.
        std::vector<SPabProp> v = m_entry.props;
        bool fList = m_entry.kind == PabKind::DistList;
        v.push_back({ PR_OBJECT_TYPE, std::int64_t(fList ? MAPI_DISTLIST : MAPI_MAILUSER) });
        v.push_back({ PR_DISPLAY_TYPE, std::int64_t(fList ? DT_DISTLIST : DT_MAILUSER) });
        if (!m_entry.strDisplayName.empty())
            v.push_back({ PR_DISPLAY_NAME, m_entry.strDisplayName });
        if (!m_entry.strAddrType.empty())
            v.push_back({ PR_ADDRTYPE, m_entry.strAddrType });
        if (!m_entry.strEmailAddress.empty())
            v.push_back({ PR_EMAIL_ADDRESS, m_entry.strEmailAddress });
        return v;
    }

    SCODE checkSet(const SPropValue& value) const
    {
        SPabProp p;
        if (!detail::FromPropValue(value, p))
            return MAPI_E_INVALID_TYPE;
        // The write is tried on a copy. This only asks whether it would be accepted; m_entry
        // itself changes in save().
        SPabEntry copy = m_entry;
        return ScFromWrite(WritePabProp(copy, p));
    }
    SCODE checkDelete(ULONG ulPropTag) const
    {
        // As in checkSet, a copy takes the trial deletion and is thrown away.
        SPabEntry copy = m_entry;
        return ScFromWrite(DeletePabProp(copy, ulPropTag));
    }

    // Applies the bag's changes to the record and stores it.
    HRESULT save(mapi::PropObject& obj)
    {
        // Changes gather in a copy, so a refused value, an incomplete entry or a failed write
        // leaves m_entry and m_fNew as they were, and the caller can correct the object and save
        // again.
        SPabEntry next = m_entry;
        // The bag records deletions by property id without a type, hence PT_UNSPECIFIED. Deletions
        // go first, so a value set in the same save is not removed by them.
        for (ULONG id : obj.Bag().DeletedIds())
            DeletePabProp(next, PROP_TAG(PT_UNSPECIFIED, id));
        for (ULONG t : obj.Bag().ChangedTags()) {
            const SPropValue* v = obj.Bag().Find(t);
            SPabProp p;
            if (!v || !detail::FromPropValue(*v, p))
                continue;
            if (PropWrite w = WritePabProp(next, p); w != PropWrite::Ok)
                return ScFromWrite(w);
        }
        // Completeness is checked here and not on each SetProps, because a client may set name,
        // type and address in separate calls and in any order.
        if (!PabEntryComplete(next)) {
            obj.SetLastError(MAPI_E_BAD_VALUE,
                next.kind == PabKind::DistList
                    ? "A distribution list needs a name."
                    : "A mail user needs a name, an address type and a valid address.");
            return MAPI_E_BAD_VALUE;
        }
        // The record passed in is used again below for its id, which a new entry gets by being
        // created.
        PabStatus st = m_fNew ? m_state->db().createEntry(next) : m_state->db().updateEntry(next);
        if (st != PabStatus::Ok) {
            obj.SetLastError(HrFromPab(st), PabStatusText(st));
            return HrFromPab(st);
        }
        // Open contents tables are told after the book has accepted the write, because they read
        // the row back from it.
        if (m_fNew)
            m_state->entryAdded(next.container, next.id);
        else
            m_state->entryModified(next.container, next.id);
        m_entry = std::move(next);
        // Must come before props(): a saved entry takes the other branch there, and the reloaded
        // bag then shows the identifier and times the new entry lacked.
        m_fNew = false;
        return detail::LoadBag(obj.Bag(), props());
    }

    const SPabEntry& entry() const { return m_entry; }
    bool isNew() const { return m_fNew; }
    const std::shared_ptr<CPabState>& state() const { return m_state; }

private:
    std::shared_ptr<CPabState> m_state;
    SPabEntry m_entry;
    bool m_fNew;
};

class CPabMailUser : public mapi::MAPIPropT<IMailUser> {
public:
    static HRESULT Create(CPabRecord record, bool fWritable, IMailUser** lppOut)
    {
        auto* p = new CPabMailUser(std::move(record));
        // The record has been moved into the object, so the properties are read from p->m_record.
        return detail::LoadAndHandOut(p, p->m_record.props(), fWritable, lppOut);
    }

protected:
    explicit CPabMailUser(CPabRecord record)
        : m_record(std::move(record))
    {
    }
    bool SupportsInterface(REFIID riid) const override
    {
        return IsEqualIID(riid, IID_IMailUser) || MAPIPropT<IMailUser>::SupportsInterface(riid);
    }
    // Property writes are checked one by one against the record as they arrive; the book itself is
    // touched in OnSaveChanges.
    SCODE CheckSetProp(const SPropValue& value) override { return m_record.checkSet(value); }
    SCODE CheckDeleteProp(ULONG ulPropTag) override { return m_record.checkDelete(ulPropTag); }
    HRESULT OnSaveChanges(ULONG) override { return m_record.save(*this); }
    const char* ComponentName() const override { return "Telvane personal address book"; }

private:
    CPabRecord m_record;
};

// A member is of one of three kinds: an entry of this book, held by record id; a one-off, whose
// identifier contains the whole address; or an entry of another provider, whose values come from
// the peer lookup.
std::vector<SPabProp> MemberRowProps(CPabState& state, const SPabMember& m)
{
    if (m.localEntry) {
        SPabEntry e;
        // An empty result makes GetContentsTable leave the member out, so one unreadable entry
        // does not fail the whole table.
        if (state.db().getEntry(*m.localEntry, e) != PabStatus::Ok)
            return {};
        return PabEntryProps(state.uid(), e);
    }
    SOneOff o;
    if (DecodeOneOffEntryId(m.entryId.data(), m.entryId.size(), o))
        return OneOffRecipientProps(o.strDisplayName, o.strAddrType, o.strAddress);
    std::vector<SPabProp> v = state.lookUp(m.entryId);
    // The stored identifier replaces whatever the other provider returned, so the row carries the
    // one DeleteEntries compares with. The row therefore exists even when the lookup gives
    // nothing.
    std::erase_if(v, [](const SPabProp& p) { return PROP_ID(p.ulPropTag) == PROP_ID(PR_ENTRYID); });
    v.push_back({ PR_ENTRYID, m.entryId });
    return v;
}

class CPabDistList : public CAbContainerBase<IDistList> {
public:
    static HRESULT Create(CPabRecord record, bool fWritable, IDistList** lppOut)
    {
        auto* p = new CPabDistList(std::move(record));
        return detail::LoadAndHandOut(p, p->m_record.props(), fWritable, lppOut);
    }

    // The members, as a table fixed at the time of the call.
    STDMETHODIMP GetContentsTable(ULONG, LPMAPITABLE* lppTable) override
    {
        if (!lppTable)
            return MAPI_E_INVALID_PARAMETER;
        auto source = std::make_shared<mapi::MemoryRowSource>(ContentsColumns());
        // An unsaved list has no record to hang members on, so its table is empty and not an
        // error.
        if (!m_record.isNew()) {
            std::vector<SPabMember> members;
            if (PabStatus st = m_record.state()->db().listMembers(m_record.entry().id, members);
                st != PabStatus::Ok)
                return HrFromPab(st);
            for (const SPabMember& m : members) {
                auto props = MemberRowProps(*m_record.state(), m);
                if (props.empty())
                    continue;
                if (HRESULT hr = detail::AddRow(*source, props); FAILED(hr))
                    return hr;
            }
        }
        return mapi::HrCreateTable(source, lppTable);
    }

    // Adds the entries as members. A list that would contain itself is refused with
    // MAPI_E_FOLDER_CYCLE; entries already added stay.
    STDMETHODIMP CopyEntries(LPENTRYLIST lpEntries, ULONG_PTR, LPMAPIPROGRESS, ULONG) override
    {
        if (!lpEntries)
            return MAPI_E_INVALID_PARAMETER;
        if (!IsWritable())
            return MAPI_E_NO_ACCESS;
        if (m_record.isNew())
            return MAPI_E_NOT_FOUND; // a list is saved before it has members
        CPabState& state = *m_record.state();
        for (ULONG i = 0; i < lpEntries->cValues; ++i) {
            const SBinary& b = lpEntries->lpbin[i];
            SPabMember m;
            SPabRef ref;
            // The order of the tests matters: an identifier of this book is reduced to its record
            // id, so the member follows later edits of the entry. One-offs and foreign identifiers
            // are stored whole, and the last branch would take a one-off too.
            if (DecodePabEntryId(state.uid(), b.lpb, b.cb, ref)) {
                if (ref.type == AbObject::Container)
                    return MAPI_E_INVALID_ENTRYID;
                m.localEntry = ref.id;
            } else if (IsOneOffEntryId(b.lpb, b.cb)) {
                SOneOff o;
                // Decoded just to check it; the member keeps the original bytes.
                if (!DecodeOneOffEntryId(b.lpb, b.cb, o))
                    return MAPI_E_INVALID_ENTRYID;
                m.entryId.assign(b.lpb, b.lpb + b.cb);
            } else {
                // Something must follow the common header, or nothing would tell which entry of
                // the provider is meant. The entry is not opened, so whether it exists is not
                // checked here.
                if (!b.lpb || b.cb <= mapi::kEntryIdHeaderSize)
                    return MAPI_E_INVALID_ENTRYID;
                m.entryId.assign(b.lpb, b.lpb + b.cb);
            }
            std::int64_t pos = 0;
            if (PabStatus st = state.db().addMember(m_record.entry().id, m, pos); st != PabStatus::Ok) {
                SetLastError(HrFromPab(st), PabStatusText(st));
                return HrFromPab(st);
            }
        }
        // Refreshes the list's own row in its container's table. Member tables already open are
        // fixed and do not change.
        state.entryModified(m_record.entry().container, m_record.entry().id);
        return S_OK;
    }

    // Removes the members with these identifiers; MAPI_W_PARTIAL_COMPLETION when some were no members.
    STDMETHODIMP DeleteEntries(LPENTRYLIST lpEntries, ULONG) override
    {
        if (!lpEntries)
            return MAPI_E_INVALID_PARAMETER;
        if (!IsWritable())
            return MAPI_E_NO_ACCESS;
        if (m_record.isNew())
            return MAPI_E_NOT_FOUND;
        CPabState& state = *m_record.state();
        std::vector<SPabMember> members;
        // The members are read once, before anything is removed, and each is then removed by its
        // stored position.
        if (PabStatus st = state.db().listMembers(m_record.entry().id, members); st != PabStatus::Ok)
            return HrFromPab(st);
        bool fMissed = false;
        for (ULONG i = 0; i < lpEntries->cValues; ++i) {
            const SBinary& b = lpEntries->lpbin[i];
            bool fFound = false;
            // The loop goes on after a hit, so a list holding the same entry twice loses both by
            // one identifier.
            for (const SPabMember& m : members) {
                std::vector<std::uint8_t> id = m.localEntry
                    ? EncodePabEntryId(state.uid(), { AbObject::MailUser, *m.localEntry })
                    : m.entryId;
                SPabRef ref;
                // A local member stores a record id but not whether it is a person or a list, so
                // the ids are compared, not the bytes. Other members have just their identifier to
                // compare.
                bool fSame = m.localEntry
                    ? DecodePabEntryId(state.uid(), b.lpb, b.cb, ref) && ref.id == *m.localEntry
                    : SameEntryId(id.data(), id.size(), b.lpb, b.cb);
                if (fSame && state.db().removeMember(m_record.entry().id, m.position) == PabStatus::Ok)
                    fFound = true;
            }
            // An identifier that removed nothing is remembered and the rest are still handled; the
            // caller learns of it from the warning.
            fMissed |= !fFound;
        }
        state.entryModified(m_record.entry().container, m_record.entry().id);
        return fMissed ? MAPI_W_PARTIAL_COMPLETION : S_OK;
    }

protected:
    explicit CPabDistList(CPabRecord record)
        : m_record(std::move(record))
    {
    }
    bool SupportsInterface(REFIID riid) const override
    {
        // Both the list interface and the container interface it derives from are answered here,
        // so generic container code can open a list.
        return IsEqualIID(riid, IID_IDistList) || IsEqualIID(riid, IID_IMAPIContainer)
            || mapi::MAPIPropT<IDistList>::SupportsInterface(riid);
    }
    SCODE CheckSetProp(const SPropValue& value) override { return m_record.checkSet(value); }
    SCODE CheckDeleteProp(ULONG ulPropTag) override { return m_record.checkDelete(ulPropTag); }
    HRESULT OnSaveChanges(ULONG) override { return m_record.save(*this); }

private:
    CPabRecord m_record;
};

class CPabContainer : public CAbContainerBase<IABContainer> {
public:
    static HRESULT Create(
        std::shared_ptr<CPabState> state, const SPabContainer& c, bool fWritable, IABContainer** lppOut)
    {
        auto* p = new CPabContainer;
        p->m_state = std::move(state);
        // A copy of the record is kept for its id, its parent and the name that OnSaveChanges
        // compares with.
        p->m_container = c;
        return detail::LoadAndHandOut(p, p->m_state->containerProps(c), fWritable, lppOut);
    }

    STDMETHODIMP GetContentsTable(ULONG, LPMAPITABLE* lppTable) override
    {
        if (!lppTable)
            return MAPI_E_INVALID_PARAMETER;
        // The shared live source: entries created or deleted through other objects of this book
        // show in the table.
        return mapi::HrCreateTable(m_state->contents(m_container.id), lppTable);
    }

    STDMETHODIMP GetHierarchyTable(ULONG, LPMAPITABLE* lppTable) override
    {
        if (!lppTable)
            return MAPI_E_INVALID_PARAMETER;
        return mapi::HrCreateTable(m_state->hierarchy(m_container.id), lppTable);
    }

    // lpEntryID: a template from PR_DEF_CREATE_MAILUSER or PR_DEF_CREATE_DL. out: an unsaved entry
    // of this container, modifiable; SaveChanges stores it.
    STDMETHODIMP CreateEntry(
        ULONG cbEntryID, LPENTRYID lpEntryID, ULONG, LPMAPIPROP* lppMAPIPropEntry) override
    {
        if (!lppMAPIPropEntry)
            return MAPI_E_INVALID_PARAMETER;
        *lppMAPIPropEntry = nullptr;
        if (!IsWritable())
            return MAPI_E_NO_ACCESS;
        AbObject type;
        // The template says just which kind of entry to make; it names no record.
        if (!DecodeTemplateEntryId(detail::Bytes(lpEntryID), cbEntryID, type))
            return MAPI_E_INVALID_ENTRYID;
        SPabEntry e;
        // The entry is tied to this container now, but nothing is written to the book until
        // SaveChanges, so releasing the object unsaved leaves no trace.
        e.container = m_container.id;
        e.kind = type == AbObject::DistList ? PabKind::DistList : PabKind::MailUser;
        // Preset so that a mail user lacks just a name and a valid address to be complete.
        if (e.kind == PabKind::MailUser)
            e.strAddrType = "SMTP";
        // The true marks the record as new: its first save creates it, and its properties have no
        // identifier before that.
        CPabRecord record(m_state, std::move(e), true);
        if (type == AbObject::DistList) {
            IDistList* p = nullptr;
            HRESULT hr = CPabDistList::Create(std::move(record), true, &p);
            *lppMAPIPropEntry = p;
            return hr;
        }
        IMailUser* p = nullptr;
        HRESULT hr = CPabMailUser::Create(std::move(record), true, &p);
        *lppMAPIPropEntry = p;
        return hr;
    }

    // Deletes entries of this container; MAPI_W_PARTIAL_COMPLETION when some are not in it.
    STDMETHODIMP DeleteEntries(LPENTRYLIST lpEntries, ULONG) override
    {
        if (!lpEntries)
            return MAPI_E_INVALID_PARAMETER;
        if (!IsWritable())
            return MAPI_E_NO_ACCESS;
        bool fMissed = false;
        for (ULONG i = 0; i < lpEntries->cValues; ++i) {
            const SBinary& b = lpEntries->lpbin[i];
            SPabRef ref;
            SPabEntry e;
            // Each test depends on the one before: ref is filled by the decoding and e by
            // getEntry. An entry of another container counts as missed and is not deleted.
            if (!DecodePabEntryId(m_state->uid(), b.lpb, b.cb, ref) || ref.type == AbObject::Container
                || m_state->db().getEntry(ref.id, e) != PabStatus::Ok || e.container != m_container.id) {
                fMissed = true;
                continue;
            }
            // A database error stops the call. Entries deleted earlier in the loop stay deleted
            // and their rows have already been reported.
            if (PabStatus st = m_state->db().deleteEntry(ref.id); st != PabStatus::Ok)
                return HrFromPab(st);
            m_state->entryDeleted(m_container.id, ref.id);
        }
        return fMissed ? MAPI_W_PARTIAL_COMPLETION : S_OK;
    }

    STDMETHODIMP ResolveNames(LPSPropTagArray, ULONG, LPADRLIST lpAdrList, LPFlagList lpFlagList) override
    {
        std::vector<SResolveCandidate> candidates;
        // Reads the whole container from the book, as matching is done in memory, unlike the
        // directory provider's searches by name.
        CollectCandidates(*m_state, m_container.id, candidates);
        return ResolveFlagged(candidates, lpAdrList, lpFlagList);
    }

    // Static, so that the provider's ContainerCandidates can use it without opening a container
    // object. It appends to out, which lets a caller gather several containers in search-path
    // order.
    static void CollectCandidates(
        CPabState& state, std::int64_t container, std::vector<SResolveCandidate>& out)
    {
        std::vector<std::int64_t> ids;
        if (state.db().listEntryIds(container, ids) != PabStatus::Ok)
            return;
        for (std::int64_t id : ids) {
            SPabEntry e;
            // An entry that cannot be read is skipped and the others remain candidates.
            if (state.db().getEntry(id, e) != PabStatus::Ok)
                continue;
            auto props = PabEntryProps(state.uid(), e);
            // Relies on PabEntryProps giving every entry a binary search key. The reference points
            // into props, so the key has to be copied before props is moved; the braces below
            // evaluate in that order.
            const auto& key
                = std::get<std::vector<std::uint8_t>>(detail::FindPabProp(props, PR_SEARCH_KEY)->value);
            // A list gets no address, so typing a bare address cannot select it. The mailbox name
            // is empty because the book has none.
            out.push_back(
                { { e.strDisplayName, e.kind == PabKind::DistList ? std::string() : e.strEmailAddress,
                      std::string(key.begin(), key.end()), std::string() },
                    std::move(props) });
        }
    }

protected:
    // PR_CREATE_TEMPLATES as IID_IMAPITable: the kinds of entry CreateEntry makes, one row each
    // (PR_ENTRYID of the template, PR_DISPLAY_NAME, PR_ADDRTYPE, PR_DISPLAY_TYPE).
    HRESULT OnOpenProperty(ULONG ulPropTag, LPCIID lpiid, ULONG, ULONG, LPUNKNOWN* lppUnk) override
    {
        if (ulPropTag != PR_CREATE_TEMPLATES)
            return MAPI_E_NO_SUPPORT;
        // The templates can be opened as a table and in no other form.
        if (!IsEqualIID(*lpiid, IID_IMAPITable))
            return MAPI_E_INTERFACE_NOT_SUPPORTED;
        auto source = std::make_shared<mapi::MemoryRowSource>(std::vector<ULONG> {
            PR_ENTRYID, PR_DISPLAY_NAME, PR_ADDRTYPE, PR_DISPLAY_TYPE, PR_INSTANCE_KEY });
        // The identifiers are the ones containerProps gives as default templates and CreateEntry
        // decodes. The list row has no address type.
        const std::vector<std::vector<SPabProp>> rows = {
            { { PR_ENTRYID, TemplateEntryId(AbObject::MailUser) },
                { PR_DISPLAY_NAME, std::string("Mail User") }, { PR_ADDRTYPE, std::string("SMTP") },
                { PR_DISPLAY_TYPE, std::int64_t(DT_MAILUSER) } },
            { { PR_ENTRYID, TemplateEntryId(AbObject::DistList) },
                { PR_DISPLAY_NAME, std::string("Distribution List") },
                { PR_DISPLAY_TYPE, std::int64_t(DT_DISTLIST) } },
        };
        for (const auto& row : rows)
            if (HRESULT hr = detail::AddRow(*source, row); FAILED(hr))
                return hr;
        LPMAPITABLE lpTable = nullptr;
        if (HRESULT hr = mapi::HrCreateTable(source, &lpTable); FAILED(hr))
            return hr;
        *lppUnk = lpTable;
        return S_OK;
    }

    // Only the name of a container can be changed.
    SCODE CheckSetProp(const SPropValue& value) override
    {
        // Ids are compared first, so that the name with a wrong type is reported as a type error
        // and other properties as computed.
        if (PROP_ID(value.ulPropTag) != PROP_ID(PR_DISPLAY_NAME))
            return MAPI_E_COMPUTED;
        // Must come before the next test, which reads the value as an 8-bit string.
        if (value.ulPropTag != PR_DISPLAY_NAME)
            return MAPI_E_INVALID_TYPE;
        // A name of blanks alone is refused like an empty one.
        if (!value.Value.lpszA || TrimBlanks(value.Value.lpszA).empty())
            return MAPI_E_BAD_VALUE;
        return S_OK;
    }
    SCODE CheckDeleteProp(ULONG) override { return MAPI_E_COMPUTED; }
    // A new name is written through at once, as the store's folders do, so that a rename with
    // SetProps alone is kept. Without a problem array a refused name is the call's result.
    STDMETHODIMP SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems) override
    {
        if (lppProblems)
            *lppProblems = nullptr;
        // Problems are collected even when the caller passed no array, because HandOutProblems
        // needs them to turn a refused name into the call's result.
        LPSPropProblemArray lpProblems = nullptr;
        HRESULT hr = SetPropsImpl(cValues, lpPropArray, &lpProblems);
        if (FAILED(hr))
            return hr;
        // The problem array has not been handed out yet, so on a failed rename it has to be freed
        // here.
        if (HRESULT hrSaved = OnSaveChanges(0); FAILED(hrSaved)) {
            MAPIFreeBuffer(lpProblems);
            return hrSaved;
        }
        return HandOutProblems(hr, cValues, lpProblems, lppProblems);
    }
    HRESULT OnSaveChanges(ULONG) override
    {
        const SPropValue* v = Bag().Find(PR_DISPLAY_NAME);
        // SetProps has already stored the name when a client calls SaveChanges afterwards; the
        // second call finds the names equal and neither writes nor notifies again.
        if (!v || !v->Value.lpszA || m_container.strDisplayName == v->Value.lpszA)
            return S_OK;
        if (PabStatus st = m_state->db().renameContainer(m_container.id, v->Value.lpszA); st != PabStatus::Ok)
            return HrFromPab(st);
        // Updated after the book has accepted the name, so a failed rename is tried again on the
        // next save.
        m_container.strDisplayName = v->Value.lpszA;
        // The container's row is in its parent's hierarchy table, so the parent's id is passed and
        // not its own.
        m_state->containerChanged(m_container.parent);
        return S_OK;
    }

private:
    std::shared_ptr<CPabState> m_state;
    SPabContainer m_container;
};

} // namespace

std::shared_ptr<CPabContents> CPabState::contents(std::int64_t container)
{
    // While any table still holds the source it is reused, so that notifications reach all its
    // tables; otherwise a new one takes the slot.
    if (auto p = m_contents[container].lock())
        return p;
    // shared_from_this needs the state to be owned by a shared_ptr, which CPabProvider's
    // constructor sees to; the source then keeps the state alive as long as a table is open.
    auto p = std::make_shared<CPabContents>(shared_from_this(), container);
    m_contents[container] = p;
    return p;
}

std::shared_ptr<CPabHierarchy> CPabState::hierarchy(std::int64_t container)
{
    // Keyed by the parent container's id; the same sharing as in contents().
    if (auto p = m_hierarchies[container].lock())
        return p;
    auto p = std::make_shared<CPabHierarchy>(shared_from_this(), container);
    m_hierarchies[container] = p;
    return p;
}

void CPabState::entryAdded(std::int64_t container, std::int64_t id)
{
    // With no table open over the container there is nobody to tell, and the next one reads the
    // book afresh.
    if (auto p = m_contents[container].lock())
        p->NotifyRowAdded(static_cast<mapi::RowKey>(id));
}

void CPabState::entryModified(std::int64_t container, std::int64_t id)
{
    // Also called for a list whose members changed, since the list is a row of its container.
    if (auto p = m_contents[container].lock())
        p->NotifyRowModified(static_cast<mapi::RowKey>(id));
}

void CPabState::entryDeleted(std::int64_t container, std::int64_t id)
{
    // The id is passed on because the record is already gone from the book when this is called.
    if (auto p = m_contents[container].lock())
        p->NotifyRowDeleted(static_cast<mapi::RowKey>(id));
}

void CPabState::containerChanged(std::optional<std::int64_t> parent)
{
    // The top container has no parent and so no row in any table kept here.
    if (!parent)
        return;
    // A full reload, because the call says under which parent something changed but not which
    // subcontainer.
    if (auto p = m_hierarchies[*parent].lock())
        p->NotifyReload();
}

std::vector<SPabProp> CPabState::containerProps(const SPabContainer& c)
{
    // Starts false, so AB_SUBCONTAINERS is shown just when the query reports some.
    bool fSubs = false;
    m_db->hasSubcontainers(c.id, fSubs);
    auto id = EncodePabEntryId(m_uid, { AbObject::Container, c.id });
    ULONG ulFlags = AB_RECIPIENTS | AB_MODIFIABLE | (fSubs ? AB_SUBCONTAINERS : 0);
    // Record key and entry identifier are the same bytes. The two template identifiers tell a
    // client what to pass to CreateEntry for a person and for a list.
    return { { PR_ENTRYID, id }, { PR_RECORD_KEY, id }, { PR_OBJECT_TYPE, std::int64_t(MAPI_ABCONT) },
        { PR_DISPLAY_NAME, c.strDisplayName }, { PR_CONTAINER_FLAGS, std::int64_t(ulFlags) },
        { PR_DISPLAY_TYPE, std::int64_t(DT_NOT_SPECIFIC) }, { PR_LAST_MODIFICATION_TIME, c.ftModified },
        { PR_DEF_CREATE_MAILUSER, TemplateEntryId(AbObject::MailUser) },
        { PR_DEF_CREATE_DL, TemplateEntryId(AbObject::DistList) } };
}

CPabProvider::CPabProvider(std::unique_ptr<CPabDatabase> db)
    : m_state(std::make_shared<CPabState>(std::move(db)))
{
}

CPabProvider::~CPabProvider() = default;

const Uid& CPabProvider::uid() const
{
    return m_state->uid();
}

void CPabProvider::Logoff(ULONG)
{
    // Drops the link to the other providers. Open objects still reach the book, but foreign list
    // members then show little more than their identifier.
    m_state->setLookup({});
}

void CPabProvider::SetPeerLookup(PeerLookup lookup)
{
    m_state->setLookup(std::move(lookup));
}

std::vector<std::uint8_t> CPabProvider::RootContainerEntryId() const
{
    return EncodePabEntryId(uid(), { AbObject::Container, m_state->db().rootContainer() });
}

void CPabProvider::TopContainers(std::vector<SAbContainerRow>& out, bool fAllLevels)
{
    std::vector<SPabContainer> level;
    // If the top level cannot be read, out is left as it was.
    if (m_state->db().listContainers(std::nullopt, level) != PabStatus::Ok)
        return;
    // Depth first, so that each container is followed by its subcontainers.
    std::vector<std::pair<SPabContainer, ULONG>> todo;
    // Pushed in reverse because the stack is read from its end. With A (holding A1 and A2) and B,
    // the rows come out as A, A1, A2, B at depths 0, 1, 1, 0.
    for (auto it = level.rbegin(); it != level.rend(); ++it)
        todo.push_back({ *it, 0 });
    while (!todo.empty()) {
        // Copied out of the vector, since pop_back destroys the element and the pushes below may
        // move the rest.
        auto [c, depth] = todo.back();
        todo.pop_back();
        auto props = m_state->containerProps(c);
        ULONG ulFlags = static_cast<ULONG>(
            std::get<std::int64_t>(detail::FindPabProp(props, PR_CONTAINER_FLAGS)->value));
        out.push_back({ EncodePabEntryId(uid(), { AbObject::Container, c.id }), c.strDisplayName, ulFlags,
            DT_NOT_SPECIFIC, depth });
        if (!fAllLevels)
            continue;
        std::vector<SPabContainer> subs;
        // A container whose subcontainers cannot be read keeps its own row; just the level below
        // it is missing.
        if (m_state->db().listContainers(c.id, subs) == PabStatus::Ok)
            for (auto it = subs.rbegin(); it != subs.rend(); ++it)
                todo.push_back({ *it, depth + 1 });
    }
}

HRESULT CPabProvider::ContainerCandidates(
    const std::uint8_t* pbContainer, std::size_t cbContainer, std::vector<SResolveCandidate>& out)
{
    SPabRef ref;
    // The identifier must be of this book and name a container; a person or a list is not part of
    // a search path here.
    if (!DecodePabEntryId(uid(), pbContainer, cbContainer, ref) || ref.type != AbObject::Container)
        return MAPI_E_NOT_FOUND;
    CPabContainer::CollectCandidates(*m_state, ref.id, out);
    return S_OK;
}

// The type in the identifier decides what is opened, and the record is read first, so an
// identifier whose record is gone gives an error and not an empty object.
HRESULT CPabProvider::OpenOwnEntry(
    ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk)
{
    SPabRef ref;
    if (!DecodePabEntryId(uid(), detail::Bytes(lpEntryID), cbEntryID, ref))
        return MAPI_E_INVALID_ENTRYID;
    // A request for the best access gets a writable object, the same as MAPI_MODIFY; with neither
    // flag the object is read-only.
    const bool fWritable = (ulFlags & (MAPI_MODIFY | MAPI_BEST_ACCESS)) != 0;
    if (ref.type == AbObject::Container) {
        SPabContainer c;
        if (PabStatus st = m_state->db().getContainer(ref.id, c); st != PabStatus::Ok)
            return HrFromPab(st);
        IABContainer* p = nullptr;
        if (HRESULT hr = CPabContainer::Create(m_state, c, fWritable, &p); FAILED(hr))
            return hr;
        *lpulObjType = MAPI_ABCONT;
        *lppUnk = p;
        return S_OK;
    }
    SPabEntry e;
    if (PabStatus st = m_state->db().getEntry(ref.id, e); st != PabStatus::Ok)
        return HrFromPab(st);
    // The kind stored in the record must agree with the type in the identifier, or a person would
    // be opened through the list interface.
    if ((e.kind == PabKind::DistList) != (ref.type == AbObject::DistList))
        return MAPI_E_INVALID_ENTRYID;
    // The false marks an existing record, so props() gives its identifier and times and a save
    // updates it.
    CPabRecord record(m_state, std::move(e), false);
    if (ref.type == AbObject::DistList) {
        IDistList* p = nullptr;
        if (HRESULT hr = CPabDistList::Create(std::move(record), fWritable, &p); FAILED(hr))
            return hr;
        *lpulObjType = MAPI_DISTLIST;
        *lppUnk = p;
        return S_OK;
    }
    IMailUser* p = nullptr;
    if (HRESULT hr = CPabMailUser::Create(std::move(record), fWritable, &p); FAILED(hr))
        return hr;
    *lpulObjType = MAPI_MAILUSER;
    *lppUnk = p;
    return S_OK;
}

} // namespace tlv::mapi::abook
