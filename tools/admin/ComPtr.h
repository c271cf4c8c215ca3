// Owners for what the messaging subsystem hands out: an interface reference released once, and a
// MAPIAllocateBuffer block (or row set) freed once.
#pragma once

#include "mapi/Provider.h"

#include <utility>

namespace tlv::admin {

// Gives each pointer received from MAPI one owner that lets go of it on destruction, on reset or
// before its slot is filled again. ComPtr calls Release, MapiBuffer calls MAPIFreeBuffer and
// RowSet calls FreeProws, so the owner must match how the memory was obtained. None can be copied,
// and only ComPtr can be moved. Calling put empties the owner even if the call it is passed to
// then fails.
template<class T> class ComPtr {
public:
    ComPtr() = default;
    // Takes over the caller's reference without AddRef.
    explicit ComPtr(T* p)
        : m_p(p)
    {
    }
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& o) noexcept
        : m_p(std::exchange(o.m_p, nullptr))
    {
    }
    ComPtr& operator=(ComPtr&& o) noexcept
    {
        // Without this test, moving an object onto itself would release the reference and lose it.
        if (this != &o) {
            reset();
            m_p = std::exchange(o.m_p, nullptr);
        }
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out parameters: releases what is held and gives the slot.
    T** put()
    {
        reset();
        return &m_p;
    }
    // For out parameters typed as IUnknown.
    LPUNKNOWN* putUnknown()
    {
        reset();
        // Only the pointer's type changes, with no QueryInterface, so the callee must store a
        // pointer that really is a T.
        return reinterpret_cast<LPUNKNOWN*>(&m_p);
    }
    void reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

// Knows nothing of the block's length, so indexing is unchecked. Memory chained to the block with
// MAPIAllocateMore is freed along with it.
template<class T> class MapiBuffer {
public:
    MapiBuffer() = default;
    ~MapiBuffer() { reset(); }
    MapiBuffer(const MapiBuffer&) = delete;
    MapiBuffer& operator=(const MapiBuffer&) = delete;

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator[](size_t i) const { return m_p[i]; }
    explicit operator bool() const { return m_p != nullptr; }
    T** put()
    {
        reset();
        return &m_p;
    }
    void reset()
    {
        if (m_p)
            MAPIFreeBuffer(m_p);
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

// FreeProws also frees each row's property array, so values read from a row must not be used after
// reset or put. An empty owner has size 0, and indexing needs an index below size.
class RowSet {
public:
    RowSet() = default;
    ~RowSet() { reset(); }
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;

    LPSRowSet get() const { return m_p; }
    LPSRowSet operator->() const { return m_p; }
    ULONG size() const { return m_p ? m_p->cRows : 0; }
    const SRow& operator[](ULONG i) const { return m_p->aRow[i]; }
    LPSRowSet* put()
    {
        reset();
        return &m_p;
    }
    void reset()
    {
        if (m_p)
            FreeProws(m_p);
        m_p = nullptr;
    }

private:
    LPSRowSet m_p = nullptr;
};

} // namespace tlv::admin
