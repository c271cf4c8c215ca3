// Cursor objects behind HCURSOR and the entry points the resource layer and input use. Private.
#pragma once

#include "win/Types.h"

#include <QCursor>

class QImage;
class QWidget;

namespace tlv::win::detail {

// The standard cursor for an IDC_ id; NULL for an unknown one.
HCURSOR LoadStandardCursor(LPCSTR id);
// A cursor made from an image (transparent where the cursor shows through) with its hot spot;
// the caller owns it and frees it with DestroyCursor.
HCURSOR CreateCursorFromImage(const QImage& image, QPoint hotSpot);
const QCursor* ToQCursor(HCURSOR cursor);
// The widget under the pointer, whose shape SetCursor changes.
void SetCursorWidget(QWidget* widget);
// Clamps a screen position into the ClipCursor rectangle; false when it was inside.
bool ClampToClipCursor(QPoint& screenPos);

} // namespace tlv::win::detail
