// Conversions between the layer's COLORREF (0x00BBGGRR) and the toolkit's colour types.
#pragma once

#include "win/Types.h"

#include <QColor>
#include <QRgb>

namespace tlv::win::detail {

inline QRgb ToRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline COLORREF FromRgb(QRgb c)
{
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

inline COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace tlv::win::detail
