// DrawText: lines of text laid out in a rectangle, with mnemonic prefixes, word breaks and ellipsis.
#include "win/DrawText.h"

#include "win/detail/Color_p.h"
#include "win/detail/Font_p.h"
#include "win/detail/Text_p.h"

#include <QFontMetricsF>
#include <QStringList>
#include <cmath>
#include <cstring>

using namespace tlv::win::detail;

namespace {

// Turns a byte string into laid-out lines and either measures or paints them. The text is first
// split into raw lines, wrapped to the box when asked, then stripped of its & prefixes and
// shortened with dots; the results are kept as Line records. Layout works in device pixels, and
// the measured rectangle and the return value are converted back to logical units. A Line's
// underline is an index into its stripped text, or -1 for none.
struct Line {
    QString text;
    int underline = -1;
};

// Removes the & prefixes of a line: "&&" stands for "&", "&x" marks x for underlining.
Line StripPrefix(const QString& raw)
{
    // "Save &As" becomes "Save As" with underline 5, and "a&&b" becomes "a&b" with none. When
    // several characters are marked, the last one wins.
    Line line;
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('&') && i + 1 < raw.size()) {
            ++i;
            // Taken before the character is appended, so the index is the place it will have in
            // the stripped text.
            if (raw[i] != QLatin1Char('&'))
                line.underline = int(line.text.size());
        } else if (raw[i] == QLatin1Char('&')) {
            // A lone & at the very end has nothing to mark and is dropped.
            continue;
        }
        line.text += raw[i];
    }
    return line;
}

QString ExpandTabs(const QString& text)
{
    QString out;
    for (QChar ch : text) {
        // Pads to the next multiple of 8: after 3 characters a tab becomes 5 spaces, after 8 it
        // becomes 8.
        if (ch == QLatin1Char('\t'))
            out += QString(8 - out.size() % 8, QLatin1Char(' '));
        else
            out += ch;
    }
    return out;
}

// Greedy word wrap of one paragraph to width device pixels; a word wider than the line stays whole.
QStringList Wrap(const QString& paragraph, const QFontMetricsF& fm, double width)
{
    QStringList lines;
    QString current;
    // The split keeps empty pieces, so double blanks inside a line survive, while the blank at a
    // break is dropped. An empty paragraph still yields one empty line.
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
        const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (!current.isEmpty() && LayoutWidth(Layout(fm, candidate)) > width) {
            lines << current;
            current = word;
        } else {
            current = candidate;
        }
    }
    lines << current;
    return lines;
}

// Shortens text with a trailing "..." until it fits width device pixels.
QString Elide(const QString& text, const QFontMetricsF& fm, double width)
{
    if (LayoutWidth(Layout(fm, text)) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString kept = text;
    // Stops at the empty string, so the dots come back even when they alone are too wide.
    while (!kept.isEmpty() && LayoutWidth(Layout(fm, kept + dots)) > width)
        kept.chop(1);
    return kept + dots;
}

} // namespace

int DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !lprc || (!lpchText && cchText != 0))
        return 0;
    const int bytes = cchText < 0 ? int(std::strlen(lpchText)) : cchText;
    QString text = QString::fromUtf8(lpchText, bytes);
    if (format & DT_EXPANDTABS)
        text = ExpandTabs(text);

    const QFont font = DeviceFont(*dc);
    const QFontMetricsF fm(font, dc->PaintDevice());
    const QFontMetrics cell = DeviceMetrics(*dc, font);
    const QRect box = dc->ToDeviceRect(*lprc);
    // With ascent 12, descent 3 and leading 2 a line is 15 pixels high, or 17 with
    // DT_EXTERNALLEADING. Negative leading counts as 0.
    const double lineHeight
        = cell.ascent() + cell.descent() + ((format & DT_EXTERNALLEADING) ? std::max(0, cell.leading()) : 0);

    QStringList raw;
    if (format & DT_SINGLELINE) {
        text.remove(QLatin1Char('\r'));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        raw << text;
    } else {
        text.remove(QLatin1Char('\r'));
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            if (format & DT_WORDBREAK)
                raw << Wrap(paragraph, fm, box.width());
            else
                raw << paragraph;
        }
    }
    std::vector<Line> lines;
    for (const QString& r : raw) {
        Line line = (format & DT_NOPREFIX) ? Line { r, -1 } : StripPrefix(r);
        if (format & DT_END_ELLIPSIS) {
            const QString elided = Elide(line.text, fm, box.width());
            if (elided != line.text) {
                line.text = elided;
                // The marked character was cut off with the tail: "Filename" with underline 4
                // shortened to "File..." has only indexes 0 to 3 left of its own text.
                if (line.underline >= int(elided.size()) - 3)
                    line.underline = -1;
            }
        }
        lines.push_back(line);
    }

    double widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, LayoutWidth(Layout(fm, line.text)));
    const double height = lineHeight * double(lines.size());

    if (format & DT_CALCRECT) {
        const int logicalWidth = DeviceToLogicalX(*dc, std::ceil(widest));
        const int logicalHeight = DeviceToLogicalY(*dc, height);
        // Under a negative scale the extent is subtracted, as logical coordinates then run against
        // the device's.
        lprc->right = lprc->left + (dc->ScaleX() < 0 ? -logicalWidth : logicalWidth);
        lprc->bottom = lprc->top + (dc->ScaleY() < 0 ? -logicalHeight : logicalHeight);
        return logicalHeight;
    }

    double top = box.top();
    const bool single = format & DT_SINGLELINE;
    // A box of 20 and a line of 13 give an offset of 3. A line taller than the box gets a negative
    // offset and sticks out at both ends.
    if (single && (format & DT_VCENTER))
        top = box.top() + std::floor((box.height() - lineHeight) / 2);
    else if (single && (format & DT_BOTTOM))
        top = box.top() + box.height() - lineHeight;

    DeviceContext::PaintScope painter(*dc);
    if (!painter.IsActive())
        return 0;
    if (!(format & DT_NOCLIP))
        painter->setClipRect(box, Qt::IntersectClip);
    for (size_t i = 0; i < lines.size(); ++i) {
        TextLine line;
        line.text = lines[i].text;
        line.clusters = Layout(fm, line.text);
        const double width = LayoutWidth(line.clusters);
        double left = box.left();
        if (format & DT_CENTER)
            left = box.left() + std::floor((box.width() - width) / 2);
        else if (format & DT_RIGHT)
            left = box.left() + box.width() - width;
        line.underline = lines[i].underline;
        // The origin lies on the baseline, hence the ascent.
        line.origin = QPointF(std::round(left), top + lineHeight * double(i) + cell.ascent());
        DrawTextLine(*dc, *painter, font, line);
    }
    const double bottom = top + height - box.top();
    return DeviceToLogicalY(*dc, (single && (format & (DT_VCENTER | DT_BOTTOM))) ? bottom : height);
}
