// Per-pixel access to the images behind DCs, as 24-bit 0x00RRGGBB colours: monochrome images read as
// black or white and take a colour as the nearer of the two. An image may hold several pixels per
// logical unit (a window surface on a high-density screen, its device pixel ratio): DCs address it in
// logical units and per-pixel code works on image pixels, converting with the functions below.
#pragma once

#include "win/detail/Bitmap_p.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <cmath>
#include <cstdint>

namespace tlv::win::detail {

// Image pixels per logical unit; never below one.
inline double PixelRatio(const QImage& image)
{
    return std::max(1.0, image.devicePixelRatio());
}

// The image pixel a logical coordinate starts at: edges round so that neighbouring logical
// rectangles cover neighbouring pixels at any ratio.
inline int ToImagePixel(int logical, double ratio)
{
    return int(std::lround(logical * ratio));
}

// The logical unit an image pixel lies in.
inline int ToLogicalUnit(int pixel, double ratio)
{
    return int(std::floor((pixel + 0.5) / ratio));
}

inline QRect ToImagePixels(const QRect& logical, double ratio)
{
    if (ratio == 1.0)
        return logical;
    const int left = ToImagePixel(logical.left(), ratio);
    const int top = ToImagePixel(logical.top(), ratio);
    return QRect(left, top, ToImagePixel(logical.left() + logical.width(), ratio) - left,
        ToImagePixel(logical.top() + logical.height(), ratio) - top);
}

inline QRegion ToImagePixels(const QRegion& logical, double ratio)
{
    if (ratio == 1.0)
        return logical;
    QRegion result;
    for (const QRect& r : logical)
        result += ToImagePixels(r, ratio);
    return result;
}

// The size in logical units of an image made for a logical size at its ratio (rounded up).
inline QSize LogicalSize(const QImage& image)
{
    const double ratio = PixelRatio(image);
    if (ratio == 1.0)
        return image.size();
    return QSize(
        int(std::floor(image.width() / ratio + 1e-9)), int(std::floor(image.height() / ratio + 1e-9)));
}

// An image for a logical size at a ratio, its pixels rounded up to whole ones.
inline QImage MakeScaledImage(QSize logical, double ratio, QImage::Format format)
{
    ratio = std::max(1.0, ratio);
    QImage image(int(std::ceil(logical.width() * ratio - 1e-9)),
        int(std::ceil(logical.height() * ratio - 1e-9)), format);
    image.setDevicePixelRatio(ratio);
    return image;
}

class PixelView {
public:
    explicit PixelView(QImage& image)
        : m_image(image)
        , m_mono(image.depth() == 1)
        , m_direct(image.depth() == 32)
    {
    }

    bool IsMono() const { return m_mono; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }

    std::uint32_t Get(int x, int y) const
    {
        if (m_mono)
            return MonoBit(m_image, x, y) ? 0x00FFFFFFu : 0u;
        if (m_direct)
            return reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x] & 0x00FFFFFFu;
        return m_image.pixel(x, y) & 0x00FFFFFFu;
    }

    void Set(int x, int y, std::uint32_t c)
    {
        if (m_mono)
            SetMonoBit(m_image, x, y, IsLightColour(c));
        else if (m_direct)
            reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = 0xFF000000u | c;
        else
            m_image.setPixel(x, y, 0xFF000000u | c);
    }

private:
    QImage& m_image;
    bool m_mono;
    bool m_direct;
};

} // namespace tlv::win::detail
