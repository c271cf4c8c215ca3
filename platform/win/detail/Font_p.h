// Logical fonts realised on a DC: the toolkit font with sizes in the DC's device pixels, and its
// metrics on the DC's device.
#pragma once

#include "win/Font.h"
#include "win/detail/DeviceContext_p.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace tlv::win::detail {

// The family a face name resolves to: the face when the system has it, else the system's monospace,
// serif or sans face by the requested pitch and family (and a few well-known face names).
QString ResolveFamily(const LOGFONT& lf);

// lf as a screen DC in MM_TEXT realises it: the size text of that font has on the display.
QFont ScreenRealisation(const LOGFONT& lf);

// The font selected into dc, sized for dc's mapping and device.
QFont DeviceFont(DeviceContext& dc);

// Metrics of a device font on dc's device.
QFontMetrics DeviceMetrics(DeviceContext& dc, const QFont& font);

} // namespace tlv::win::detail
