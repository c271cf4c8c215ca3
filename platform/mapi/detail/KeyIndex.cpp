// The counted tree of a table's keys.
#include "mapi/detail/KeyIndex.h"

#include <cassert>

namespace tlv::mapi::detail {

std::uint32_t KeyIndex::Priority(std::uint32_t n)
{
    std::uint64_t x = (n + 1) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(x >> 32);
}

size_t KeyIndex::SlotOf(RowKey key) const
{
    const size_t mask = m_slots.size() - 1;
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 17) & mask;
    while (m_slots[i].node != 0 && m_slots[i].key != key)
        i = (i + 1) & mask;
    return i;
}

void KeyIndex::MapReserve(size_t count)
{
    size_t want = 16;
    while (want < 2 * count)
        want *= 2;
    if (want <= m_slots.size())
        return;
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(want, Slot {});
    for (const Slot& s : old)
        if (s.node)
            m_slots[SlotOf(s.key)] = s;
}

void KeyIndex::MapInsert(RowKey key, std::uint32_t node)
{
    MapReserve(m_used + 1);
    size_t i = SlotOf(key);
    if (m_slots[i].node == 0)
        ++m_used;
    m_slots[i] = { key, node };
}

// Deletes without tombstones: the entries after the hole that probed past it move back into it.
void KeyIndex::MapErase(RowKey key)
{
    if (m_slots.empty())
        return;
    const size_t mask = m_slots.size() - 1;
    size_t hole = SlotOf(key);
    if (m_slots[hole].node == 0)
        return;
    --m_used;
    for (size_t j = (hole + 1) & mask; m_slots[j].node != 0; j = (j + 1) & mask) {
        size_t home = static_cast<size_t>((m_slots[j].key * 0x9E3779B97F4A7C15ull) >> 17) & mask;
        // Move j into the hole unless its home lies cyclically in (hole, j].
        bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!stays) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = Slot {};
}

void KeyIndex::Update(std::uint32_t n)
{
    Node& node = m_nodes[n];
    node.size = 1 + Size(node.left) + Size(node.right);
    if (node.left)
        m_nodes[node.left].parent = n;
    if (node.right)
        m_nodes[node.right].parent = n;
}

std::uint32_t KeyIndex::NewNode(RowKey key)
{
    std::uint32_t n = 0;
    if (!m_free.empty()) {
        n = m_free.back();
        m_free.pop_back();
    } else {
        n = static_cast<std::uint32_t>(m_nodes.size());
        m_nodes.emplace_back();
    }
    m_nodes[n] = Node { key, 0, 0, 0, 1 };
    MapInsert(key, n);
    return n;
}

// The tree of the keys in order, built in one pass as a Cartesian tree on the nodes' priorities:
// each new node takes as its left child the run of the right spine it outranks. Nodes are made in
// key order, so that neighbouring rows sit side by side in memory for paging.
void KeyIndex::Assign(const std::vector<RowKey>& keys)
{
    Clear();
    m_nodes.reserve(keys.size() + 1);
    MapReserve(keys.size());
    std::vector<std::uint32_t> spine;
    for (RowKey key : keys) {
        std::uint32_t n = NewNode(key);
        std::uint32_t last = 0;
        while (!spine.empty() && Priority(spine.back()) < Priority(n)) {
            last = spine.back();
            spine.pop_back();
        }
        m_nodes[n].left = last;
        if (!spine.empty())
            m_nodes[spine.back()].right = n;
        spine.push_back(n);
    }
    m_root = spine.empty() ? 0 : spine.front();
    // Sizes and parents, children before parents: a post-order walk without recursion.
    std::vector<std::pair<std::uint32_t, bool>> stack;
    if (m_root)
        stack.push_back({ m_root, false });
    while (!stack.empty()) {
        auto [n, seen] = stack.back();
        stack.pop_back();
        if (seen) {
            Update(n);
            continue;
        }
        stack.push_back({ n, true });
        if (m_nodes[n].left)
            stack.push_back({ m_nodes[n].left, false });
        if (m_nodes[n].right)
            stack.push_back({ m_nodes[n].right, false });
    }
    if (m_root)
        m_nodes[m_root].parent = 0;
    CheckInvariants();
}

