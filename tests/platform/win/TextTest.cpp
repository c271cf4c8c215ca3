// Tests of text output and measurement: clipped and opaque text, alignment, metrics against the
// requested height, face fallback, extents and DrawText layout and prefixes.
#include "GdiTestSupport.h"

#include "win/detail/DeviceContext_p.h"
#include "win/detail/Font_p.h"
#include "win/detail/PainterDC_p.h"

#include <QFontDatabase>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Draws or measures text on in-memory images and judges it by pixels and reported metrics. Exact
// glyph shapes depend on the installed fonts, so expected positions are worked out from extents
// measured on the same context, with a few pixels of tolerance for the space around a glyph.
// TextDC ties an image, its context and a font together for one check, and a fresh one is made
// where earlier ink would spoil the next result. InkBox then gives the bounds of the pixels that
// differ from kPaper, the white background without its alpha byte.
const QRgb kPaper = qRgb(255, 255, 255) & 0xFFFFFF;

// A DC over a white image with a font selected, restored and deleted at the end.
class TextDC : public ImageDC {
public:
    // Takes over the font, so callers can pass a new one straight from MakeFont and must not
    // delete it. The transparent background mode leaves only glyph pixels as ink, unless a test
    // switches to OPAQUE.
    TextDC(int width, int height, HFONT font)
        : ImageDC(width, height)
        , m_font(font)
    {
        m_old = SelectObject(hdc, m_font);
        SetBkMode(hdc, TRANSPARENT);
    }
    ~TextDC()
    {
        // The font must leave the context before it is deleted. The context is still alive here
        // because the ImageDC part is destroyed after this body has run.
        SelectObject(hdc, m_old);
        DeleteObject(m_font);
    }

private:
    HFONT m_font;
    HGDIOBJ m_old;
};

} // namespace

TEST(Text, OpaqueClippedTextFillsItsRectangleAndNothingOutside)
{
    TextDC dc(120, 40, MakeFont(-20, "MS Sans Serif"));
    SetBkMode(dc.hdc, OPAQUE);
    SetBkColor(dc.hdc, RGB(0, 0, 255));
    SetTextColor(dc.hdc, RGB(255, 0, 0));
    const RECT r { 10, 10, 50, 25 };
    const char* text = "WWWWWWWWWW";
    // The text starts at (5, 5), above and to the left of the rectangle, and ten wide letters run
    // past its right edge, so the clip has work on several sides.
    ASSERT_TRUE(ExtTextOut(dc.hdc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &r, text, UINT(strlen(text)), nullptr));
    int textPixels = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            // Outside, the paper must be untouched. Inside, whatever is not pure background blue
            // counts as text, including the blended pixels at smoothed glyph edges.
            if (!inside)
                EXPECT_EQ(dc.At(x, y), kPaper) << x << "," << y;
            else if (dc.At(x, y) != (qRgb(0, 0, 255) & 0xFFFFFF))
                ++textPixels;
        }
    EXPECT_GT(textPixels, 0);

    // Without ETO_CLIPPED the same text reaches beyond the rectangle.
    TextDC spill(120, 40, MakeFont(-20, "MS Sans Serif"));
    ASSERT_TRUE(ExtTextOut(spill.hdc, 5, 5, 0, &r, text, UINT(strlen(text)), nullptr));
    EXPECT_GT(InkBox(spill.image, kPaper).right(), r.right);
}

TEST(Text, OpaqueModeFillsExactlyTheTextCell)
{
    // Negative heights ask for a character height and positive ones for a cell height, so both
    // ways of choosing a font size are covered.
    for (LONG height : { -11, -13, 16, 23 }) {
        TextDC dc(100, 50, MakeFont(height, "DejaVu Sans"));
        SetBkMode(dc.hdc, OPAQUE);
        SetBkColor(dc.hdc, RGB(0, 0, 255));
        SIZE size {};
        GetTextExtentPoint32(dc.hdc, "Hig", 3, &size);
        ASSERT_TRUE(TextOut(dc.hdc, 5, 7, "Hig", 3));
        // The opaque background paints the full cell, so the ink box is the cell itself and must
        // match the measured extent to the pixel, with no tolerance.
        EXPECT_EQ(InkBox(dc.image, kPaper), QRect(5, 7, size.cx, size.cy)) << height;
    }
}

