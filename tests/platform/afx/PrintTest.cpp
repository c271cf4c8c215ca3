// Tests of the view's print loop and preview: a view that prints numbered pages in twips to a PDF
// file chosen in the Print dialog (read back with pdftotext), the order of the printing steps,
// pages ended by OnPrepareDC when the last page is unknown, Print Setup's kept printer, and the
// preview's page moves and its single OnEndPrinting.
#include "DocFrameTestSupport.h"

#include "win/ToolkitDialog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

// One printing step as the view saw it: "prepare", "begin", "dc 2", "print 2", "end"; a "*"
// suffix marks steps run with m_bPreview set.
std::vector<std::string>& Steps()
{
    static std::vector<std::string> steps;
    return steps;
}

// Prints "PAGE n MARK" one inch right of and one inch below the drawing area's top-left corner, in
// MM_TWIPS. The page count is known (s_nMaxPage) or, with 0xFFFF, OnPrepareDC ends the run after
// page s_nStopAfter.
class CPageView : public CView {
    DECLARE_DYNCREATE(CPageView)
public:
    void OnDraw(CDC*) override { }
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        Log(pInfo, "prepare");
        pInfo->SetMaxPage(s_nMaxPage);
        return DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        Log(pInfo, "begin");
        m_bHadPrinterDC = pDC && pDC->IsPrinting();
    }
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override
    {
        if (!pInfo)
            return;
        Log(pInfo, "dc " + std::to_string(pInfo->m_nCurPage));
        pDC->SetMapMode(MM_TWIPS);
        CView::OnPrepareDC(pDC, pInfo);
        if (pInfo->GetMaxPage() == 0xFFFF)
            pInfo->m_bContinuePrinting = pInfo->m_nCurPage <= s_nStopAfter;
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        Log(pInfo, "print " + std::to_string(pInfo->m_nCurPage));
        m_rectDraw = pInfo->m_rectDraw;
        if (!pInfo->m_bPreview) {
            CPrintingDialog* pProgress = CPrintingDialog::GetActive();
            m_bSawProgress = pProgress != nullptr;
            if (pProgress && s_bCancelOnFirstPage)
                pProgress->SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
        CFont font;
        font.CreateFont(-240, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FF_SWISS, nullptr);
        CFont* pOld = pDC->SelectObject(&font);
        pDC->SetTextAlign(TA_LEFT | TA_TOP);
        CString text;
        text.Format("PAGE %u MARK", pInfo->m_nCurPage);
        pDC->TextOut(pInfo->m_rectDraw.left + 1440, pInfo->m_rectDraw.top - 1440, text);
        pDC->SelectObject(pOld);
    }
    void OnEndPrinting(CDC*, CPrintInfo* pInfo) override { Log(pInfo, "end"); }

    static void Log(CPrintInfo* pInfo, std::string step)
    {
        Steps().push_back(pInfo && pInfo->m_bPreview ? step + "*" : step);
    }
    static UINT s_nMaxPage;
    static UINT s_nStopAfter;
    static bool s_bCancelOnFirstPage;
    BOOL m_bHadPrinterDC = FALSE;
    bool m_bSawProgress = false;
    CRect m_rectDraw;
};

IMPLEMENT_DYNCREATE(CPageView, CView)
UINT CPageView::s_nMaxPage = 2;
UINT CPageView::s_nStopAfter = 0;
bool CPageView::s_bCancelOnFirstPage = false;

