// CTableAdvise: advising on a table and handing its notifications on.
#include "mapisupport/ADVISE.h"

#include "mapisupport/MAPIERR.h"

// Holds at most one table subscription: Advise registers the embedded sink and keeps a table
// reference, the sink passes notifications to the stored handler, and Unadvise or destruction ends
// both.
CTableAdvise::CTableAdvise()
{
    m_sink.m_pOwner = this;
}

CTableAdvise::~CTableAdvise()
{
    Unadvise();
}

STDMETHODIMP CTableAdvise::CSink::QueryInterface(REFIID, void** ppvObj)
{
    if (ppvObj)
        *ppvObj = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTableAdvise::CSink::OnNotify(ULONG cNotif, LPNOTIFICATION lpNotifications)
{
    if (m_pOwner->m_fn)
        m_pOwner->m_fn(cNotif, lpNotifications);
    return 0;
}

HRESULT CTableAdvise::Advise(LPMAPITABLE ptbl, Handler fn)
{
    // Comes before the null check, so a null ptbl still ends the current subscription.
    Unadvise();
    if (!ptbl)
        return MAPI_E_INVALID_PARAMETER;
    HRESULT hr = ptbl->Advise(fnevTableModified, &m_sink, &m_ulConn);
    if (FAILED(hr)) {
        TraceMapiResult("Advise", hr);
        m_ulConn = 0;
        return hr;
    }
    m_ptbl = ptbl;
    m_ptbl->AddRef();
    m_fn = std::move(fn);
    return S_OK;
}

void CTableAdvise::Unadvise()
{
    if (m_ptbl) {
        // Cancelled before Release, while the reference still keeps the table alive.
        if (m_ulConn)
            m_ptbl->Unadvise(m_ulConn);
        m_ptbl->Release();
    }
    m_ptbl = nullptr;
    m_ulConn = 0;
    m_fn = nullptr;
}
