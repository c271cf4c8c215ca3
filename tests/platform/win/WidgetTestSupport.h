// Helpers of the tests that look at a test window's toolkit widget: the widget itself, its pixels
// as the toolkit shows them, and a COLORREF as a pixel value to compare them with.
#pragma once

#include "win/Win32.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QImage>
#include <QWidget>

// The window's own toolkit widget (frame included), or NULL for a handle that is no window.
inline QWidget* WidgetOf(HWND h)
{
    auto* w = tlv::win::detail::Lookup(h);
    return w ? static_cast<QWidget*>(w->widget.data()) : nullptr;
}

// The widget's pixels as the toolkit shows them, in client coordinates for a window without frame.
inline QImage Grab(HWND h)
{
    return WidgetOf(h)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
