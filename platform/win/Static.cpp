// The "Static" class: a toolkit widget paints labels (aligned, wrapped, with the mnemonic of the
// '&' underlined), rectangles, frames, etched rules and bitmaps in the colours the parent chooses
// through WM_CTLCOLORSTATIC. Frames take no pixels inside, so what they surround shows through.
#include "win/Static.h"

#include "win/DialogCodes.h"
#include "win/MessageQueue.h"
#include "win/Styles.h"
#include "win/SysColor.h"
#include "win/Window.h"
#include "win/detail/Color_p.h"
#include "win/detail/Control_p.h"
#include "win/detail/GdiObject_p.h"
#include "win/detail/StandardClasses_p.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace tlv::win::detail {
namespace {

// Runs the "Static" control as a window procedure and a widget joined by the window handle.
// StaticProc keeps the font and picture handles per window and asks for a repaint when something
// visible changes; paintEvent then looks the window up again and draws from its current style,
// text and state. The low five bits of the style choose one drawing case, and other bits adjust
// it. Handles from the program are stored here but not deleted. For frame types, a resize also
// masks the host widget down to its border.
struct StaticState {
    HFONT font = nullptr;
    HANDLE image = nullptr; // SS_BITMAP: an HBITMAP; SS_ICON: the icon handle, kept only
};

constexpr auto States = &StateTable<StaticState>::Instance;

// The type is a number, not a set of flags, so callers compare it whole. Style 0x0281 gives 1,
// SS_CENTER, with the SS_NOPREFIX and SS_CENTERIMAGE bits removed.
DWORD TypeOf(const Window& w)
{
    return w.style & SS_TYPEMASK;
}

bool IsText(DWORD type)
{
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE
        || type == SS_LEFTNOWORDWRAP;
}

// The types whose inside resizeEvent cuts out of the host's mask.
bool IsHollow(DWORD type)
{
    return type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME || type == SS_ETCHEDFRAME;
}

QColor SysColor(int index)
{
    return ToQColor(GetSysColor(index));
}

// The colour of the black, grey and white rectangles and frames.
QColor ShapeColor(DWORD type)
{
    switch (type) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME:
        return SysColor(COLOR_WINDOWFRAME);
    case SS_GRAYRECT:
    case SS_GRAYFRAME:
        return SysColor(COLOR_BTNSHADOW);
    default:
        return SysColor(COLOR_BTNHIGHLIGHT);
    }
}

// Two outlines set one pixel apart. drawRect covers one pixel more than the rectangle's width, so
// in an area 10 wide the shadow spans columns 0 to 8 and the highlight 1 to 9.
void DrawEtched(QPainter& p, const QRect& r)
{
    p.setPen(SysColor(COLOR_BTNSHADOW));
    p.drawRect(r.adjusted(0, 0, -2, -2));
    p.setPen(SysColor(COLOR_BTNHIGHLIGHT));
    p.drawRect(r.adjusted(1, 1, -1, -1));
}

