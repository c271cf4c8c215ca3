// Tests of PrintDlg and PageSetupDlg over the toolkit's dialogs, driven through their stand-in
// windows: the choice comes back in new DEVNAMES/DEVMODE blocks and a DC, Cancel changes nothing,
// and Page Setup reports the sheet and margins in the units asked for.
#include "win/Win32.h"
#include "win/detail/ToolkitDialog_p.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPageSize>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Runs the common print dialogs without a user and checks what they hand back. A test installs a
// modal hook first and then calls PrintDlg or PageSetupDlg; the hook runs while that call is in
// progress, makes its choices and sends WM_COMMAND with a button id to end the dialog. Settings
// travel both ways in global memory blocks, which are locked only while they are read or written.
// The tests free the blocks and delete the DC themselves.
std::string DevName(HGLOBAL hDevNames, WORD DEVNAMES::*offset)
{
    const auto* p = static_cast<const char*>(GlobalLock(hDevNames));
    // A DEVNAMES member holds the offset of its string from the start of the block, so the string
    // begins at p plus that value. It is copied out before the unlock, and a failed lock gives an
    // empty name.
    std::string name = p ? p + (reinterpret_cast<const DEVNAMES*>(p)->*offset) : "";
    GlobalUnlock(hDevNames);
    return name;
}

// Puts the settings into a movable global block, the form in which the dialogs take a DEVMODE. The
// caller owns the handle.
HGLOBAL DevModeBlock(const DEVMODE& dm)
{
    HGLOBAL h = GlobalAlloc(GHND, sizeof dm);
    std::memcpy(GlobalLock(h), &dm, sizeof dm);
    GlobalUnlock(h);
    return h;
}

class PrintDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The hooks capture the fixture or locals of a test, so none may stay installed after the test
    // ends.
    void TearDown() override { tlv::win::SetModalHook({}); }
    // Ends the next toolkit dialog with nID, printing to file when one is given.
    void Answer(int nID, std::string file = std::string())
    {
        // The hook runs after Answer has returned, so nID and file are captured by value.
        tlv::win::SetModalHook([this, nID, file](HWND hwnd) {
            ++m_nDialogs;
            // The file must be set before the command below, which ends the dialog.
            if (!file.empty()) {
                EXPECT_TRUE(tlv::win::SetToolkitDialogPrintFile(hwnd, file.c_str()));
            }
            SendMessage(hwnd, WM_COMMAND, nID, 0);
        });
    }
    QTemporaryDir m_dir;
    int m_nDialogs = 0;
};

