// CMessageView's printing and print preview: the message rendered as RTF into a private temporary
// file, read back through the RTF reader and laid out in lines and pages, with a page-state table
// so that any page already reached can be printed again from its own start.
#include "message/MSGPRINT.h"

#include "app/heron.h"
#include "diagnostics/TRACE.h"
#include "message/MSGVW.h"
#include "resource.h"
#include "streams/STREAM.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr ULONG grfPrintStream = 0x1012; // create, read and write, exclusive

// Bytes of the UTF-8 sequence that lead byte b starts (the reader gives only valid UTF-8).
int Utf8Length(unsigned char b)
{
    return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

ULONG Utf8CodePoint(const char* pch, int cb)
{
    const auto* pb = reinterpret_cast<const unsigned char*>(pch);
    if (cb == 1)
        return pb[0];
    ULONG ul = pb[0] & (cb == 2 ? 0x1F : cb == 3 ? 0x0F : 0x07);
    for (int i = 1; i < cb; ++i)
        ul = (ul << 6) | (pb[i] & 0x3F);
    return ul;
}

// A font of the message's printing, made on the DC in twips. False when it cannot be made.
bool MakeFont(CFont* pFont, int nHeight, int nWeight, BYTE bFamily)
{
    return pFont->CreateFont(nHeight, 0, 0, 0, nWeight, 0, 0, 0, 0, 0, 0, 0, bFamily, nullptr) != FALSE;
}

// One piece of a line drawn in one font from one place.
struct SRun {
    size_t ibStart; // into the line's bytes
    int xStart;
    BOOL fBold;
};

} // namespace

CString PrintDateText(const SYSTEMTIME& st)
{
    CString str;
    str.Format("%02d/%02d/%02d", int(st.wDay), int(st.wMonth), int(st.wYear % 100));
    return str;
}

BOOL CMessageView::OnPreparePrinting(CPrintInfo* pInfo)
{
    pInfo->SetMaxPage(0xFFFF);
    return DoPreparePrinting(pInfo);
}

void CMessageView::DeletePrintStates()
{
    for (int i = 0; i < m_artfState.GetSize(); ++i)
        delete static_cast<SRichTextState*>(m_artfState[i]);
    m_artfState.RemoveAll();
}

void CMessageView::OnBeginPrinting(CDC* pDC, CPrintInfo* /*pInfo*/)
{
    DeletePrintStates();
    pDC->SetMapMode(MM_TWIPS);
    SYSTEMTIME st {};
    ::GetLocalTime(&st);
    m_strPrintDate = PrintDateText(st);

    HRESULT hr = S_OK;
    TRY
    {
        // The temporary file is made empty and readable only by the user; the stream reopens it.
        char szDir[MAX_PATH];
        char szFile[MAX_PATH];
        if (!::GetTempPath(sizeof szDir, szDir) || !::GetTempFileName(szDir, "rtf", 0, szFile)) {
            hr = STG_E_ACCESSDENIED;
        } else {
            m_strPrintFile = szFile;
            DbgTrace(tagMsgPrint, "RTF image is stored in %s\n", szFile);
            hr = OpenFileStream(szFile, grfPrintStream, &m_pstmPrint);
        }
        if (SUCCEEDED(hr)) {
            // What the form shows is what prints, saved or not.
            if (HasMessage()) {
                UpdateData(TRUE);
                SaveBody();
            }
            hr = HasMessage() ? GetDocument()->TextizeMessage(m_pstmPrint) : MAPI_E_NOT_INITIALIZED;
        }
        if (SUCCEEDED(hr)) {
            m_rtf.emplace();
            hr = m_rtf->Initialize(m_pstmPrint);
        }
        if (SUCCEEDED(hr)) {
            auto pState = std::make_unique<SRichTextState>();
            m_rtf->GetState(pState.get());
            m_artfState.Add(pState.get());
            pState.release();
        }

        m_pfntNormal = new CFont;
        m_pfntBold = new CFont;
        if (!MakeFont(m_pfntNormal, twPrintTextSize, FW_NORMAL, FF_SWISS)
            || !MakeFont(m_pfntBold, twPrintTextSize, FW_BOLD, FF_SWISS)) {
            // Without its fonts no page gets text.
            delete m_pfntNormal;
            m_pfntNormal = nullptr;
            delete m_pfntBold;
            m_pfntBold = nullptr;
            if (SUCCEEDED(hr))
                hr = E_FAIL;
        } else {
            CFont* pfntPrev = pDC->SelectObject(m_pfntNormal);
            TEXTMETRIC tm {};
            pDC->GetCharWidth(0, 255, m_adxWidth);
            pDC->GetTextMetrics(&tm);
            m_cyLine = tm.tmHeight + tm.tmExternalLeading;
            pDC->SelectObject(m_pfntBold);
            pDC->GetCharWidth(0, 255, m_adxWidthBold);
            pDC->GetTextMetrics(&tm);
            m_cyLine = std::max<int>(m_cyLine, tm.tmHeight + tm.tmExternalLeading);
            pDC->SelectObject(pfntPrev);
        }
        if (FAILED(hr))
            theApp.ReportMAPIFailure(IDS_PRINTFAILED, hr);
    }
    CATCH_ALL(e)
    {
        // Out of memory: the page loop finds no state and prints header and footer only.
        e->Delete();
    }
    END_CATCH_ALL
}

