// The image strips and the templates' shared menu: a strip is its image over the first brush above
// and over the second below, where the image had its top-left pixel's colour; every template takes
// the main frame's menu and accelerators.
#include "HeronFixture.h"
#include "app/MDITEMPL.h"

namespace {

// Compares loaded resources with what the classes make of them. The strip test walks each source
// bitmap pixel by pixel beside its prepared strip and counts the mismatches, so a bad strip gives
// one failure instead of thousands. The template test loads the main frame's menu separately and
// compares it with the shared one item by item. The fixture's SetUp has registered the resources,
// so the tests load them directly by id.
class ImagesTest : public HeronTest { };

TEST_F(ImagesTest, StripsShowTheTransparentColourAsEachBrush)
{
    const COLORREF crTop = RGB(255, 0, 0);
    const COLORREF crBottom = RGB(0, 0, 255);
    CWindowDC dcScreen(nullptr);
    CBrush brTop;
    CBrush brBottom;
    brTop.CreateSolidBrush(crTop);
    brBottom.CreateSolidBrush(crBottom);

    for (int id : { IDB_FOLDERS, IDB_MESSAGES, IDB_OUTLINE }) {
        SCOPED_TRACE(id);
        CTransparentBitmap tbm;
        tbm.SetResourceID(id);
        ASSERT_TRUE(tbm.Prepare(&dcScreen, &brTop, &brBottom));

        CBitmap bmImage;
        ASSERT_TRUE(bmImage.LoadBitmap(UINT(id)));
        BITMAP bm {};
        bmImage.GetObject(sizeof(bm), &bm);
        BITMAP bmStrip {};
        tbm.GetObject(sizeof(bmStrip), &bmStrip);
        EXPECT_EQ(bmStrip.bmWidth, bm.bmWidth);
        EXPECT_EQ(bmStrip.bmHeight, 2 * bm.bmHeight);

        CDC dcImage;
        CDC dcStrip;
        dcImage.CreateCompatibleDC(&dcScreen);
        dcStrip.CreateCompatibleDC(&dcScreen);
        CBitmap* pOldImage = dcImage.SelectObject(&bmImage);
        CBitmap* pOldStrip = dcStrip.SelectObject(&tbm);
        // Read from the source image, because in the strip this corner already shows crTop.
        const COLORREF crTransparent = dcImage.GetPixel(0, 0);
        int cTransparent = 0;
        int cMismatches = 0;
        for (int y = 0; y < bm.bmHeight; ++y) {
            for (int x = 0; x < bm.bmWidth; ++x) {
                COLORREF cr = dcImage.GetPixel(x, y);
                bool fTransparent = cr == crTransparent;
                cTransparent += fTransparent;
                if (dcStrip.GetPixel(x, y) != (fTransparent ? crTop : cr))
                    ++cMismatches;
                // The lower copy starts one image height further down: in an image 16 rows high,
                // row 3 is compared with strip rows 3 and 19.
                if (dcStrip.GetPixel(x, y + bm.bmHeight) != (fTransparent ? crBottom : cr))
                    ++cMismatches;
            }
        }
        // Both bounds keep the comparison meaningful: with no transparent pixel the brushes would
        // go untested, and with only transparent ones the image would.
        EXPECT_GT(cTransparent, 0);
        EXPECT_LT(cTransparent, bm.bmWidth * bm.bmHeight);
        EXPECT_EQ(cMismatches, 0);
        // Puts the DCs' own bitmaps back, so that neither image is still selected when the objects
        // are destroyed at the end of the pass.
        dcImage.SelectObject(pOldImage);
        dcStrip.SelectObject(pOldStrip);
    }
}

TEST_F(ImagesTest, AMissingBitmapIsNotPrepared)
{
    CWindowDC dcScreen(nullptr);
    CBrush br;
    br.CreateSolidBrush(RGB(1, 2, 3));
    CTransparentBitmap tbm;
    tbm.SetResourceID(9999);
    EXPECT_FALSE(tbm.Prepare(&dcScreen, &br, &br));
}

TEST_F(ImagesTest, TemplatesShareTheMainFramesMenuAndAccelerators)
{
    CMDITemplate tpl(IDR_MESSAGETYPE, IDR_MAINFRAME, nullptr, nullptr, nullptr);
    CString strName;
    ASSERT_TRUE(tpl.GetDocString(strName, CDocTemplate::docName));
    EXPECT_STREQ(strName, "Message"); // the document strings stay those of the template's own id
    ASSERT_NE(tpl.m_hMenuShared, nullptr);
    ASSERT_NE(tpl.m_hAccelTable, nullptr);
    HMENU hMenuMain = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    ASSERT_EQ(::GetMenuItemCount(tpl.m_hMenuShared), ::GetMenuItemCount(hMenuMain));
    for (int i = 0; i < ::GetMenuItemCount(hMenuMain); ++i) {
        // Zeroed for each item, so text left from the item before cannot make a pair look equal.
        char szShared[64] = {};
        char szMain[64] = {};
        ::GetMenuString(tpl.m_hMenuShared, UINT(i), szShared, 64, MF_BYPOSITION);
        ::GetMenuString(hMenuMain, UINT(i), szMain, 64, MF_BYPOSITION);
        EXPECT_STREQ(szShared, szMain);
    }
    ::DestroyMenu(hMenuMain);
}

} // namespace
