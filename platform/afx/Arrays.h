// The class library's growable arrays: CByteArray, CWordArray, CUIntArray, CDWordArray,
// CPtrArray, CObArray and CStringArray. Indexes are checked with ASSERT; new elements are zero
// (or empty strings).
#pragma once

#include "afx/Diagnostics.h"
#include "afx/DumpContext.h"
#include "afx/Object.h"
#include "afx/String.h"

#include <algorithm>
#include <concepts>
#include <vector>

namespace tlv::afx {

// The shared implementation; each array class derives from it with its element type.
template<typename TYPE> class ArrayBase : public CObject {
public:
    int GetSize() const { return int(m_a.size()); }
    int GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_a.empty(); }

    // New size; growth adds zero elements. nGrowBy above 0 sets how many elements each
    // reallocation adds at least; -1 keeps the current setting (by default a size-based step).
    void SetSize(int nNewSize, int nGrowBy = -1)
    {
        ASSERT(nNewSize >= 0);
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        Resize(std::max(nNewSize, 0));
    }
    void FreeExtra() { m_a.shrink_to_fit(); }
    void RemoveAll() { m_a.clear(); }

    TYPE GetAt(int nIndex) const
    {
        ASSERT(nIndex >= 0 && nIndex < GetSize());
        return m_a[size_t(nIndex)];
    }
    void SetAt(int nIndex, const TYPE& newElement)
    {
        ASSERT(nIndex >= 0 && nIndex < GetSize());
        m_a[size_t(nIndex)] = newElement;
    }
    TYPE& ElementAt(int nIndex)
    {
        ASSERT(nIndex >= 0 && nIndex < GetSize());
        return m_a[size_t(nIndex)];
    }
    TYPE operator[](int nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](int nIndex) { return ElementAt(nIndex); }
    const TYPE* GetData() const { return m_a.data(); }
    TYPE* GetData() { return m_a.data(); }

    // Stores at nIndex, first growing the array to nIndex + 1 elements when it is shorter.
    void SetAtGrow(int nIndex, const TYPE& newElement)
    {
        ASSERT(nIndex >= 0);
        if (nIndex >= GetSize())
            Resize(nIndex + 1);
        m_a[size_t(nIndex)] = newElement;
    }
    // Index of the added element.
    int Add(const TYPE& newElement)
    {
        const int nIndex = GetSize();
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }
    // Index of the first appended element.
    int Append(const ArrayBase& src)
    {
        const int nOldSize = GetSize();
        const std::vector<TYPE> copy = src.m_a; // src may be this array
        Resize(nOldSize + int(copy.size()));
        std::copy(copy.begin(), copy.end(), m_a.begin() + nOldSize);
        return nOldSize;
    }
    void Copy(const ArrayBase& src)
    {
        if (&src != this)
            m_a = src.m_a;
    }

    // Inserts nCount copies at nIndex; an index at or past the end first grows the array to
    // nIndex, so the copies land at nIndex.
    void InsertAt(int nIndex, const TYPE& newElement, int nCount = 1)
    {
        ASSERT(nIndex >= 0 && nCount > 0);
        if (nIndex < 0 || nCount <= 0)
            return;
        const TYPE value = newElement; // newElement may live in this array
        if (nIndex >= GetSize()) {
            Resize(nIndex + nCount);
            std::fill(m_a.begin() + nIndex, m_a.end(), value);
            return;
        }
        Reserve(size_t(GetSize() + nCount));
        m_a.insert(m_a.begin() + nIndex, size_t(nCount), value);
    }
    // Inserts a copy of every element of *pNewArray at nStartIndex. A template so that a null
    // or zero element argument never selects this overload.
    template<typename ARRAY>
    requires std::derived_from<ARRAY, ArrayBase>
    void InsertAt(int nStartIndex, const ARRAY* pNewArray)
    {
        ASSERT(pNewArray && nStartIndex >= 0);
        if (!pNewArray || nStartIndex < 0 || pNewArray->m_a.empty())
            return;
        const std::vector<TYPE> copy = pNewArray->m_a;
        InsertAt(nStartIndex, copy[0], int(copy.size()));
        std::copy(copy.begin(), copy.end(), m_a.begin() + nStartIndex);
    }
    // Removes nCount elements from nIndex; the range must lie inside the array (asserted).
    void RemoveAt(int nIndex, int nCount = 1)
    {
        ASSERT(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= GetSize());
        const int first = std::clamp(nIndex, 0, GetSize());
        const int count = std::clamp(nCount, 0, GetSize() - first);
        m_a.erase(m_a.begin() + first, m_a.begin() + first + count);
    }

    void AssertValid() const override
    {
        CObject::AssertValid();
        ASSERT(m_nGrowBy >= 0);
    }
    void Dump(CDumpContext& dc) const override
    {
        CObject::Dump(dc);
        dc << "with " << GetSize() << " elements\n";
        if (dc.GetDepth() > 0) {
            for (int i = 0; i < GetSize(); ++i)
                dc << "\n\t[" << i << "] = " << m_a[size_t(i)];
            dc << "\n";
        }
    }

private:
    void Reserve(size_t nNeeded)
    {
        if (nNeeded <= m_a.capacity())
            return;
        size_t nGrowBy = size_t(m_nGrowBy);
        if (nGrowBy == 0)
            nGrowBy = std::clamp<size_t>(m_a.size() / 8, 4, 1024);
        m_a.reserve(std::max(nNeeded, m_a.size() + nGrowBy));
    }
    void Resize(int nNewSize)
    {
        Reserve(size_t(nNewSize));
        m_a.resize(size_t(nNewSize), TYPE());
    }

    std::vector<TYPE> m_a;
    int m_nGrowBy = 0; // 0: the size-based step
};

} // namespace tlv::afx

class CByteArray : public tlv::afx::ArrayBase<BYTE> {
    DECLARE_DYNAMIC(CByteArray)
};

class CWordArray : public tlv::afx::ArrayBase<WORD> {
    DECLARE_DYNAMIC(CWordArray)
};

class CUIntArray : public tlv::afx::ArrayBase<UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};

class CDWordArray : public tlv::afx::ArrayBase<DWORD> {
    DECLARE_DYNAMIC(CDWordArray)
};

class CPtrArray : public tlv::afx::ArrayBase<void*> {
    DECLARE_DYNAMIC(CPtrArray)
};

// Holds pointers it does not own: removing an element never deletes the object.
class CObArray : public tlv::afx::ArrayBase<CObject*> {
    DECLARE_DYNAMIC(CObArray)
};

class CStringArray : public tlv::afx::ArrayBase<CString> {
    DECLARE_DYNAMIC(CStringArray)
};