TEST(Text, EmptyOpaqueTextFillsTheRectangle)
{
    ImageDC dc(10, 10);
    SetBkColor(dc.hdc, RGB(0, 128, 0));
    const RECT r { 2, 2, 6, 6 };
    // Null text with a count of 0 draws no glyphs, yet ETO_OPAQUE still fills the rectangle. Edges
    // 2 and 6 give columns 2 to 5, a width of 4.
    ASSERT_TRUE(ExtTextOut(dc.hdc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
    EXPECT_EQ(InkBox(dc.image, kPaper), QRect(2, 2, 4, 4));
    EXPECT_EQ(dc.At(3, 3), qRgb(0, 128, 0) & 0xFFFFFF);
}

TEST(Text, MetricsFollowTheRequestedHeight)
{
    struct Case {
        const char* name;
        LONG height;
        const char* face;
    };
    const Case cases[] = {
        { "char 9", -9, "DejaVu Sans" },
        { "char 17", -17, "Helv" },
        { "char 24", -24, "Courier" },
        { "cell 9", 9, "Liberation Sans" },
        { "cell 17", 17, "Helv" },
        { "cell 24", 24, "Courier" },
    };
    for (const Case& c : cases) {
        TextDC dc(100, 60, MakeFont(c.height, c.face));
        TEXTMETRIC tm {};
        ASSERT_TRUE(GetTextMetrics(dc.hdc, &tm)) << c.name;
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << c.name;
        EXPECT_GE(tm.tmInternalLeading, 0) << c.name;
        // A negative height fixes the cell height less the internal leading: -17 must give exactly
        // 17. A positive height caps the whole cell and may fall one pixel short through rounding,
        // so 17 accepts 16 or 17.
        if (c.height < 0) {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height) << c.name;
        } else {
            EXPECT_LE(tm.tmHeight, c.height) << c.name;
            EXPECT_GE(tm.tmHeight, c.height - 1) << c.name;
            EXPECT_LT(tm.tmHeight - tm.tmInternalLeading, c.height) << c.name;
        }
        EXPECT_GT(tm.tmAveCharWidth, 0) << c.name;
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth) << c.name;
        EXPECT_EQ(tm.tmWeight, FW_NORMAL) << c.name;
        SIZE size {};
        ASSERT_TRUE(GetTextExtentPoint32(dc.hdc, "Hg", 2, &size));
        EXPECT_EQ(size.cy, tm.tmHeight) << c.name;
        // Drawn at the top, the ink stays inside the cell.
        ASSERT_TRUE(TextOut(dc.hdc, 0, 0, "\xC3\x89gjy|", 6));
        // The string holds five characters in six bytes, as the accented capital takes two. It
        // combines a tall accent with descenders to reach towards both ends of the cell.
        const QRect ink = InkBox(dc.image, kPaper);
        EXPECT_GE(ink.top(), 0) << c.name;
        // bottom() is the last inked row, so a strict fit would end at tmHeight - 1. The check
        // allows one row more.
        EXPECT_LT(ink.bottom(), tm.tmHeight + 1) << c.name;
    }
}

TEST(Text, ClassicBitmapFacesKeepTheirSmallestSizeOnDisplays)
{
    struct Case {
        const char* name;
        LONG height;
        const char* face;
        bool display;
        int minimum; // cell height at 96 dpi, 0 for none
    };
    const Case cases[] = {
        { "dialog font", 8, "MS Sans Serif", true, 13 },
        { "small character height", -6, "Helv", true, 13 },
        { "system", 10, "System", true, 16 },
        { "scalable face", 8, "DejaVu Sans", true, 0 },
        { "printer", 8, "MS Sans Serif", false, 0 },
    };
    for (const Case& c : cases) {
        QImage image(10, 10, QImage::Format_RGB32);
        // The minimum heights in the table hold for 96 dpi, so the image sets its own resolution
        // instead of taking the screen's: 3780 dots per metre times 0.0254 is about 96.
        image.setDotsPerMeterX(3780); // 96 dpi
        image.setDotsPerMeterY(3780);
        QPainter painter(&image);
        // Both kinds of context draw on the same image, so a different result for the same font
        // comes from the kind of context alone.
        HDC hdc = c.display ? tlv::win::detail::CreateSurfaceDC(&image, QRegion(image.rect()), nullptr)
                            : tlv::win::detail::CreatePainterDC(&image, &painter);
        HFONT font = MakeFont(c.height, c.face);
        HGDIOBJ old = SelectObject(hdc, font);
        TEXTMETRIC tm {};
        GetTextMetrics(hdc, &tm);
        if (c.minimum) {
            // One pixel of rounding is accepted below the minimum: for 13 the cell may be 12 or 13
            // high, although the dialog font row asked for 8.
            EXPECT_GE(tm.tmHeight, c.minimum - 1) << c.name;
            EXPECT_LE(tm.tmHeight, c.minimum) << c.name;
        } else {
            EXPECT_LE(tm.tmHeight, 9) << c.name; // the requested 8-pixel cell, within rounding
        }
        SelectObject(hdc, old);
        DeleteObject(font);
        // Each kind of context has its own destroy function, which must match the one that created
        // it.
        if (c.display)
            tlv::win::detail::DestroySurfaceDC(hdc);
        else
            tlv::win::detail::DestroyPainterDC(hdc);
    }
}