using Strings = std::vector<std::string>;

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PrintTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        DocFrameTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        Steps().clear();
        CPageView::s_nMaxPage = 2;
        CPageView::s_nStopAfter = 0;
        CPageView::s_bCancelOnFirstPage = false;
        auto* pTemplate = new CMultiDocTemplate(IDR_MESSAGETYPE, RUNTIME_CLASS(CLetterDoc),
            RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CPageView));
        pTemplate->m_hMenuShared = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
        m_app->AddDocTemplate(pTemplate);
        CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
        ASSERT_NE(pDoc, nullptr);
        POSITION pos = pDoc->GetFirstViewPosition();
        m_pView = static_cast<CPageView*>(pDoc->GetNextView(pos));
        ASSERT_NE(m_pView, nullptr);
    }
    void TearDown() override
    {
        if (CPreviewView* pPreview = CPreviewView::GetOpenPreview())
            pPreview->DestroyWindow();
        DocFrameTest::TearDown();
    }
    // Answers the Print (or Print Setup) dialog: print to path and OK, or Cancel for an empty path.
    void AnswerPrintDialog(const QString& path)
    {
        const std::string file = path.toStdString();
        tlv::win::SetModalHook([this, file](HWND hwnd) {
            ++m_nDialogs;
            if (file.empty()) {
                ::SendMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            EXPECT_TRUE(tlv::win::SetToolkitDialogPrintFile(hwnd, file.c_str()));
            ::SendMessage(hwnd, WM_COMMAND, IDOK, 0);
        });
    }
    QString PdfPath(const char* name) const { return m_dir.filePath(name); }
    // Each page's text, split at form feeds.
    static QStringList PdfPages(const QString& path)
    {
        QStringList pages = RunTool("pdftotext", { "-layout", path, "-" }).split('\f');
        while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    QTemporaryDir m_dir;
    CPageView* m_pView = nullptr;
    int m_nDialogs = 0;
};

TEST_F(PrintTest, PrintsTwoPagesToThePdfFileChosenInThePrintDialog)
{
    const QString path = PdfPath("two.pdf");
    AnswerPrintDialog(path);
    m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);

    EXPECT_EQ(m_nDialogs, 1);
    EXPECT_EQ(Steps(), (Strings { "prepare", "begin", "dc 1", "print 1", "dc 2", "print 2", "end" }));
    EXPECT_TRUE(m_pView->m_bHadPrinterDC);
    const QStringList pages = PdfPages(path);
    ASSERT_EQ(pages.size(), 2) << RunTool("pdftotext", { path, "-" }).toStdString();
    EXPECT_TRUE(pages[0].contains("PAGE 1 MARK")) << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains("PAGE 2"));
    EXPECT_TRUE(pages[1].contains("PAGE 2 MARK")) << pages[1].toStdString();
    EXPECT_TRUE(::IsWindowEnabled(m_hMain));
}

TEST_F(PrintTest, TextAtTwipsLandsOneInchIntoTheDrawingArea)
{
    const QString path = PdfPath("place.pdf");
    AnswerPrintDialog(path);
    m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    ASSERT_TRUE(QFile::exists(path));

    // Where the printable area starts on the sheet, in points, from a DC of the same printer.
    CPrintDialog dlg(FALSE);
    ASSERT_TRUE(m_app->GetPrinterDeviceDefaults(&dlg.m_pd));
    HDC hdc = dlg.CreatePrinterDC();
    ASSERT_NE(hdc, nullptr);
    const double dpi = ::GetDeviceCaps(hdc, LOGPIXELSX);
    const double offsetX = ::GetDeviceCaps(hdc, PHYSICALOFFSETX) * 72.0 / dpi;
    const double offsetY = ::GetDeviceCaps(hdc, PHYSICALOFFSETY) * 72.0 / ::GetDeviceCaps(hdc, LOGPIXELSY);
    dlg.m_pd.hDevNames = dlg.m_pd.hDevMode = nullptr; // the application's

    // The drawing area is the printable area in twips, y upwards from its top-left corner.
    EXPECT_EQ(m_pView->m_rectDraw.left, 0);
    EXPECT_EQ(m_pView->m_rectDraw.top, 0);
    EXPECT_LT(m_pView->m_rectDraw.bottom, -10 * 1440);

    const QString bbox = RunTool("pdftotext", { "-bbox", "-f", "1", "-l", "1", path, "-" });
    QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">PAGE</word>)re");
    QRegularExpressionMatch m = word.match(bbox);
    ASSERT_TRUE(m.hasMatch()) << bbox.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), offsetX + 72.0, 0.75);
    // The cell's top is one inch down; the glyphs start a little below it.
    EXPECT_NEAR(m.captured(2).toDouble(), offsetY + 72.0, 4.0);
}

