// CException and the standard exception kinds: their run-time classes, messages, reporting and
// the AfxThrow functions.
#include "afx/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

// Supplies the exception classes with their message texts, a common way to report them, and
// functions that throw them by pointer. A handler ends with Delete, which frees heap objects and
// leaves the two shared static ones alone. ReportError asks the virtual GetErrorMessage for a text
// and passes it to the installed hook, or to the debug output when there is none.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace {

// One hook for the whole program; null means that ReportError writes to the debug output itself.
AfxReportErrorHook g_pfnReportError = nullptr;

BOOL CopyMessage(const std::string& text, LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    // The help context is already cleared here, even when there is no buffer. The zero check also
    // keeps nMaxError - 1 from wrapping around.
    if (!lpszError || nMaxError == 0)
        return FALSE;
    // One byte is kept for the terminator: with nMaxError 10, "Out of memory." is cut to the 9
    // characters "Out of me", and the result is still TRUE.
    const size_t n = std::min<size_t>(text.size(), nMaxError - 1);
    std::memcpy(lpszError, text.data(), n);
    lpszError[n] = '\0';
    return TRUE;
}

// Out of memory there is nothing to allocate an exception with, so these two are never freed.
CMemoryException g_memoryException(FALSE);
CResourceException g_resourceException(FALSE);

} // namespace

// Handlers call this instead of delete, since a caught pointer may be one of the static objects.
// The pointer must not be used afterwards.
void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError > 0)
        *lpszError = '\0';
    // FALSE with an empty string tells ReportError that this kind has no text of its own, so
    // nMessageID counts instead.
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    char szMessage[512];
    UINT nHelpContext = 0;
    LPCSTR lpszText = nullptr;
    if (GetErrorMessage(szMessage, sizeof szMessage, &nHelpContext))
        lpszText = szMessage;
    else if (nMessageID == 0)
        lpszText = "No error message is available.";
    // lpszText is null when there is no message but nMessageID is nonzero, so the hook must then
    // work from the id. Otherwise the text may lie in this function's stack buffer and is valid
    // only during the call.
    if (g_pfnReportError)
        return g_pfnReportError(lpszText, nMessageID, nType, nHelpContext);
    // Without text, an nMessageID of 12 is logged as "string 12" after the class name.
    const std::string line = lpszText ? std::string(lpszText) : "string " + std::to_string(nMessageID);
    OutputDebugString((std::string(GetRuntimeClass()->m_lpszClassName) + ": " + line + "\n").c_str());
    return 0;
}

// Returns the previous hook so that the caller can put it back later; null restores the debug
// output.
AfxReportErrorHook AfxSetReportErrorHook(AfxReportErrorHook pfn)
{
    AfxReportErrorHook pfnOld = g_pfnReportError;
    g_pfnReportError = pfn;
    return pfnOld;
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    return CopyMessage("Out of memory.", lpszError, nMaxError, pnHelpContext);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    return CopyMessage("An unsupported operation was attempted.", lpszError, nMaxError, pnHelpContext);
}

BOOL CResourceException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    return CopyMessage("A required resource was unavailable.", lpszError, nMaxError, pnHelpContext);
}

CFileException::CFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
    : m_cause(cause)
    , m_lOsError(lOsError)
    , m_strFileName(lpszFileName)
{
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    const std::string name = m_strFileName.IsEmpty() ? std::string("An unnamed file")
                                                     : std::string(static_cast<LPCSTR>(m_strFileName));
    // One text per cause, in the causes' order; %s stands for the file's name.
    static constexpr const char* kTexts[]
        = { "No error occurred.", "An unexpected error occurred while accessing %s.", "%s was not found.",
              "%s contains an invalid path.", "%s could not be opened because there are too many open files.",
              "Access to %s was denied.", "An invalid file handle was associated with %s.",
              "%s could not be removed because it is the current directory.",
              "%s could not be created because the directory is full.", "Seek failed on %s.",
              "A hardware I/O error was reported while accessing %s.",
              "A sharing violation occurred while accessing %s.",
              "A locking violation occurred while accessing %s.", "Disk full while accessing %s.",
              "An attempt was made to access %s past its end." };
    // This checks only the number of texts; a new cause also needs its text at the matching
    // position.
    static_assert(std::size(kTexts) == endOfFile + 1, "one text per cause");
    // A cause outside none to endOfFile takes the generic text instead of indexing past the table.
    std::string text = kTexts[m_cause >= none && m_cause <= endOfFile ? m_cause : generic];
    // The name is inserted as plain text, so percent signs in it have no effect. The text for none
    // has no %s and stays as it is.
    if (std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, name);
    return CopyMessage(text, lpszError, nMaxError, pnHelpContext);
}

void AfxThrowMemoryException()
{
    // Every throw hands out the same object, so it must not carry details of a single failure.
    THROW(&g_memoryException);
}

void AfxThrowResourceException()
{
    THROW(&g_resourceException);
}

void AfxThrowNotSupportedException()
{
    // Allocated for this throw; the handler that ends the exception releases it with Delete.
    THROW(new CNotSupportedException);
}

void AfxThrowUserException()
{
    THROW(new CUserException);
}

void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
{
    // lOsError travels with the exception for the handler to read; GetErrorMessage uses only the
    // cause and the file name.
    THROW(new CFileException(cause, lOsError, lpszFileName));
}
