// System metrics from the toolkit: the primary screen, the style's scroll bar and title bar
// sizes and the platform's drag and double-click settings; fixed classic values elsewhere.
#include "win/Metrics.h"

#include "win/detail/ScrollBar_p.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>

// Looks up the screen, the style and the caption height on every call and picks the answer by
// index, so a change of screen or style shows at the next call. Nothing is cached here, and
// without a screen a size of 1024 by 768 stands in. The caption height is never below 18 and also
// feeds the full-screen height, the minimum height and the title bar button sizes.
int GetSystemMetrics(int nIndex)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect all = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QRect avail = screen ? screen->availableGeometry() : all;
    QStyle* style = QApplication::style();
    auto metric
        = [style](QStyle::PixelMetric m, int fallback) { return style ? style->pixelMetric(m) : fallback; };
    int caption = std::max(metric(QStyle::PM_TitleBarHeight, 18), 18);
    switch (nIndex) {
    case SM_CXSCREEN:
        return all.width();
    case SM_CYSCREEN:
        return all.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        // One extent answers for bar width, arrow and thumb sizes alike.
        return tlv::win::detail::ScrollBarExtent();
    case SM_CYCAPTION:
        return caption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CYMENU:
        // A font 16 pixels high gives a menu bar of 24.
        return QFontMetrics(QApplication::font()).height() + 8;
    case SM_CXFULLSCREEN:
        return avail.width();
    case SM_CYFULLSCREEN:
        // With 1040 available and a caption of 24 this is 1016.
        return avail.height() - caption;
    case SM_CXMAXIMIZED:
        // Larger than the available area by twice the 4 reported for SM_CXFRAME.
        return avail.width() + 8;
    case SM_CYMAXIMIZED:
        return avail.height() + 8;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return caption + 8;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return caption;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return QGuiApplication::styleHints()->startDragDistance();
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_SWAPBUTTON:
        return 0;
    // An unknown index cannot be told from a metric that is really 0.
    default:
        return 0;
    }
}
