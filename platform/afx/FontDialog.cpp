// CFontDialog over the windowing layer's ChooseFont.
#include "afx/FontDialog.h"

// Lets ChooseFont edit the object's own copy of the caller's LOGFONT and copies it back only on
// OK, so cancelling leaves the caller's font as it was.
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* /*pdcPrinter*/, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd)
    , m_plfCaller(lplfInitial)
{
    m_cf.lStructSize = sizeof(CHOOSEFONT);
    m_cf.Flags = dwFlags;
    m_cf.lpLogFont = &m_lf;
    // Without an initial font, m_lf starts zeroed.
    if (lplfInitial) {
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

int CFontDialog::DoModal()
{
    m_cf.hwndOwner = OwnerHwnd();
    m_cf.lpLogFont = &m_lf;
    if (!::ChooseFont(&m_cf))
        return IDCANCEL;
    if (m_plfCaller)
        *m_plfCaller = m_lf;
    return IDOK;
}
