// Printing a message window to PDF, read back with pdftotext and pdftoppm: a short message on one
// page with its header, heading lines, body and footer; a long body over as many pages as it needs,
// every word once and in order, wrapped at blanks, nothing past the right edge or below the
// footer's rule; the preview's pages forward and back the same as the printout's; the temporary
// RTF file private to the user while the run lasts and gone after it.
#include "FormFixture.h"
#include "message/MSGPRINT.h"
#include "win/ToolkitDialog.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One word of a page as pdftotext -bbox gives it, in points from the sheet's top-left.
struct SWord {
    std::string str;
    double xMin, yMin, xMax, yMax;
};

class PrintMessageTest : public FormTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dirOut.isValid());
        ASSERT_TRUE(m_dirTemp.isValid());
        const char* psz = std::getenv("TMPDIR");
        m_fHadTmpDir = psz != nullptr;
        m_strOldTmpDir = psz ? psz : "";
        ::setenv("TMPDIR", m_dirTemp.path().toUtf8().constData(), 1);
        FormTest::SetUp();
    }
    void TearDown() override
    {
        if (CPreviewView* pPreview = CPreviewView::GetOpenPreview())
            pPreview->DestroyWindow();
        FormTest::TearDown();
        if (m_fHadTmpDir)
            ::setenv("TMPDIR", m_strOldTmpDir.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    // A stored message from Ann Smith to Ann and Bob, Cc Carol, Bcc Dave, opened in a window.
    CMessageView* OpenMessage(const char* pszSubject, const std::string& strBody)
    {
        IMessage* pMsg
            = NewMessage({ StringValue(PR_SENDER_NAME, "Ann Smith"), StringValue(PR_SUBJECT, pszSubject),
                             StringValue(PR_BODY, strBody.c_str()) },
                false);
        AddRecips(pMsg,
            { { MAPI_TO, "Ann", {} }, { MAPI_TO, "Bob", {} }, { MAPI_CC, "Carol", {} },
                { MAPI_BCC, "Dave", {} } });
        EXPECT_EQ(pMsg->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        Bytes eid = EntryIdOf(pMsg);
        pMsg->Release();
        return OpenForm(eid);
    }

    // File > Print... to the PDF file path; message boxes are answered with OK and kept.
    void Print(CMessageView* pView, const QString& path)
    {
        const std::string strFile = path.toStdString();
        tlv::win::SetModalHook([this, strFile](HWND hwnd) {
            if (tlv::win::SetToolkitDialogPrintFile(hwnd, strFile.c_str())) {
                ::SendMessage(hwnd, WM_COMMAND, IDOK, 0);
                return;
            }
            m_boxes.push_back(tlv::win::GetMessageBoxText(hwnd));
            tlv::win::PressMessageBoxButton(hwnd, IDOK);
        });
        Command(pView, ID_FILE_PRINT);
    }

    QString OutPath(const QString& name) const { return m_dirOut.filePath(name); }
    QStringList TempFiles() const { return QDir(m_dirTemp.path()).entryList(QDir::Files); }

    // Each page's lines, blanks between words collapsed, empty lines dropped.
    static std::vector<Strings> PageLines(const QString& path)
    {
        std::vector<Strings> pages;
        QStringList texts = RunTool("pdftotext", { "-layout", path, "-" }).split('\f');
        while (!texts.isEmpty() && texts.last().trimmed().isEmpty())
            texts.removeLast();
        for (const QString& text : texts) {
            Strings lines;
            for (const QString& line : text.split('\n')) {
                QString s = line.simplified();
                if (!s.isEmpty())
                    lines.push_back(s.toStdString());
            }
            pages.push_back(lines);
        }
        return pages;
    }

    // The words of page nPage (from 1).
    static std::vector<SWord> PageWords(const QString& path, int nPage)
    {
        const QString html = RunTool(
            "pdftotext", { "-bbox", "-f", QString::number(nPage), "-l", QString::number(nPage), path, "-" });
        static const QRegularExpression re(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        std::vector<SWord> words;
        for (auto it = re.globalMatch(html); it.hasNext();) {
            auto m = it.next();
            words.push_back({ m.captured(5).toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble(),
                m.captured(3).toDouble(), m.captured(4).toDouble() });
        }
        return words;
    }

    // The footer's rule on page nPage: its top and its right end, in points. False when the page
    // has no rule below its middle.
    bool FooterRule(const QString& path, int nPage, double* pyTop, double* pxRight) const
    {
        const QString prefix = m_dirOut.filePath("rule");
        RunTool("pdftoppm",
            { "-r", "144", "-gray", "-singlefile", "-f", QString::number(nPage), "-l", QString::number(nPage),
                path, prefix });
        QImage image(prefix + ".pgm");
        if (image.isNull())
            return false;
        image = image.convertToFormat(QImage::Format_Grayscale8);
        for (int y = image.height() - 1; y > image.height() / 2; --y) {
            const uchar* row = image.constScanLine(y);
            int cDark = 0;
            int xLast = 0;
            for (int x = 0; x < image.width(); ++x)
                if (row[x] < 128) {
                    ++cDark;
                    xLast = x;
                }
            if (cDark > image.width() / 2) {
                // The lowest dark row is the rule's lower edge; go up to its top.
                int yTop = y;
                while (yTop > 0) {
                    const uchar* above = image.constScanLine(yTop - 1);
                    int c = 0;
                    for (int x = 0; x < image.width(); ++x)
                        c += above[x] < 128;
                    if (c <= image.width() / 2)
                        break;
                    --yTop;
                }
                *pyTop = yTop / 2.0;
                *pxRight = (xLast + 1) / 2.0;
                return true;
            }
        }
        return false;
    }

    // Records the page the preview shows into a one-page PDF file and gives back its lines.
    Strings PreviewPageLines(CPreviewView* pPreview, const QString& path)
    {
        HDC hdc = ::CreateDC(nullptr, "Print to File (PDF)", path.toUtf8().constData(), nullptr);
        EXPECT_NE(hdc, nullptr);
        if (!hdc)
            return {};
        const int xOffset = ::GetDeviceCaps(hdc, PHYSICALOFFSETX);
        const int yOffset = ::GetDeviceCaps(hdc, PHYSICALOFFSETY);
        RECT rcSheet { -xOffset, -yOffset, ::GetDeviceCaps(hdc, PHYSICALWIDTH) - xOffset,
            ::GetDeviceCaps(hdc, PHYSICALHEIGHT) - yOffset };
        DOCINFO di {};
        di.cbSize = sizeof di;
        di.lpszDocName = "preview";
        EXPECT_GT(::StartDoc(hdc, &di), 0);
        ::StartPage(hdc);
        EXPECT_TRUE(tlv::win::PlayPreviewPage(pPreview->GetPreviewDC()->m_hDC, 0, hdc, &rcSheet));
        ::EndPage(hdc);
        ::EndDoc(hdc);
        ::DeleteDC(hdc);
        std::vector<Strings> pages = PageLines(path);
        EXPECT_EQ(pages.size(), 1u);
        return pages.empty() ? Strings {} : pages[0];
    }

    // A body of nLines lines of words "w<line>_<word>", every seventh one long enough to wrap,
    // and a word of 300 X that is longer than a line; the words in order into *pastrWords.
    static std::string LongBody(int nLines, Strings* pastrWords)
    {
        std::string strBody;
        for (int i = 1; i <= nLines; ++i) {
            const int cWords = i % 7 == 0 ? 40 : 3;
            for (int k = 0; k < cWords; ++k) {
                std::string strWord = "w" + std::to_string(i) + "_" + std::to_string(k);
                pastrWords->push_back(strWord);
                strBody += (k ? " " : "") + strWord;
            }
            if (i == nLines / 2)
                strBody += "\r\n" + std::string(300, 'X');
            strBody += "\r\n";
        }
        return strBody;
    }

    static std::string Today() { return QDate::currentDate().toString("dd/MM/yy").toStdString(); }

    QTemporaryDir m_dirOut;
    QTemporaryDir m_dirTemp;
    bool m_fHadTmpDir = false;
    std::string m_strOldTmpDir;
};

TEST_F(PrintMessageTest, AShortMessagePrintsOnOnePageWithHeaderHeadingBodyAndFooter)
{
    CMessageView* pView = OpenMessage("Budget {Q1} \\ draft", "First line of the body\r\nSecond line");
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(Enabled(ID_FILE_PRINT));
    EXPECT_TRUE(Enabled(ID_FILE_PRINT_PREVIEW));
    const QString path = OutPath("short.pdf");
    Print(pView, path);

    EXPECT_EQ(m_boxes, Strings {});
    const std::vector<Strings> pages = PageLines(path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0],
        (Strings { "Telvane", "From: Ann Smith", "To: Ann; Bob", "Cc: Carol", "Subject: Budget {Q1} \\ draft",
            "First line of the body", "Second line", Today() + " 1" }));
    EXPECT_EQ(TempFiles(), QStringList {});
}

TEST_F(PrintMessageTest, ARenderingThatCannotBeMadeIsReportedAndLeavesHeaderAndFooter)
{
    CMessageView* pView = OpenMessage("Subject", "Body");
    ASSERT_NE(pView, nullptr);
    // No folder for the temporary file.
    ::setenv("TMPDIR", m_dirTemp.filePath("missing").toUtf8().constData(), 1);
    const QString path = OutPath("failed.pdf");
    Print(pView, path);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].rfind(StringOf(IDS_PRINTFAILED), 0), 0u) << m_boxes[0];
    EXPECT_EQ(PageLines(path), (std::vector<Strings> { { "Telvane", Today() + " 1" } }));
}

