// Arranging MDI children in the client's area: cascade, tile side by side or one above another, and
// minimized children in a row along the bottom.
#include "win/detail/Mdi_p.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace tlv::win::detail {
namespace {

// The shown sub-windows from the bottom of the stacking order to the top, minimized or not as asked.
std::vector<QMdiSubWindow*> Subs(MdiClient& c, bool minimized)
{
    std::vector<QMdiSubWindow*> out;
    if (!c.area)
        return out;
    for (QMdiSubWindow* sub : c.area->subWindowList(QMdiArea::StackingOrder))
        if (!sub->isHidden() && sub->isMinimized() == minimized)
            out.push_back(sub);
    return out;
}

// The area left for arranged windows: the viewport less the row of minimized ones.
QRect Room(MdiClient& c)
{
    QRect room = c.area->viewport()->rect();
    std::vector<QMdiSubWindow*> icons = Subs(c, true);
    if (!icons.empty())
        room.setBottom(room.bottom() - icons.front()->height());
    return room;
}

void Place(QMdiSubWindow* sub, const QRect& r)
{
    if (sub->isMaximized())
        sub->showNormal();
    sub->setGeometry(r);
}

} // namespace

void CascadeMdiChildren(MdiClient& c)
{
    std::vector<QMdiSubWindow*> subs = Subs(c, false);
    if (subs.empty())
        return;
    QRect room = Room(c);
    const int step
        = std::max(8, c.area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subs.front()) + 4);
    const int n = static_cast<int>(subs.size());
    const QSize size(std::max(room.width() - step * (n - 1), room.width() * 2 / 3),
        std::max(room.height() - step * (n - 1), room.height() * 2 / 3));
    // Offsets wrap round when the windows would run off the area.
    const int places = std::max(
        1, std::min((room.width() - size.width()) / step, (room.height() - size.height()) / step) + 1);
    for (int i = 0; i < n; ++i) {
        int k = i % places;
        Place(subs[static_cast<std::size_t>(i)], QRect(room.topLeft() + QPoint(k * step, k * step), size));
        subs[static_cast<std::size_t>(i)]->raise();
    }
}

void TileMdiChildren(MdiClient& c, UINT how)
{
    std::vector<QMdiSubWindow*> subs = Subs(c, false);
    if (how & MDITILE_SKIPDISABLED)
        std::erase_if(subs, [](QMdiSubWindow* s) { return !s->widget() || !s->widget()->isEnabled(); });
    if (subs.empty())
        return;
    std::reverse(subs.begin(), subs.end()); // the topmost (active) child takes the first place
    QRect room = Room(c);
    const int n = static_cast<int>(subs.size());
    // Up to three windows share one row or column; more make a grid with that many lines.
    const int lines = n <= 3 ? 1 : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const bool rows = how & MDITILE_HORIZONTAL; // horizontal: windows one above another in each line
    int placed = 0;
    for (int line = 0; line < lines; ++line) {
        int inLine = (n - placed) / (lines - line);
        for (int j = 0; j < inLine; ++j) {
            QRect r;
            if (rows) {
                int x0 = room.left() + room.width() * line / lines,
                    x1 = room.left() + room.width() * (line + 1) / lines;
                int y0 = room.top() + room.height() * j / inLine,
                    y1 = room.top() + room.height() * (j + 1) / inLine;
                r = QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
            } else {
                int y0 = room.top() + room.height() * line / lines,
                    y1 = room.top() + room.height() * (line + 1) / lines;
                int x0 = room.left() + room.width() * j / inLine,
                    x1 = room.left() + room.width() * (j + 1) / inLine;
                r = QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
            }
            Place(subs[static_cast<std::size_t>(placed++)], r);
        }
    }
}

void ArrangeMdiIcons(MdiClient& c)
{
    if (!c.area)
        return;
    QRect room = c.area->viewport()->rect();
    int x = room.left();
    int y = room.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* sub : Subs(c, true)) {
        QSize size = sub->size();
        if (x > room.left() && x + size.width() > room.right() + 1) {
            x = room.left();
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, size.height());
        sub->move(x, y - size.height());
        x += size.width();
    }
}

} // namespace tlv::win::detail
