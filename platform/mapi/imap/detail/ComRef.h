// A counted reference to a MAPI object for the IMAP store's own code: released when it goes.
#pragma once

#include "mapi/MapiTypes.h"

#include <utility>

namespace tlv::mapi::imap {

// Owns one reference to a COM-style object: it takes over the count it is given without an AddRef,
// can be moved but not copied, and calls Release once on reset or destruction.
template<class T> class CComRef {
public:
    CComRef() = default;
    explicit CComRef(T* p)
        : m_p(p)
    {
    }
    CComRef(const CComRef&) = delete;
    CComRef& operator=(const CComRef&) = delete;
    CComRef(CComRef&& o) noexcept
        : m_p(std::exchange(o.m_p, nullptr))
    {
    }
    CComRef& operator=(CComRef&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_p = std::exchange(o.m_p, nullptr);
        }
        return *this;
    }
    ~CComRef() { reset(); }

    void reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Lets go of what is held first, so a call that writes through the returned address cannot
    // leak an earlier object.
    T** put()
    {
        reset();
        return &m_p;
    }
    LPUNKNOWN* putUnknown() { return reinterpret_cast<LPUNKNOWN*>(put()); }

private:
    T* m_p = nullptr;
};

} // namespace tlv::mapi::imap
