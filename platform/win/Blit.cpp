// Block transfers and pattern fills: raster operations per pixel on image targets, with the
// monochrome and colour conversions; plain copies and fills through the painter on other devices.
#include "win/Blit.h"

#include "win/detail/Bitmap_p.h"
#include "win/detail/Brush_p.h"
#include "win/detail/Color_p.h"
#include "win/detail/DeviceContext_p.h"
#include "win/detail/Pixels_p.h"
#include "win/detail/RasterOp_p.h"

#include <cmath>
#include <vector>

using namespace tlv::win::detail;

namespace {

// One axis of a transfer: the normalised destination and source spans in device pixels, or in image
// pixels for the per-pixel work.
struct Axis {
    int destStart = 0;
    int destEnd = 0; // excluded
    // The source span is sorted too, with srcEnd excluded; mirror holds the direction lost by
    // sorting.
    int srcStart = 0;
    int srcEnd = 0;
    bool mirror = false;

    // The source pixel for a destination pixel, nearest by pixel centres.
    int SourceAt(int d) const
    {
        const int destLen = destEnd - destStart;
        const int srcLen = srcEnd - srcStart;
        if (destLen == srcLen && !mirror)
            return srcStart + (d - destStart);
        // The centre of pixel d as a fraction of the destination. Stretching 2 source pixels over
        // 4 gives t = 0.125, 0.375, 0.625, 0.875 and so offsets 0, 0, 1, 1; mirrored they are 1,
        // 1, 0, 0. destLen must not be zero, and the min below keeps a product rounded up to
        // srcLen inside the span.
        double t = (d - destStart + 0.5) / destLen;
        if (mirror)
            t = 1.0 - t;
        const int offset = std::min(srcLen - 1, int(std::floor(t * srcLen)));
        return srcStart + offset;
    }
};

// Sorting the ends loses their direction, so the caller works out mirror from the signs of the
// sizes.
Axis MakeAxis(LONG d0, LONG d1, LONG s0, LONG s1, bool mirror)
{
    Axis a;
    a.destStart = std::min(d0, d1);
    a.destEnd = std::max(d0, d1);
    a.srcStart = std::min(s0, s1);
    a.srcEnd = std::max(s0, s1);
    a.mirror = mirror;
    return a;
}

// The source as the destination sees it: pixels already converted between monochrome and colour.
class SourceReader {
public:
    // Members are initialised in declaration order: m_image has to stay ahead of m_view, which is
    // built on it, and m_view ahead of the flags that query it. At most one flag is set; with
    // neither, pixels pass unchanged.
    SourceReader(DeviceContext& dest, DeviceContext& src, const QImage& image)
        : m_image(image)
        , m_view(m_image)
        , m_toMono(!m_view.IsMono() && dest.IsMono())
        , m_toColour(m_view.IsMono() && !dest.IsMono())
        , m_srcBk(ToRgb(src.state.bkColor) & 0x00FFFFFFu)
        , m_destBk(ToRgb(dest.state.bkColor) & 0x00FFFFFFu)
        , m_destText(ToRgb(dest.state.textColor) & 0x00FFFFFFu)
    {
    }

    // To be asked before Get, which passes the coordinates straight on to the view.
    bool Contains(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_view.Width() && y < m_view.Height();
    }

    std::uint32_t Get(int x, int y) const
    {
        const std::uint32_t s = m_view.Get(x, y);
        if (m_toMono)
            return s == m_srcBk ? 0x00FFFFFFu : 0u;
        if (m_toColour)
            return s ? m_destBk : m_destText;
        return s;
    }

private:
    QImage m_image; // a shallow copy; detached first when source and destination share pixels
    PixelView m_view;
    bool m_toMono;
    bool m_toColour;
    std::uint32_t m_srcBk;
    std::uint32_t m_destBk;
    std::uint32_t m_destText;
};

// Formats that store one QRgb per pixel, which lets CopyRows treat a scan line as a QRgb array.
bool IsDirect32(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        || image.format() == QImage::Format_ARGB32_Premultiplied;
}

// The common double-buffering case: an unscaled copy between 32-bit images, row by row.
bool CopyRows(DeviceContext& dest, const Axis& ax, const Axis& ay, DeviceContext& src)
{
    QImage& target = *dest.Image();
    QImage* source = src.Image();
    // False means not handled rather than failed: PerPixel then goes on with its general loop. An
    // image copied onto itself is left to that loop too, because rows written here could be read
    // again as source.
    if (!source || source == &target || !IsDirect32(target) || !IsDirect32(*source))
        return false;
    if (ax.mirror || ay.mirror || ax.destEnd - ax.destStart != ax.srcEnd - ax.srcStart
        || ay.destEnd - ay.destStart != ay.srcEnd - ay.srcStart)
        return false;
    // Adding offset turns a destination pixel into its source pixel. With destStart 10 and
    // srcStart 4 it is -6, so a source 20 wide covers destination columns 6 to 25, and the
    // intersection keeps those from 10 on that lie in the span.
    const QPoint offset(ax.srcStart - ax.destStart, ay.srcStart - ay.destStart);
    const QRect area = QRect(ax.destStart, ay.destStart, ax.destEnd - ax.destStart, ay.destEnd - ay.destStart)
        & source->rect().translated(-offset);
    for (const QRect& r : dest.ImageClip() & area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(source->constScanLine(y + offset.y())) + r.left()
                + offset.x();
            QRgb* out = reinterpret_cast<QRgb*>(target.scanLine(y)) + r.left();
            // Alpha is forced to opaque, which Format_RGB32 expects and which keeps the copy from
            // turning transparent in an ARGB target.
            for (int x = 0; x < r.width(); ++x)
                out[x] = in[x] | 0xFF000000u;
        }
    }
    return true;
}

