// Dialog data exchange: CWnd::UpdateData and CDataExchange, which prepares controls and fails
// back to the control at fault.
#include "afx/DataExchange.h"

#include "afx/Diagnostics.h"
#include "afx/Exceptions.h"

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    ASSERT(::IsWindow(m_hWnd));
    CDataExchange dx(this, bSaveAndValidate);
    TRY
    {
        DoDataExchange(&dx);
        return TRUE;
    }
    CATCH(CUserException, e)
    {
        // The user was told and the focus is on the control at fault.
        e->Delete();
    }
    END_CATCH
    return FALSE;
}

void CWnd::DoDataExchange(CDataExchange*) { }

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate)
    , m_pDlgWnd(pDlgWnd)
{
    ASSERT(pDlgWnd != nullptr);
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND hWndCtrl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    if (!hWndCtrl) {
        TRACE("Error: no data exchange control with id %d\n", nIDC);
        ASSERT(FALSE);
        AfxThrowNotSupportedException();
    }
    m_idLastControl = static_cast<UINT>(nIDC);
    m_bEditLastControl = FALSE;
    return hWndCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND hWndCtrl = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return hWndCtrl;
}

void CDataExchange::Fail()
{
    if (!m_bSaveAndValidate)
        TRACE("Warning: data exchange failed while filling the controls\n");
    else if (HWND hWndLast = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<int>(m_idLastControl))) {
        ::SetFocus(hWndLast);
        if (m_bEditLastControl)
            ::SendMessage(hWndLast, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}