TEST_F(PrintMessageTest, TheHeadingLabelsPrintBold)
{
    // The same word at the same size, bold in the heading and plain in the body.
    CMessageView* pView = OpenMessage("S", "From: plain");
    ASSERT_NE(pView, nullptr);
    const QString path = OutPath("bold.pdf");
    Print(pView, path);
    std::vector<double> adxFrom;
    for (const SWord& w : PageWords(path, 1))
        if (w.str == "From:")
            adxFrom.push_back(w.xMax - w.xMin);
    ASSERT_EQ(adxFrom.size(), 2u);
    EXPECT_GT(adxFrom[0], adxFrom[1] * 1.03);
}

TEST_F(PrintMessageTest, TextTypedIntoTheFormPrintsUnsaved)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    Type(pView, IDC_SUBJECT, "Typed subject");
    pView->m_edtBody.SetWindowText("Typed caf\xC3\xA9 body");
    const QString path = OutPath("typed.pdf");
    Print(pView, path);
    const std::vector<Strings> pages = PageLines(path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0],
        (Strings { "Telvane", "From:", "To:", "Cc:", "Subject: Typed subject", "Typed caf\xC3\xA9 body",
            Today() + " 1" }));
}

TEST_F(PrintMessageTest, ALongBodyTakesTheLinesItNeedsEachWordOnceAndInsideTheRules)
{
    Strings astrWords;
    CMessageView* pView = OpenMessage("Long", LongBody(150, &astrWords));
    ASSERT_NE(pView, nullptr);
    const QString path = OutPath("long.pdf");
    Print(pView, path);
    EXPECT_EQ(m_boxes, Strings {});

    const std::vector<Strings> pages = PageLines(path);
    ASSERT_GE(pages.size(), 3u);
    Strings astrPrinted;
    size_t cchX = 0;
    int cPiecesX = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_GE(pages[i].size(), 3u);
        EXPECT_EQ(pages[i].front(), "Telvane");
        EXPECT_EQ(pages[i].back(), Today() + " " + std::to_string(i + 1));

        const std::vector<SWord> words = PageWords(path, int(i) + 1);
        double yRule = 0;
        double xRight = 0;
        ASSERT_TRUE(FooterRule(path, int(i) + 1, &yRule, &xRight));
        double yLowest = 0;
        for (const SWord& w : words) {
            const bool fX = w.str.find_first_not_of('X') == std::string::npos;
            if (w.str[0] != 'w' && !fX)
                continue;
            if (fX) {
                cchX += w.str.size();
                ++cPiecesX;
            } else {
                astrPrinted.push_back(w.str);
            }
            EXPECT_LE(w.yMax, yRule + 0.5) << w.str << " below the footer's rule";
            EXPECT_LE(w.xMax, xRight + 0.5) << w.str << " past the right edge";
            yLowest = std::max(yLowest, w.yMax);
        }
        // A page ends only when another line of 10 points would not fit above the rule.
        if (i + 1 < pages.size()) {
            EXPECT_LT(yRule - yLowest, 14.0);
        }
    }
    EXPECT_EQ(astrPrinted, astrWords);
    EXPECT_EQ(cchX, 300u);
    EXPECT_GE(cPiecesX, 2);

    EXPECT_EQ(TempFiles(), QStringList {});
}

