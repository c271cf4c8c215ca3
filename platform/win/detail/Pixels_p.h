// Per-pixel access to the images behind DCs, as 24-bit 0x00RRGGBB colours: monochrome images read as
// black or white and take a colour as the nearer of the two.
#pragma once

#include "win/detail/Bitmap_p.h"

#include <QImage>
#include <cstdint>

namespace tlv::win::detail {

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