// Runs the raster operation pixel by pixel on the destination image. dest must have an image, src
// must be non-null when rop uses a source, and the axes must already be in image pixels.
BOOL PerPixel(DeviceContext& dest, const Axis& ax, const Axis& ay, DeviceContext* src, DWORD rop)
{
    QImage& target = *dest.Image();
    if (rop == SRCCOPY && CopyRows(dest, ax, ay, *src))
        return TRUE;
    const std::uint8_t table = RopTable(rop);
    const bool usesSource = RopUsesSource(rop);
    const bool usesPattern = RopUsesPattern(rop);

    std::optional<SourceReader> source;
    if (usesSource) {
        QImage* srcImage = src->Image();
        if (!srcImage)
            return FALSE;
        // Assigning a QImage shares its pixels. When source and destination are the same image,
        // detaching makes a private copy, so that an overlapping move reads the old pixels and not
        // those just written.
        QImage copy = *srcImage;
        if (srcImage == &target)
            copy.detach();
        source.emplace(dest, *src, copy);
    }
    std::optional<PatternSampler> pattern;
    if (usesPattern) {
        pattern.emplace(dest, dest.state.brush.As<BrushObject>());
        // With no pattern to sample nothing is drawn, and that counts as success.
        if (pattern->IsNull())
            return TRUE;
    }

    PixelView view(target);
    const bool monoDest = view.IsMono();
    const double ratio = dest.PixelRatio();
    const QRegion area = dest.ImageClip()
        & QRect(ax.destStart, ay.destStart, ax.destEnd - ax.destStart, ay.destEnd - ay.destStart);
    for (const QRect& r : area) {
        // The source column depends on x alone, so it is worked out once per clip rectangle and
        // reused for its rows.
        std::vector<int> columns;
        if (usesSource) {
            columns.reserve(size_t(r.width()));
            for (int x = r.left(); x <= r.right(); ++x)
                columns.push_back(ax.SourceAt(x));
        }
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int sy = usesSource ? ay.SourceAt(y) : 0;
            for (int x = r.left(); x <= r.right(); ++x) {
                std::uint32_t s = 0;
                if (usesSource) {
                    const int sx = columns[size_t(x - r.left())];
                    // Destination pixels whose source lies outside the image keep their value.
                    if (!source->Contains(sx, sy))
                        continue;
                    s = source->Get(sx, sy);
                }
                std::uint32_t p = 0;
                if (usesPattern) {
                    p = pattern->At(ToLogicalUnit(x, ratio), ToLogicalUnit(y, ratio)) & 0x00FFFFFFu;
                    // A monochrome destination takes the pattern as plain black or white, so that
                    // the operation combines operands of all ones or all zeros.
                    if (monoDest)
                        p = IsLightColour(p) ? 0x00FFFFFFu : 0u;
                }
                view.Set(x, y, ApplyRop(table, p, s, view.Get(x, y)));
            }
        }
    }
    return TRUE;
}

// The source region as a colour image the painter can draw.
QImage SourceImage(DeviceContext& dest, DeviceContext& src, const Axis& ax, const Axis& ay)
{
    QImage* image = src.Image();
    if (!image)
        return {};
    // The axes arrive here in device pixels, unlike in PerPixel, so the area is converted with the
    // source's own ratio before copying.
    const QRect area(ax.srcStart, ay.srcStart, ax.srcEnd - ax.srcStart, ay.srcEnd - ay.srcStart);
    QImage part = image->copy(ToImagePixels(area, PixelRatio(*image)));
    part.setDevicePixelRatio(1.0);
    if (part.depth() != 1)
        return part.convertToFormat(QImage::Format_RGB32);
    QImage colour(part.size(), QImage::Format_RGB32);
    const QRgb one = ToRgb(dest.state.bkColor);
    const QRgb zero = ToRgb(dest.state.textColor);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            colour.setPixel(x, y, MonoBit(part, x, y) ? one : zero);
    return colour;
}

