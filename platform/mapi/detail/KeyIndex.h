// The ordered keys of a table over a source without an index of its own: a tree counted by
// positions (a treap) with a map from key to node, so that reading the row at a position, finding
// a key's position, inserting and deleting each cost O(log n).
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
    size_t size() const { return Size(m_root); }
    bool empty() const { return m_root == 0; }
    // The key at pos (pos < size()).
    RowKey At(size_t pos) const;
    // out keys: the keys of positions [pos, pos + n), fewer at the end.
    void Range(size_t pos, size_t n, std::vector<RowKey>& keys) const;
    // The position of key, npos when absent.
    size_t Find(RowKey key) const;
    void Insert(size_t pos, RowKey key);
    void Erase(size_t pos);

private:
    struct Node {
        RowKey key = 0;
        std::uint32_t left = 0, right = 0, parent = 0, size = 0;
    };
    // The key-to-node map: open addressing with linear probing; node 0 marks a free slot.
    struct Slot {
        RowKey key = 0;
        std::uint32_t node = 0;
    };
    std::uint32_t Size(std::uint32_t n) const { return n ? m_nodes[n].size : 0; }
    // A node's heap priority, a hash of its number: nothing to store, and fixed for its life.
    static std::uint32_t Priority(std::uint32_t n);
    void Update(std::uint32_t n);
    // l: the first k nodes of t, r: the rest.
    void Split(std::uint32_t t, size_t k, std::uint32_t& l, std::uint32_t& r);
    std::uint32_t Merge(std::uint32_t l, std::uint32_t r);
    std::uint32_t NewNode(RowKey key);
    std::uint32_t NodeAt(size_t pos) const;
    size_t SlotOf(RowKey key) const;
    void MapInsert(RowKey key, std::uint32_t node);
    void MapErase(RowKey key);
    void MapReserve(size_t count);
    void CheckInvariants() const;

    std::vector<Node> m_nodes = std::vector<Node>(1); // node 0 stands for none
    std::vector<std::uint32_t> m_free;
    std::uint32_t m_root = 0;
    std::vector<Slot> m_slots; // a power of two long, at most half full
    size_t m_used = 0;
};

} // namespace tlv::mapi::detail
