// Logical fonts: font objects from LOGFONT and their realisation as toolkit fonts on a DC.
#include "win/Font.h"

#include "win/detail/Font_p.h"
#include "win/detail/GdiObject_p.h"

#include <QFontDatabase>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace tlv::win::detail {

namespace {

// Turns a LOGFONT into a toolkit font in two stages. Creation only stores the request in a
// registered font object; no family or size is chosen yet. When a DC needs the font, DeviceFont
// realises it for that DC's scale and resolution and keeps the result in the font object, so
// repeated use on a matching DC costs only a comparison. Realising picks a family (the requested
// face if installed, else a substitute of the same kind), then the em size, then the horizontal
// stretch, each step measuring the font as the earlier ones left it.
enum class FaceKind { Sans, Serif, Mono };

// Face names of classic systems that this one usually lacks, by the kind of face they stand for.
struct KnownFace {
    const char* name;
    FaceKind kind;
};
// KindOf lowercases the requested face and compares whole names, so entries must be in lower case,
// and "courier" does not cover "courier new".
const KnownFace kKnownFaces[] = {
    { "courier", FaceKind::Mono },
    { "courier new", FaceKind::Mono },
    { "terminal", FaceKind::Mono },
    { "fixedsys", FaceKind::Mono },
    { "lucida console", FaceKind::Mono },
    { "tms rmn", FaceKind::Serif },
    { "times new roman", FaceKind::Serif },
    { "ms serif", FaceKind::Serif },
    { "roman", FaceKind::Serif },
};

// Classic bitmap faces and the cell height of their smallest size at 96 pixels per inch. On a display
// those faces never drew smaller, so programs ask for "MS Sans Serif" 8 and expect it readable.
struct RasterFace {
    const char* name;
    int minimumCell;
};
// "courier new" is absent here though it is a known face above, so it may shrink to any size.
const RasterFace kRasterFaces[] = {
    { "ms sans serif", 13 },
    { "helv", 13 },
    { "ms serif", 13 },
    { "tms rmn", 13 },
    { "courier", 13 },
    { "system", 16 },
};

// 0 means the face has no minimum, and Realise then leaves the size alone.
int MinimumCell(const QString& face)
{
    const QString lower = face.toLower();
    for (const RasterFace& raster : kRasterFaces) {
        if (lower == QLatin1String(raster.name))
            return raster.minimumCell;
    }
    return 0;
}

// A listed name outweighs the pitch and family bits: "Courier" with FF_ROMAN is still Mono. For
// other names fixed pitch is tested first, so FIXED_PITCH with FF_ROMAN gives Mono too.
FaceKind KindOf(const LOGFONT& lf, const QString& face)
{
    const QString lower = face.toLower();
    for (const KnownFace& known : kKnownFaces) {
        if (lower == QLatin1String(known.name))
            return known.kind;
    }
    const int pitch = lf.lfPitchAndFamily & 0x03;
    const int family = lf.lfPitchAndFamily & 0xF0;
    if (pitch == FIXED_PITCH || family == FF_MODERN)
        return FaceKind::Mono;
    if (family == FF_ROMAN)
        return FaceKind::Serif;
    return FaceKind::Sans;
}

QString FallbackFamily(FaceKind kind)
{
    switch (kind) {
    case FaceKind::Mono:
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    case FaceKind::Serif: {
        QFont serif;
        serif.setStyleHint(QFont::Serif);
        return serif.defaultFamily();
    }
    case FaceKind::Sans:
        break;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// Cell height (ascent plus descent) of a font at an em size in pixels.
int CellHeight(QFont font, int em, QPaintDevice* device)
{
    font.setPixelSize(std::max(1, em));
    const QFontMetrics fm = device ? QFontMetrics(font, device) : QFontMetrics(font);
    return fm.ascent() + fm.descent();
}

// The largest em size whose cell fits the requested cell height.
int EmForCell(const QFont& font, int cell, QPaintDevice* device)
{
    const int reference = CellHeight(font, cell, device);
    // Assumes height grows in proportion to em. For a cell of 16 whose em of 16 measures 19, the
    // first guess is 256 / 19, rounded to 13.
    int em = std::max(1, int(std::lround(double(cell) * cell / std::max(1, reference))));
    // Heights are whole pixels, so the guess can be off either way; the two loops step to the
    // exact limit. An em of 1 is the floor even if its cell is still too tall.
    while (em > 1 && CellHeight(font, em, device) > cell)
        --em;
    while (CellHeight(font, em + 1, device) <= cell)
        ++em;
    return em;
}

// Reads lfFaceName up to its terminator, so the caller must pass a terminated name. A displayDpi
// of 0 switches off the minimum size of the bitmap faces.
QFont Realise(const LOGFONT& lf, double scaleX, double scaleY, QPaintDevice* device, int displayDpi)
{
    QFont font(ResolveFamily(lf));
    const FaceKind kind = KindOf(lf, QString::fromUtf8(lf.lfFaceName));
    if (kind == FaceKind::Mono) {
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    } else if (kind == FaceKind::Serif) {
        font.setStyleHint(QFont::Serif);
    }
    // Weight 0 means "don't care" and becomes normal; the clamp keeps other values in the range
    // the toolkit accepts.
    font.setWeight(QFont::Weight(std::clamp(lf.lfWeight == 0 ? FW_NORMAL : int(lf.lfWeight), 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // Text is laid out glyph by glyph, so that extents add up to the character widths.
    font.setKerning(false);
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);

    // A zero height asks for a default size: the cell of the system font.
    const LONG height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    // The sign of the height only selects its meaning: -12 at scale 1 is an em of 12 pixels, while
    // 12 is a whole cell of 12 pixels and gives a smaller em for fonts whose cell exceeds their
    // em.
    const int pixels = std::max(1, int(std::lround(std::abs(height) * scaleY)));
    int em = height < 0 ? pixels : EmForCell(font, pixels, device);
    if (displayDpi > 0) {
        // The table is for 96 pixels per inch: 13 becomes 20 at 144 (19.5 rounded up).
        const int minimum
            = int(std::lround(MinimumCell(QString::fromUtf8(lf.lfFaceName)) * displayDpi / 96.0));
        if (minimum > 0 && CellHeight(font, em, device) < minimum)
            em = EmForCell(font, minimum, device);
    }
    font.setPixelSize(em);

    // Must follow setPixelSize, since the average width is measured at the final size. A wanted
    // width of 9 against an average of 6 gives a stretch of 150 percent; a width of 0 keeps the
    // natural proportions.
    if (lf.lfWidth > 0) {
        const QFontMetrics fm = device ? QFontMetrics(font, device) : QFontMetrics(font);
        const double wanted = lf.lfWidth * scaleX;
        if (fm.averageCharWidth() > 0)
            font.setStretch(std::clamp(int(std::lround(100.0 * wanted / fm.averageCharWidth())), 1, 4000));
    }
    return font;
}

} // namespace

QString ResolveFamily(const LOGFONT& lf)
{
    // Remembers misses as well as hits, so a face installed while the program runs is not noticed
    // once it has been looked up.
    static std::map<QString, bool> known;
    const QString face = QString::fromUtf8(lf.lfFaceName, int(strnlen(lf.lfFaceName, LF_FACESIZE))).trimmed();
    if (!face.isEmpty()) {
        auto it = known.find(face);
        if (it == known.end())
            it = known.emplace(face, QFontDatabase::hasFamily(face)).first;
        if (it->second)
            return face;
    }
    return FallbackFamily(KindOf(lf, face));
}

// Uses one pixel per logical unit and screen metrics, and realises afresh on each call.
QFont ScreenRealisation(const LOGFONT& lf)
{
    return Realise(lf, 1.0, 1.0, nullptr, PrimaryScreen().dpiY);
}

QFont DeviceFont(DeviceContext& dc)
{
    auto* font = dc.state.font.As<FontObject>();
    if (!font)
        return QFont();
    const double scaleX = dc.LengthToDeviceX(1);
    const double scaleY = dc.LengthToDeviceY(1);
    // The sign keeps painter targets apart from displays of equal resolution: 96 and -96 differ,
    // so a font raised to its display minimum is not reused on a painter, where no minimum
    // applies.
    const int key = dc.TargetKind() == DeviceContext::Target::Painter ? -dc.DpiY() : dc.DpiY();
    // The object holds one realisation only, so using a font alternately on DCs of different scale
    // realises it again at each switch.
    if (font->realisedScaleX != scaleX || font->realisedScaleY != scaleY || font->realisedDpi != key) {
        const bool display = dc.TargetKind() != DeviceContext::Target::Painter;
        font->realised = Realise(font->font, scaleX, scaleY, dc.PaintDevice(), display ? dc.DpiY() : 0);
        font->realisedScaleX = scaleX;
        font->realisedScaleY = scaleY;
        font->realisedDpi = key;
    }
    return font->realised;
}

QFontMetrics DeviceMetrics(DeviceContext& dc, const QFont& font)
{
    QPaintDevice* device = dc.PaintDevice();
    return device ? QFontMetrics(font, device) : QFontMetrics(font);
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

HFONT CreateFontIndirect(const LOGFONT* lplf)
{
    if (!lplf)
        return nullptr;
    auto font = std::make_unique<FontObject>();
    font->font = *lplf;
    // Realise depends on this terminator; a name that fills the whole array loses its last
    // character.
    font->font.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(RegisterObject(std::move(font)));
}

HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
    DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
    DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
    LOGFONT lf {};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // Compared with 0 before narrowing, because a cast alone would turn a flag such as 0x100 into
    // 0.
    lf.lfItalic = BYTE(bItalic != 0);
    lf.lfUnderline = BYTE(bUnderline != 0);
    lf.lfStrikeOut = BYTE(bStrikeOut != 0);
    lf.lfCharSet = BYTE(iCharSet);
    lf.lfOutPrecision = BYTE(iOutPrecision);
    lf.lfClipPrecision = BYTE(iClipPrecision);
    lf.lfQuality = BYTE(iQuality);
    lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
    // The zeroed structure supplies the terminator that strncpy omits for long names. Without a
    // name the face stays empty, and pitch and family alone choose the font.
    if (pszFaceName)
        std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}
