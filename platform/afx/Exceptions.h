// The class library's exceptions: CException and its standard kinds, the AfxThrow functions, and
// the TRY/CATCH macros over C++ exceptions. An exception is thrown as a pointer to a heap object;
// the handler that catches it calls Delete.
#pragma once

#include "afx/Object.h"
#include "afx/String.h"

#include <new>

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    explicit CException(BOOL bAutoDelete)
        : m_bAutoDelete(bAutoDelete)
    {
    }

    // Frees the exception when it was made on the heap to be thrown (m_bAutoDelete); an
    // exception object owned some other way is left alone.
    void Delete();

    // Copies the exception's user message, cut to nMaxError - 1 bytes, into lpszError. FALSE
    // when the exception has no message (the base class never has one).
    virtual BOOL GetErrorMessage(LPSTR lpszError, // out: the message, NUL-terminated
        UINT nMaxError, UINT* pnHelpContext = nullptr); // out: help context, 0 when none
    // Shows GetErrorMessage's text, else string nMessageID, else a general text, through the
    // report hook; nType is the message-box style. Returns the hook's answer.
    virtual int ReportError(UINT nType = 0 /* MB_OK */, UINT nMessageID = 0);

protected:
    BOOL m_bAutoDelete = TRUE;
};

// Shows an exception's message to the user: the text lpszText, or when it is null string resource
// nIDPrompt; nType is the message-box style. Set by the windowing part of the library to its
// message box. Without a hook the message goes to the debug output and the answer is 0.
using AfxReportErrorHook = int (*)(LPCSTR lpszText, UINT nIDPrompt, UINT nType, UINT nHelpContext);
AfxReportErrorHook AfxSetReportErrorHook(AfxReportErrorHook pfn); // returns the previous hook

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    using CException::CException;
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
};

class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    using CException::CException;
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
};

class CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)
public:
    using CException::CException;
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
};

// Thrown after the user has been told about the problem: it has no message of its own.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
public:
    using CException::CException;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

    int m_cause = none;
    LONG m_lOsError = -1;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);

// TRY { ... } CATCH(CFooException, e) { ... } AND_CATCH(CException, e) { ... } END_CATCH
// Handlers are tried in order and the first whose class matches the thrown object's run-time
// class runs; no match rethrows. Inside a handler THROW_LAST() rethrows the caught exception.
// A handler that neither rethrows nor keeps the object calls e->Delete(). A failed `new`
// (std::bad_alloc) inside the TRY block arrives as the CMemoryException of AfxThrowMemoryException.
#define TRY                                                                                                  \
    try {                                                                                                    \
        try {

#define TLV_CATCH_BAD_ALLOC                                                                                  \
    }                                                                                                        \
    catch (const std::bad_alloc&)                                                                            \
    {                                                                                                        \
        AfxThrowMemoryException();                                                                           \
    }

#define CATCH(class_name, e)                                                                                 \
    TLV_CATCH_BAD_ALLOC                                                                                      \
    }                                                                                                        \
    catch (CException * _tlv_pException)                                                                     \
    {                                                                                                        \
        if (_tlv_pException->IsKindOf(RUNTIME_CLASS(class_name))) {                                          \
            [[maybe_unused]] class_name* e = static_cast<class_name*>(_tlv_pException);

#define AND_CATCH(class_name, e)                                                                             \
    }                                                                                                        \
    else if (_tlv_pException->IsKindOf(RUNTIME_CLASS(class_name)))                                           \
    {                                                                                                        \
        [[maybe_unused]] class_name* e = static_cast<class_name*>(_tlv_pException);

#define END_CATCH                                                                                            \
    }                                                                                                        \
    else                                                                                                     \
    {                                                                                                        \
        throw;                                                                                               \
    }                                                                                                        \
    }

#define CATCH_ALL(e)                                                                                         \
    TLV_CATCH_BAD_ALLOC                                                                                      \
    }                                                                                                        \
    catch (CException * _tlv_pException)                                                                     \
    {                                                                                                        \
        {                                                                                                    \
            [[maybe_unused]] CException* e = _tlv_pException;

#define AND_CATCH_ALL(e)                                                                                     \
    }                                                                                                        \
    else                                                                                                     \
    {                                                                                                        \
        [[maybe_unused]] CException* e = _tlv_pException;

#define END_CATCH_ALL                                                                                        \
    }                                                                                                        \
    }

#define THROW(e) throw static_cast<CException*>(e)
#define THROW_LAST() throw
