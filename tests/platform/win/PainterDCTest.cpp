// Tests of device contexts over a paint device and a caller's painter, as printing uses them: drawing
// goes through the painter in device units, and operations needing pixels are refused.
#include "GdiTestSupport.h"

#include "win/detail/PainterDC_p.h"

#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

namespace {

// Replays a picture onto a white image.
QImage Render(const QPicture& picture, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPicture(0, 0, picture);
    return image;
}

} // namespace

TEST(PainterDC, DrawsThroughThePainter)
{
    QPicture picture;
    QPainter painter(&picture);
    painter.setPen(QColor(0, 255, 0)); // the DC must not inherit the painter's own state
    HDC hdc = tlv::win::detail::CreatePainterDC(&picture, &painter);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), picture.logicalDpiX());

    const RECT r { 2, 2, 10, 6 };
    EXPECT_NE(FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    ImageDC source(2, 2, qRgb(255, 0, 0));
    EXPECT_TRUE(BitBlt(hdc, 12, 2, 2, 2, source.hdc, 0, 0, SRCCOPY));
    SetBkMode(hdc, TRANSPARENT);
    EXPECT_TRUE(TextOut(hdc, 2, 10, "Hi", 2));
    // Reading pixels is not possible on such a device.
    EXPECT_FALSE(PatBlt(hdc, 0, 0, 4, 4, DSTINVERT));
    EXPECT_EQ(GetPixel(hdc, 3, 3), CLR_INVALID);
    tlv::win::detail::DestroyPainterDC(hdc);
    EXPECT_EQ(painter.pen().color(), QColor(0, 255, 0));
    painter.end();

    const QImage image = Render(picture, QSize(40, 40));
    EXPECT_EQ(image.pixel(3, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(10, 3) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(13, 3) & 0xFFFFFF, 0xFF0000u);
    QImage text = image.copy(0, 8, 40, 32);
    EXPECT_FALSE(InkBox(text, qRgb(255, 255, 255)).isEmpty());
}