void KeyIndex::Clear()
{
    m_nodes.assign(1, Node {});
    m_free.clear();
    m_slots.clear();
    m_used = 0;
    m_root = 0;
}

std::uint32_t KeyIndex::NodeAt(size_t pos) const
{
    std::uint32_t n = m_root;
    while (n) {
        size_t left = Size(m_nodes[n].left);
        if (pos < left) {
            n = m_nodes[n].left;
        } else if (pos == left) {
            return n;
        } else {
            pos -= left + 1;
            n = m_nodes[n].right;
        }
    }
    return 0;
}

RowKey KeyIndex::At(size_t pos) const
{
    std::uint32_t n = NodeAt(pos);
    assert(n != 0);
    return m_nodes[n].key;
}

void KeyIndex::Range(size_t pos, size_t n, std::vector<RowKey>& keys) const
{
    keys.clear();
    std::uint32_t at = NodeAt(pos);
    // In-order successors from the node at pos.
    while (at && keys.size() < n) {
        keys.push_back(m_nodes[at].key);
        if (m_nodes[at].right) {
            at = m_nodes[at].right;
            while (m_nodes[at].left)
                at = m_nodes[at].left;
        } else {
            std::uint32_t child = at;
            at = m_nodes[at].parent;
            while (at && m_nodes[at].right == child) {
                child = at;
                at = m_nodes[at].parent;
            }
        }
    }
}

size_t KeyIndex::Find(RowKey key) const
{
    if (m_slots.empty())
        return npos;
    std::uint32_t n = m_slots[SlotOf(key)].node;
    if (n == 0)
        return npos;
    size_t pos = Size(m_nodes[n].left);
    while (m_nodes[n].parent) {
        std::uint32_t p = m_nodes[n].parent;
        if (m_nodes[p].right == n)
            pos += Size(m_nodes[p].left) + 1;
        n = p;
    }
    return pos;
}

void KeyIndex::Split(std::uint32_t t, size_t k, std::uint32_t& l, std::uint32_t& r)
{
    if (!t) {
        l = r = 0;
        return;
    }
    size_t left = Size(m_nodes[t].left);
    if (k <= left) {
        std::uint32_t ll = 0, lr = 0;
        Split(m_nodes[t].left, k, ll, lr);
        m_nodes[t].left = lr;
        Update(t);
        l = ll;
        r = t;
    } else {
        std::uint32_t rl = 0, rr = 0;
        Split(m_nodes[t].right, k - left - 1, rl, rr);
        m_nodes[t].right = rl;
        Update(t);
        l = t;
        r = rr;
    }
    if (l)
        m_nodes[l].parent = 0;
    if (r)
        m_nodes[r].parent = 0;
}

std::uint32_t KeyIndex::Merge(std::uint32_t l, std::uint32_t r)
{
    if (!l || !r)
        return l ? l : r;
    if (Priority(l) >= Priority(r)) {
        m_nodes[l].right = Merge(m_nodes[l].right, r);
        Update(l);
        return l;
    }
    m_nodes[r].left = Merge(l, m_nodes[r].left);
    Update(r);
    return r;
}

void KeyIndex::Insert(size_t pos, RowKey key)
{
    assert(Find(key) == npos);
    std::uint32_t n = NewNode(key);
    std::uint32_t l = 0, r = 0;
    Split(m_root, pos, l, r);
    m_root = Merge(Merge(l, n), r);
    m_nodes[m_root].parent = 0;
    CheckInvariants();
}

void KeyIndex::Erase(size_t pos)
{
    std::uint32_t l = 0, mid = 0, r = 0;
    Split(m_root, pos, l, mid);
    std::uint32_t one = 0;
    Split(mid, 1, one, r);
    if (one) {
        MapErase(m_nodes[one].key);
        m_free.push_back(one);
    }
    m_root = Merge(l, r);
    if (m_root)
        m_nodes[m_root].parent = 0;
    CheckInvariants();
}

void KeyIndex::CheckInvariants() const
{
#ifndef NDEBUG
    // Cheap checks only: a full walk would make every change O(n) in debug builds.
    assert(m_used == Size(m_root));
    if (m_root)
        assert(m_nodes[m_root].parent == 0);
#endif
}

} // namespace tlv::mapi::detail
