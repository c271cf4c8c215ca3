// A contents table over a folder of 100,000 messages (made in one transaction by the fixture):
// sorting, seeking and paging give the exact rows, and only the rows returned are read from the
// store; the table holds keys, not values.
#include "mapi/store/detail/StoreContext.h"
#include "mapi/store/detail/StoreTables.h"

#include "MapiStoreFixture.h"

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

} // namespace
