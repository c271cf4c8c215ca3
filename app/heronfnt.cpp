// CHeronApp's shared look: the five fonts built from the "Settings"/"Font" entry, the font change
// of Options > Font, and the six image strips drawn once on the window and highlight colours.
#include "app/heron.h"

#include "resource.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr LPCSTR kSettings = "Settings";
constexpr LPCSTR kFont = "Font";
constexpr LPCSTR kDefaultFace = "MS Sans Serif";
constexpr int kDefaultHeight = 10;
constexpr int kDefaultWeight = 400;

// Two units larger in magnitude: a character height (negative) grows downwards.
LONG HeadingHeight(LONG lHeight)
{
    return lHeight < 0 ? lHeight - 2 : lHeight + 2;
}

} // namespace

void CHeronApp::LoadFontSettings(LPCSTR szSection, LPCSTR szItem, LOGFONT* plf)
{
    std::memset(plf, 0, sizeof(*plf));
    CString strFont = GetProfileString(szSection, szItem, "MS Sans Serif,10,400,0");

    // The face is read up to the first comma, so a face with a comma fails the number fields.
    char szFace[260] = {};
    int nHeight = 0;
    int nWeight = 0;
    int nItalic = 0;
    if (std::sscanf(strFont, "%259[^,],%d,%d,%d", szFace, &nHeight, &nWeight, &nItalic) == 4) {
        ::lstrcpyn(plf->lfFaceName, szFace, LF_FACESIZE);
        plf->lfHeight = nHeight;
        plf->lfWeight = nWeight;
        plf->lfItalic = static_cast<BYTE>(nItalic);
    } else {
        ::lstrcpyn(plf->lfFaceName, kDefaultFace, LF_FACESIZE);
        plf->lfHeight = kDefaultHeight;
        plf->lfWeight = kDefaultWeight;
        plf->lfItalic = 0;
    }
}

void CHeronApp::SaveFontSettings(LPCSTR szSection, LPCSTR szItem, LOGFONT* plf)
{
    CString strFont;
    strFont.Format(
        "%s,%d,%d,%d", plf->lfFaceName, int(plf->lfHeight), int(plf->lfWeight), int(plf->lfItalic));
    WriteProfileString(szSection, szItem, strFont);
}

void CHeronApp::CreateBodyFonts(LOGFONT& lf)
{
    m_fnt.CreateFontIndirect(&lf);
    lf.lfWeight = 700;
    m_fntBold.CreateFontIndirect(&lf);
    lf.lfWeight = 400;
    lf.lfHeight = HeadingHeight(lf.lfHeight);
    m_fntHeading.CreateFontIndirect(&lf);
}

void CHeronApp::CreateFonts()
{
    LOGFONT lf;
    LoadFontSettings(kSettings, kFont, &lf);
    CreateBodyFonts(lf);
    // The dialog fonts keep the setting's other fields and fix the rest.
    ::lstrcpyn(lf.lfFaceName, kDefaultFace, LF_FACESIZE);
    lf.lfHeight = 8;
    lf.lfWeight = 400;
    lf.lfItalic = 0;
    m_fntDlg.CreateFontIndirect(&lf);
    lf.lfWeight = 700;
    m_fntDlgBold.CreateFontIndirect(&lf);
}

void CHeronApp::DeleteFonts()
{
    m_fnt.DeleteObject();
    m_fntBold.DeleteObject();
    m_fntDlg.DeleteObject();
    m_fntDlgBold.DeleteObject();
    m_fntHeading.DeleteObject();
}

void CHeronApp::ApplyFontChoice(LOGFONT& lf)
{
    SaveFontSettings(kSettings, kFont, &lf);
    m_fnt.DeleteObject();
    m_fntBold.DeleteObject();
    m_fntHeading.DeleteObject();
    LOGFONT lfBody = lf;
    CreateBodyFonts(lfBody);
    if (m_pMainWnd)
        m_pMainWnd->SendMessageToDescendants(WM_FONTCHANGE, 0, 0, TRUE, FALSE);
}

void CHeronApp::OnOptionsFont()
{
    LOGFONT lf;
    LoadFontSettings(kSettings, kFont, &lf);
    CFontDialog dlg(&lf, CF_SCREENFONTS, nullptr, m_pMainWnd);
    if (dlg.DoModal() != IDOK)
        return;
    ApplyFontChoice(lf);
}

void CHeronApp::PrepareBitmaps()
{
    CWindowDC dc(m_pMainWnd);
    CBrush brWindow;
    CBrush brHighlight;
    brWindow.CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
    brHighlight.CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
    CBrush* pbrBtnFace = CBrush::FromHandle(::GetSysColorBrush(COLOR_BTNFACE));

    VERIFY(m_tbmABooks.Prepare(&dc, &brWindow, &brHighlight));
    VERIFY(m_tbmMailUsers.Prepare(&dc, &brWindow, &brHighlight));
    VERIFY(m_tbmFolders.Prepare(&dc, &brWindow, &brHighlight));
    VERIFY(m_tbmMessages.Prepare(&dc, &brWindow, &brHighlight));
    VERIFY(m_tbmOutline.Prepare(&dc, &brWindow, &brHighlight));
    VERIFY(m_tbmCorners.Prepare(&dc, pbrBtnFace, pbrBtnFace));
}
