// A contents table over a folder of 100,000 messages (made in one transaction by the fixture):
// sorting, seeking and paging give the exact rows, and only the rows returned are read from the
// store; the table holds keys, not values.
#include "mapi/store/detail/StoreContext.h"
#include "mapi/store/detail/StoreTables.h"

#include "MapiStoreFixture.h"

#include <functional>
#include <unistd.h>

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

constexpr int kMessages = 100000;

// Message n's delivery time: a permutation of 0..kMessages-1, so the sort by time differs from
// the creation order. 7919 is prime and does not divide kMessages.
std::int64_t DeliveryOf(int n)
{
    return (static_cast<std::int64_t>(n) * 7919) % kMessages;
}

// Counts the rows a table reads from its source.
class CountingSource final : public tlv::mapi::RowSource {
public:
    explicit CountingSource(std::shared_ptr<tlv::mapi::RowSource> inner)
        : m_inner(std::move(inner))
    {
    }
    HRESULT GetAllKeys(std::vector<tlv::mapi::RowKey>& keys) override { return m_inner->GetAllKeys(keys); }
    HRESULT GetRowProps(
        tlv::mapi::RowKey key, const SPropTagArray& cols, LPVOID parent, LPSPropValue props) override
    {
        ++rowReads;
        return m_inner->GetRowProps(key, cols, parent, props);
    }
    HRESULT GetOrderedKeys(
        const SRestriction* res, const SSortOrderSet* sort, std::vector<tlv::mapi::RowKey>& keys) override
    {
        return m_inner->GetOrderedKeys(res, sort, keys);
    }
    void GetDefaultColumns(std::vector<ULONG>& tags) override { m_inner->GetDefaultColumns(tags); }
    int rowReads = 0;

private:
    std::shared_ptr<tlv::mapi::RowSource> m_inner;
};

// Counts the marks an indexed order hands out: the rows a table over it takes from the index.
class CountingOrder final : public tlv::mapi::RowOrder {
public:
    CountingOrder(std::unique_ptr<tlv::mapi::RowOrder> inner, size_t& marks)
        : m_inner(std::move(inner))
        , m_marks(marks)
    {
    }
    HRESULT Count(size_t* pc) override { return m_inner->Count(pc); }
    HRESULT Next(const tlv::mapi::RowMark* from, tlv::mapi::Direction dir, size_t n,
        std::vector<tlv::mapi::RowMark>& out) override
    {
        HRESULT hr = m_inner->Next(from, dir, n, out);
        m_marks += out.size();
        return hr;
    }
    HRESULT AtPosition(size_t pos, size_t n, std::vector<tlv::mapi::RowMark>& out) override
    {
        HRESULT hr = m_inner->AtPosition(pos, n, out);
        m_marks += out.size();
        return hr;
    }
    HRESULT CountBefore(const tlv::mapi::RowMark& mark, size_t* ppos) override
    {
        return m_inner->CountBefore(mark, ppos);
    }
    HRESULT MarkOf(tlv::mapi::RowKey key, tlv::mapi::RowMark* mark, bool* member) override
    {
        return m_inner->MarkOf(key, mark, member);
    }
    int Compare(const tlv::mapi::RowMark& a, const tlv::mapi::RowMark& b) const override
    {
        return m_inner->Compare(a, b);
    }
    bool Unrestricted() const override { return m_inner->Unrestricted(); }

private:
    std::unique_ptr<tlv::mapi::RowOrder> m_inner;
    size_t& m_marks;
};

// A counting source that lets the table use the store's indexed orders.
class IndexedCountingSource final : public tlv::mapi::RowSource {
public:
    explicit IndexedCountingSource(std::shared_ptr<tlv::mapi::RowSource> inner)
        : m_inner(std::move(inner))
    {
    }
    HRESULT GetAllKeys(std::vector<tlv::mapi::RowKey>& keys) override
    {
        ++keyLists;
        return m_inner->GetAllKeys(keys);
    }
    HRESULT GetRowProps(
        tlv::mapi::RowKey key, const SPropTagArray& cols, LPVOID parent, LPSPropValue props) override
    {
        ++rowReads;
        return m_inner->GetRowProps(key, cols, parent, props);
    }
    HRESULT GetOrderedKeys(
        const SRestriction* res, const SSortOrderSet* sort, std::vector<tlv::mapi::RowKey>& keys) override
    {
        ++keyLists;
        return m_inner->GetOrderedKeys(res, sort, keys);
    }
    HRESULT OpenOrder(const SRestriction* res, const SSortOrderSet* sort,
        std::unique_ptr<tlv::mapi::RowOrder>& order) override
    {
        std::unique_ptr<tlv::mapi::RowOrder> inner;
        HRESULT hr = m_inner->OpenOrder(res, sort, inner);
        if (SUCCEEDED(hr))
            order = std::make_unique<CountingOrder>(std::move(inner), marks);
        return hr;
    }
    void GetDefaultColumns(std::vector<ULONG>& tags) override { m_inner->GetDefaultColumns(tags); }
    int rowReads = 0;
    int keyLists = 0;
    size_t marks = 0;

private:
    std::shared_ptr<tlv::mapi::RowSource> m_inner;
};

class LargeFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const char* home = std::getenv("HOME");
        std::filesystem::path dir = std::filesystem::path(home ? home : "/tmp") / "mapi-store-tests"
            / ("LargeFolderTest-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        s_path = new std::string((dir / "large.tlvstore").string());
        auto db = std::make_shared<StoreDb>();
        ASSERT_TRUE(db->Create(*s_path, "Large").ok());
        // One big transaction: a cache that holds it avoids spilling pages to the log again and again.
        ASSERT_TRUE(db->db().Exec("PRAGMA cache_size = -262144").ok());
        Transaction tx(db->db());
        ASSERT_TRUE(db->CreateFolder(db->rootFolder(), "Inbox", 1, s_folder).ok());
        for (int n = 0; n < kMessages; ++n) {
            ObjectId id = 0;
            ASSERT_TRUE(db->InsertMessage(s_folder, n % 3 == 0 ? 1 : 0, id).ok());
            DbPropList props { { PR_SUBJECT, DbValue::String("Message " + std::to_string(n)) },
                { PR_MESSAGE_DELIVERY_TIME, DbValue::Integer(DeliveryOf(n)) },
                { PR_MESSAGE_FLAGS, DbValue::Integer(n % 3 == 0 ? 1 : 0) } };
            ASSERT_TRUE(db->SaveMessage(id, props, ChangeKind::Created).ok());
        }
        ASSERT_TRUE(tx.Commit().ok());
    }
    static void TearDownTestSuite()
    {
        std::filesystem::remove_all(std::filesystem::path(*s_path).parent_path());
        delete s_path;
    }

    void SetUp() override
    {
        auto db = std::make_shared<StoreDb>();
        ASSERT_TRUE(db->Open(*s_path).ok());
        ctx = std::make_shared<StoreContext>(db, true);
        source = std::make_shared<CountingSource>(std::make_shared<ContentsSource>(ctx, s_folder));
        ASSERT_EQ(tlv::mapi::HrCreateTable(source, table.put()), S_OK);
        SizedSPropTagArray(2, cols) = { 2, { PR_SUBJECT, PR_MESSAGE_DELIVERY_TIME } };
        ASSERT_EQ(table->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
    }

    static std::string* s_path;
    static ObjectId s_folder;
    std::shared_ptr<StoreContext> ctx;
    std::shared_ptr<CountingSource> source;
    Ref<IMAPITable> table;
};
std::string* LargeFolderTest::s_path = nullptr;
ObjectId LargeFolderTest::s_folder = 0;

TEST_F(LargeFolderTest, PagesBySortedDeliveryTimeReadOnlyTheirRows)
{
    ULONG count = 0;
    ASSERT_EQ(table->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, ULONG(kMessages));
    FolderRecord f;
    ASSERT_TRUE(ctx->db().GetFolder(s_folder, f).ok());
    EXPECT_EQ(f.contentCount, kMessages);
    EXPECT_EQ(f.contentUnread, kMessages - (kMessages + 2) / 3);
    SizedSSortOrderSet(1, byDate) = { 1, 0, 0, { { PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND } } };
    ASSERT_EQ(table->SortTable(LPSSORTORDERSET_OF(byDate), 0), S_OK);
    source->rowReads = 0;

    // Row r of the descending order holds delivery time kMessages-1-r; its message is the n whose
    // DeliveryOf(n) is that time.
    std::vector<int> messageAt(kMessages);
    for (int n = 0; n < kMessages; ++n)
        messageAt[static_cast<size_t>(DeliveryOf(n))] = n;
    struct Page {
        const char* name;
        LONG start;
    } pages[] = { { "first", 0 }, { "middle", 50000 }, { "last page", kMessages - 40 } };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        LONG sought = 0;
        ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, p.start, &sought), S_OK);
        EXPECT_EQ(sought, p.start);
        LPSRowSet rows = nullptr;
        ASSERT_EQ(table->QueryRows(40, 0, &rows), S_OK);
        ASSERT_EQ(rows->cRows, 40u);
        for (ULONG i = 0; i < rows->cRows; ++i) {
            std::int64_t time = kMessages - 1 - (p.start + static_cast<LONG>(i));
            OneProp subject = CopyOut(rows->aRow[i].lpProps[0]);
            OneProp delivery = CopyOut(rows->aRow[i].lpProps[1]);
            EXPECT_EQ(delivery.t, time);
            EXPECT_EQ(subject.s, "Message " + std::to_string(messageAt[static_cast<size_t>(time)]));
        }
        FreeProws(rows);
    }
    EXPECT_LE(source->rowReads, 3 * 40 + 3);

    // Past the end: clamps to the last row, reports its offset and fails with MAPI_E_NOT_FOUND.
    LONG sought = 0;
    EXPECT_EQ(table->SeekRow(BOOKMARK_BEGINNING, kMessages + 10, &sought), MAPI_E_NOT_FOUND);
    ULONG row = 0, num = 0, den = 0;
    ASSERT_EQ(table->SeekRowApprox(1, 2), S_OK);
    ASSERT_EQ(table->QueryPosition(&row, &num, &den), S_OK);
    EXPECT_EQ(row, ULONG(kMessages / 2));
    EXPECT_LE(source->rowReads, 3 * 40 + 3);
}

