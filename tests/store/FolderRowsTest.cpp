// The folder tree's painting on a real store: indents by depth, the outline glyph only for rows
// with subfolders (and always for stores), folder, open-folder and store icons, and bold names
// for folders with unread mail, following the unread count.
#include "StoreFixture.h"

namespace {

class FolderRowsTest : public StoreTest { };

TEST_F(FolderRowsTest, RowsDrawTheirIndentGlyphAndIcon)
{
    CFolderTableView& tv = m_browser.Tree();
    ASSERT_TRUE(tv.ExpandRow(RowNamed("Projects")));
    Settle();
    ClickTreeRow(RowNamed("Zeta"));
    Pump();
    const QImage img = Grab(tv.m_hWnd);
    CBitmap* pbmFolders = theApp.GetBitmapFolders();
    CBitmap* pbmOutline = theApp.GetBitmapOutline();
    const QRgb rgbWindow = Rgb(::GetSysColor(COLOR_WINDOW));
    struct Case {
        const char* row; // "" for the store row
        int cxIndent;
        int xGlyph; // -1: no glyph
        int xIcon;
    } cases[] = {
        { "", 4, 16, 32 }, // a store, expanded
        { "Projects", 20, 16, 0 }, // expanded, with a subfolder
        { "Alpha", 36, 0, 0 }, // collapsed, with a subfolder
        { "Inbox", 20, -1, 0 }, { "Zeta", 20, -1, 16 }, // selected: the open folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.row ? c.row : "store");
        const int i = *c.row ? RowNamed(c.row) : 0;
        ASSERT_GE(i, 0);
        CRect rc;
        tv.GetItemRect(i, &rc);
        const int y = rc.top + (rc.Height() - 16) / 2;
        EXPECT_EQ(
            CountColour(img, QRect(0, rc.top, c.cxIndent, rc.Height()), rgbWindow), c.cxIndent * rc.Height())
            << "the indent is blank";
        if (c.xGlyph >= 0)
            EXPECT_TRUE(HasCellAt(img, c.cxIndent, y, StripCell(pbmOutline, c.xGlyph, 0)));
        else
            EXPECT_EQ(
                CountColour(img, QRect(c.cxIndent, rc.top, 16, rc.Height()), rgbWindow), 16 * rc.Height());
        EXPECT_TRUE(HasCellAt(img, c.cxIndent + 16, y, StripCell(pbmFolders, c.xIcon, 0)));
    }
    // Only the text cell of the selected row carries the highlight.
    CRect rcZeta;
    tv.GetItemRect(RowNamed("Zeta"), &rcZeta);
    const QRgb rgbHighlight = Rgb(::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(img.pixel(20 + 37, rcZeta.top + 2), rgbHighlight);
    EXPECT_EQ(img.pixel(rcZeta.right - 3, rcZeta.top + 2), rgbHighlight);
    EXPECT_EQ(CountColour(img, QRect(0, rcZeta.top, 20 + 36, rcZeta.Height()), rgbHighlight), 0);
}

TEST_F(FolderRowsTest, AFolderWithUnreadMailIsBoldUntilItsMailIsRead)
{
    CFolderTableView& tv = m_browser.Tree();
    const QRgb rgbWindow = Rgb(::GetSysColor(COLOR_WINDOW));
    auto inked = [&] {
        Settle();
        const QImage img = Grab(tv.m_hWnd);
        CRect rc;
        tv.GetItemRect(RowNamed("Zeta"), &rc);
        const QRect rcText(20 + 36, rc.top, 120, rc.Height());
        return rcText.width() * rcText.height() - CountColour(img, rcText, rgbWindow);
    };
    const int cNormal = inked();
    std::vector<Bytes> eids = AddMessages(m_zeta, { { "Unread" } });
    const int cBold = inked();
    EXPECT_GT(cBold, cNormal) << "bold";
    IMAPIFolder* pZeta = OpenFolder(theApp.m_pDefaultStore, m_zeta);
    IMessage* pMsg = nullptr;
    ULONG ulType = 0;
    ASSERT_EQ(pZeta->OpenEntry(ULONG(eids[0].size()), (LPENTRYID)eids[0].data(), nullptr, MAPI_MODIFY,
                  &ulType, reinterpret_cast<LPUNKNOWN*>(&pMsg)),
        S_OK);
    ASSERT_EQ(pMsg->SetReadFlag(0), S_OK);
    pMsg->Release();
    pZeta->Release();
    EXPECT_EQ(inked(), cNormal) << "normal again";
}

} // namespace