void CMessageView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pInfo) {
        CMultiView::OnPrepareDC(pDC, pInfo);
        return;
    }
    pDC->SetMapMode(MM_TWIPS);
    // A page exists once the page before it ended with a break (its state is in the table), up
    // to the last page once the end of the text has been reached.
    const UINT nPage = pInfo->m_nCurPage;
    if (pInfo->GetMaxPage() != 0xFFFF)
        pInfo->m_bContinuePrinting = nPage <= pInfo->GetMaxPage();
    else
        pInfo->m_bContinuePrinting = nPage == 1 || nPage <= UINT(m_artfState.GetSize());
}

void CMessageView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    DbgTrace(tagMsgPrint, "Printing page %d\n", int(pInfo->m_nCurPage));
    CRect& rc = pInfo->m_rectDraw;
    rc.left += twPrintMargin;
    rc.right -= twPrintMargin;
    rc.top -= twPrintMargin;
    rc.bottom += twPrintMargin;
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkMode(TRANSPARENT);
    PrintPageHeader(pDC, pInfo);
    PrintPageFooter(pDC, pInfo);

    const int iPage = int(pInfo->m_nCurPage) - 1;
    if (iPage >= m_artfState.GetSize() || !m_rtf || !m_pfntNormal) {
        TRACE("Warning: requested page is not in state table\n");
        return;
    }
    m_rtf->SetState(static_cast<SRichTextState*>(m_artfState[iPage]));

    CFont* pfntPrev = pDC->SelectObject(m_pfntNormal);
    CRect rcText = rc;
    int nResult = PrintLine(pDC, &rcText, TRUE);
    while (nResult == plLineFull)
        nResult = PrintLine(pDC, &rcText, FALSE);
    pDC->SelectObject(pfntPrev);

    if (nResult == plPageEnd) {
        if (m_artfState.GetSize() <= iPage + 1) {
            auto* pState = new (std::nothrow) SRichTextState;
            if (!pState) {
                TRACE("Warning: out of memory while extending page state table\n");
                return;
            }
            m_rtf->GetState(pState);
            TRY
            {
                m_artfState.Add(pState);
            }
            CATCH_ALL(e)
            {
                e->Delete();
                delete pState;
                TRACE("Warning: out of memory while extending page state table\n");
            }
            END_CATCH_ALL
        }
    } else if (nResult == plTextEnd) {
        pInfo->SetMaxPage(pInfo->m_nCurPage);
    }
}

int CMessageView::CharWidth(CDC* pDC, BOOL fBold, ULONG ulChar)
{
    if (ulChar < 256)
        return (fBold ? m_adxWidthBold : m_adxWidth)[ulChar];
    pDC->SelectObject(fBold ? m_pfntBold : m_pfntNormal);
    int dx = 0;
    if (!pDC->GetCharWidth(ulChar, ulChar, &dx))
        dx = 0;
    return dx;
}

