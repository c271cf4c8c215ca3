// A store file opened through the provider for the store's conversation tests, with small helpers
// for the calls every test makes: one property, folder and message creation, all rows of a table,
// and an advise sink that records what the pump delivers.
#pragma once

#include "mapi/Provider.h"
#include "mapi/store/StoreProvider.h"

#include "StoreTestSupport.h"
#include "platform/mapi/MapiTestSupport.h"

#include <string>
#include <vector>

namespace tlv::mapi::store::testing {

// Releases an interface at the end of a scope.
template<class T> struct Ref {
    // Holds exactly one reference, or null when the Ref is empty.
    T* p = nullptr;
    Ref() = default;
    // Takes over the reference the caller already holds. It does not call AddRef, so the caller
    // must not release q afterwards.
    explicit Ref(T* q)
        : p(q)
    {
    }
    // Two Refs holding the same single reference would each release it, so a Ref can only be
    // moved.
    Ref(const Ref&) = delete;
    Ref(Ref&& o) noexcept
        : p(o.p)
    {
        // The source must forget the pointer, or its destructor would release the reference that
        // now belongs to this object.
        o.p = nullptr;
    }
    Ref& operator=(Ref&& o) noexcept
    {
        // Moving a Ref onto itself must not reach reset(), which would release the very pointer
        // that is to be kept.
        if (this != &o) {
            reset();
            p = o.p;
            o.p = nullptr;
        }
        return *this;
    }
    ~Ref() { reset(); }
    // Clears the pointer after the release, so a second reset() or the destructor finds nothing
    // left to do.
    void reset()
    {
        if (p)
            p->Release();
        p = nullptr;
    }
    // Gives the address for a call's output parameter. It drops the held interface first, because
    // the call simply overwrites the pointer; this is what lets Open() fill the same store and
    // root again.
    T** put()
    {
        reset();
        return &p;
    }
    T* operator->() const { return p; }
    T* get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Splits a 64-bit count of 100 ns ticks into the two 32-bit halves of a FILETIME; CopyOut joins
// them again. One day, 864000000000 ticks, becomes high 201 and low 711573504.
inline SPropValue TimeProp(ULONG tag, std::int64_t ticks)
{
    SPropValue v {};
    v.ulPropTag = tag;
    v.Value.ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
    v.Value.ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    return v;
}
inline SPropValue BinaryProp(ULONG tag, const std::string& bytes)
{
    SPropValue v {};
    v.ulPropTag = tag;
    v.Value.bin.cb = static_cast<ULONG>(bytes.size());
    // The value borrows the string's storage, so the string must outlive every use of the
    // property; a temporary passed here would leave lpb dangling.
    v.Value.bin.lpb = reinterpret_cast<LPBYTE>(const_cast<char*>(bytes.data()));
    return v;
}

// One property of an object: the status and, when present, the value (copied out).
struct OneProp {
    HRESULT hr = S_OK;
    ULONG tag = 0;
    LONG l = 0;
    std::string s; // text or binary bytes
    std::int64_t t = 0;
    // An object reports a property it cannot give by returning the tag with type PT_ERROR; tag 0
    // means that nothing was copied at all.
    bool present() const { return PROP_TYPE(tag) != PT_ERROR && tag != 0; }
};

// Copies the value into storage of its own, so the result stays valid after the MAPI buffer or row
// set it came from is freed. Only the member that fits the type is filled.
inline OneProp CopyOut(const SPropValue& v)
{
    OneProp out;
    out.tag = v.ulPropTag;
    switch (PROP_TYPE(v.ulPropTag)) {
    case PT_LONG:
    // The error code shares the union with the long value, so for a missing property l holds the
    // reason.
    case PT_ERROR:
        out.l = v.Value.l;
        break;
    case PT_BOOLEAN:
        out.l = v.Value.b;
        break;
    case PT_STRING8:
        out.s = v.Value.lpszA;
        break;
    case PT_BINARY:
        // Assigned by length, because binary values such as entry identifiers may contain zero
        // bytes.
        out.s.assign(reinterpret_cast<const char*>(v.Value.bin.lpb), v.Value.bin.cb);
        break;
    case PT_SYSTIME:
        out.t = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(v.Value.ft.dwHighDateTime) << 32) | v.Value.ft.dwLowDateTime);
        break;
    // Other types keep their tag but carry no value, so present() is true while l, s and t stay at
    // their defaults.
    default:
        break;
    }
    return out;
}

