// IUnknown: the reference-counted base of every interface, with QueryInterface by identifier.
#pragma once

#include "ole/Guid.h"
#include "ole/Status.h"

#define STDMETHODCALLTYPE
#define STDMETHOD(name) virtual HRESULT STDMETHODCALLTYPE name
#define STDMETHOD_(type, name) virtual type STDMETHODCALLTYPE name
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define PURE = 0

DEFINE_OLEGUID(IID_IUnknown, 0x00000000, 0, 0);

struct IUnknown {
    // out *ppvObject: the interface with one reference added, or NULL with E_NOINTERFACE.
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    // Gives back the remaining count; the object deletes itself when it reaches zero.
    STDMETHOD_(ULONG, Release)() PURE;

protected:
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;
