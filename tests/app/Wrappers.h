// Test doubles over the real subsystem: a session and a store that pass every call through to the
// real objects, except the failures a test asks for (a store that refuses SetProps, an address
// book that does not open).
#pragma once

#include "mapi/Mapi.h"

#include <atomic>

// A store that refuses every SetProps with MAPI_E_NO_ACCESS.
class CRefusingStore final : public IMsgStore {
public:
    // Takes over the caller's reference without an AddRef. The final Release gives it back, so the
    // caller must not release pInner itself after this.
    explicit CRefusingStore(IMsgStore* pInner)
        : m_pInner(pInner)
    {
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // The inner store answers, so a pointer obtained here counts on the inner store and its
        // calls, SetProps included, do not come through this class.
        return m_pInner->QueryInterface(riid, ppv);
    }
    // Counts references to the wrapper alone. The inner store sees one reference from it however
    // many holders the wrapper has.
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local because the member is gone after the delete below,
        // while the value still has to be returned.
        ULONG c = --m_cRef;
        if (c == 0) {
            // Gives back the single reference taken over at construction. It has to come before
            // the delete, which ends the life of m_pInner.
            m_pInner->Release();
            delete this;
        }
        return c;
    }
    STDMETHODIMP GetLastError(HRESULT hr, ULONG f, LPMAPIERROR* pp) override
    {
        return m_pInner->GetLastError(hr, f, pp);
    }
    STDMETHODIMP SaveChanges(ULONG f) override { return m_pInner->SaveChanges(f); }
    STDMETHODIMP GetProps(LPSPropTagArray t, ULONG f, ULONG* pc, LPSPropValue* pp) override
    {
        return m_pInner->GetProps(t, f, pc, pp);
    }
    STDMETHODIMP GetPropList(ULONG f, LPSPropTagArray* pp) override { return m_pInner->GetPropList(f, pp); }
    STDMETHODIMP OpenProperty(ULONG t, LPCIID i, ULONG o, ULONG f, LPUNKNOWN* pp) override
    {
        return m_pInner->OpenProperty(t, i, o, f, pp);
    }
    // Fails without asking the inner store, so nothing is written, and the problem array pointer
    // is left untouched. The trace shows this status as 0x80000009.
    STDMETHODIMP SetProps(ULONG, LPSPropValue, LPSPropProblemArray*) override { return MAPI_E_NO_ACCESS; }
    // Passed through: properties can still be removed from a refusing store, just not set by
    // SetProps.
    STDMETHODIMP DeleteProps(LPSPropTagArray t, LPSPropProblemArray* pp) override
    {
        return m_pInner->DeleteProps(t, pp);
    }
    STDMETHODIMP CopyTo(ULONG c, LPCIID r, LPSPropTagArray e, ULONG_PTR u, LPMAPIPROGRESS p, LPCIID i,
        LPVOID d, ULONG f, LPSPropProblemArray* pp) override
    {
        return m_pInner->CopyTo(c, r, e, u, p, i, d, f, pp);
    }
    STDMETHODIMP CopyProps(LPSPropTagArray t, ULONG_PTR u, LPMAPIPROGRESS p, LPCIID i, LPVOID d, ULONG f,
        LPSPropProblemArray* pp) override
    {
        return m_pInner->CopyProps(t, u, p, i, d, f, pp);
    }
    STDMETHODIMP GetNamesFromIDs(LPSPropTagArray* t, LPGUID g, ULONG f, ULONG* c, LPMAPINAMEID** n) override
    {
        return m_pInner->GetNamesFromIDs(t, g, f, c, n);
    }
    STDMETHODIMP GetIDsFromNames(ULONG c, LPMAPINAMEID* n, ULONG f, LPSPropTagArray* t) override
    {
        return m_pInner->GetIDsFromNames(c, n, f, t);
    }
    STDMETHODIMP Advise(ULONG cb, LPENTRYID e, ULONG m, LPMAPIADVISESINK s, ULONG* c) override
    {
        return m_pInner->Advise(cb, e, m, s, c);
    }
    STDMETHODIMP Unadvise(ULONG c) override { return m_pInner->Unadvise(c); }
    STDMETHODIMP CompareEntryIDs(ULONG c1, LPENTRYID e1, ULONG c2, LPENTRYID e2, ULONG f, ULONG* r) override
    {
        return m_pInner->CompareEntryIDs(c1, e1, c2, e2, f, r);
    }
    // Folders and messages opened here are the real objects, so setting properties on them is not
    // refused. The refusal covers the store object's own SetProps.
    STDMETHODIMP OpenEntry(ULONG cb, LPENTRYID e, LPCIID i, ULONG f, ULONG* t, LPUNKNOWN* pp) override
    {
        return m_pInner->OpenEntry(cb, e, i, f, t, pp);
    }
    // Receive folder registrations are not properties set through SetProps, so they still reach
    // the real store.
    STDMETHODIMP SetReceiveFolder(LPCSTR c, ULONG f, ULONG cb, LPENTRYID e) override
    {
        return m_pInner->SetReceiveFolder(c, f, cb, e);
    }
    STDMETHODIMP GetReceiveFolder(LPCSTR c, ULONG f, ULONG* pcb, LPENTRYID* pe, LPSTR* pc) override
    {
        return m_pInner->GetReceiveFolder(c, f, pcb, pe, pc);
    }
    STDMETHODIMP GetReceiveFolderTable(ULONG f, LPMAPITABLE* pp) override
    {
        return m_pInner->GetReceiveFolderTable(f, pp);
    }
    STDMETHODIMP StoreLogoff(ULONG* pf) override { return m_pInner->StoreLogoff(pf); }
    STDMETHODIMP AbortSubmit(ULONG cb, LPENTRYID e, ULONG f) override
    {
        return m_pInner->AbortSubmit(cb, e, f);
    }
    STDMETHODIMP GetOutgoingQueue(ULONG f, LPMAPITABLE* pp) override
    {
        return m_pInner->GetOutgoingQueue(f, pp);
    }
    STDMETHODIMP SetLockState(LPMESSAGE m, ULONG s) override { return m_pInner->SetLockState(m, s); }
    STDMETHODIMP FinishedMsg(ULONG f, ULONG cb, LPENTRYID e) override
    {
        return m_pInner->FinishedMsg(f, cb, e);
    }
    STDMETHODIMP NotifyNewMail(LPNOTIFICATION n) override { return m_pInner->NotifyNewMail(n); }

