// Tests of printer and preview DCs: the capabilities a PDF printer reports for the paper and
// orientation asked for, the order the document and page calls must come in, an aborted document
// leaving no file, and preview pages played back scaled onto the sheet they are shown on.
#include "GdiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

DEVMODE Paper(short paper, short orientation)
{
    DEVMODE dm {};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    dm.dmPaperSize = paper;
    dm.dmOrientation = orientation;
    return dm;
}

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string File(const char* name) const { return m_dir.filePath(name).toStdString(); }
    QTemporaryDir m_dir;
};

TEST_F(PrinterTest, APdfPrinterReportsTheSheetAndPrintableAreaAskedFor)
{
    struct Case {
        const char* name;
        DEVMODE dm;
        double widthInches;
        double heightInches;
    };
    const Case cases[] = {
        { "A4 portrait", Paper(DMPAPER_A4, DMORIENT_PORTRAIT), 210 / 25.4, 297 / 25.4 },
        { "Letter landscape", Paper(DMPAPER_LETTER, DMORIENT_LANDSCAPE), 11.0, 8.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = File("caps.pdf");
        HDC hdc = CreateDC(nullptr, nullptr, file.c_str(), &c.dm);
        ASSERT_NE(hdc, nullptr);
        const int dpiX = GetDeviceCaps(hdc, LOGPIXELSX);
        const int dpiY = GetDeviceCaps(hdc, LOGPIXELSY);
        EXPECT_GE(dpiX, 300);
        EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASPRINTER);
        // Within a hundredth of an inch: sheet sizes are kept in whole points.
        EXPECT_NEAR(GetDeviceCaps(hdc, PHYSICALWIDTH), c.widthInches * dpiX, dpiX / 100.0);
        EXPECT_NEAR(GetDeviceCaps(hdc, PHYSICALHEIGHT), c.heightInches * dpiY, dpiY / 100.0);
        // The printable area lies inside the sheet, its offset being the left and top margins.
        const int offsetX = GetDeviceCaps(hdc, PHYSICALOFFSETX);
        const int offsetY = GetDeviceCaps(hdc, PHYSICALOFFSETY);
        EXPECT_GE(offsetX, 0);
        EXPECT_GE(offsetY, 0);
        EXPECT_LE(offsetX + GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, PHYSICALWIDTH));
        EXPECT_LE(offsetY + GetDeviceCaps(hdc, VERTRES), GetDeviceCaps(hdc, PHYSICALHEIGHT));
        EXPECT_GT(GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, PHYSICALWIDTH) * 8 / 10);
        EXPECT_TRUE(DeleteDC(hdc));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file))); // nothing printed, nothing written
    }
}

TEST_F(PrinterTest, DocumentAndPageCallsMustComeInOrder)
{
    const std::string file = File("order.pdf");
    HDC hdc = CreateDC(nullptr, nullptr, file.c_str(), nullptr);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(StartPage(hdc), SP_ERROR); // no document yet
    EXPECT_EQ(EndDoc(hdc), SP_ERROR);
    DOCINFO di { sizeof(DOCINFO), "order", nullptr, nullptr, 0 };
    EXPECT_GT(StartDoc(hdc, &di), 0);
    EXPECT_EQ(StartDoc(hdc, &di), SP_ERROR); // one at a time
    EXPECT_EQ(EndPage(hdc), SP_ERROR); // no page yet
    EXPECT_GT(StartPage(hdc), 0);
    EXPECT_EQ(StartPage(hdc), SP_ERROR);
    EXPECT_TRUE(PatBlt(hdc, 0, 0, 100, 100, BLACKNESS));
    EXPECT_GT(EndPage(hdc), 0);
    EXPECT_GT(EndDoc(hdc), 0);
    EXPECT_TRUE(DeleteDC(hdc));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
}