// The highlight is drawn last and takes the two corners it shares with the shadow, top right and
// bottom left.
void DrawSunken(QPainter& p, const QRect& r)
{
    p.setPen(SysColor(COLOR_BTNSHADOW));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(SysColor(COLOR_BTNHIGHLIGHT));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

class StaticWidget : public QWidget {
public:
    StaticWidget(HWND hwnd, QWidget* host)
        : QWidget(host)
        , hwnd_(hwnd)
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    HWND hwnd_;
};

// text shortened to width: at its end (SS_ENDELLIPSIS), after its last whole word that fits
// (SS_WORDELLIPSIS), or in the middle keeping the last part of a path (SS_PATHELLIPSIS).
QString Elided(const QString& text, DWORD ellipsis, const QFontMetrics& fm, int width)
{
    if (fm.horizontalAdvance(text) <= width)
        return text;
    if (ellipsis == SS_PATHELLIPSIS) {
        // The tail keeps its separator: in "/home/ab/file.txt" sep is 8, the tail is "/file.txt",
        // and only "/home/ab" is shortened to the width left over. Without a separator past the
        // first character, or with a tail too wide, the text loses its beginning instead.
        const qsizetype sep = std::max(text.lastIndexOf('/'), text.lastIndexOf('\\'));
        if (sep > 0) {
            const QString tail = text.mid(sep);
            const int tailWidth = fm.horizontalAdvance(tail);
            if (tailWidth < width)
                return fm.elidedText(text.left(sep), Qt::ElideRight, width - tailWidth) + tail;
        }
        return fm.elidedText(text, Qt::ElideLeft, width);
    }
    QString shortened = fm.elidedText(text, Qt::ElideRight, width);
    if (ellipsis == SS_WORDELLIPSIS) {
        const QString ellipsisText = shortened.right(1);
        QString kept = shortened.left(shortened.size() - 1);
        const qsizetype space = kept.lastIndexOf(' ');
        // Drops a word cut in the middle. "Save all files" cut to "Save all fi" has its last space
        // at 8 and continues with 'l', so "Save all" is kept; cut to "Save all" it continues with
        // a space and stays whole. A single long word has no space and stays cut.
        if (space > 0 && space < kept.size() - 1 && !text.at(kept.size()).isSpace())
            kept = kept.left(space);
        shortened = kept.trimmed() + ellipsisText;
    }
    return shortened;
}

void StaticWidget::paintEvent(QPaintEvent*)
{
    Window* w = Lookup(hwnd_);
    if (!w)
        return;
    StaticState& s = States().Of(hwnd_);
    const DWORD type = TypeOf(*w);
    QPainter p(this);
    const QRect r = rect();
    switch (type) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        p.fillRect(r, ShapeColor(type));
        break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        p.setPen(ShapeColor(type));
        // drawRect paints its right and bottom edges one pixel further out, so a width of 20 is
        // passed as 19 to cover columns 0 to 19.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    case SS_ETCHEDFRAME:
        DrawEtched(p, r);
        break;
    case SS_ETCHEDHORZ:
        p.fillRect(r, ParentColors(hwnd_, WM_CTLCOLORSTATIC).background);
        p.setPen(SysColor(COLOR_BTNSHADOW));
        p.drawLine(0, 0, r.width() - 1, 0);
        p.setPen(SysColor(COLOR_BTNHIGHLIGHT));
        p.drawLine(0, 1, r.width() - 1, 1);
        break;
    case SS_ETCHEDVERT:
        p.fillRect(r, ParentColors(hwnd_, WM_CTLCOLORSTATIC).background);
        p.setPen(SysColor(COLOR_BTNSHADOW));
        p.drawLine(0, 0, 0, r.height() - 1);
        p.setPen(SysColor(COLOR_BTNHIGHLIGHT));
        p.drawLine(1, 0, 1, r.height() - 1);
        break;
    case SS_BITMAP: {
        p.fillRect(r, ParentColors(hwnd_, WM_CTLCOLORSTATIC).background);
        if (auto* bitmap = LookupAs<BitmapObject>(static_cast<HGDIOBJ>(static_cast<HBITMAP>(s.image)))) {
            QImage image = bitmap->image;
            // Centred by the middle pixels: an area 100 wide has its centre at 49 and an image 20
            // wide at 9, so drawing starts at 40. A larger image starts at a negative position and
            // is cut on both sides.
            QPoint at = (w->style & SS_CENTERIMAGE) ? r.center() - image.rect().center() : QPoint(0, 0);
            p.drawImage(at, image);
        }
        break;
    }
    default:
        // A type with neither a case above nor text, such as SS_ICON, draws nothing here.
        if (IsText(type)) {
            ControlColors colors = ParentColors(hwnd_, WM_CTLCOLORSTATIC);
            p.fillRect(r, colors.background);
            int flags = Qt::AlignTop;
            flags |= type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
            // SS_SIMPLE and SS_LEFTNOWORDWRAP stay left-aligned and unwrapped.
            if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)
                flags |= Qt::TextWordWrap;
            if (!(w->style & SS_NOPREFIX))
                flags |= Qt::TextShowMnemonic;
            if (w->style & SS_CENTERIMAGE)
                flags = (flags & ~Qt::AlignTop) | Qt::AlignVCenter;
            QPalette pal = palette();
            // Without a colour group given, this sets the colour for the disabled state as well.
            pal.setColor(QPalette::WindowText, colors.text);
            QString text = QString::fromStdString(w->text);
            if (w->style & SS_ELLIPSISMASK) {
                // One line, shortened to the width with "..." as the style asks.
                flags &= ~Qt::TextWordWrap;
                // Measures with the widget's font, which WM_SETFONT sets and the painter starts
                // with, so the measured and drawn widths agree.
                text = Elided(text, w->style & SS_ELLIPSISMASK, fontMetrics(), r.width());
            }
            style()->drawItemText(&p, r, flags, pal, isEnabled(), text, QPalette::WindowText);
        }
        break;
    }
    if (w->style & SS_SUNKEN)
        DrawSunken(p, r);
}

void StaticWidget::resizeEvent(QResizeEvent*)
{
    Window* w = Lookup(hwnd_);
    if (!w || !IsHollow(TypeOf(*w)) || !parentWidget())
        return;
    // The mask belongs to the parent widget, hence the shift by pos(). A 100 by 40 frame keeps a
    // ring two pixels wide around a hole of 96 by 36, which leaves room for both outlines of
    // DrawEtched. At four pixels or less in either direction there is no hole.
    QRegion ring(rect());
    ring -= QRegion(rect().adjusted(2, 2, -2, -2));
    parentWidget()->setMask(ring.translated(pos()));
}

void Redraw(HWND hwnd)
{
    // update() only schedules a paint, so several changes in a row can end in one paintEvent.
    if (Window* w = Lookup(hwnd); w && w->content)
        w->content->update();
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Lookup(hwnd);
    if (!w)
        return 0;
    StaticState& s = States().Of(hwnd);
    switch (msg) {
    case WM_NCDESTROY:
        // s refers to the dropped state from here on and must not be used again.
        States().Drop(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETTEXT: {
        // The default handling comes first, so the repaint is asked for after the text change.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        Redraw(hwnd);
        return r;
    }
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        // The widget needs the font too, as paintEvent draws and measures with the widget's own;
        // s.font is kept to answer WM_GETFONT.
        if (w->content)
            w->content->setFont(ToolkitFont(s.font));
        if (lParam)
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case STM_SETIMAGE:
    case STM_SETICON: {
        HANDLE old = s.image;
        // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. Both share one slot,
        // so either message replaces what the other set and returns the old handle to the sender.
        s.image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
        Redraw(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(s.image);
    case WM_LBUTTONDOWN:
        if (w->style & SS_NOTIFY)
            NotifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (w->style & SS_NOTIFY)
            NotifyParent(hwnd, STN_DBLCLK);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

void RegisterStaticClass()
{
    // CS_DBLCLKS asks for the WM_LBUTTONDBLCLK messages that StaticProc turns into STN_DBLCLK.
    RegisterBuiltinClass(WC_STATIC, CS_DBLCLKS | CS_PARENTDC, StaticProc,
        [](HWND hwnd, QWidget* host) -> QWidget* { return new StaticWidget(hwnd, host); });
}

} // namespace tlv::win::detail
