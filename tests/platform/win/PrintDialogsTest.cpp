// Tests of PrintDlg and PageSetupDlg over the toolkit's dialogs, driven through their stand-in
// windows: the choice comes back in new DEVNAMES/DEVMODE blocks and a DC, Cancel changes nothing,
// and Page Setup reports the sheet and margins in the units asked for.
#include "win/Win32.h"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Runs PrintDlg and PageSetupDlg without a user and checks the structures they fill in. Answer
// must come before the dialog call: it installs a hook that sets the output file, if one is given,
// and presses the chosen button. Settings travel as DEVMODE and DEVNAMES blocks in global memory,
// which are locked only while being read or written. Names are found by adding an offset stored in
// the DEVNAMES header to the start of the block. The test owns the blocks and the DC it ends up
// with and frees them.
std::string DevName(HGLOBAL hDevNames, WORD DEVNAMES::*offset)
{
    const auto* p = static_cast<const char*>(GlobalLock(hDevNames));
    std::string name = p ? p + (reinterpret_cast<const DEVNAMES*>(p)->*offset) : "";
    GlobalUnlock(hDevNames);
    return name;
}

// Returns a movable block, since the dialog structures take a global handle and not a pointer. The
// caller must free it.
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
    // The hook holds a pointer to this fixture, so it is removed before the fixture goes away.
    void TearDown() override { tlv::win::SetModalHook({}); }
    // Ends the next toolkit dialog with nID, printing to file when one is given.
    void Answer(int nID, std::string file = std::string())
    {
        // The file name is captured by copy because the hook runs later, inside the dialog call.
        tlv::win::SetModalHook([this, nID, file](HWND hwnd) {
            ++m_nDialogs;
            if (!file.empty()) {
                EXPECT_TRUE(tlv::win::SetToolkitDialogPrintFile(hwnd, file.c_str()));
            }
            // A WM_COMMAND with just the id in wParam has a zero notification code, which is what
            // a button click sends.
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
    // dmFields says which members count; without this flag the orientation below would not be a
    // valid setting.
    landscape.dmFields = DM_ORIENTATION;
    landscape.dmOrientation = DMORIENT_LANDSCAPE;
    PRINTDLG pd {};
    pd.lStructSize = sizeof pd;
    pd.hDevMode = DevModeBlock(landscape);
    // PD_PAGENUMS preselects the page range, and 2 to 3 has to lie within the limits 1 to 9.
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
    // A landscape sheet is wider than it is tall, so a DC made with portrait settings would fail
    // here.
    EXPECT_GT(GetDeviceCaps(pd.hDC, PHYSICALWIDTH), GetDeviceCaps(pd.hDC, PHYSICALHEIGHT));
    DeleteDC(pd.hDC);
    // Freed through the structure, because the dialog may have replaced the block that was passed
    // in.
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
    // Cancel and failure both return FALSE; a zero extended error is what marks this one as a
    // cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDevMode, before);
    EXPECT_EQ(pd.hDC, nullptr);
    GlobalFree(pd.hDevMode);

    pd.lStructSize = 0;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

TEST_F(PrintDialogsTest, PageSetupReportsTheSheetAndMargins)
{
    struct Case {
        const char* name;
        DWORD units;
        // Lets one set of checks serve both units: 2540 hundredths of a millimetre are 25.4 mm,
        // the same length as 1000 thousandths of an inch.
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
        // The order is left, top, right, bottom. Sides of one inch and a top and bottom of half an
        // inch would expose swapped axes.
        psd.rtMargin = { c.inch, c.inch / 2, c.inch, c.inch / 2 };
        Answer(IDOK);
        ASSERT_TRUE(PageSetupDlg(&psd));
        // The tolerance is a fiftieth of an inch, leaving room for rounding between units: in
        // thousandths, a Letter width of 8500 may be off by 20.
        EXPECT_NEAR(psd.ptPaperSize.x, 8.5 * c.inch, c.inch / 50.0);
        EXPECT_NEAR(psd.ptPaperSize.y, 11 * c.inch, c.inch / 50.0);
        EXPECT_NEAR(psd.rtMargin.left, c.inch, c.inch / 50.0);
        EXPECT_NEAR(psd.rtMargin.top, c.inch / 2, c.inch / 50.0);
        const auto* dm = static_cast<const DEVMODE*>(GlobalLock(psd.hDevMode));
        EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER);
        GlobalUnlock(psd.hDevMode);
        // Each pass makes its own blocks, so they are freed before the next case begins.
        GlobalFree(psd.hDevMode);
        GlobalFree(psd.hDevNames);
    }
}

} // namespace
