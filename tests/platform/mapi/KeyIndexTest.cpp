// The index of table keys against a plain vector doing the same: inserts and deletes at the front,
// the back and at random, in one block of keys and across many that split and empty, reads by
// position and ranges, finds of present and absent keys, and a rebuild from a list.
#include "mapi/detail/KeyIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using tlv::mapi::RowKey;
using tlv::mapi::detail::KeyIndex;

void ExpectSame(const KeyIndex& index, const std::vector<RowKey>& model, bool finds = true)
{
    ASSERT_EQ(index.size(), model.size());
    std::vector<RowKey> all;
    index.Range(0, model.size() + 5, all);
    EXPECT_EQ(all, model);
    for (size_t i = 0; i < model.size(); i += 1 + model.size() / 50) {
        EXPECT_EQ(index.At(i), model[i]);
        if (finds) {
            EXPECT_EQ(index.Find(model[i]), i);
        }
    }
}

TEST(KeyIndex, FollowsAVectorThroughInsertsDeletesAndRebuilds)
{
    struct Case {
        const char* name;
        int where; // 0 front, 1 back, 2 random
        bool findsAlong = true; // false: no Find before the last check
        RowKey count = 1000; // keys at the start
        int steps = 3000;
    } cases[] = { { "at the front", 0 }, { "at the back", 1 }, { "anywhere", 2 },
        { "anywhere, looked up only at the end", 2, false },
        { "many blocks, at the front", 0, true, 30000, 12000 },
        { "many blocks, anywhere", 2, true, 30000, 12000 },
        { "many blocks, looked up only at the end", 0, false, 30000, 12000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        std::vector<RowKey> model;
        for (RowKey k = 1; k <= c.count; ++k)
            model.push_back(k * 3);
        std::shuffle(model.begin(), model.end(), rng);
        KeyIndex index;
        index.Assign(model);
        ExpectSame(index, model, c.findsAlong);
        RowKey next = 100000;
        std::vector<RowKey> erased;
        for (int step = 0; step < c.steps; ++step) {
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
                erased.push_back(model[pos]);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(pos));
                index.Erase(pos);
            }
            if (step % 500 == 0)
                ExpectSame(index, model, c.findsAlong);
        }
        ExpectSame(index, model);
        EXPECT_EQ(index.Find(1), KeyIndex::npos);
        for (RowKey gone : erased)
            EXPECT_EQ(index.Find(gone), KeyIndex::npos) << gone;
        std::vector<RowKey> tail;
        index.Range(model.size() - 3, 10, tail);
        EXPECT_EQ(tail, std::vector<RowKey>(model.end() - 3, model.end()));
        index.Assign({});
        EXPECT_TRUE(index.empty());
        EXPECT_EQ(index.Find(model.front()), KeyIndex::npos);
    }
}

// Deleting every key empties every block; keys inserted afterwards make blocks again.
TEST(KeyIndex, EmptiesAndFillsAgain)
{
    std::vector<RowKey> model;
    for (RowKey k = 1; k <= 10000; ++k)
        model.push_back(k);
    KeyIndex index;
    index.Assign(model);
    EXPECT_EQ(index.Find(5000), 4999u);
    for (size_t left = model.size(); left > 0; --left) {
        ASSERT_EQ(index.At(0), model[model.size() - left]);
        index.Erase(0);
    }
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.Find(5000), KeyIndex::npos);
    std::vector<RowKey> again;
    for (RowKey k = 20001; k <= 30000; ++k) {
        index.Insert(again.size() / 2, k);
        again.insert(again.begin() + static_cast<std::ptrdiff_t>(again.size() / 2), k);
    }
    ExpectSame(index, again);
    EXPECT_EQ(index.Find(1), KeyIndex::npos);
}

} // namespace
