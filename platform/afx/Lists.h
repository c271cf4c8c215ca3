// The class library's doubly-linked lists CObList, CPtrList and CStringList; a POSITION names an
// element and stays valid until that element is removed.
#pragma once

#include "afx/Diagnostics.h"
#include "afx/DumpContext.h"
#include "afx/Object.h"
#include "afx/Position.h"
#include "afx/String.h"

#include <concepts>
#include <iterator>
#include <list>
#include <vector>

namespace tlv::afx {

// The shared implementation. Each node records its own place in the std::list, so a POSITION
// (the node's address) leads back to it in constant time.
template<typename TYPE> class ListBase : public CObject {
public:
    int GetCount() const { return int(m_list.size()); }
    int GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_list.empty(); }

    // Head and tail elements; the list must not be empty (asserted).
    TYPE& GetHead() { return Front().data; }
    TYPE GetHead() const { return Front().data; }
    TYPE& GetTail() { return Back().data; }
    TYPE GetTail() const { return Back().data; }

    // The removed element; the list must not be empty (asserted).
    TYPE RemoveHead()
    {
        TYPE value = Front().data;
        m_list.pop_front();
        return value;
    }
    TYPE RemoveTail()
    {
        TYPE value = Back().data;
        m_list.pop_back();
        return value;
    }

    POSITION AddHead(const TYPE& newElement) { return Insert(m_list.begin(), newElement); }
    POSITION AddTail(const TYPE& newElement) { return Insert(m_list.end(), newElement); }
    // Adds every element of *pNewList, in order. Templates so that a null element argument
    // never selects these overloads.
    template<typename LIST>
    requires std::derived_from<LIST, ListBase>
    void AddHead(const LIST* pNewList)
    {
        ASSERT(pNewList);
        const std::vector<TYPE> copy = pNewList->Elements();
        for (auto it = copy.rbegin(); it != copy.rend(); ++it)
            AddHead(*it);
    }
    template<typename LIST>
    requires std::derived_from<LIST, ListBase>
    void AddTail(const LIST* pNewList)
    {
        ASSERT(pNewList);
        for (const TYPE& value : pNewList->Elements())
            AddTail(value);
    }
    void RemoveAll() { m_list.clear(); }

    POSITION GetHeadPosition() const { return m_list.empty() ? nullptr : ToPosition(m_list.front()); }
    POSITION GetTailPosition() const { return m_list.empty() ? nullptr : ToPosition(m_list.back()); }

    // The element at rPosition; rPosition moves to the next (previous) element, or null.
    TYPE& GetNext(POSITION& rPosition)
    {
        Node& node = FromPosition(rPosition);
        const auto next = std::next(node.self);
        rPosition = next == m_list.end() ? nullptr : ToPosition(*next);
        return node.data;
    }
    TYPE GetNext(POSITION& rPosition) const { return const_cast<ListBase*>(this)->GetNext(rPosition); }
    TYPE& GetPrev(POSITION& rPosition)
    {
        Node& node = FromPosition(rPosition);
        rPosition = node.self == m_list.begin() ? nullptr : ToPosition(*std::prev(node.self));
        return node.data;
    }
    TYPE GetPrev(POSITION& rPosition) const { return const_cast<ListBase*>(this)->GetPrev(rPosition); }

    TYPE& GetAt(POSITION position) { return FromPosition(position).data; }
    TYPE GetAt(POSITION position) const { return FromPosition(position).data; }
    void SetAt(POSITION pos, const TYPE& newElement) { FromPosition(pos).data = newElement; }
    void RemoveAt(POSITION position) { m_list.erase(FromPosition(position).self); }

    POSITION InsertBefore(POSITION position, const TYPE& newElement)
    {
        return position ? Insert(FromPosition(position).self, newElement) : AddHead(newElement);
    }
    POSITION InsertAfter(POSITION position, const TYPE& newElement)
    {
        return position ? Insert(std::next(FromPosition(position).self), newElement) : AddTail(newElement);
    }

    // The first element equal to searchValue after startAfter (from the head when null), or null.
    POSITION Find(const TYPE& searchValue, POSITION startAfter = nullptr) const
    {
        auto it = startAfter ? std::next(FromPosition(startAfter).self) : m_list.begin();
        for (; it != m_list.end(); ++it) {
            if (it->data == searchValue)
                return ToPosition(*it);
        }
        return nullptr;
    }
    // The element nIndex places from the head, or null when there is none.
    POSITION FindIndex(int nIndex) const
    {
        if (nIndex < 0 || nIndex >= GetCount())
            return nullptr;
        return ToPosition(*std::next(m_list.begin(), nIndex));
    }

    void Dump(CDumpContext& dc) const override
    {
        CObject::Dump(dc);
        dc << "with " << GetCount() << " elements\n";
        if (dc.GetDepth() > 0) {
            for (const Node& node : m_list)
                dc << "\n\t" << node.data;
            dc << "\n";
        }
    }

private:
    std::vector<TYPE> Elements() const
    {
        std::vector<TYPE> values;
        for (const Node& node : m_list)
            values.push_back(node.data);
        return values;
    }

    struct Node {
        TYPE data;
        typename std::list<Node>::iterator self;
    };

    Node& Front()
    {
        ASSERT(!m_list.empty());
        return m_list.front();
    }
    const Node& Front() const { return const_cast<ListBase*>(this)->Front(); }
    Node& Back()
    {
        ASSERT(!m_list.empty());
        return m_list.back();
    }
    const Node& Back() const { return const_cast<ListBase*>(this)->Back(); }

    POSITION Insert(typename std::list<Node>::const_iterator where, const TYPE& value)
    {
        const auto it = m_list.insert(where, Node { value, {} });
        it->self = it;
        return ToPosition(*it);
    }
    static POSITION ToPosition(const Node& node)
    {
        return reinterpret_cast<POSITION>(const_cast<Node*>(&node));
    }
    static Node& FromPosition(POSITION position)
    {
        ASSERT(position);
        return *reinterpret_cast<Node*>(position);
    }

    std::list<Node> m_list;
};

} // namespace tlv::afx

// Holds pointers it does not own: removing an element never deletes the object.
class CObList : public tlv::afx::ListBase<CObject*> {
    DECLARE_DYNAMIC(CObList)
};

class CPtrList : public tlv::afx::ListBase<void*> {
    DECLARE_DYNAMIC(CPtrList)
};

class CStringList : public tlv::afx::ListBase<CString> {
    DECLARE_DYNAMIC(CStringList)
};