TEST_F(PrintTest, AnUnknownLastPageEndsWhereOnPrepareDCEndsTheRun)
{
    struct Case {
        const char* name;
        UINT nStopAfter;
        int nPages;
        Strings steps;
    };
    const Case cases[] = {
        { "one page", 1, 1, { "prepare", "begin", "dc 1", "print 1", "dc 2", "end" } },
        { "three pages", 3, 3,
            { "prepare", "begin", "dc 1", "print 1", "dc 2", "print 2", "dc 3", "print 3", "dc 4", "end" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steps().clear();
        CPageView::s_nMaxPage = 0xFFFF;
        CPageView::s_nStopAfter = c.nStopAfter;
        const QString path = PdfPath(c.name);
        AnswerPrintDialog(path);
        m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
        EXPECT_EQ(Steps(), c.steps);
        EXPECT_EQ(PdfPages(path).size(), c.nPages);
    }
}

TEST_F(PrintTest, CancellingThePrintDialogPrintsNothing)
{
    AnswerPrintDialog(QString());
    m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_EQ(m_nDialogs, 1);
    EXPECT_EQ(Steps(), (Strings { "prepare" }));
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

TEST_F(PrintTest, CancellingThePrintingWindowAbortsAfterThePage)
{
    CPageView::s_bCancelOnFirstPage = true;
    const QString path = PdfPath("cancelled.pdf");
    AnswerPrintDialog(path);
    m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_TRUE(m_pView->m_bSawProgress);
    EXPECT_EQ(Steps(), (Strings { "prepare", "begin", "dc 1", "print 1", "end" }));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(CPrintingDialog::GetActive(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(m_hMain));
}

TEST_F(PrintTest, PrintSetupKeepsThePrinterForDirectPrinting)
{
    const QString path = PdfPath("setup.pdf");
    AnswerPrintDialog(path);
    m_app->OnFilePrintSetup();
    EXPECT_EQ(m_nDialogs, 1);
    EXPECT_FALSE(QFile::exists(path)); // set-up prints nothing

    // Direct printing asks nothing and uses the printer kept from set-up.
    m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
    EXPECT_EQ(m_nDialogs, 1);
    EXPECT_EQ(PdfPages(path).size(), 2);

    // The Print dialog starts from the kept printer too.
    CPrintDialog dlg(FALSE);
    m_app->GetPrinterDeviceDefaults(&dlg.m_pd);
    EXPECT_EQ(std::string(dlg.GetPortName()), path.toStdString());
    dlg.m_pd.hDevNames = dlg.m_pd.hDevMode = nullptr;
}

TEST_F(PrintTest, AFailedDocumentIsReportedAndStillEnded)
{
    // The PDF "printer" kept without a file (what a machine without printers has) cannot print.
    PRINTDLG pd {};
    pd.lStructSize = sizeof pd;
    AnswerPrintDialog(QString());
    ASSERT_TRUE(m_app->GetPrinterDeviceDefaults(&pd));
    CPrintDialog dlg(FALSE);
    dlg.m_pd.hDevNames = m_app->m_hDevNames;
    if (std::string(dlg.GetPortName()) != "" || std::string(dlg.GetDeviceName()) != "Print to File (PDF)") {
        dlg.m_pd.hDevNames = nullptr;
        GTEST_SKIP() << "a system printer is the default here";
    }
    dlg.m_pd.hDevNames = nullptr;
    std::vector<std::string> texts;
    AnswerMessageBoxes({ IDOK }, &texts);
    m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
    EXPECT_EQ(Steps(), (Strings { "prepare", "begin", "end" }));
    EXPECT_EQ(texts, (Strings { "The document could not be printed." }));
    EXPECT_TRUE(::IsWindowEnabled(m_hMain));
}

TEST_F(PrintTest, PreviewDrawsThePagesShownAndEndsOnceWhenClosed)
{
    m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    CPreviewView* pPreview = CPreviewView::GetOpenPreview();
    ASSERT_NE(pPreview, nullptr);
    HWND hPreview = pPreview->m_hWnd;
    EXPECT_FALSE(::IsWindowEnabled(m_hMain));
    EXPECT_EQ(Steps(), (Strings { "prepare*", "begin*", "dc 1*", "print 1*" }));
    EXPECT_EQ(pPreview->GetCurrentPage(), 1u);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hPreview, AFX_ID_PREVIEW_PREV)));

    Steps().clear();
    ::SendMessage(hPreview, WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
    EXPECT_EQ(pPreview->GetCurrentPage(), 2u);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hPreview, AFX_ID_PREVIEW_NEXT))); // the last page
    ::SendMessage(hPreview, WM_COMMAND, AFX_ID_PREVIEW_PREV, 0);
    EXPECT_EQ(pPreview->GetCurrentPage(), 1u);
    ::SendMessage(hPreview, WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE, 0);
    EXPECT_EQ(pPreview->GetPagesShown(), 2u);
    EXPECT_EQ(Steps(),
        (Strings { "dc 2*", "print 2*", "dc 1*", "print 1*", "dc 1*", "print 1*", "dc 2*", "print 2*" }));

    Steps().clear();
    ::SendMessage(hPreview, WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    EXPECT_EQ(Steps(), (Strings { "end*" }));
    EXPECT_EQ(CPreviewView::GetOpenPreview(), nullptr);
    EXPECT_FALSE(::IsWindow(hPreview));
    EXPECT_TRUE(::IsWindowEnabled(m_hMain));
}

