// The reference-counting base of the subsystem's own objects: UnknownT<Interface> implements
// IUnknown for an interface chain; an object deletes itself when its last reference goes.
#pragma once

#include "mapi/MapiCodes.h"
#include "ole/NonCopyable.h"
#include "ole/Unknown.h"

#include <atomic>

namespace tlv::mapi {

template<class Interface> class UnknownT : public Interface, private tlv::NonCopyable {
public:
    UnknownT() = default;
    virtual ~UnknownT() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override
    {
        if (!ppvObject)
            return MAPI_E_INVALID_PARAMETER;
        if (!SupportsInterface(riid)) {
            *ppvObject = nullptr;
            return MAPI_E_INTERFACE_NOT_SUPPORTED;
        }
        AddRef();
        *ppvObject = static_cast<Interface*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG cRef = --m_cRef;
        if (cRef == 0)
            delete this;
        return cRef;
    }

protected:
    // The interfaces QueryInterface hands out: every interface of the chain. IUnknown is always one.
    virtual bool SupportsInterface(REFIID riid) const { return IsEqualIID(riid, IID_IUnknown); }

private:
    std::atomic<ULONG> m_cRef { 1 };
};

// Releases a held interface and clears the pointer.
template<class T> void ReleaseAndNull(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

} // namespace tlv::mapi
