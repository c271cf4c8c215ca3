// Tests of device contexts over a window's backing image: fills land in the image's pixels and stay
// inside the clip region, and system colours come from the application palette.
#include "GdiTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QRegion>
#include <QScreen>
#include <gtest/gtest.h>

using tlv::win::detail::CreateSurfaceDC;
using tlv::win::detail::DestroySurfaceDC;

// Paints through device contexts onto small in-memory images and reads the pixels back, and
// compares system colours and their brushes with the application palette. A context is created
// over an image with a clip region, used, and destroyed again, in most tests before the pixels are
// read. The palette is shared by the whole application, so the test that changes it puts the saved
// one back.
TEST(SurfaceDC, FillStaysInsideTheClipRegion)
{
    QImage surface(20, 10, QImage::Format_RGB32);
    surface.fill(Qt::white);
    HDC hdc = CreateSurfaceDC(&surface, QRegion(0, 0, 10, 10), nullptr);
    ASSERT_NE(hdc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all { 0, 0, 20, 10 };
    EXPECT_NE(FillRect(hdc, &all, red), 0);
    DestroySurfaceDC(hdc);
    DeleteObject(red);
    EXPECT_EQ(surface.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(surface.pixel(9, 9), qRgb(255, 0, 0));
    // The clip region covers columns 0 to 9, so x = 10 is the first column that must stay white
    // although the filled rectangle reaches to 20.
    EXPECT_EQ(surface.pixel(10, 0), qRgb(255, 255, 255));
}

TEST(SurfaceDC, FillRectExcludesRightAndBottomEdges)
{
    QImage surface(10, 10, QImage::Format_RGB32);
    surface.fill(Qt::white);
    HDC hdc = CreateSurfaceDC(&surface, QRegion(surface.rect()), nullptr);
    RECT r { 2, 3, 5, 7 };
    FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DestroySurfaceDC(hdc);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The right and bottom edges are exclusive: { 2, 3, 5, 7 } covers columns 2 to 4 and
            // rows 3 to 6, which is 12 black pixels. Checking the whole image also catches paint
            // that lands elsewhere.
            const bool inside = x >= 2 && x < 5 && y >= 3 && y < 7;
            EXPECT_EQ(surface.pixel(x, y), inside ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
        }
}

TEST(SysColor, ColoursAndBrushesFollowThePalette)
{
    struct Case {
        const char* name;
        int index;
        // Gray text is the one row read from the Disabled group, because the palette keeps its
        // greyed colour there and not under a role of its own.
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    const Case cases[] = {
        { "window", COLOR_WINDOW, QPalette::Active, QPalette::Base },
        { "window text", COLOR_WINDOWTEXT, QPalette::Active, QPalette::Text },
        { "highlight", COLOR_HIGHLIGHT, QPalette::Active, QPalette::Highlight },
        { "highlight text", COLOR_HIGHLIGHTTEXT, QPalette::Active, QPalette::HighlightedText },
        { "button face", COLOR_BTNFACE, QPalette::Active, QPalette::Button },
        { "button text", COLOR_BTNTEXT, QPalette::Active, QPalette::ButtonText },
        { "gray text", COLOR_GRAYTEXT, QPalette::Disabled, QPalette::Text },
    };
    QImage surface(1, 1, QImage::Format_RGB32);
    for (const Case& c : cases) {
        const QColor expected = QApplication::palette().color(c.group, c.role);
        EXPECT_EQ(GetSysColor(c.index), RGB(expected.red(), expected.green(), expected.blue())) << c.name;
        // Both the system colour brush and the index-plus-one form paint that colour.
        for (HBRUSH brush : { GetSysColorBrush(c.index), reinterpret_cast<HBRUSH>(INT_PTR(c.index + 1)) }) {
            // Wiping the pixel before each fill keeps the colour left by the previous brush from
            // passing for the result of this one.
            surface.fill(Qt::transparent);
            HDC hdc = CreateSurfaceDC(&surface, QRegion(surface.rect()), nullptr);
            RECT r { 0, 0, 1, 1 };
            EXPECT_NE(FillRect(hdc, &r, brush), 0) << c.name;
            DestroySurfaceDC(hdc);
            EXPECT_EQ(QColor(surface.pixel(0, 0)).rgb(), expected.rgb()) << c.name;
        }
    }
    EXPECT_EQ(GetSysColorBrush(-1), nullptr);
    // Deleting a system colour brush reports success but must not destroy it, since later callers
    // are handed a brush for the same index.
    EXPECT_EQ(DeleteObject(GetSysColorBrush(COLOR_WINDOW)), TRUE);
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_WINDOW)), DWORD(OBJ_BRUSH)); // still alive
}

TEST(SurfaceDC, ScreenDCDescribesThePrimaryScreen)
{
    HDC hdc = tlv::win::detail::CreateScreenDC();
    ASSERT_NE(hdc, nullptr);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), screen->size().width());
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), screen->size().height());
    // Qt gives the logical resolution as a floating-point number while GetDeviceCaps returns an
    // integer, hence the rounding.
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), qRound(screen->logicalDotsPerInchY()));
    // Text can be measured on it.
    SIZE size {};
    EXPECT_TRUE(GetTextExtentPoint32(hdc, "Text", 4, &size));
    EXPECT_GT(size.cx, 0);
    DestroySurfaceDC(hdc);
}

TEST(SysColor, EveryIndexHasABrushOfItsColourThatFollowsThePalette)
{
    ImageDC dc(1, 1);
    const RECT r { 0, 0, 1, 1 };
    for (int index = COLOR_SCROLLBAR; index <= COLOR_INFOBK; ++index) {
        ASSERT_NE(GetSysColorBrush(index), nullptr) << index;
        FillRect(dc.hdc, &r, GetSysColorBrush(index));
        EXPECT_EQ(dc.At(0, 0), Rgb24(GetSysColor(index))) << index;
    }
    // The first index past the range yields 0, which is also the value of black, so the result
    // alone cannot tell an unknown index from a black one.
    EXPECT_EQ(GetSysColor(COLOR_INFOBK + 1), 0u);

    const QPalette saved = QApplication::palette();
    QPalette changed = saved;
    changed.setColor(QPalette::Active, QPalette::Base, QColor(12, 34, 56));
    QApplication::setPalette(changed);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(12, 34, 56));
    // The loop above has already fetched and used the brush for this index, so a colour kept from
    // that first use would show up here as the old one.
    FillRect(dc.hdc, &r, GetSysColorBrush(COLOR_WINDOW));
    // The mask drops the alpha byte that qRgb sets, leaving the 24 colour bits that At is compared
    // on.
    EXPECT_EQ(dc.At(0, 0), qRgb(12, 34, 56) & 0xFFFFFF);
    QApplication::setPalette(saved);
}
