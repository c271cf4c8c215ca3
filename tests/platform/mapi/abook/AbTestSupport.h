// Helpers of the address-book conversations: values and rows as short texts, whole tables read
// at once, a fixture with a directory and a personal address book, and a sink that records table
// notifications.
#pragma once

#include "platform/mapi/ScratchFolder.h"

#include "mapi/Provider.h"
#include "mapi/abook/detail/AbAddrBook.h"
#include "mapi/abook/detail/AbObjects.h"
#include "mapi/abook/detail/DirectoryProvider.h"
#include "mapi/abook/detail/PabProvider.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tlv::mapi::abook::test {

// A value as text: strings as they are, numbers in decimal, binaries as "bin:" and hex, absent
// values as "-".
inline std::string ValueText(const SPropValue& v)
{
    // The longest number, 4294967295, takes ten digits, and a binary goes through the buffer one
    // byte at a time, so 32 characters are enough.
    char buf[32];
    switch (PROP_TYPE(v.ulPropTag)) {
    case PT_STRING8:
        return v.Value.lpszA ? v.Value.lpszA : "";
    case PT_LONG:
        // Longs are printed unsigned, so a value of -1 would read 4294967295.
        std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(v.Value.ul));
        return buf;
    case PT_BOOLEAN:
        return v.Value.b ? "true" : "false";
    case PT_BINARY: {
        std::string s = "bin:";
        for (ULONG i = 0; i < v.Value.bin.cb; ++i) {
            // Two digits for each byte, leading zero included, keep the text reversible: a test
            // can cut it into pairs after the four characters of "bin:" and get the bytes back.
            std::snprintf(buf, sizeof buf, "%02x", v.Value.bin.lpb[i]);
            s += buf;
        }
        return s;
    }
    case PT_ERROR:
        return "-";
    default:
        // A type not handled above still yields a visible text, so a comparison fails on it
        // instead of losing a column.
        return "?";
    }
}

// Goes through ValueText so that an expected identifier is spelled exactly like one read from a
// row. The value borrows the vector's bytes for the call, and the cast is harmless because
// ValueText just reads them.
inline std::string BinText(const std::vector<std::uint8_t>& b)
{
    SPropValue v {};
    v.ulPropTag = PT_BINARY;
    v.Value.bin.cb = static_cast<ULONG>(b.size());
    v.Value.bin.lpb = const_cast<LPBYTE>(b.data());
    return ValueText(v);
}

inline std::string RowText(ULONG cValues, const SPropValue* lpProps)
{
    std::string s;
    for (ULONG i = 0; i < cValues; ++i)
        s += (i ? "|" : "") + ValueText(lpProps[i]);
    return s;
}

// Every row of the table with these columns, optionally sorted ascending by one column.
inline std::vector<std::string> AllRows(LPMAPITABLE lpTable, std::vector<ULONG> cols, ULONG ulSortTag = 0)
{
    std::vector<std::string> out;
    // A tag array is a count followed by the tags, all ULONG, so a vector one element longer than
    // the column list has the same layout.
    std::vector<ULONG> buf(cols.size() + 1);
    buf[0] = static_cast<ULONG>(cols.size());
    std::copy(cols.begin(), cols.end(), buf.begin() + 1);
    // The columns stay set on the table after the return, and later notifications carry their rows
    // in this shape. EXPECT is used because ASSERT cannot return from a function that has a
    // result.
    EXPECT_EQ(lpTable->SetColumns(reinterpret_cast<LPSPropTagArray>(buf.data()), 0), S_OK);
    // Without a sort tag the table keeps the order it has; an earlier sort is not undone.
    if (ulSortTag) {
        SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { ulSortTag, TABLE_SORT_ASCEND } } };
        EXPECT_EQ(lpTable->SortTable(reinterpret_cast<LPSSortOrderSet>(&sort), 0), S_OK);
    }
    // Reading moves the table's position, so going back to the start lets the same table be read
    // in full again and again.
    EXPECT_EQ(lpTable->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    LPSRowSet lpRows = nullptr;
    EXPECT_EQ(lpTable->QueryRows(1000, 0, &lpRows), S_OK);
    if (!lpRows)
        return out;
    for (ULONG i = 0; i < lpRows->cRows; ++i)
        out.push_back(RowText(lpRows->aRow[i].cValues, lpRows->aRow[i].lpProps));
    FreeProws(lpRows);
    return out;
}

