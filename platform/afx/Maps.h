// The class library's hash maps: CMapPtrToPtr, CMapWordToPtr, CMapStringToPtr, CMapStringToOb
// and CMapStringToString, iterated with GetStartPosition and GetNextAssoc.
#pragma once

#include "afx/Diagnostics.h"
#include "afx/DumpContext.h"
#include "afx/Object.h"
#include "afx/Position.h"
#include "afx/String.h"

#include <functional>
#include <string_view>
#include <unordered_map>

namespace tlv::afx {

struct MapKeyHash {
    size_t operator()(const CString& key) const
    {
        return std::hash<std::string_view>()(static_cast<LPCSTR>(key));
    }
    template<typename T> size_t operator()(const T& key) const { return std::hash<T>()(key); }
};

// The shared implementation; each map class derives from it with its key and value types.
// A position is the address of an entry, which stays put while other entries come and go.
template<typename KEY, typename ARG_KEY, typename VALUE, typename ARG_VALUE> class MapBase : public CObject {
public:
    int GetCount() const { return int(m_map.size()); }
    int GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_map.empty(); }

    // TRUE and the value when key is present; rValue is untouched otherwise.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        const auto it = m_map.find(KEY(key));
        if (it == m_map.end())
            return FALSE;
        rValue = it->second;
        return TRUE;
    }
    // The value stored under key, added (zero) when it is missing.
    VALUE& operator[](ARG_KEY key) { return m_map[KEY(key)]; }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { m_map[KEY(key)] = newValue; }
    BOOL RemoveKey(ARG_KEY key) { return m_map.erase(KEY(key)) != 0; }
    void RemoveAll() { m_map.clear(); }

    // The first entry of an iteration, or null when the map is empty. Iteration order is
    // unspecified; adding entries during an iteration may reorder it, removing the entry just
    // returned by GetNextAssoc does not disturb it.
    POSITION GetStartPosition() const { return ToPosition(m_map.begin()); }
    // The entry at rNextPosition; rNextPosition moves to the next entry, or null after the last.
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        ASSERT(rNextPosition);
        if (!rNextPosition)
            return;
        const auto* pEntry = reinterpret_cast<const typename Map::value_type*>(rNextPosition);
        rKey = pEntry->first;
        rValue = pEntry->second;
        auto it = m_map.find(pEntry->first);
        rNextPosition = ToPosition(++it);
    }

    // The number of buckets is managed by the hash table itself; these keep the calls working.
    void InitHashTable(UINT nHashSize, BOOL = TRUE) { m_map.reserve(nHashSize); }
    UINT GetHashTableSize() const { return UINT(m_map.bucket_count()); }

    void Dump(CDumpContext& dc) const override
    {
        CObject::Dump(dc);
        dc << "with " << GetCount() << " elements\n";
        if (dc.GetDepth() > 0) {
            for (const auto& [key, value] : m_map)
                dc << "\n\t[" << key << "] = " << value;
            dc << "\n";
        }
    }

private:
    using Map = std::unordered_map<KEY, VALUE, MapKeyHash>;

    POSITION ToPosition(typename Map::const_iterator it) const
    {
        if (it == m_map.end())
            return nullptr;
        return reinterpret_cast<POSITION>(const_cast<typename Map::value_type*>(&*it));
    }

    Map m_map;
};

} // namespace tlv::afx

class CMapPtrToPtr : public tlv::afx::MapBase<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
};

class CMapWordToPtr : public tlv::afx::MapBase<WORD, WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
};

class CMapStringToPtr : public tlv::afx::MapBase<CString, LPCSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
};

// Holds pointers it does not own: removing an entry never deletes the object.
class CMapStringToOb : public tlv::afx::MapBase<CString, LPCSTR, CObject*, CObject*> {
    DECLARE_DYNAMIC(CMapStringToOb)
};

class CMapStringToString : public tlv::afx::MapBase<CString, LPCSTR, CString, LPCSTR> {
    DECLARE_DYNAMIC(CMapStringToString)
};