TEST_F(LargeFolderTest, SortBySubjectUsesTheStoresOrder)
{
    SizedSSortOrderSet(1, bySubject) = { 1, 0, 0, { { PR_SUBJECT, TABLE_SORT_ASCEND } } };
    ASSERT_EQ(table->SortTable(LPSSORTORDERSET_OF(bySubject), 0), S_OK);
    source->rowReads = 0;
    ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    LPSRowSet rows = nullptr;
    ASSERT_EQ(table->QueryRows(3, 0, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 3u);
    // Text order: "Message 0" < "Message 1" < "Message 10".
    EXPECT_EQ(CopyOut(rows->aRow[0].lpProps[0]).s, "Message 0");
    EXPECT_EQ(CopyOut(rows->aRow[1].lpProps[0]).s, "Message 1");
    EXPECT_EQ(CopyOut(rows->aRow[2].lpProps[0]).s, "Message 10");
    FreeProws(rows);
    EXPECT_EQ(source->rowReads, 3);
}

// Over the store's indexes a table never lists the folder's keys: opening, sorting, restricting,
// seeking far and painting a page each take about a page of rows from the index and read exactly
// the rows they return.
TEST_F(LargeFolderTest, IndexedOrderTakesOnlyAPageOfRowsPerStep)
{
    auto counting = std::make_shared<IndexedCountingSource>(std::make_shared<ContentsSource>(ctx, s_folder));
    Ref<IMAPITable> t;
    ASSERT_EQ(tlv::mapi::HrCreateTable(counting, t.put()), S_OK);
    SizedSPropTagArray(2, cols) = { 2, { PR_SUBJECT, PR_MESSAGE_DELIVERY_TIME } };
    ASSERT_EQ(t->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
    SizedSSortOrderSet(1, byDate) = { 1, 0, 0, { { PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND } } };
    SRestriction unread {};
    unread.rt = RES_BITMASK;
    unread.res.resBitMask = { BMR_EQZ, PR_MESSAGE_FLAGS, MSGFLAG_READ };
    constexpr size_t kPageBound = 40 + 200; // a page, the window's slack, one step of a run read again
    struct Step {
        const char* name;
        std::function<void()> run;
        std::int64_t firstTime; // delivery time of the first row read, -1: not checked
    } steps[] = {
        { "sort", [&] { ASSERT_EQ(t->SortTable(LPSSORTORDERSET_OF(byDate), 0), S_OK); }, kMessages - 1 },
        { "seek far", [&] { ASSERT_EQ(t->SeekRow(BOOKMARK_BEGINNING, 70000, nullptr), S_OK); },
            kMessages - 1 - 70000 },
        { "approximate", [&] { ASSERT_EQ(t->SeekRowApprox(1, 4), S_OK); }, kMessages - 1 - kMessages / 4 },
        { "back a line", [&] { ASSERT_EQ(t->SeekRow(BOOKMARK_CURRENT, -1, nullptr), S_OK); },
            kMessages - kMessages / 4 },
        { "restrict", [&] { ASSERT_EQ(t->Restrict(&unread, 0), S_OK); }, -1 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        counting->marks = 0;
        counting->rowReads = 0;
        step.run();
        LPSRowSet rows = nullptr;
        ASSERT_EQ(t->QueryRows(40, TBL_NOADVANCE, &rows), S_OK);
        ASSERT_EQ(rows->cRows, 40u);
        if (step.firstTime >= 0) {
            EXPECT_EQ(CopyOut(rows->aRow[0].lpProps[1]).t, step.firstTime);
        }
        FreeProws(rows);
        // Painting the same page again takes nothing more from the index.
        size_t afterFirst = counting->marks;
        ASSERT_EQ(t->QueryRows(40, TBL_NOADVANCE, &rows), S_OK);
        FreeProws(rows);
        EXPECT_EQ(counting->marks, afterFirst);
        EXPECT_LE(counting->marks, kPageBound);
        EXPECT_EQ(counting->rowReads, 80);
    }
    ULONG count = 0;
    ASSERT_EQ(t->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, ULONG(kMessages - (kMessages + 2) / 3));
    EXPECT_EQ(counting->keyLists, 0);
}

} // namespace