TEST(Text, MissingFacesFallBackBySansAndPitch)
{
    const QString sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const QString mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    struct Case {
        const char* face;
        BYTE pitchAndFamily;
        QString expected;
    };
    // "No Such Face" reaches the fixed font through its pitch flag, while "Courier" does so by
    // name with no pitch given. "DejaVu Serif" must come back as itself, which needs that font to
    // be installed.
    const Case cases[] = {
        { "MS Sans Serif", 0, sans },
        { "Helv", VARIABLE_PITCH | FF_SWISS, sans },
        { "", 0, sans },
        { "No Such Face", FIXED_PITCH, mono },
        { "Courier", 0, mono },
        { "DejaVu Serif", 0, QStringLiteral("DejaVu Serif") },
    };
    for (const Case& c : cases) {
        LOGFONT lf {};
        // The structure starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the face
        // name always ends in a NUL.
        std::strncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
        lf.lfPitchAndFamily = c.pitchAndFamily;
        EXPECT_EQ(tlv::win::detail::ResolveFamily(lf), c.expected) << c.face;
    }
}

TEST(Text, FixedPitchFontsHaveEqualWidths)
{
    struct Case {
        const char* name;
        HFONT font;
        bool fixed;
    };
    const Case cases[] = {
        { "ANSI_FIXED_FONT", static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT)), true },
        { "fixed request", MakeFont(-14, "Nowhere", FW_NORMAL, FIXED_PITCH | FF_MODERN), true },
        { "ANSI_VAR_FONT", static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT)), false },
    };
    ImageDC dc(10, 10);
    for (const Case& c : cases) {
        HGDIOBJ old = SelectObject(dc.hdc, c.font);
        INT widths[2] {};
        // "i" and "W" are normally among the narrowest and widest letters, so equal widths for the
        // two are a good sign of a fixed pitch.
        ASSERT_TRUE(GetCharWidth(dc.hdc, 'i', 'i', &widths[0]));
        ASSERT_TRUE(GetCharWidth(dc.hdc, 'W', 'W', &widths[1]));
        EXPECT_EQ(widths[0] == widths[1], c.fixed) << c.name;
        TEXTMETRIC tm {};
        GetTextMetrics(dc.hdc, &tm);
        // The pitch bit is set for variable-pitch fonts.
        EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, c.fixed) << c.name;
        if (c.fixed) {
            SIZE size {};
            GetTextExtentPoint32(dc.hdc, "iWiWi", 5, &size);
            // The extent of a mixed string must be a plain multiple of one width, so neither
            // kerning nor rounding may change the sum.
            EXPECT_EQ(size.cx, 5 * widths[0]) << c.name;
        }
        SelectObject(dc.hdc, old);
        DeleteObject(c.font);
    }
}

