// CTableAdvise: a table's notifications handed to a function, on the window's thread, for the
// program's watchers of folders (the new-mail watch, the report watch).
#pragma once

#include "mapi/Mapi.h"

#include <functional>

class CTableAdvise {
public:
    using Handler = std::function<void(ULONG cNotif, LPNOTIFICATION lpNotifications)>;

    CTableAdvise();
    ~CTableAdvise();
    CTableAdvise(const CTableAdvise&) = delete;
    CTableAdvise& operator=(const CTableAdvise&) = delete;

    // Holds ptbl and advises on its changes (fnevTableModified) for fn. A failing Advise is traced
    // and given back; the table is then not held.
    HRESULT Advise(LPMAPITABLE ptbl, Handler fn);
    void Unadvise();
    // The advised table; null before Advise. No reference is added.
    LPMAPITABLE GetTable() const { return m_ptbl; }

private:
    // A member of its owner, never deleted by Release.
    class CSink : public IMAPIAdviseSink {
    public:
        STDMETHOD(QueryInterface)(REFIID riid, void** ppvObj) override;
        STDMETHOD_(ULONG, AddRef)() override { return 2; }
        STDMETHOD_(ULONG, Release)() override { return 1; }
        STDMETHOD_(ULONG, OnNotify)(ULONG cNotif, LPNOTIFICATION lpNotifications) override;
        CTableAdvise* m_pOwner = nullptr;
    };

    CSink m_sink;
    LPMAPITABLE m_ptbl = nullptr;
    ULONG m_ulConn = 0;
    Handler m_fn;
};
