// Text output and measurement: ExtTextOut and TextOut with alignment, opaque and clipped rectangles
// and character spacing; extents, metrics and character widths of the DC's font.
#include "win/Text.h"

#include "win/DcAttributes.h"
#include "win/Font.h"
#include "win/detail/Color_p.h"
#include "win/detail/Font_p.h"
#include "win/detail/Text_p.h"

#include <cmath>
#include <cstring>

namespace tlv::win::detail {

// Splits text into units that are drawn and measured whole: a character with the combining marks
// after it. "e" followed by U+0301 gives one cluster with start 0 and length 2. Starts and lengths
// count UTF-16 units.
std::vector<Cluster> Layout(const QFontMetricsF& fm, const QString& text)
{
    std::vector<Cluster> clusters;
    int i = 0;
    while (i < text.size()) {
        // A surrogate pair must stay together, since half of one is not a character.
        int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        while (i + length < text.size() && text.at(i + length).isMark())
            ++length;
        const QString piece = text.mid(i, length);
        // Rounding each advance to whole pixels makes drawing and measuring agree, because both
        // add up these same numbers.
        clusters.push_back(Cluster { i, length, std::round(fm.horizontalAdvance(piece)) });
        i += length;
    }
    return clusters;
}

double LayoutWidth(const std::vector<Cluster>& clusters)
{
    double width = 0;
    for (const Cluster& c : clusters)
        width += c.advance;
    return width;
}

// Draws one line whose origin is the left end of the baseline, and gives back its width in pixels.
// Clusters are placed one by one at their stored advances, so the result follows the layout and
// not the painter's own spacing.
double DrawTextLine(DeviceContext& dc, QPainter& painter, const QFont& font, const TextLine& line)
{
    const QFontMetricsF fm(font, dc.PaintDevice());
    const QFontMetrics whole = DeviceMetrics(dc, font);
    const double width = LayoutWidth(line.clusters);
    const QRectF cell(
        line.origin.x(), line.origin.y() - whole.ascent(), width, whole.ascent() + whole.descent());
    // The background goes first, or it would cover the text.
    if (dc.state.bkMode == OPAQUE)
        painter.fillRect(cell, ToQColor(dc.state.bkColor));

    painter.setFont(font);
    painter.setPen(ToQColor(dc.state.textColor));
    double x = line.origin.x();
    double underlineStart = -1;
    double underlineEnd = -1;
    for (const Cluster& c : line.clusters) {
        painter.drawText(QPointF(x, line.origin.y()), line.text.mid(c.start, c.length));
        // The underline position is a UTF-16 index, so it is matched against the cluster range; an
        // index on a combining mark underlines the whole cluster.
        if (line.underline >= c.start && line.underline < c.start + c.length) {
            underlineStart = x;
            underlineEnd = x + c.advance;
        }
        x += c.advance;
    }

    if (underlineStart >= 0) {
        // At least one pixel thick, so the line stays visible with small fonts.
        const double thickness = std::max(1.0, std::round(fm.lineWidth()));
        const double y = std::round(line.origin.y() + std::max(1.0, fm.underlinePos()));
        painter.fillRect(QRectF(underlineStart, y, std::max(1.0, underlineEnd - underlineStart), thickness),
            ToQColor(dc.state.textColor));
    }
    return width;
}

// Divides by the device length of one logical unit and rounds to the nearest: at 2 pixels per
// unit, 15 pixels give 7.5 and so 8.
int DeviceToLogicalX(const DeviceContext& dc, double pixels)
{
    return int(std::lround(pixels / dc.LengthToDeviceX(1)));
}

int DeviceToLogicalY(const DeviceContext& dc, double pixels)
{
    return int(std::lround(pixels / dc.LengthToDeviceY(1)));
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

namespace {

// Clusters of one character each, advancing by the caller's per-byte logical spacing.
std::vector<Cluster> SpacedLayout(const DeviceContext& dc, const QByteArray& bytes, const INT* lpDx)
{
    std::vector<Cluster> clusters;
    int unit = 0;
    int i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int length = 1;
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // A sequence cut off at the end must not read past the bytes or past lpDx.
        length = std::min<int>(length, int(bytes.size()) - i);
        double sum = 0;
        for (int k = 0; k < length; ++k)
            sum += lpDx[i + k];
        // A four-byte sequence lies outside the basic plane and takes two UTF-16 units.
        const int units = length == 4 ? 2 : 1;
        clusters.push_back(Cluster { unit, units, dc.LengthToDeviceX(sum) });
        unit += units;
        i += length;
    }
    return clusters;
}

} // namespace

BOOL ExtTextOut(
    HDC hdc, int x, int y, UINT options, const RECT* lprc, LPCSTR lpString, UINT c, const INT* lpDx)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || (c > 0 && !lpString))
        return FALSE;
    DeviceContext::PaintScope painter(*dc);
    if (!painter.IsActive())
        return FALSE;

    std::optional<QRect> rect;
    if (lprc)
        rect = dc->ToDeviceRect(*lprc);
    // Filled before the empty-text return, since a call without text may be meant only to fill the
    // rectangle.
    if (rect && (options & ETO_OPAQUE))
        painter->fillRect(*rect, ToQColor(dc->state.bkColor));
    if (c == 0)
        return TRUE;
    // Intersecting narrows the clip already on the painter; replacing it would let text out of
    // that region.
    if (rect && (options & ETO_CLIPPED))
        painter->setClipRect(*rect, Qt::IntersectClip);

    const QByteArray bytes(lpString, int(c));
    TextLine line;
    line.text = QString::fromUtf8(bytes);
    const QFont font = DeviceFont(*dc);
    const QFontMetricsF fm(font, dc->PaintDevice());
    // Caller spacing replaces the font's advances entirely; without it the same Layout is used as
    // in GetTextExtentPoint32.
    line.clusters = lpDx ? SpacedLayout(*dc, bytes, lpDx) : Layout(fm, line.text);
    const double width = LayoutWidth(line.clusters);

    const UINT align = dc->state.textAlign;
    const bool updateCp = align & TA_UPDATECP;
    // With TA_UPDATECP the x and y arguments are ignored.
    const POINT reference = updateCp ? dc->state.currentPos : POINT { x, y };
    const QPointF at = dc->ToDeviceF(reference.x, reference.y);
    double left = at.x();
    // TA_CENTER contains the TA_RIGHT bit, so centring needs the full comparison and must be
    // tested first.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (align & TA_RIGHT)
        left -= width;
    // Vertical placement uses the whole-pixel ascent and descent that GetTextMetrics reports.
    const QFontMetrics cell = DeviceMetrics(*dc, font);
    // Top alignment is the default. With y at 100, ascent 12 and descent 3, the baseline is 112
    // for top, 97 for bottom and 100 for baseline alignment.
    double baseline = at.y() + cell.ascent();
    // TA_BASELINE contains the TA_BOTTOM bit, so it too is compared in full and first.
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = at.y();
    else if (align & TA_BOTTOM)
        baseline = at.y() - cell.descent();
    line.origin = QPointF(std::round(left), std::round(baseline));
    DrawTextLine(*dc, *painter, font, line);

    // The current position moves past the text; centred text leaves it where it was.
    if (updateCp && (align & TA_CENTER) != TA_CENTER) {
        // The current position is kept in logical units, so the pixel width is converted back;
        // right-aligned text moves it to the left.
        const int advance = DeviceToLogicalX(*dc, width);
        dc->state.currentPos.x += (align & TA_RIGHT) ? -advance : advance;
    }
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    return c < 0 ? FALSE : ExtTextOut(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !psizl || c < 0 || (c > 0 && !lpString))
        return FALSE;
    const QFont font = DeviceFont(*dc);
    const QFontMetricsF fm(font, dc->PaintDevice());
    const QString text = QString::fromUtf8(lpString, c);
    const QFontMetrics cell = DeviceMetrics(*dc, font);
    // Uses the same clusters as drawing without lpDx, so the extent matches what TextOut advances.
    // With c of 0 the width is 0 and the height is still that of the font.
    psizl->cx = DeviceToLogicalX(*dc, LayoutWidth(Layout(fm, text)));
    psizl->cy = DeviceToLogicalY(*dc, cell.ascent() + cell.descent());
    return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    return GetTextExtentPoint32(hdc, lpString, c, psizl);
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !lptm)
        return FALSE;
    auto* object = dc->state.font.As<FontObject>();
    const QFont font = DeviceFont(*dc);
    const QFontMetrics fm = DeviceMetrics(*dc, font);
    const QFontMetricsF advances(font, dc->PaintDevice());
    TEXTMETRIC tm {};
    tm.tmAscent = DeviceToLogicalY(*dc, fm.ascent());
    tm.tmDescent = DeviceToLogicalY(*dc, fm.descent());
    // Adding the two rounded values keeps height equal to ascent plus descent. At 2 pixels per
    // unit, 11 and 3 pixels give 6 + 2 = 8, where rounding their sum would give 7.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - DeviceToLogicalY(*dc, font.pixelSize()));
    tm.tmExternalLeading = std::max(0, DeviceToLogicalY(*dc, fm.leading()));
    tm.tmAveCharWidth = DeviceToLogicalX(*dc, fm.averageCharWidth());
    tm.tmMaxCharWidth = DeviceToLogicalX(*dc, fm.maxWidth());
    tm.tmWeight = font.weight();
    tm.tmDigitizedAspectX = dc->DpiX();
    tm.tmDigitizedAspectY = dc->DpiY();
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmItalic = BYTE(font.italic());
    tm.tmUnderlined = BYTE(font.underline());
    tm.tmStruckOut = BYTE(font.strikeOut());
    const BYTE family = object ? BYTE(object->font.lfPitchAndFamily & 0xF0) : BYTE(FF_DONTCARE);
    // Treats the font as fixed pitch when a narrow and a wide letter have the same rounded
    // advance.
    const bool fixed = std::round(advances.horizontalAdvance(QLatin1Char('i')))
        == std::round(advances.horizontalAdvance(QLatin1Char('W')));
    // A family named in the font request wins; otherwise it is chosen from the measured pitch. The
    // pitch bit is set for variable-pitch fonts.
    tm.tmPitchAndFamily = BYTE((family != FF_DONTCARE ? family : (fixed ? FF_MODERN : FF_SWISS)) | TMPF_VECTOR
        | TMPF_TRUETYPE | (fixed ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = object ? object->font.lfCharSet : BYTE(ANSI_CHARSET);
    *lptm = tm;
    return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !lpBuffer || iLast < iFirst)
        return FALSE;
    const QFontMetricsF fm(DeviceFont(*dc), dc->PaintDevice());
    // lpBuffer needs iLast - iFirst + 1 entries: 'A' to 'C' writes three. Rounding to pixels
    // before conversion matches the advances in Layout.
    for (UINT ch = iFirst; ch <= iLast; ++ch) {
        const char32_t code = char32_t(ch);
        lpBuffer[ch - iFirst]
            = DeviceToLogicalX(*dc, std::round(fm.horizontalAdvance(QString::fromUcs4(&code, 1))));
    }
    return TRUE;
}

BOOL GetCharWidth32(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer)
{
    return GetCharWidth(hdc, iFirst, iLast, lpBuffer);
}

int GetTextFace(HDC hdc, int c, LPSTR lpName)
{
    DeviceContext* dc = LookupDC(hdc);
    auto* font = dc ? dc->state.font.As<FontObject>() : nullptr;
    if (!font)
        return 0;
    const int length = int(strnlen(font->font.lfFaceName, LF_FACESIZE));
    // Without a buffer the call reports the size needed, NUL included.
    if (!lpName)
        return length + 1;
    if (c <= 0)
        return 0;
    // Keeps one byte for the NUL: "Courier" with c of 5 copies "Cour" and returns 5.
    const int copied = std::min(length, c - 1);
    std::memcpy(lpName, font->font.lfFaceName, size_t(copied));
    lpName[copied] = '\0';
    return copied + 1;
}