TEST(Text, AlignmentPlacesTheTextAroundThePoint)
{
    struct Case {
        const char* name;
        UINT align;
    };
    const Case cases[] = {
        { "left top", TA_LEFT | TA_TOP },
        { "right bottom", TA_RIGHT | TA_BOTTOM },
        { "center baseline", TA_CENTER | TA_BASELINE },
    };
    for (const Case& c : cases) {
        TextDC dc(200, 100, MakeFont(-20, "MS Sans Serif"));
        TEXTMETRIC tm {};
        GetTextMetrics(dc.hdc, &tm);
        SIZE size {};
        GetTextExtentPoint32(dc.hdc, "HHHH", 4, &size);
        SetTextAlign(dc.hdc, c.align);
        ASSERT_TRUE(TextOut(dc.hdc, 100, 50, "HHHH", 4)) << c.name;
        const QRect ink = InkBox(dc.image, kPaper);
        int left = 100;
        // TA_CENTER contains the bit of TA_RIGHT (6 and 2), so centring is tested first and
        // against its full value. A plain bit test would take right-aligned text for centred.
        if ((c.align & TA_CENTER) == TA_CENTER)
            left = 100 - size.cx / 2;
        else if (c.align & TA_RIGHT)
            left = 100 - size.cx;
        // With TA_TOP the point is the top of the cell, so the baseline lies one ascent below it.
        int baseline = 50 + tm.tmAscent;
        // TA_BASELINE likewise contains the bit of TA_BOTTOM (24 and 8). With TA_BOTTOM the cell
        // ends at the point, which puts the baseline one descent above it.
        if ((c.align & TA_BASELINE) == TA_BASELINE)
            baseline = 50;
        else if (c.align & TA_BOTTOM)
            baseline = 50 - tm.tmDescent;
        // "H" sits on the baseline and fills most of the advance.
        EXPECT_NEAR(ink.bottom(), baseline - 1, 1) << c.name;
        EXPECT_NEAR(ink.left(), left, 3) << c.name;
        EXPECT_NEAR(ink.right(), left + size.cx, 4) << c.name;
    }
}

TEST(Text, UpdateCpAdvancesTheCurrentPosition)
{
    TextDC dc(200, 40, MakeFont(-14, "MS Sans Serif"));
    SIZE size {};
    GetTextExtentPoint32(dc.hdc, "Abc", 3, &size);
    SetTextAlign(dc.hdc, TA_UPDATECP);
    // The start position is written straight into the context's state. Under TA_UPDATECP it
    // replaces the coordinates given to TextOut, so the text must start at 7 and not at 0.
    tlv::win::detail::LookupDC(dc.hdc)->state.currentPos = POINT { 7, 3 };
    ASSERT_TRUE(TextOut(dc.hdc, 0, 0, "Abc", 3));
    const POINT cp = tlv::win::detail::LookupDC(dc.hdc)->state.currentPos;
    EXPECT_EQ(cp.x, 7 + size.cx);
    EXPECT_EQ(cp.y, 3);
    EXPECT_GE(InkBox(dc.image, kPaper).left(), 7);
}

TEST(Text, CharacterSpacingPlacesEachCharacter)
{
    TextDC dc(200, 40, MakeFont(-14, "Courier"));
    const INT dx[] = { 30, 30, 30 };
    ASSERT_TRUE(ExtTextOut(dc.hdc, 0, 0, 0, nullptr, "iii", 3, dx));
    const QRect ink = InkBox(dc.image, kPaper);
    // The last "i" starts 60 pixels after the first.
    EXPECT_GE(ink.right(), 60);
    EXPECT_LT(ink.right(), 90);
}