// Raster operations a paint device without pixels (a printer) can do. FIXME: mirroring is ignored.
BOOL ThroughPainter(DeviceContext& dest, const Axis& ax, const Axis& ay, DeviceContext* src, DWORD rop)
{
    DeviceContext::PaintScope painter(dest);
    if (!painter.IsActive())
        return FALSE;
    const QRect destRect(ax.destStart, ay.destStart, ax.destEnd - ax.destStart, ay.destEnd - ay.destStart);
    switch (rop) {
    case BLACKNESS:
        painter->fillRect(destRect, Qt::black);
        return TRUE;
    case WHITENESS:
        painter->fillRect(destRect, Qt::white);
        return TRUE;
    case PATCOPY:
        painter->fillRect(destRect, ToolkitBrush(dest, dest.state.brush.As<BrushObject>()));
        return TRUE;
    case SRCCOPY: {
        const QImage image = SourceImage(dest, *src, ax, ay);
        if (image.isNull())
            return FALSE;
        painter->drawImage(destRect, image);
        return TRUE;
    }
    case 0x00E20746: {
        // The brush where the source is white, the destination kept elsewhere.
        QImage image = SourceImage(dest, *src, ax, ay);
        if (image.isNull())
            return FALSE;
        // The mask carries the brush colour over white source pixels and is fully transparent
        // elsewhere, so drawing it leaves the rest of the destination alone.
        QImage mask(image.size(), QImage::Format_ARGB32);
        const QColor colour = ToQColor(BrushColour(*dest.state.brush.As<BrushObject>()));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                mask.setPixel(x, y, (image.pixel(x, y) & 0x00FFFFFF) == 0x00FFFFFF ? colour.rgba() : 0u);
        painter->drawImage(destRect, mask);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Chooses the path: an image destination goes to PerPixel, other devices to ThroughPainter. An
// empty destination succeeds with nothing to do, whereas an empty source has no pixel to offer and
// fails.
BOOL Transfer(DeviceContext& dest, const Axis& ax, const Axis& ay, DeviceContext* src, DWORD rop)
{
    if (ax.destEnd <= ax.destStart || ay.destEnd <= ay.destStart)
        return TRUE;
    if (RopUsesSource(rop) && (ax.srcEnd <= ax.srcStart || ay.srcEnd <= ay.srcStart))
        return FALSE;
    if (dest.Image()) {
        // Per pixel on the images' own pixels: a transfer between images of different ratios
        // stretches, one between equal ratios copies pixel for pixel.
        const double rd = dest.PixelRatio();
        const double rs = src ? src->PixelRatio() : 1.0;
        if (rd == 1.0 && rs == 1.0)
            return PerPixel(dest, ax, ay, src, rop);
        // Both ends are scaled rather than start and length, so neighbouring transfers still meet
        // at their shared edge after rounding.
        const auto scaled = [rd, rs](const Axis& a) {
            Axis s = a;
            s.destStart = ToImagePixel(a.destStart, rd);
            s.destEnd = ToImagePixel(a.destEnd, rd);
            s.srcStart = ToImagePixel(a.srcStart, rs);
            s.srcEnd = ToImagePixel(a.srcEnd, rs);
            return s;
        };
        return PerPixel(dest, scaled(ax), scaled(ay), src, rop);
    }
    return ThroughPainter(dest, ax, ay, src, rop);
}

} // namespace

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
    int wSrc, int hSrc, DWORD rop)
{
    DeviceContext* dest = LookupDC(hdcDest);
    if (!dest)
        return FALSE;
    DeviceContext* src = nullptr;
    // hdcSrc is looked up just for operations that use a source, so a fill may pass NULL.
    if (RopUsesSource(rop)) {
        src = LookupDC(hdcSrc);
        if (!src)
            return FALSE;
    }
    // Mapping both corners lets MakeAxis sort them: xDest 30 with wDest -20 gives 30 and 10, the
    // span from 10 to 30 under a one-to-one mapping.
    const POINT d0 = dest->ToDevice(POINT { xDest, yDest });
    const POINT d1 = dest->ToDevice(POINT { xDest + wDest, yDest + hDest });
    POINT s0 { 0, 0 };
    POINT s1 { 0, 0 };
    if (src) {
        s0 = src->ToDevice(POINT { xSrc, ySrc });
        s1 = src->ToDevice(POINT { xSrc + wSrc, ySrc + hSrc });
    }
    // Mirroring needs opposite signs: -20 against 20 flips the image, -20 against -20 does not.
    const Axis ax = MakeAxis(d0.x, d1.x, s0.x, s1.x, src && ((wDest < 0) != (wSrc < 0)));
    const Axis ay = MakeAxis(d0.y, d1.y, s0.y, s1.y, src && ((hDest < 0) != (hSrc < 0)));
    return Transfer(*dest, ax, ay, src, rop);
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    // With source operations refused here, StretchBlt does not look at the null DC and zero sizes
    // passed below.
    if (RopUsesSource(rop))
        return FALSE;
    return StretchBlt(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

// Gives back the previous mode. 0 stands for failure, being below BLACKONWHITE, the lowest mode
// accepted.
int SetStretchBltMode(HDC hdc, int mode)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(dc->state.stretchMode, mode);
}

int GetStretchBltMode(HDC hdc)
{
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.stretchMode : 0;
}
