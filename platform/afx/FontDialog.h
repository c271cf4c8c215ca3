// CFontDialog: the Font dialog (the windowing layer's ChooseFont over the toolkit's dialog) with a
// LOGFONT in and out, heights in screen logical units as the classic dialog returns them.
#pragma once

#include "afx/CommonDialog.h"
#include "afx/String.h"

class CDC;

class CFontDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFontDialog)
public:
    // lplfInitial (may be null): the font shown first; on OK the dialog writes the choice into it
    // (CF_INITTOLOGFONTSTRUCT is added), and always into m_lf. pdcPrinter is not used.
    explicit CFontDialog(LPLOGFONT lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
        CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);

    // IDOK with the font chosen, else IDCANCEL.
    int DoModal() override;

    void GetCurrentFont(LPLOGFONT lplf) const { *lplf = m_lf; }
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    int GetSize() const { return m_cf.iPointSize; } // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return static_cast<int>(m_lf.lfWeight); }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_BOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }

    CHOOSEFONT m_cf {};
    LOGFONT m_lf {};

private:
    LPLOGFONT m_plfCaller = nullptr;
};