TEST(DrawText, CalcRectMeasuresAndDrawsNothing)
{
    TextDC dc(200, 100, MakeFont(-14, "MS Sans Serif"));
    SIZE size {};
    GetTextExtentPoint32(dc.hdc, "Hello", 5, &size);
    RECT r { 10, 10, 10, 10 };
    // A length of -1 means that the text runs to its NUL. The rectangle starts with no size and is
    // filled in with the measured one.
    const int height = DrawText(dc.hdc, "Hello", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(height, size.cy);
    EXPECT_EQ(r.right - r.left, size.cx);
    EXPECT_EQ(r.bottom - r.top, size.cy);
    EXPECT_TRUE(InkBox(dc.image, kPaper).isEmpty());
    // Two lines measure twice the height.
    RECT two { 0, 0, 0, 0 };
    EXPECT_EQ(DrawText(dc.hdc, "Hello\nWorld", -1, &two, DT_CALCRECT), 2 * size.cy);
}

TEST(DrawText, AlignsInsideTheRectangle)
{
    struct Case {
        const char* name;
        UINT format;
    };
    const Case cases[] = {
        { "left", DT_LEFT | DT_SINGLELINE },
        { "center vcenter", DT_CENTER | DT_VCENTER | DT_SINGLELINE },
        { "right bottom", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE },
    };
    for (const Case& c : cases) {
        TextDC dc(200, 100, MakeFont(-16, "MS Sans Serif"));
        RECT r { 20, 10, 180, 90 };
        // DT_CALCRECT overwrites the rectangle it is given, so the measuring call works on a copy
        // and r keeps the full area for drawing.
        RECT measured = r;
        DrawText(dc.hdc, "Hello", -1, &measured, c.format | DT_CALCRECT);
        const int width = measured.right - measured.left;
        const int height = measured.bottom - measured.top;
        DrawText(dc.hdc, "Hello", -1, &r, c.format);
        const QRect ink = InkBox(dc.image, kPaper);
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        int left = r.left;
        int top = r.top;
        // The DT_ alignment flags are separate bits, so simple tests are enough here. For a text
        // 40 wide, centring between 20 and 180 gives (200 - 40) / 2 = 80.
        if (c.format & DT_CENTER)
            left = (r.left + r.right - width) / 2;
        else if (c.format & DT_RIGHT)
            left = r.right - width;
        if (c.format & DT_VCENTER)
            top = (r.top + r.bottom - height) / 2;
        else if (c.format & DT_BOTTOM)
            top = r.bottom - height;
        EXPECT_NEAR(ink.left(), left, 3) << c.name;
        EXPECT_NEAR(ink.right(), left + width, 4) << c.name;
        EXPECT_GE(ink.top(), top) << c.name;
        EXPECT_LE(ink.bottom(), top + height) << c.name;
    }
}

TEST(DrawText, PrefixesUnderlineUnlessNoPrefix)
{
    const auto draw = [](const char* text, UINT format) {
        TextDC dc(120, 40, MakeFont(-16, "MS Sans Serif"));
        RECT r { 0, 0, 120, 40 };
        DrawText(dc.hdc, text, -1, &r, format | DT_SINGLELINE);
        // The image belongs to the local context and goes away with it, so a deep copy is
        // returned.
        return dc.image.copy();
    };
    // "&&" is a single "&".
    EXPECT_EQ(draw("a&&b", 0), draw("a&b", DT_NOPREFIX));
    // "&F" draws "F" and an underline below the baseline, under the "F" only.
    const QImage plain = draw("File", DT_NOPREFIX);
    const QImage marked = draw("&File", 0);
    EXPECT_NE(plain, marked);
    const QRect plainInk = InkBox(plain, kPaper);
    // Collects the bounds of the pixels that differ between the two drawings. It starts as a null
    // rectangle, which adds nothing to the union.
    QRect extra;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != marked.pixel(x, y))
                extra |= QRect(x, y, 1, 1);
    // "F" is the first of four letters, so a mark under it alone has to end within the first third
    // of the word's ink.
    EXPECT_LE(extra.right(), plainInk.left() + plainInk.width() / 3);
    // "File" has no descenders, so its ink ends at the baseline. The lowest differing row may be
    // at most three rows above that.
    EXPECT_GT(extra.bottom(), plainInk.bottom() - 4);
    // With DT_NOPREFIX the "&" is drawn.
    EXPECT_NE(draw("&File", DT_NOPREFIX), plain);
}

TEST(DrawText, EndEllipsisKeepsTheTextInsideTheRectangle)
{
    TextDC dc(300, 30, MakeFont(-16, "MS Sans Serif"));
    RECT r { 0, 0, 60, 30 };
    const char* text = "A rather long piece of text";
    // DT_NOCLIP turns clipping off and the image is 300 wide, so an overrun would be visible. Only
    // shortening the text can keep the ink left of 60.
    DrawText(dc.hdc, text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LT(InkBox(dc.image, kPaper).right(), 60);
}

TEST(DrawText, WordBreakWrapsIntoLines)
{
    TextDC dc(300, 200, MakeFont(-16, "MS Sans Serif"));
    TEXTMETRIC tm {};
    GetTextMetrics(dc.hdc, &tm);
    RECT r { 0, 0, 80, 200 };
    const int height = DrawText(dc.hdc, "one two three four five six", -1, &r, DT_WORDBREAK);
    EXPECT_GT(height, tm.tmHeight);
    // The result is the total height of all lines, which must be a whole number of cells with no
    // extra gap between them: three lines of 18 give 54.
    EXPECT_EQ(height % tm.tmHeight, 0);
    EXPECT_LT(InkBox(dc.image, kPaper).right(), 80);
}