TEST_F(PrintTest, PreviewStopsAtThePageOnPrepareDCRefuses)
{
    CPageView::s_nMaxPage = 0xFFFF;
    CPageView::s_nStopAfter = 2;
    m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    CPreviewView* pPreview = CPreviewView::GetOpenPreview();
    ASSERT_NE(pPreview, nullptr);
    HWND hPreview = pPreview->m_hWnd;
    ::SendMessage(hPreview, WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
    EXPECT_EQ(pPreview->GetCurrentPage(), 2u);
    Steps().clear();
    ::SendMessage(hPreview, WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
    // Page 3 is refused; the preview stays on page 2 and shows it again.
    EXPECT_EQ(pPreview->GetCurrentPage(), 2u);
    EXPECT_EQ(Steps(), (Strings { "dc 3*", "dc 2*", "print 2*" }));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hPreview, AFX_ID_PREVIEW_NEXT)));
    ::SendMessage(hPreview, WM_CLOSE, 0, 0);
    EXPECT_EQ(Steps().back(), "end*");
}

TEST_F(PrintTest, PrintFromThePreviewClosesItThenPrints)
{
    m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    CPreviewView* pPreview = CPreviewView::GetOpenPreview();
    ASSERT_NE(pPreview, nullptr);
    const QString path = PdfPath("from-preview.pdf");
    AnswerPrintDialog(path);
    ::SendMessage(pPreview->m_hWnd, WM_COMMAND, AFX_ID_PREVIEW_PRINT, 0);
    EXPECT_EQ(CPreviewView::GetOpenPreview(), nullptr);
    // The print command comes through the queue once the preview is gone.
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessage(&msg);
    EXPECT_EQ(Steps(),
        (Strings { "prepare*", "begin*", "dc 1*", "print 1*", "end*", "prepare", "begin", "dc 1", "print 1",
            "dc 2", "print 2", "end" }));
    EXPECT_EQ(PdfPages(path).size(), 2);
}

TEST_F(PrintTest, PreviewShowsThePageOnItsSheet)
{
    m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    CPreviewView* pPreview = CPreviewView::GetOpenPreview();
    ASSERT_NE(pPreview, nullptr);
    pPreview->MoveWindow(0, 0, 600, 800);
    pPreview->UpdateWindow();
    // The sheet is white with dark text on it, within the grey workspace below the buttons.
    CClientDC dc(pPreview);
    CRect client;
    pPreview->GetClientRect(&client);
    int nWhite = 0;
    int nDark = 0;
    for (int y = 40; y < client.bottom; y += 2) {
        for (int x = 0; x < client.right; x += 2) {
            COLORREF c = dc.GetPixel(x, y);
            const int level = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
            nWhite += level == 255;
            nDark += level < 100;
        }
    }
    EXPECT_GT(nWhite, 1000);
    EXPECT_GT(nDark, 0);

    // Zoomed in, the sheets outgrow the window and scroll.
    int nMin = 0;
    int nMax = 0;
    pPreview->GetScrollRange(SB_VERT, &nMin, &nMax);
    EXPECT_EQ(nMax, 0);
    pPreview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN, 0);
    EXPECT_EQ(pPreview->GetZoomLevel(), 1);
    pPreview->GetScrollRange(SB_VERT, &nMin, &nMax);
    EXPECT_GT(nMax, 0);
    pPreview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT, 0);
    EXPECT_EQ(pPreview->GetZoomLevel(), 0);
}

} // namespace
