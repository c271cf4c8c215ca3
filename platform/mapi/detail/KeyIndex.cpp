// The counted tree of a table's keys.
#include "mapi/detail/KeyIndex.h"

#include <cassert>

namespace tlv::mapi::detail {

std::uint32_t KeyIndex::Random()
{
    // xorshift64*: enough to keep the tree balanced in expectation.
    m_seed ^= m_seed >> 12;
    m_seed ^= m_seed << 25;
    m_seed ^= m_seed >> 27;
    return static_cast<std::uint32_t>((m_seed * 0x2545F4914F6CDD1Dull) >> 32);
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

std::uint32_t KeyIndex::NewNode(RowKey key, std::uint32_t prio)
{
    std::uint32_t n = 0;
    if (!m_free.empty()) {
        n = m_free.back();
        m_free.pop_back();
    } else {
        n = static_cast<std::uint32_t>(m_nodes.size());
        m_nodes.emplace_back();
    }
    m_nodes[n] = Node { key, 0, 0, 0, 1, prio };
    m_where[key] = n;
    return n;
}

// A balanced tree whose priorities fall level by level, so that it is a treap from the start. Nodes
// are made in key order, so that neighbouring rows sit side by side in memory for paging.
std::uint32_t KeyIndex::Build(const std::vector<RowKey>& keys, size_t lo, size_t hi, int depth, int height)
{
    if (lo >= hi)
        return 0;
    size_t mid = lo + (hi - lo) / 2;
    const std::uint32_t band = 0xFFFFFFFFu / static_cast<std::uint32_t>(height + 1);
    std::uint32_t left = Build(keys, lo, mid, depth + 1, height);
    std::uint32_t n = NewNode(keys[mid], static_cast<std::uint32_t>(height - depth) * band + Random() % band);
    std::uint32_t right = Build(keys, mid + 1, hi, depth + 1, height);
    m_nodes[n].left = left;
    m_nodes[n].right = right;
    Update(n);
    return n;
}

void KeyIndex::Assign(const std::vector<RowKey>& keys)
{
    Clear();
    m_nodes.reserve(keys.size() + 1);
    m_where.reserve(keys.size());
    int height = 1;
    while ((size_t(1) << height) <= keys.size())
        ++height;
    m_root = Build(keys, 0, keys.size(), 0, height);
    if (m_root)
        m_nodes[m_root].parent = 0;
    CheckInvariants();
}

void KeyIndex::Clear()
{
    m_nodes.assign(1, Node {});
    m_free.clear();
    m_where.clear();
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
    auto it = m_where.find(key);
    if (it == m_where.end())
        return npos;
    std::uint32_t n = it->second;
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
    if (m_nodes[l].prio >= m_nodes[r].prio) {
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
    assert(m_where.find(key) == m_where.end());
    std::uint32_t n = NewNode(key, Random());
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
        m_where.erase(m_nodes[one].key);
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
    assert(m_where.size() == Size(m_root));
    if (m_root)
        assert(m_nodes[m_root].parent == 0);
#endif
}

} // namespace tlv::mapi::detail