inline OneProp Get(IMAPIProp* obj, ULONG tag)
{
    SizedSPropTagArray(1, tags) = { 1, { tag } };
    ULONG n = 0;
    LPSPropValue v = nullptr;
    OneProp out;
    out.hr = obj->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &n, &v);
    if (SUCCEEDED(out.hr) && n == 1) {
        // CopyOut returns a fresh OneProp whose hr is S_OK. The status is kept aside and put back,
        // so that a warning from GetProps is not lost.
        HRESULT hr = out.hr;
        out = CopyOut(v[0]);
        out.hr = hr;
    }
    MAPIFreeBuffer(v);
    return out;
}

// Passes no problem array, so a property refused on its own goes unreported. On a message the
// change still needs SaveChanges.
inline HRESULT Set(IMAPIProp* obj, SPropValue v)
{
    return obj->SetProps(1, &v, nullptr);
}

// Every row of a table for the columns given, each row as its values copied out.
inline std::vector<std::vector<OneProp>> AllRows(IMAPITable* table, std::vector<ULONG> cols)
{
    std::vector<std::vector<OneProp>> rows;
    // An SPropTagArray is a ULONG count followed by the ULONG tags, so a plain vector can stand
    // for one of any length: two columns give { 2, first, second }.
    std::vector<ULONG> buf(cols.size() + 1);
    buf[0] = static_cast<ULONG>(cols.size());
    std::copy(cols.begin(), cols.end(), buf.begin() + 1);
    EXPECT_EQ(table->SetColumns(reinterpret_cast<LPSPropTagArray>(buf.data()), 0), S_OK);
    EXPECT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    // Reads until a page comes back empty, not merely short: 120 rows take pages of 50, 50, 20 and
    // 0. The table's cursor is left at the end.
    for (;;) {
        LPSRowSet rs = nullptr;
        if (FAILED(table->QueryRows(50, 0, &rs)) || !rs)
            break;
        // Kept because the row set is freed before the end-of-table check below.
        ULONG n = rs->cRows;
        for (ULONG r = 0; r < n; ++r) {
            std::vector<OneProp> row;
            for (ULONG c = 0; c < rs->aRow[r].cValues; ++c)
                row.push_back(CopyOut(rs->aRow[r].lpProps[c]));
            rows.push_back(std::move(row));
        }
        FreeProws(rs);
        if (n == 0)
            break;
    }
    return rows;
}

// Takes the text or bytes of one column; a numeric or time column would give empty strings. Each
// row must have more than col values.
inline std::vector<std::string> Column(const std::vector<std::vector<OneProp>>& rows, size_t col)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r[col].s);
    return out;
}

// The raw identifier bytes, which OpenAs and the SBinary lists take back; empty when the property
// could not be read.
inline std::string EntryIdOf(IMAPIProp* obj)
{
    return Get(obj, PR_ENTRYID).s;
}

// Records every notification the pump delivers.
class RecordingSink final : public IMAPIAdviseSink {
public:
    struct Event {
        ULONG type = 0; // fnev*
        ULONG tableEvent = 0; // TABLE_* for table notifications
        std::string row0; // first value of the row as text, for table rows
        std::string entry; // entry identifier, for object and new-mail notifications
    };
    std::vector<Event> events;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMAPIAdviseSink)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    // Only counts. The sink is never deleted here, so the test must keep it alive for as long as
    // it is advised.
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; } // lives on the test's stack
    STDMETHODIMP_(ULONG) OnNotify(ULONG cNotif, LPNOTIFICATION lpNotifications) override
    {
        for (ULONG i = 0; i < cNotif; ++i) {
            const NOTIFICATION& n = lpNotifications[i];
            Event e;
            e.type = n.ulEventType;
            if (n.ulEventType == fnevTableModified) {
                e.tableEvent = n.info.tab.ulTableEvent;
                // A table event need not carry a row; row0 then stays empty.
                if (n.info.tab.row.cValues > 0)
                    e.row0 = CopyOut(n.info.tab.row.lpProps[0]).s;
            } else if (n.ulEventType == fnevNewMail) {
                e.entry.assign(
                    reinterpret_cast<const char*>(n.info.newmail.lpEntryID), n.info.newmail.cbEntryID);
            } else {
                // All remaining types are read as object notifications, so the sink fits only
                // advises for table, new-mail and object events.
                e.entry.assign(reinterpret_cast<const char*>(n.info.obj.lpEntryID), n.info.obj.cbEntryID);
            }
            events.push_back(std::move(e));
        }
        return 0;
    }

