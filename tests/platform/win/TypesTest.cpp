// Tests of the basic type helpers of the windowing layer.
#include "win/Win32.h"

#include <gtest/gtest.h>

TEST(Types, ColourAndWordPacking)
{
    COLORREF c = RGB(0x12, 0x34, 0x56);
    // Red sits in the lowest byte and blue in the third, so the hex digits read in reverse.
    EXPECT_EQ(c, 0x00563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
    LPARAM lp = MAKELPARAM(-3, 7);
    // The low word holds 0xFFFD, which must be sign-extended to give -3.
    EXPECT_EQ(GET_X_LPARAM(lp), -3);
    EXPECT_EQ(GET_Y_LPARAM(lp), 7);
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_EQ(MAKE_SCODE(SEVERITY_ERROR, FACILITY_ITF, 0x113), (SCODE)0x80040113);
}
