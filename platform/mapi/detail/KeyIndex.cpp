// The blocked key list of a table.
#include "mapi/detail/KeyIndex.h"

#include <algorithm>
#include <cassert>

namespace tlv::mapi::detail {

namespace {

// Keeps an ordered list of unique keys in blocks, so that a position is found by binary search
// over the block starts and a change touches few keys. m_order, m_starts and m_rank must agree
// after a change, so Insert and Erase finish with Renumber. The key-to-block map names blocks by
// identifier, not by rank, so a shift in the order leaves it valid. Find builds the map at first
// use; from then on Insert and Erase must update it along with the blocks.
size_t HomeOf(RowKey key, size_t mask)
{
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 17) & mask;
}

} // namespace

// Gives the slot that holds key, or else the free slot where it would go. The map must not be
// empty, and the free half that MapReserve leaves is what ends the probe for an absent key.
size_t KeyIndex::SlotOf(RowKey key) const
{
    const size_t mask = m_slots.size() - 1;
    size_t i = HomeOf(key, mask);
    while (m_slots[i].block != kFree && m_slots[i].key != key)
        i = (i + 1) & mask;
    return i;
}

void KeyIndex::MapReserve(size_t count) const
{
    // Twice the count keeps the map at most half full: 8 keys fit 16 slots, 9 need 32.
    size_t want = 16;
    while (want < 2 * count)
        want *= 2;
    if (want <= m_slots.size())
        return;
    // A key's home depends on the mask, so each entry is placed anew in the larger map.
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(want, Slot {});
    for (const Slot& s : old)
        if (s.block != kFree)
            m_slots[SlotOf(s.key)] = s;
}

void KeyIndex::MapSet(RowKey key, std::uint32_t block) const
{
    // Must come before SlotOf, since growing moves the slots.
    MapReserve(m_used + 1);
    size_t i = SlotOf(key);
    if (m_slots[i].block == kFree)
        ++m_used;
    m_slots[i] = { key, block };
}

// Deletes without tombstones: the entries after the hole that probed past it move back into it.
void KeyIndex::MapErase(RowKey key)
{
    if (m_slots.empty())
        return;
    const size_t mask = m_slots.size() - 1;
    size_t hole = SlotOf(key);
    if (m_slots[hole].block == kFree)
        return;
    --m_used;
    for (size_t j = (hole + 1) & mask; m_slots[j].block != kFree; j = (j + 1) & mask) {
        // With 16 slots, hole 14 and j 1, an entry whose home is 15 stays, as its probe never
        // crosses the hole; one whose home is 14 moves, or a lookup would stop at the hole and
        // miss it.
        size_t home = HomeOf(m_slots[j].key, mask);
        // Move j into the hole unless its home lies cyclically in (hole, j].
        bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!stays) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = Slot {};
}

void KeyIndex::Assign(const std::vector<RowKey>& keys)
{
    Clear();
    // Rounds up: 5000 keys give 3 blocks of 2048, 2048 and 904.
    const size_t count = (keys.size() + kBlock - 1) / kBlock;
    m_blocks.resize(count);
    for (size_t b = 0; b < count; ++b) {
        auto from = keys.begin() + static_cast<std::ptrdiff_t>(b * kBlock);
        auto to = keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), (b + 1) * kBlock));
        m_blocks[b].assign(from, to);
        m_order.push_back(static_cast<std::uint32_t>(b));
    }
    m_size = keys.size();
    m_rank.resize(count);
    m_starts.resize(count);
    Renumber(0);
}

void KeyIndex::Clear()
{
    m_blocks.clear();
    m_order.clear();
    m_starts.clear();
    m_rank.clear();
    m_freeBlocks.clear();
    m_size = 0;
    m_slots.clear();
    m_used = 0;
    m_mapped = false;
}

// Relies on the starts of the ranks before fromRank and sums block sizes from there. fromRank may
// equal the number of blocks, when nothing is left to shift.
void KeyIndex::Renumber(size_t fromRank)
{
    size_t start = fromRank == 0 ? 0 : m_starts[fromRank - 1] + m_blocks[m_order[fromRank - 1]].size();
    for (size_t r = fromRank; r < m_order.size(); ++r) {
        m_starts[r] = start;
        m_rank[m_order[r]] = static_cast<std::uint32_t>(r);
        start += m_blocks[m_order[r]].size();
    }
    assert(start == m_size);
}

size_t KeyIndex::RankOf(size_t pos, size_t& within) const
{
    // The last block starting at or before pos.
    auto it = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
    size_t rank = static_cast<size_t>(it - m_starts.begin()) - 1;
    within = pos - m_starts[rank];
    return rank;
}