int CMessageView::PrintLine(CDC* pDC, CRect* prc, BOOL fForcePrint)
{
    CRichTextReader& rtf = *m_rtf;
    SRichTextState stStart;
    rtf.GetState(&stStart);
    if (!fForcePrint && prc->top - m_cyLine < prc->bottom) {
        // No room for another line: the page ends, unless nothing but empty lines is left.
        WORD wToken = 0;
        while ((wToken = rtf.GetNext()) != 0)
            if (rtf.m_nType == rtfChar ? rtf.m_ch != '\n' : rtf.m_sp == spPageBreak)
                break;
        rtf.SetState(&stStart);
        return wToken == 0 ? plTextEnd : plPageEnd;
    }

    const int xLeft = prc->left + stStart.m_twLeftIndent;
    int x = xLeft;
    std::string strLine;
    std::vector<SRun> aRuns;
    BOOL fPlaced = FALSE; // a character or tab is on the line
    BOOL fNewRun = TRUE;
    // The last blank or tab: the line can end there and the next one go on after it.
    BOOL fBreak = FALSE;
    size_t cbBreak = 0;
    SRichTextState stBreak;
    int nResult = plLineFull;

    for (;;) {
        SRichTextState stBefore;
        rtf.GetState(&stBefore);
        const WORD wToken = rtf.GetNext();
        if (wToken == 0) {
            nResult = plTextEnd;
            break;
        }
        if (rtf.m_nType == rtfSpecial) {
            if (rtf.m_sp == spPageBreak) {
                nResult = plPageEnd;
                break;
            }
            continue;
        }
        if (rtf.m_ch == '\n')
            break;
        const BOOL fBold = rtf.State().m_fBold;
        char achChar[4] = { rtf.m_ch };
        const int cbChar = Utf8Length(static_cast<unsigned char>(rtf.m_ch));
        for (int i = 1; i < cbChar; ++i) {
            if (!rtf.GetNext() || rtf.m_nType != rtfChar)
                break;
            achChar[i] = rtf.m_ch;
        }
        const BOOL fTab = achChar[0] == '\t';
        const int dx = fTab ? twPrintTabStop - (x - xLeft) % twPrintTabStop
                            : CharWidth(pDC, fBold, Utf8CodePoint(achChar, cbChar));
        if (fPlaced && x + dx > prc->right) {
            if (fBreak) {
                strLine.resize(cbBreak);
                rtf.SetState(&stBreak);
                // The blanks after the break belong to neither line.
                for (;;) {
                    SRichTextState stBlank;
                    rtf.GetState(&stBlank);
                    if (!rtf.GetNext() || rtf.m_nType != rtfChar || rtf.m_ch != ' ') {
                        rtf.SetState(&stBlank);
                        break;
                    }
                }
            } else {
                rtf.SetState(&stBefore); // a word longer than the line: cut at the edge
            }
            break;
        }
        fPlaced = TRUE;
        x += dx;
        if (fTab) {
            fNewRun = TRUE;
            fBreak = TRUE;
            cbBreak = strLine.size();
            rtf.GetState(&stBreak);
            continue;
        }
        if (fNewRun || aRuns.back().fBold != fBold) {
            aRuns.push_back({ strLine.size(), x - dx, fBold });
            fNewRun = FALSE;
        }
        strLine.append(achChar, size_t(cbChar));
        if (achChar[0] == ' ') {
            fBreak = TRUE;
            cbBreak = strLine.size() - 1;
            rtf.GetState(&stBreak);
        }
    }

    for (size_t i = 0; i < aRuns.size(); ++i) {
        const size_t ibEnd = i + 1 < aRuns.size() ? aRuns[i + 1].ibStart : strLine.size();
        if (aRuns[i].ibStart >= std::min(ibEnd, strLine.size()))
            continue;
        pDC->SelectObject(aRuns[i].fBold ? m_pfntBold : m_pfntNormal);
        pDC->ExtTextOut(aRuns[i].xStart, prc->top, 0, nullptr, strLine.c_str() + aRuns[i].ibStart,
            UINT(std::min(ibEnd, strLine.size()) - aRuns[i].ibStart), nullptr);
    }
    pDC->SelectObject(m_pfntNormal);
    prc->top -= m_cyLine;
    return nResult;
}

void CMessageView::PrintPageHeader(CDC* pDC, CPrintInfo* pInfo)
{
    CRect& rc = pInfo->m_rectDraw;
    CFont font;
    CFont* pfntPrev = MakeFont(&font, 280, FW_BOLD, FF_SWISS) ? pDC->SelectObject(&font) : nullptr;
    TEXTMETRIC tm {};
    pDC->GetTextMetrics(&tm);
    pDC->ExtTextOut(rc.left, rc.top, 0, nullptr, szPrintHeader, UINT(sizeof szPrintHeader - 1), nullptr);
    const int y = rc.top - (tm.tmHeight + 60);
    CBrush brBlack(RGB(0, 0, 0));
    CBrush* pbrPrev = pDC->SelectObject(&brBlack);
    pDC->PatBlt(rc.left, y + twPrintRule, rc.Width(), -twPrintRule, PATCOPY);
    pDC->SelectObject(pbrPrev);
    rc.top = y;
    if (pfntPrev)
        pDC->SelectObject(pfntPrev);
}

void CMessageView::PrintPageFooter(CDC* pDC, CPrintInfo* pInfo)
{
    CRect& rc = pInfo->m_rectDraw;
    CFont font;
    CFont* pfntPrev
        = MakeFont(&font, twPrintTextSize, FW_NORMAL, FF_ROMAN) ? pDC->SelectObject(&font) : nullptr;
    TEXTMETRIC tm {};
    pDC->GetTextMetrics(&tm);
    const int h = tm.tmHeight;
    const int yText = rc.bottom + h;
    CBrush brBlack(RGB(0, 0, 0));
    CBrush* pbrPrev = pDC->SelectObject(&brBlack);
    pDC->PatBlt(rc.left, yText + 90, rc.Width(), -twPrintRule, PATCOPY);
    pDC->SelectObject(pbrPrev);

    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    pDC->ExtTextOut((rc.left + rc.right) / 2, yText, 0, nullptr, m_strPrintDate, nullptr);
    CString strPage;
    strPage.Format("%d", int(pInfo->m_nCurPage));
    pDC->SetTextAlign(TA_RIGHT | TA_TOP);
    pDC->ExtTextOut(rc.right, yText, 0, nullptr, strPage, nullptr);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    rc.bottom = yText + 90;
    if (pfntPrev)
        pDC->SelectObject(pfntPrev);
}

void CMessageView::OnEndPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/)
{
    DeletePrintStates();
    m_rtf.reset(); // lets its reference to the stream go
    if (m_pstmPrint) {
        m_pstmPrint->Release();
        m_pstmPrint = nullptr;
    }
    if (!m_strPrintFile.IsEmpty()) {
        std::remove(m_strPrintFile);
        m_strPrintFile.Empty();
    }
    delete m_pfntNormal;
    m_pfntNormal = nullptr;
    delete m_pfntBold;
    m_pfntBold = nullptr;
}
