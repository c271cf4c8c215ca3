// ChooseFont over QFontDialog, and the conversions between a screen LOGFONT and a toolkit font.
#include "win/FontDialog.h"

#include "win/CommDlgError.h"
#include "win/detail/DeviceContext_p.h"
#include "win/detail/FontChoice_p.h"
#include "win/detail/Font_p.h"
#include "win/detail/ToolkitDialog_p.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QGroupBox>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace tlv::win::detail {

QFont ScreenFontOf(const LOGFONT& lf)
{
    // The size the program's text in that font has on the screen (a cell height realised as
    // the screen realises it, small classic faces at their smallest readable size), in points.
    const QFont screen = ScreenRealisation(lf);
    QFont font(ResolveFamily(lf));
    font.setWeight(QFont::Weight(std::clamp(lf.lfWeight == 0 ? FW_NORMAL : int(lf.lfWeight), 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    const double dpi = PrimaryScreen().dpiY;
    font.setPointSizeF(std::max(1.0, screen.pixelSize() * 72.0 / dpi));
    // The toolkit's dialog picks its style by name; "Normal" is not a name every family has (some
    // say "Book" or "Regular"), so name the family's own style nearest the weight and slant.
    const QString family = font.family();
    QString best;
    int bestScore = INT_MAX;
    for (const QString& style : QFontDatabase::styles(family)) {
        // Oblique faces do not all report themselves as italic.
        const bool slanted = QFontDatabase::italic(family, style)
            || style.contains("Italic", Qt::CaseInsensitive)
            || style.contains("Oblique", Qt::CaseInsensitive);
        const int score = std::abs(QFontDatabase::weight(family, style) - font.weight())
            + (slanted != font.italic() ? 10000 : 0)
            + (style.contains("Condensed", Qt::CaseInsensitive) ? 1000 : 0);
        if (score < bestScore) {
            bestScore = score;
            best = style;
        }
    }
    if (!best.isEmpty())
        font.setStyleName(best);
    return font;
}

// Takes from base the fields a toolkit font has no counterpart for here, such as character set,
// quality and pitch.
LOGFONT LogFontOf(const QFont& font, const LOGFONT& base)
{
    LOGFONT lf = base;
    const double dpi = PrimaryScreen().dpiY;
    // pointSizeF is -1 for a font sized in pixels, hence the second path.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / dpi;
    // Negative marks a character height: 10 points at 96 dpi is 13.33, stored as -13.
    lf.lfHeight = -LONG(std::lround(points * dpi / 72.0));
    lf.lfWidth = 0;
    lf.lfWeight = LONG(font.weight());
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    // Limited to 31 bytes, so the zeroed array keeps a terminating NUL.
    const QByteArray face = font.family().toUtf8().left(LF_FACESIZE - 1);
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::memcpy(lf.lfFaceName, face.constData(), face.size());
    return lf;
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

BOOL ChooseFont(LPCHOOSEFONT lpcf)
{
    tlv::win::SetCommDlgExtendedError(0);
    if (!lpcf || lpcf->lStructSize != sizeof(CHOOSEFONT) || !lpcf->lpLogFont) {
        tlv::win::SetCommDlgExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    LOGFONT base = *lpcf->lpLogFont;
    if (!(lpcf->Flags & CF_INITTOLOGFONTSTRUCT)) {
        base = LOGFONT {};
        base.lfHeight = -13;
        base.lfWeight = FW_NORMAL;
    }
    QFontDialog dialog;
    dialog.setWindowTitle("Font");
    QFontDialog::FontDialogOptions options;
    if (lpcf->Flags & CF_FIXEDPITCHONLY)
        options |= QFontDialog::MonospacedFonts;
    if (lpcf->Flags & CF_SCALABLEONLY)
        options |= QFontDialog::ScalableFonts;
    // The layer's own form of the dialog, whose effects (underline, strikeout) can be left out
    // when the caller does not ask for them.
    options |= QFontDialog::DontUseNativeDialog;
    dialog.setOptions(options);
    if (!(lpcf->Flags & CF_EFFECTS)) {
        for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
            if (!group->findChildren<QCheckBox*>().isEmpty())
                group->hide();
        }
    }
    dialog.setCurrentFont(ScreenFontOf(base));
    if (!RunToolkitDialog(dialog, lpcf->hwndOwner, nullptr))
        return FALSE;
    QFont chosen = dialog.selectedFont();
    if (lpcf->Flags & CF_LIMITSIZE) {
        const double points = std::clamp(chosen.pointSizeF(), double(lpcf->nSizeMin), double(lpcf->nSizeMax));
        chosen.setPointSizeF(points);
    }
    LOGFONT out = LogFontOf(chosen, *lpcf->lpLogFont);
    if (!(lpcf->Flags & CF_EFFECTS)) {
        out.lfUnderline = lpcf->lpLogFont->lfUnderline;
        out.lfStrikeOut = lpcf->lpLogFont->lfStrikeOut;
    }
    *lpcf->lpLogFont = out;
    const double dpi = PrimaryScreen().dpiY;
    lpcf->iPointSize = int(std::lround(-out.lfHeight * 720.0 / dpi));
    lpcf->nFontType = WORD((out.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE)
        | (out.lfItalic ? ITALIC_FONTTYPE : 0) | SCREEN_FONTTYPE);
    return TRUE;
}