TEST_F(PrintMessageTest, EmptyLinesAfterAFullPageMakeNoPageOfTheirOwn)
{
    // How many body lines the first page takes, then a body of just that many and empty lines.
    std::string strBody;
    for (int i = 1; i <= 200; ++i)
        strBody += "line" + std::to_string(i) + "\r\n";
    CMessageView* pView = OpenMessage("Full", strBody);
    ASSERT_NE(pView, nullptr);
    Print(pView, OutPath("count.pdf"));
    const std::vector<Strings> counted = PageLines(OutPath("count.pdf"));
    ASSERT_GE(counted.size(), 2u);
    const std::string strLast = counted[0][counted[0].size() - 2];
    ASSERT_EQ(strLast.rfind("line", 0), 0u) << strLast;
    const int cLines = std::stoi(strLast.substr(4));

    strBody.clear();
    for (int i = 1; i <= cLines; ++i)
        strBody += "line" + std::to_string(i) + "\r\n";
    pView->GetParentFrame()->SendMessage(WM_CLOSE);
    pView = OpenMessage("Full", strBody + "\r\n\r\n\r\n");
    ASSERT_NE(pView, nullptr);
    Print(pView, OutPath("full.pdf"));
    const std::vector<Strings> pages = PageLines(OutPath("full.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0][pages[0].size() - 2], strLast);
    EXPECT_EQ(pages[0].back(), Today() + " 1");
}

TEST_F(PrintMessageTest, PreviewForwardToTheLastPageAndBackShowsThePrintedPages)
{
    Strings astrWords;
    CMessageView* pView = OpenMessage("Long", LongBody(120, &astrWords));
    ASSERT_NE(pView, nullptr);
    const QString path = OutPath("printed.pdf");
    Print(pView, path);
    const std::vector<Strings> printed = PageLines(path);
    ASSERT_GE(printed.size(), 2u);

    Command(pView, ID_FILE_PRINT_PREVIEW);
    CPreviewView* pPreview = CPreviewView::GetOpenPreview();
    ASSERT_NE(pPreview, nullptr);
    ASSERT_EQ(pPreview->GetPagesShown(), 1u);

    // While the preview runs, its RTF file exists and only its owner may read it.
    const QStringList temp = TempFiles();
    ASSERT_EQ(temp.size(), 1);
    EXPECT_TRUE(temp[0].startsWith("rtf")) << temp[0].toStdString();
    struct stat st { };
    ASSERT_EQ(::stat(QDir(m_dirTemp.path()).filePath(temp[0]).toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::vector<Strings> forward;
    forward.push_back(PreviewPageLines(pPreview, OutPath("f1.pdf")));
    for (;;) {
        const UINT nPage = pPreview->GetCurrentPage();
        pPreview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
        if (pPreview->GetCurrentPage() == nPage)
            break;
        forward.push_back(PreviewPageLines(pPreview, OutPath(QString("f%1.pdf").arg(forward.size() + 1))));
    }
    EXPECT_EQ(forward, printed);

    std::vector<Strings> backward;
    while (pPreview->GetCurrentPage() > 1) {
        pPreview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PREV, 0);
        backward.insert(backward.begin(),
            PreviewPageLines(pPreview, OutPath(QString("b%1.pdf").arg(pPreview->GetCurrentPage()))));
    }
    backward.push_back(forward.back());
    EXPECT_EQ(backward, printed);

    pPreview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    EXPECT_EQ(CPreviewView::GetOpenPreview(), nullptr);
    EXPECT_EQ(TempFiles(), QStringList {});
}

} // namespace