private:
    // Private, so that holders can end the object only through Release; a stack object or an
    // outside delete does not compile.
    ~CRefusingStore() = default;
    IMsgStore* m_pInner;
    // Starts at 1 for the reference that the creator gets from new, so no AddRef follows
    // construction.
    std::atomic<ULONG> m_cRef { 1 };
};

// A session over a real one whose stores refuse SetProps (fRefuseSetProps) and whose address book
// does not open (fFailAddressBook).
class CFaultySession final : public IMAPISession {
public:
    // Adds its own reference, unlike CRefusingStore. The caller keeps the one it had and must
    // still release it, as the tests do with pReal right after construction.
    CFaultySession(IMAPISession* pInner, bool fRefuseSetProps, bool fFailAddressBook)
        : m_pInner(pInner)
        , m_fRefuseSetProps(fRefuseSetProps)
        , m_fFailAddressBook(fFailAddressBook)
    {
        m_pInner->AddRef();
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // Answered by the real session, so an interface obtained this way does not carry the
        // failures set here.
        return m_pInner->QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // Same pattern as in CRefusingStore: the count is saved first, as no member can be read
        // after the delete.
        ULONG c = --m_cRef;
        if (c == 0) {
            m_pInner->Release();
            delete this;
        }
        return c;
    }
    STDMETHODIMP GetLastError(HRESULT hr, ULONG f, LPMAPIERROR* pp) override
    {
        return m_pInner->GetLastError(hr, f, pp);
    }
    STDMETHODIMP GetMsgStoresTable(ULONG f, LPMAPITABLE* pp) override
    {
        return m_pInner->GetMsgStoresTable(f, pp);
    }
    STDMETHODIMP OpenMsgStore(ULONG_PTR u, ULONG cb, LPENTRYID e, LPCIID i, ULONG f, LPMDB* pp) override
    {
        HRESULT hr = m_pInner->OpenMsgStore(u, cb, e, i, f, pp);
        // A store is wrapped only when the real call succeeded; on failure there is none to wrap.
        // The reference returned in *pp moves into the wrapper, and the caller receives the
        // wrapper's initial reference instead, so one Release by the caller frees both. Warnings
        // count as success here.
        if (SUCCEEDED(hr) && m_fRefuseSetProps)
            *pp = new CRefusingStore(*pp);
        return hr;
    }
    STDMETHODIMP OpenAddressBook(ULONG_PTR u, LPCIID i, ULONG f, LPADRBOOK* pp) override
    {
        // The real session is not asked, so no address book is opened that someone would have to
        // release. The caller gets a null pointer with the failure, whose value 0x80040102 appears
        // in the trace.
        if (m_fFailAddressBook) {
            *pp = nullptr;
            return MAPI_E_NO_SUPPORT;
        }
        return m_pInner->OpenAddressBook(u, i, f, pp);
    }
    STDMETHODIMP GetStatusTable(ULONG f, LPMAPITABLE* pp) override { return m_pInner->GetStatusTable(f, pp); }
    // Objects opened by entry ID come back as the real session made them. OpenMsgStore is the one
    // place where a wrapper is put in.
    STDMETHODIMP OpenEntry(ULONG cb, LPENTRYID e, LPCIID i, ULONG f, ULONG* t, LPUNKNOWN* pp) override
    {
        return m_pInner->OpenEntry(cb, e, i, f, t, pp);
    }
    STDMETHODIMP CompareEntryIDs(ULONG c1, LPENTRYID e1, ULONG c2, LPENTRYID e2, ULONG f, ULONG* r) override
    {
        return m_pInner->CompareEntryIDs(c1, e1, c2, e2, f, r);
    }
    STDMETHODIMP Advise(ULONG cb, LPENTRYID e, ULONG m, LPMAPIADVISESINK s, ULONG* c) override
    {
        return m_pInner->Advise(cb, e, m, s, c);
    }
    STDMETHODIMP Unadvise(ULONG c) override { return m_pInner->Unadvise(c); }
    STDMETHODIMP QueryIdentity(ULONG* pcb, LPENTRYID* pe) override
    {
        return m_pInner->QueryIdentity(pcb, pe);
    }
    // Logs off the real session but leaves the wrapper alive; its own memory goes with the last
    // Release.
    STDMETHODIMP Logoff(ULONG_PTR u, ULONG f, ULONG r) override { return m_pInner->Logoff(u, f, r); }
    STDMETHODIMP SetDefaultStore(ULONG f, ULONG cb, LPENTRYID e) override
    {
        return m_pInner->SetDefaultStore(f, cb, e);
    }

private:
    ~CFaultySession() = default;
    IMAPISession* m_pInner;
    // The two failures are independent and fixed at construction, so a test can ask for either one
    // without the other.
    bool m_fRefuseSetProps;
    bool m_fFailAddressBook;
    std::atomic<ULONG> m_cRef { 1 };
};