TEST_F(PrintDialogsTest, PrintToFileComesBackAsNamesSettingsAndADC)
{
    const std::string file = m_dir.filePath("chosen.pdf").toStdString();
    DEVMODE landscape {};
    landscape.dmSize = sizeof landscape;
    // dmFields names the members that count; here only the orientation is given.
    landscape.dmFields = DM_ORIENTATION;
    landscape.dmOrientation = DMORIENT_LANDSCAPE;
    PRINTDLG pd {};
    pd.lStructSize = sizeof pd;
    pd.hDevMode = DevModeBlock(landscape);
    // The range 2 to 3 lies within the allowed 1 to 9 and must come back unchanged. PD_PRINTTOFILE
    // is not set here, so finding it afterwards shows that the dialog added it.
    pd.Flags = PD_RETURNDC | PD_PAGENUMS;
    pd.nMinPage = 1;
    pd.nMaxPage = 9;
    pd.nFromPage = 2;
    pd.nToPage = 3;
    Answer(IDOK, file);
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(m_nDialogs, 1);
    EXPECT_TRUE(pd.Flags & PD_PRINTTOFILE);
    EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
    EXPECT_EQ(pd.nFromPage, 2);
    EXPECT_EQ(pd.nToPage, 3);
    EXPECT_EQ(DevName(pd.hDevNames, &DEVNAMES::wOutputOffset), file);
    EXPECT_EQ(DevName(pd.hDevNames, &DEVNAMES::wDeviceOffset), "Print to File (PDF)");
    // The settings given went through the dialog: the DC is landscape.
    const auto* dm = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    GlobalUnlock(pd.hDevMode);
    ASSERT_NE(pd.hDC, nullptr);
    // Portrait paper is taller than wide, so a greater width shows that the orientation reached
    // the DC too.
    EXPECT_GT(GetDeviceCaps(pd.hDC, PHYSICALWIDTH), GetDeviceCaps(pd.hDC, PHYSICALHEIGHT));
    DeleteDC(pd.hDC);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

TEST_F(PrintDialogsTest, CancelKeepsTheCallersBlocks)
{
    PRINTDLG pd {};
    pd.lStructSize = sizeof pd;
    DEVMODE a4 {};
    a4.dmSize = sizeof a4;
    a4.dmFields = DM_PAPERSIZE;
    a4.dmPaperSize = DMPAPER_A4;
    pd.hDevMode = DevModeBlock(a4);
    const HGLOBAL before = pd.hDevMode;
    pd.Flags = PD_RETURNDC;
    Answer(IDCANCEL);
    EXPECT_FALSE(PrintDlg(&pd));
    // FALSE alone does not tell Cancel from a failure; an extended error of 0 means the user
    // cancelled.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDevMode, before);
    EXPECT_EQ(pd.hDC, nullptr);
    GlobalFree(pd.hDevMode);

    // A wrong structure size also returns FALSE, but leaves an error code.
    pd.lStructSize = 0;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

TEST_F(PrintDialogsTest, PageSetupReportsTheSheetAndMargins)
{
    // One unit system to try. The expected sizes are all computed from inch, so both cases share
    // the same checks.
    struct Case {
        const char* name;
        DWORD units;
        LONG inch; // one inch in those units
    };
    const Case cases[] = {
        { "thousandths of an inch", PSD_INTHOUSANDTHSOFINCHES, 1000 },
        { "hundredths of a millimetre", PSD_INHUNDREDTHSOFMILLIMETERS, 2540 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DEVMODE letter {};
        letter.dmSize = sizeof letter;
        letter.dmFields = DM_PAPERSIZE;
        letter.dmPaperSize = DMPAPER_LETTER;
        PAGESETUPDLG psd {};
        psd.lStructSize = sizeof psd;
        psd.hDevMode = DevModeBlock(letter);
        psd.Flags = c.units | PSD_MARGINS;
        // The order is left, top, right, bottom. Left and top differ, so swapped values would be
        // noticed.
        psd.rtMargin = { c.inch, c.inch / 2, c.inch, c.inch / 2 };
        Answer(IDOK);
        ASSERT_TRUE(PageSetupDlg(&psd));
        // Letter is 8.5 by 11 inches: 8500 by 11000 in thousandths, 21590 by 27940 in hundredths
        // of a millimetre. The tolerance of a fiftieth of an inch, 20 or about 51 units, allows
        // for rounding in the dialog.
        EXPECT_NEAR(psd.ptPaperSize.x, 8.5 * c.inch, c.inch / 50.0);
        EXPECT_NEAR(psd.ptPaperSize.y, 11 * c.inch, c.inch / 50.0);
        EXPECT_NEAR(psd.rtMargin.left, c.inch, c.inch / 50.0);
        EXPECT_NEAR(psd.rtMargin.top, c.inch / 2, c.inch / 50.0);
        const auto* dm = static_cast<const DEVMODE*>(GlobalLock(psd.hDevMode));
        EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER);
        GlobalUnlock(psd.hDevMode);
        GlobalFree(psd.hDevMode);
        GlobalFree(psd.hDevNames);
    }
}

} // namespace

namespace {

// The Print Setup dialog is a setup dialog, not a Print dialog: printer, paper, orientation and
// margins, and a later Print with its blocks prints with that choice.
TEST_F(PrintDialogsTest, PrintSetupChoosesPrinterPaperOrientationAndMarginsForLaterPrints)
{
    QStringList offered;
    // Starts as true so that the check below fails if the hook never runs.
    bool hasPrintControls = true;
    tlv::win::SetModalHook([&](HWND hwnd) {
        ++m_nDialogs;
        QDialog* dialog = tlv::win::detail::ToolkitDialogOf(hwnd);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Print Setup");
        // Either sign is enough to tell a Print dialog: its class, or a field for the number of
        // copies.
        hasPrintControls = dialog->inherits("QPrintDialog") || dialog->findChild<QWidget*>("copies");
        auto* printers = dialog->findChild<QComboBox*>("printer");
        auto* papers = dialog->findChild<QComboBox*>("paper");
        auto* landscape = dialog->findChild<QRadioButton*>("landscape");
        auto* left = dialog->findChild<QDoubleSpinBox*>("marginLeft");
        ASSERT_TRUE(printers && papers && landscape && left);
        for (int i = 0; i < printers->count(); ++i)
            offered << printers->itemText(i);
        printers->setCurrentIndex(printers->findText("Print to File (PDF)"));
        // The entry is looked up by its name, so the test does not depend on the order of the
        // list.
        papers->setCurrentIndex(papers->findText(QPageSize(QPageSize::A5).name()));
        landscape->setChecked(true);
        // The margin field may work in millimetres or inches. No suffix and one decimal is taken
        // as millimetres and gets 30; otherwise the same margin is entered as 30 / 25.4, about
        // 1.18 inches.
        const bool mm = left->suffix().isEmpty() && left->decimals() == 1;
        left->setValue(mm ? 30 : 30 / 25.4);
        SendMessage(hwnd, WM_COMMAND, IDOK, 0);
    });
    PRINTDLG setup {};
    setup.lStructSize = sizeof setup;
    // This flag makes PrintDlg show the setup dialog in place of the Print dialog.
    setup.Flags = PD_PRINTSETUP;
    ASSERT_TRUE(PrintDlg(&setup));
    EXPECT_EQ(m_nDialogs, 1);
    EXPECT_FALSE(hasPrintControls);
    EXPECT_TRUE(offered.contains("Print to File (PDF)"));
    EXPECT_EQ(DevName(setup.hDevNames, &DEVNAMES::wDeviceOffset), "Print to File (PDF)");
    const auto* dm = static_cast<const DEVMODE*>(GlobalLock(setup.hDevMode));
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_A5);
    GlobalUnlock(setup.hDevMode);

    // Print, preselected with the setup's blocks, prints to a file with that sheet and margin.
    const std::string file = m_dir.filePath("setup.pdf").toStdString();
    // Replaces the setup hook, which would look for controls of the other dialog.
    Answer(IDOK, file);
    PRINTDLG pd {};
    pd.lStructSize = sizeof pd;
    // The blocks pass to pd here and are freed through pd alone at the end.
    pd.hDevMode = setup.hDevMode;
    pd.hDevNames = setup.hDevNames;
    pd.Flags = PD_RETURNDC;
    ASSERT_TRUE(PrintDlg(&pd));
    ASSERT_NE(pd.hDC, nullptr);
    const int dpi = GetDeviceCaps(pd.hDC, LOGPIXELSX);
    // The physical offset is the left margin in device pixels. At 600 dpi, for example, 30 mm is
    // about 709 pixels, with 30 allowed either way.
    EXPECT_NEAR(GetDeviceCaps(pd.hDC, PHYSICALOFFSETX), 30 / 25.4 * dpi, dpi / 20.0);
    // A5 landscape: 210 mm wide.
    EXPECT_NEAR(GetDeviceCaps(pd.hDC, PHYSICALWIDTH), 210 / 25.4 * dpi, dpi / 10.0);
    DeleteDC(pd.hDC);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

} // namespace
