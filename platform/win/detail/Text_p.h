// The text drawing shared by ExtTextOut and DrawText: one line of text at a device position, with the
// DC's colours and background mode, and an optional underlined character.
#pragma once

#include "win/detail/DeviceContext_p.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

namespace tlv::win::detail {

// A piece of text drawn as a unit: one character with any combining marks after it.
struct Cluster {
    int start = 0; // in UTF-16 units of the line's text
    int length = 0;
    double advance = 0; // device pixels
};

// Whole-pixel advances per cluster, so that extents add up to the character widths as they do on
// classic displays.
std::vector<Cluster> Layout(const QFontMetricsF& fm, const QString& text);
double LayoutWidth(const std::vector<Cluster>& clusters);

struct TextLine {
    QString text;
    QPointF origin; // device position of the left end of the baseline
    std::vector<Cluster> clusters; // from Layout, or with the caller's advances
    int underline = -1; // index in text of a character to underline
};

// Draws the line on painter (already clipped by the caller). In OPAQUE mode the line's cell is filled
// with the background colour first. Returns the device width of the line.
double DrawTextLine(DeviceContext& dc, QPainter& painter, const QFont& font, const TextLine& line);

// Converts between device pixels and logical units along an axis, unsigned.
int DeviceToLogicalX(const DeviceContext& dc, double pixels);
int DeviceToLogicalY(const DeviceContext& dc, double pixels);

} // namespace tlv::win::detail
