// Helpers of the drawing tests: a DC over a plain image that the test owns and reads pixels from.
#pragma once

#include "win/Win32.h"
#include "win/detail/SurfaceDC_p.h"

#include <QImage>
#include <QRegion>

// A colour image filled with one colour and a DC drawing on all of it.
class ImageDC {
public:
    ImageDC(int width, int height, QRgb fill = qRgb(255, 255, 255))
        : image(width, height, QImage::Format_RGB32)
    {
        image.fill(fill);
        hdc = tlv::win::detail::CreateSurfaceDC(&image, QRegion(image.rect()), nullptr);
    }
    ~ImageDC() { tlv::win::detail::DestroySurfaceDC(hdc); }
    ImageDC(const ImageDC&) = delete;
    ImageDC& operator=(const ImageDC&) = delete;

    QRgb At(int x, int y) const { return image.pixel(x, y) & 0x00FFFFFF; }

    QImage image;
    HDC hdc = nullptr;
};

inline QRgb Rgb24(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0x00FFFFFF;
}

// A memory DC with its own bitmap selected, put back and deleted at the end.
class MemoryDC {
public:
    explicit MemoryDC(HBITMAP bitmap)
        : hdc(CreateCompatibleDC(nullptr))
        , hbm(bitmap)
    {
        old = SelectObject(hdc, hbm);
    }
    ~MemoryDC()
    {
        SelectObject(hdc, old);
        DeleteDC(hdc);
        DeleteObject(hbm);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    HDC hdc;
    HBITMAP hbm;
    HGDIOBJ old = nullptr;
};

// The bounding box of the pixels that differ from a background colour; empty when none do.
inline QRect InkBox(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0x00FFFFFF) != (background & 0x00FFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

// A font from a height, weight, pitch and family and a face name.
inline HFONT MakeFont(LONG height, const char* face, LONG weight = FW_NORMAL, BYTE pitchAndFamily = 0)
{
    return CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, face);
}
