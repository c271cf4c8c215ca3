// Tests of CBitmapButton: a missing up bitmap fails to load, the button takes its up bitmap's size,
// and the parent's owner-draw requests reach it by reflection and draw the bitmap of the state.
#include "AfxTestSupport.h"

#include <vector>

namespace {

constexpr UINT IDC_PICTURE = 200;

class CPictureButton : public CBitmapButton {
public:
    std::vector<UINT> m_states;
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override
    {
        CBitmapButton::DrawItem(lpDIS);
        m_states.push_back(lpDIS->itemState);
    }
};

// A bitmap of one colour, cx by cy.
void MakeBitmap(CBitmap& bitmap, int cx, int cy, COLORREF color)
{
    ASSERT_TRUE(bitmap.CreateBitmap(cx, cy, 1, 32, nullptr));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* pOld = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, cx, cy, color);
    dc.SelectObject(pOld);
}

class BitmapButtonTest : public AfxWindowTest { };

TEST_F(BitmapButtonTest, SizesToItsBitmapAndDrawsThroughReflection)
{
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    CPictureButton button;
    ASSERT_TRUE(
        button.Create("PICTURE", BS_OWNERDRAW | WS_VISIBLE, CRect(5, 5, 25, 15), &parent, IDC_PICTURE));
    EXPECT_FALSE(button.LoadBitmaps(0x7FFF)) << "a missing up bitmap fails";

    MakeBitmap(button.m_bitmap, 40, 30, RGB(255, 0, 0));
    MakeBitmap(button.m_bitmapDisabled, 40, 30, RGB(0, 0, 255));
    button.SizeToContent();
    CRect rc;
    button.GetClientRect(rc);
    EXPECT_EQ(rc.Size(), CSize(40, 30));

    button.Invalidate();
    button.UpdateWindow();
    ASSERT_FALSE(button.m_states.empty()) << "the parent's WM_DRAWITEM reached the button";
    EXPECT_EQ(button.m_states.back() & ODS_DISABLED, 0U);
    button.EnableWindow(FALSE);
    button.Invalidate();
    button.UpdateWindow();
    EXPECT_NE(button.m_states.back() & ODS_DISABLED, 0U) << "the disabled state is drawn";
    parent.DestroyWindow();
}

} // namespace