private:
    // Starts at one for the test that owns the sink.
    ULONG m_refs = 1;
};

class MapiStoreTest : public ::testing::Test {
protected:
    // Each test gets a new store file, created and then opened through the provider as a client
    // would open it.
    void SetUp() override
    {
        dir = mapitest::MakeScratchFolder("mapi-store-tests");
        path = (dir / "store.tlvstore").string();
        ASSERT_EQ(HrCreateStoreFile(path, "Personal Folders"), S_OK);
        Open();
    }
    void TearDown() override { Close(); }

    void Open()
    {
        std::string error;
        ASSERT_EQ(HrOpenStoreFile(path, MDB_WRITE, store.put(), &error), S_OK) << error;
        ULONG type = 0;
        // An empty entry identifier asks the store for its root folder.
        ASSERT_EQ(store->OpenEntry(
                      0, nullptr, nullptr, MAPI_MODIFY, &type, reinterpret_cast<LPUNKNOWN*>(root.put())),
            S_OK);
        ASSERT_EQ(type, MAPI_FOLDER);
    }
    // Lets go of the root before the store it came from. Interfaces that a test holds itself are
    // not released here.
    void Close()
    {
        root.reset();
        store.reset();
    }
    void Reopen()
    {
        Close();
        Open();
    }

    Ref<IMAPIFolder> MakeFolder(IMAPIFolder* parent, const char* name, ULONG flags = 0)
    {
        Ref<IMAPIFolder> f;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void. On failure the caller receives an empty Ref.
        EXPECT_EQ(parent->CreateFolder(FOLDER_GENERIC, name, nullptr, nullptr, flags, f.put()), S_OK);
        return f;
    }

    // A saved message with a subject and a delivery time; flags 0 makes it unread.
    std::string SaveMessage(IMAPIFolder* folder, const char* subject, std::int64_t delivery, LONG flags = 0)
    {
        Ref<IMessage> m;
        EXPECT_EQ(folder->CreateMessage(nullptr, 0, m.put()), S_OK);
        SPropValue v[3] = { mapitest::Str(PR_SUBJECT, subject), TimeProp(PR_MESSAGE_DELIVERY_TIME, delivery),
            mapitest::Long(PR_MESSAGE_FLAGS, flags) };
        EXPECT_EQ(m->SetProps(3, v, nullptr), S_OK);
        // The message stays open after the save so that its entry identifier can still be read.
        EXPECT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        return EntryIdOf(m.get());
    }

    // Asks for the object's default interface and casts the result to T without looking at the
    // returned type, so the caller must name the T that matches the entry.
    template<class T> Ref<T> OpenAs(IMsgStore* s, const std::string& eid, ULONG flags = MAPI_MODIFY)
    {
        Ref<T> out;
        ULONG type = 0;
        EXPECT_EQ(s->OpenEntry(static_cast<ULONG>(eid.size()),
                      reinterpret_cast<LPENTRYID>(const_cast<char*>(eid.data())), nullptr, flags, &type,
                      reinterpret_cast<LPUNKNOWN*>(out.put())),
            S_OK);
        return out;
    }

    std::filesystem::path dir;
    std::string path;
    Ref<IMsgStore> store;
    // Declared after store, so it is also destroyed before it.
    Ref<IMAPIFolder> root;
};

} // namespace tlv::mapi::store::testing
