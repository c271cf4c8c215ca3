// The application-wide cursor of SetOverrideCursor, over the toolkit's override cursor.
#include "win/OverrideCursor.h"

#include "win/detail/Cursor_p.h"

#include <QGuiApplication>

namespace {

HCURSOR g_hcurOverride = nullptr;

} // namespace

namespace tlv::win {

HCURSOR SetOverrideCursor(HCURSOR hCursor)
{
    HCURSOR old = g_hcurOverride;
    const QCursor* cursor = detail::ToQCursor(hCursor);
    if (old && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    g_hcurOverride = cursor ? hCursor : nullptr;
    if (cursor)
        QGuiApplication::setOverrideCursor(*cursor);
    return old;
}

HCURSOR GetOverrideCursor()
{
    return g_hcurOverride;
}

} // namespace tlv::win