// The values of the tags, as texts, from any object with properties.
inline std::vector<std::string> Props(IMAPIProp* lpProp, std::vector<ULONG> tags)
{
    std::vector<ULONG> buf(tags.size() + 1);
    buf[0] = static_cast<ULONG>(tags.size());
    std::copy(tags.begin(), tags.end(), buf.begin() + 1);
    ULONG c = 0;
    LPSPropValue lpv = nullptr;
    // A missing property makes GetProps return a warning, which still counts as success, and puts
    // a PT_ERROR value in its place. That value becomes "-", so the result keeps one text for each
    // tag asked for.
    HRESULT hr = lpProp->GetProps(reinterpret_cast<LPSPropTagArray>(buf.data()), 0, &c, &lpv);
    EXPECT_TRUE(SUCCEEDED(hr));
    std::vector<std::string> out;
    for (ULONG i = 0; i < c; ++i)
        out.push_back(ValueText(lpv[i]));
    MAPIFreeBuffer(lpv);
    return out;
}

// A table notification sink that keeps the events and the first value of each row it is told of.
class RecordingSink : public IMAPIAdviseSink {
public:
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    // The count never deletes the object, because the tests keep the sink on the stack. A test
    // must therefore call Unadvise before the sink goes out of scope.
    STDMETHODIMP_(ULONG) Release() override { return --m_cRef; }
    STDMETHODIMP_(ULONG) OnNotify(ULONG cNotif, LPNOTIFICATION lpNotifications) override
    {
        for (ULONG i = 0; i < cNotif; ++i) {
            const TABLE_NOTIFICATION& t = lpNotifications[i].info.tab;
            std::string s = t.ulTableEvent == TABLE_ROW_ADDED ? "added"
                : t.ulTableEvent == TABLE_ROW_DELETED         ? "deleted"
                : t.ulTableEvent == TABLE_ROW_MODIFIED        ? "modified"
                                                              : "changed";
            if (t.ulTableEvent == TABLE_ROW_ADDED || t.ulTableEvent == TABLE_ROW_MODIFIED)
                s += " " + RowText(t.row.cValues, t.row.lpProps);
            events.push_back(s);
        }
        return 0;
    }
    std::vector<std::string> events;

private:
    ULONG m_cRef = 1;
};

// The copy lets the caller free the MAPI buffer right away and go on using the identifier.
inline std::vector<std::uint8_t> Bytes(ULONG cb, const ENTRYID* lp)
{
    const auto* pb = reinterpret_cast<const std::uint8_t*>(lp);
    return std::vector<std::uint8_t>(pb, pb + cb);
}

// The reference is not const, so a temporary cannot be passed; the pointer holds until the vector
// is resized or destroyed.
inline LPENTRYID Eid(std::vector<std::uint8_t>& v)
{
    return reinterpret_cast<LPENTRYID>(v.data());
}

// A post office of four mailboxes, a personal address book in the scratch HOME, and the address
// book over both (directory first).
class AddrBookFixture : public ::testing::Test {
protected:
    // Both the post office and dirId use this uid, which is why identifiers built by a test equal
    // those the directory hands out.
    static constexpr Uid kPoUid = { 0x50, 0x4F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 };

    void SetUp() override
    {
        m_po = std::make_shared<CMemoryMailboxSource>(kPoUid, "Lab Post Office", "po.example");
        // Two mailboxes share the display name "Bob Brown", so tests can tell whether rows are
        // kept apart by mailbox and not by name.
        m_po->setMailboxes({
            { "ann", "Ann Smith", "room 1", true },
            { "bob", "Bob Brown", "", true },
            { "bobby", "Bob Brown", "the other Bob", true },
            { "cid", "Cid Jones", "", true },
        });
        m_strPab = m_dir.path("pab.db");
        std::unique_ptr<CPabDatabase> db;
        ASSERT_EQ(CPabDatabase::Create(m_strPab, "Personal Address Book", db), PabStatus::Ok);
        open(std::move(db));
    }

    void TearDown() override { close(); }

    // Takes over the database and hands it to the personal provider; "ann" is the directory's own
    // mailbox, which the identity test relies on. Search path and root hierarchy are expected in
    // the order of the provider list.
    void open(std::unique_ptr<CPabDatabase> db)
    {
        m_directory = std::make_shared<CDirectoryProvider>(m_po, "ann");
        m_pab = std::make_shared<CPabProvider>(std::move(db));
        ASSERT_EQ(CAbAddrBook::Create({ m_directory, m_pab }, &m_lpAdrBook), S_OK);
    }

