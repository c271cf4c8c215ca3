// The ordered keys of a table over a source without an index of its own: the keys in order, cut
// into blocks of at most a few thousand, with the position each block starts at. Reading the row
// at a position costs a binary search over the blocks; inserting or deleting one key moves keys
// within its block and shifts the later blocks' starts. A map from key to block, built at the first
// Find and then kept up to date, gives a key's position in O(1) plus a scan of its block. Memory
// is the keys themselves (8 bytes each) until a key is looked up; making the index is a copy.
#pragma once

#include "mapi/RowSource.h"

#include <cstdint>
#include <vector>

namespace tlv::mapi::detail {

class KeyIndex {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Replaces the keys by these, in this order (each key once).
    void Assign(const std::vector<RowKey>& keys);
    void Clear();
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The key at pos (pos < size()).
    RowKey At(size_t pos) const;
    // out keys: the keys of positions [pos, pos + n), fewer at the end.
    void Range(size_t pos, size_t n, std::vector<RowKey>& keys) const;
    // The position of key, npos when absent.
    size_t Find(RowKey key) const;
    void Insert(size_t pos, RowKey key);
    void Erase(size_t pos);

private:
    // A block holds up to 2 * kBlock keys; a full one splits in two.
    static constexpr size_t kBlock = 2048;
    // The key-to-block map: open addressing with linear probing; kFree marks a free slot.
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    struct Slot {
        RowKey key = 0;
        std::uint32_t block = kFree;
    };

    // The rank (place in m_order) of the block holding pos, and pos within it.
    size_t RankOf(size_t pos, size_t& within) const;
    // After a change at rank: the later blocks' starts and ranks.
    void Renumber(size_t fromRank);
    // An empty block's identifier, one left by an emptied block when there is one.
    std::uint32_t NewBlock();
    size_t SlotOf(RowKey key) const;
    void BuildMap() const;
    void MapSet(RowKey key, std::uint32_t block) const;
    void MapErase(RowKey key);
    void MapReserve(size_t count) const;

    // Blocks by identifier (kept for their life, so the map stays valid when blocks are added or
    // removed); m_order lists them in key order with m_starts their first positions, m_rank the
    // place of each identifier in m_order.
    std::vector<std::vector<RowKey>> m_blocks;
    std::vector<std::uint32_t> m_order;
    std::vector<size_t> m_starts;
    std::vector<std::uint32_t> m_rank;
    std::vector<std::uint32_t> m_freeBlocks;
    size_t m_size = 0;
    // Built on demand by Find, then kept up to date by Insert and Erase.
    mutable std::vector<Slot> m_slots; // a power of two long, at most half full
    mutable size_t m_used = 0;
    mutable bool m_mapped = false;
};

} // namespace tlv::mapi::detail