RowKey KeyIndex::At(size_t pos) const
{
    assert(pos < m_size);
    size_t within = 0;
    size_t rank = RankOf(pos, within);
    return m_blocks[m_order[rank]][within];
}

void KeyIndex::Range(size_t pos, size_t n, std::vector<RowKey>& keys) const
{
    keys.clear();
    // Also keeps RankOf from running on an empty index, where it has no block to return.
    if (pos >= m_size)
        return;
    size_t within = 0;
    // Only the first block is read from within; later ones are read from their first key.
    for (size_t rank = RankOf(pos, within); rank < m_order.size() && keys.size() < n; ++rank, within = 0) {
        const std::vector<RowKey>& block = m_blocks[m_order[rank]];
        size_t take = std::min(block.size() - within, n - keys.size());
        keys.insert(keys.end(), block.begin() + static_cast<std::ptrdiff_t>(within),
            block.begin() + static_cast<std::ptrdiff_t>(within + take));
    }
}

void KeyIndex::BuildMap() const
{
    m_slots.clear();
    m_used = 0;
    // Sized once for all the keys, so the map does not grow while it is filled.
    MapReserve(m_size);
    for (std::uint32_t id : m_order)
        for (RowKey key : m_blocks[id])
            MapSet(key, id);
    m_mapped = true;
}

size_t KeyIndex::Find(RowKey key) const
{
    if (!m_mapped)
        BuildMap();
    if (m_slots.empty())
        return npos;
    std::uint32_t id = m_slots[SlotOf(key)].block;
    if (id == kFree)
        return npos;
    const std::vector<RowKey>& block = m_blocks[id];
    auto it = std::find(block.begin(), block.end(), key);
    assert(it != block.end());
    return m_starts[m_rank[id]] + static_cast<size_t>(it - block.begin());
}

std::uint32_t KeyIndex::NewBlock()
{
    if (!m_freeBlocks.empty()) {
        std::uint32_t id = m_freeBlocks.back();
        m_freeBlocks.pop_back();
        return id;
    }
    // m_rank gets a placeholder that Renumber replaces once the block is in m_order.
    m_blocks.emplace_back();
    m_rank.push_back(0);
    return static_cast<std::uint32_t>(m_blocks.size() - 1);
}

void KeyIndex::Insert(size_t pos, RowKey key)
{
    assert(pos <= m_size);
    assert(Find(key) == npos);
    if (m_order.empty()) {
        m_order.push_back(NewBlock());
        m_starts.push_back(0);
    }
    size_t within = 0, rank = 0;
    if (pos == m_size) {
        rank = m_order.size() - 1;
        within = m_blocks[m_order[rank]].size();
    } else {
        rank = RankOf(pos, within);
    }
    std::uint32_t id = m_order[rank];
    std::vector<RowKey>& block = m_blocks[id];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(within), key);
    ++m_size;
    if (m_mapped)
        MapSet(key, id);
    // At 4097 keys the lower block keeps 2048 and the new one takes 2049.
    if (block.size() > 2 * kBlock) {
        // The upper half moves to a block of its own, right after this one.
        std::uint32_t upper = NewBlock();
        std::vector<RowKey>& lower = m_blocks[id]; // a new block may have moved the others
        m_blocks[upper].assign(lower.begin() + static_cast<std::ptrdiff_t>(kBlock), lower.end());
        lower.resize(kBlock);
        lower.shrink_to_fit();
        // The moved keys still map to the old block; without this, Find would scan that one and
        // miss them.
        if (m_mapped)
            for (RowKey moved : m_blocks[upper])
                MapSet(moved, upper);
        m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(rank + 1), upper);
        m_starts.insert(m_starts.begin() + static_cast<std::ptrdiff_t>(rank + 1), 0);
    }
    Renumber(rank + 1);
}

void KeyIndex::Erase(size_t pos)
{
    assert(pos < m_size);
    size_t within = 0;
    size_t rank = RankOf(pos, within);
    std::uint32_t id = m_order[rank];
    std::vector<RowKey>& block = m_blocks[id];
    // Done first, while the block still holds the key.
    if (m_mapped)
        MapErase(block[within]);
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(within));
    --m_size;
    if (block.empty()) {
        // An empty block leaves the order; its identifier is used again by a later split.
        block.shrink_to_fit();
        m_freeBlocks.push_back(id);
        m_order.erase(m_order.begin() + static_cast<std::ptrdiff_t>(rank));
        m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(rank));
        // The next block now has this rank, so its start is renewed too.
        Renumber(rank);
        return;
    }
    Renumber(rank + 1);
}

} // namespace tlv::mapi::detail