    // The post office is left alone, so changes made to its mailboxes are still there after
    // reopen.
    void close()
    {
        tlv::mapi::ReleaseAndNull(m_lpAdrBook);
        m_directory.reset();
        m_pab.reset();
    }

    // Closes everything and opens the book's file again.
    void reopen()
    {
        close();
        std::unique_ptr<CPabDatabase> db;
        ASSERT_EQ(CPabDatabase::Open(m_strPab, db), PabStatus::Ok);
        open(std::move(db));
    }

    // The identifier is taken by value because Eid needs a vector it may change. An empty one is
    // passed as null with length 0, which opens the root container. The result is cast without a
    // query, so T has to suit the expected type; the caller checks it for null and releases it.
    template<class T> T* openEntry(std::vector<std::uint8_t> id, ULONG ulFlags, ULONG ulExpectedType)
    {
        ULONG ulType = 0;
        LPUNKNOWN lpUnk = nullptr;
        HRESULT hr = m_lpAdrBook->OpenEntry(
            static_cast<ULONG>(id.size()), id.empty() ? nullptr : Eid(id), nullptr, ulFlags, &ulType, &lpUnk);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(ulType, ulExpectedType);
        return reinterpret_cast<T*>(lpUnk);
    }

    IABContainer* openPabRoot(ULONG ulFlags = MAPI_MODIFY)
    {
        return openEntry<IABContainer>(m_pab->RootContainerEntryId(), ulFlags, MAPI_ABCONT);
    }

    // Makes a mail user (or, without address, a list) in the personal address book's top container.
    std::vector<std::uint8_t> newEntry(
        const char* name, const char* type = nullptr, const char* address = nullptr)
    {
        IABContainer* lpCont = openPabRoot();
        // The address alone decides the kind: with one, three properties are set and the type must
        // be given too; without one, just the name.
        auto tpl = TemplateEntryId(address ? AbObject::MailUser : AbObject::DistList);
        LPMAPIPROP lpEntry = nullptr;
        EXPECT_EQ(lpCont->CreateEntry(static_cast<ULONG>(tpl.size()), Eid(tpl), 0, &lpEntry), S_OK);
        std::vector<SPropValue> v(address ? 3 : 1);
        v[0].ulPropTag = PR_DISPLAY_NAME;
        v[0].Value.lpszA = const_cast<LPSTR>(name);
        if (address) {
            v[1].ulPropTag = PR_ADDRTYPE;
            v[1].Value.lpszA = const_cast<LPSTR>(type);
            v[2].ulPropTag = PR_EMAIL_ADDRESS;
            v[2].Value.lpszA = const_cast<LPSTR>(address);
        }
        EXPECT_EQ(lpEntry->SetProps(static_cast<ULONG>(v.size()), v.data(), nullptr), S_OK);
        // The object is kept open because its entry identifier is read after the save.
        EXPECT_EQ(lpEntry->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        LPSPropValue lpId = nullptr;
        EXPECT_EQ(HrGetOneProp(lpEntry, PR_ENTRYID, &lpId), S_OK);
        std::vector<std::uint8_t> id = lpId
            ? std::vector<std::uint8_t>(lpId->Value.bin.lpb, lpId->Value.bin.lpb + lpId->Value.bin.cb)
            : std::vector<std::uint8_t>();
        MAPIFreeBuffer(lpId);
        lpEntry->Release();
        lpCont->Release();
        return id;
    }

    std::vector<std::uint8_t> dirId(const char* mailbox) const
    {
        return EncodeDirEntryId(
            kPoUid, { mailbox ? AbObject::MailUser : AbObject::Container, mailbox ? mailbox : "" });
    }

    // Members are destroyed in reverse order, so the folder, declared first, goes after the
    // providers that use the file in it.
    mapitest::ScratchFolder m_dir { "abook-tests" };
    std::string m_strPab;
    std::shared_ptr<CMemoryMailboxSource> m_po;
    std::shared_ptr<CDirectoryProvider> m_directory;
    std::shared_ptr<CPabProvider> m_pab;
    LPADRBOOK m_lpAdrBook = nullptr;
};

} // namespace tlv::mapi::abook::test
