// The font dialog's conversions between a LOGFONT in screen units and the toolkit's font. Private.
#pragma once

#include "win/Font.h"

#include <QFont>

namespace tlv::win::detail {

// The toolkit font a LOGFONT asks for on the screen (a negative height is the character height in
// screen pixels, a positive one the cell height).
QFont ScreenFontOf(const LOGFONT& lf);
// The LOGFONT of a toolkit font on the screen: negative character height in screen pixels, weight,
// italic, underline, strike-out and face; the other fields as in base.
LOGFONT LogFontOf(const QFont& font, const LOGFONT& base);

} // namespace tlv::win::detail
