// CMessageDoc, the document of a message window: the one MAPI message it shows and the typed
// accessors through which the form, its pages and its dialogs read and write that message.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

class CMessageDoc : public COleDocument {
    DECLARE_DYNCREATE(CMessageDoc)
public:
    CMessageDoc() = default;
    // Releases the message, if any.
    ~CMessageDoc() override;

    // The message shown; null until OnNewDocument or OnOpenDocument sets it, and again after a
    // submission released it. One reference, owned.
    IMessage* m_pMsg = nullptr;

    // ---- Property access ----
    // Each reader asks GetProps for the one tag (whose type half matches the accessor). A property
    // that is absent or of another type gives the default (0, or an empty text) and GetProps'
    // status, a warning for an absent one. A failing GetProps is traced and returned, the output
    // left as it was. Values written go straight to the message; they last once it is saved.
    // Not re-entrant: all calls come from the window's thread.
    HRESULT GetBoolProp(ULONG ulPropTag, int* pb); // PT_BOOLEAN
    HRESULT GetIntProp(ULONG ulPropTag, int* pn); // PT_LONG
    HRESULT GetLongProp(ULONG ulPropTag, LONG* pl); // PT_LONG
    HRESULT GetStringProp(ULONG ulPropTag, CString* pstr); // PT_STRING8
    // PT_SYSTIME as "%2d/%02d/%02d %02d:%02d:%02d" (day, month, year, hour, minute, second) of the
    // stored time, not converted to local time.
    HRESULT GetDateProp(ULONG ulPropTag, CString* pstr);
    // Writers set one value with SetProps; a failure is traced and returned.
    HRESULT SetBoolProp(ULONG ulPropTag, int b);
    HRESULT SetIntProp(ULONG ulPropTag, int n);
    HRESULT SetLongProp(ULONG ulPropTag, LONG l);
    // An empty text is written as an empty value, not deleted. E_OUTOFMEMORY without a MAPI call
    // when the value cannot be allocated.
    HRESULT SetStringProp(ULONG ulPropTag, LPCSTR psz);
    // Whether a copy is to be kept in the sent-mail folder: PR_SENTMAIL_ENTRYID is present and
    // not empty. FALSE when it cannot be read.
    BOOL GetSaveCopyFlag();
    // TRUE writes the application's sent-mail folder identifier as PR_SENTMAIL_ENTRYID, FALSE an
    // empty one (the property stays, emptied).
    HRESULT SetSaveCopyFlag(int fSaveCopy);

    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

    DECLARE_MESSAGE_MAP()
};