TEST_F(PrinterTest, AbortedDocumentsAndMissingOutputsLeaveNoFile)
{
    const std::string file = File("aborted.pdf");
    HDC hdc = CreateDC(nullptr, nullptr, file.c_str(), nullptr);
    DOCINFO di { sizeof(DOCINFO), "aborted", nullptr, nullptr, 0 };
    ASSERT_GT(StartDoc(hdc, &di), 0);
    StartPage(hdc);
    PatBlt(hdc, 0, 0, 100, 100, BLACKNESS);
    EXPECT_GT(AbortDoc(hdc), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
    DeleteDC(hdc);

    // The PDF "printer" chosen without a file measures but cannot print.
    hdc = CreateDC(nullptr, "Print to File (PDF)", nullptr, nullptr);
    ASSERT_NE(hdc, nullptr);
    EXPECT_GT(GetDeviceCaps(hdc, HORZRES), 0);
    EXPECT_EQ(StartDoc(hdc, &di), SP_ERROR);
    // Unless StartDoc names one.
    const std::string named = File("named.pdf");
    DOCINFO toFile { sizeof(DOCINFO), "named", named.c_str(), nullptr, 0 };
    EXPECT_GT(StartDoc(hdc, &toFile), 0);
    EXPECT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(named)));

    SetLastError(0);
    EXPECT_EQ(CreateDC(nullptr, "No Such Printer 42", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(PrinterTest, TheDisplayDriverGivesADCThatMeasuresLikeTheScreen)
{
    HDC hdc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(hdc, nullptr);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), GetDeviceCaps(screen, LOGPIXELSY));
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(screen, HORZRES));
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(DeleteDC(hdc));
}

TEST_F(PrinterTest, PreviewPagesPlayScaledOntoTheirSheet)
{
    HDC hdcPrinter = CreateDC(nullptr, nullptr, File("unused.pdf").c_str(), nullptr);
    HDC hdc = tlv::win::CreatePreviewDC(hdcPrinter);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdcPrinter, HORZRES));
    EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALOFFSETX), GetDeviceCaps(hdcPrinter, PHYSICALOFFSETX));
    const int width = GetDeviceCaps(hdc, HORZRES);
    const int height = GetDeviceCaps(hdc, VERTRES);

    DOCINFO di { sizeof(DOCINFO), "preview", nullptr, nullptr, 0 };
    ASSERT_GT(StartDoc(hdc, &di), 0);
    // Page 1: the left half of the printable area black; page 2: the right half.
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(hdc), 0);
        PatBlt(hdc, page == 0 ? 0 : width / 2, 0, width / 2, height, BLACKNESS);
        ASSERT_GT(EndPage(hdc), 0);
    }
    EXPECT_EQ(tlv::win::GetPreviewPageCount(hdc), 2);

    // Shown on a sheet of the same shape, 200 pixels wide.
    const double scale = 200.0 / GetDeviceCaps(hdc, PHYSICALWIDTH);
    const int sheetH = int(std::lround(GetDeviceCaps(hdc, PHYSICALHEIGHT) * scale));
    const int left = int(GetDeviceCaps(hdc, PHYSICALOFFSETX) * scale);
    const int top = int(GetDeviceCaps(hdc, PHYSICALOFFSETY) * scale);
    const int mid = int((GetDeviceCaps(hdc, PHYSICALOFFSETX) + width / 2) * scale);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        ImageDC target(240, sheetH + 40);
        RECT sheet { 20, 20, 220, 20 + sheetH };
        ASSERT_TRUE(tlv::win::PlayPreviewPage(hdc, page, target.hdc, &sheet));
        const int y = 20 + top + 20;
        const QRgb black = 0, white = 0xFFFFFF;
        EXPECT_EQ(target.At(20 + left + 3, y), page == 0 ? black : white);
        EXPECT_EQ(target.At(20 + mid + 3, y), page == 0 ? white : black);
        EXPECT_EQ(target.At(10, y), white); // outside the sheet: untouched
    }
    EXPECT_FALSE(tlv::win::PlayPreviewPage(hdc, 2, hdcPrinter, nullptr));
    tlv::win::ClearPreviewPages(hdc);
    EXPECT_EQ(tlv::win::GetPreviewPageCount(hdc), 0);
    EXPECT_GT(EndDoc(hdc), 0);
    EXPECT_TRUE(DeleteDC(hdc));
    EXPECT_TRUE(DeleteDC(hdcPrinter));
}

} // namespace
