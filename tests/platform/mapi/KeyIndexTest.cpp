// The counted tree of table keys against a plain vector doing the same: inserts and deletes at
// the front, the back and at random, reads by position and ranges, finds of present and absent
// keys, and a rebuild from a list.
#include "mapi/detail/KeyIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using tlv::mapi::RowKey;
using tlv::mapi::detail::KeyIndex;

void ExpectSame(const KeyIndex& index, const std::vector<RowKey>& model)
{
    ASSERT_EQ(index.size(), model.size());
    std::vector<RowKey> all;
    index.Range(0, model.size() + 5, all);
    EXPECT_EQ(all, model);
    for (size_t i = 0; i < model.size(); i += 1 + model.size() / 50) {
        EXPECT_EQ(index.At(i), model[i]);
        EXPECT_EQ(index.Find(model[i]), i);
    }
}

TEST(KeyIndex, FollowsAVectorThroughInsertsDeletesAndRebuilds)
{
    struct Case {
        const char* name;
        int where; // 0 front, 1 back, 2 random
    } cases[] = { { "at the front", 0 }, { "at the back", 1 }, { "anywhere", 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        std::vector<RowKey> model;
        for (RowKey k = 1; k <= 1000; ++k)
            model.push_back(k * 3);
        std::shuffle(model.begin(), model.end(), rng);
        KeyIndex index;
        index.Assign(model);
        ExpectSame(index, model);
        RowKey next = 100000;
        for (int step = 0; step < 3000; ++step) {
            auto at = [&](size_t n) -> size_t {
                if (n == 0)
                    return 0;
                return c.where == 0 ? 0 : c.where == 1 ? n - 1 : rng() % n;
            };
            if (rng() % 3 != 0 || model.empty()) {
                size_t pos = c.where == 1 ? model.size() : at(model.size() + 1);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(pos), next);
                index.Insert(pos, next++);
            } else {
                size_t pos = at(model.size());
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(pos));
                index.Erase(pos);
            }
            if (step % 500 == 0)
                ExpectSame(index, model);
        }
        ExpectSame(index, model);
        EXPECT_EQ(index.Find(1), KeyIndex::npos);
        std::vector<RowKey> tail;
        index.Range(model.size() - 3, 10, tail);
        EXPECT_EQ(tail, std::vector<RowKey>(model.end() - 3, model.end()));
        index.Assign({});
        EXPECT_TRUE(index.empty());
        EXPECT_EQ(index.Find(model.front()), KeyIndex::npos);
    }
}

} // namespace
