// Tests of the "Static" class: the parent's WM_CTLCOLORSTATIC colours the label, frames leave
// their inside to what they surround, and the static's dialog code and text.
#include "ControlTestSupport.h"

#include <QImage>

namespace {

// Makes label, frame and group box windows, then inspects the Qt widget behind each through a
// grabbed image or its mask. The first test answers the colour message from the shared Recorder
// handler and must clear that handler before it can see the default face colour. The second runs a
// table of styles, with one window made and destroyed per row.
class StaticTest : public ControlTest { };

TEST_F(StaticTest, TheParentChoosesTheLabelColours)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    Recorder::Get().handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_CTLCOLORSTATIC)
            return false;
        // The brush goes back as the message result. It has to outlive each repaint that asks for
        // it, so it is deleted only at the end of the test.
        r = reinterpret_cast<LRESULT>(red);
        return true;
    };
    HWND h = Make("Static", "&Name:", SS_LEFT, 1, { 10, 10, 110, 40 });
    EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    QImage image = WidgetOf(h)->grab().toImage();
    // Two pixels in from the bottom right corner is clear of the short left-aligned text, so this
    // samples the background.
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(255, 0, 0));
    EXPECT_FALSE(Recorder::Get().Of(WM_CTLCOLORSTATIC, parent).empty());

    Recorder::Get().handler = nullptr;
    SetWindowText(h, "Other");
    image = WidgetOf(h)->grab().toImage();
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2),
        QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
    char text[16] = {};
    GetWindowText(h, text, sizeof text);
    EXPECT_STREQ(text, "Other");
    DeleteObject(red);
}

TEST_F(StaticTest, FramesAndGroupBoxesLeaveTheirInsideToTheirSiblings)
{
    struct Case {
        const char* name;
        const char* cls;
        DWORD style;
        bool hollow;
    };
    const Case cases[] = {
        { "black frame", "Static", SS_BLACKFRAME, true },
        { "etched frame", "Static", SS_ETCHEDFRAME, true },
        { "group box", "Button", BS_GROUPBOX, true },
        { "grey rectangle", "Static", SS_GRAYRECT, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Make(c.cls, "Group", c.style, 1, { 10, 10, 110, 110 });
        QWidget* window = tlv::win::detail::Lookup(h)->widget;
        const QRegion mask = window->mask();
        if (c.hollow) {
            // The window is 100 by 100, so (0, 50) lies on the left border and (50, 50) in the
            // middle.
            EXPECT_TRUE(mask.contains(QPoint(0, 50)));
            EXPECT_FALSE(mask.contains(QPoint(50, 50)));
        } else {
            EXPECT_TRUE(mask.isEmpty()); // no mask: the whole rectangle is the static's
        }
        DestroyWindow(h);
    }
}

} // namespace

namespace {

// A text too long for its static ends in "..." (or loses its middle, keeping a path's file name)
// only where the style asks; without the style the text is cut, and a text that fits is as it is.
TEST_F(StaticTest, LongTextsEndInAnEllipsisOnlyWhereTheStyleAsks)
{
    const QString subject = "Re: the quarterly report of the regional office, with all the attachments";
    const QString path = "/home/someone/Documents/Projects/Telvane/letters/attachment.txt";
    const QFontMetrics fm = WidgetOf(Make("Static", "", SS_LEFT, 99, { 0, 100, 120, 116 }))->fontMetrics();
    const int width = 120;
    const QString tail = "/attachment.txt";
    struct Case {
        const char* name;
        QString text;
        DWORD style;
        QString shown; // what a plain one-line static with the same pixels says
    };
    const Case cases[] = {
        { "end ellipsis", subject, SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS,
            fm.elidedText(subject, Qt::ElideRight, width) },
        { "path ellipsis keeps the file name", path, SS_LEFTNOWORDWRAP | SS_PATHELLIPSIS,
            fm.elidedText(
                path.left(path.size() - tail.size()), Qt::ElideRight, width - fm.horizontalAdvance(tail))
                + tail },
        { "a text that fits is left alone", "Short", SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS, "Short" },
        { "no style: cut without an ellipsis", subject, SS_LEFTNOWORDWRAP, subject },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND styled = Make(
            "Static", c.text.toUtf8().constData(), c.style | SS_NOPREFIX, 1, { 10, 10, 10 + width, 26 });
        HWND plain = Make("Static", c.shown.toUtf8().constData(), SS_LEFTNOWORDWRAP | SS_NOPREFIX, 2,
            { 10, 40, 10 + width, 56 });
        EXPECT_EQ(WidgetOf(styled)->grab().toImage(), WidgetOf(plain)->grab().toImage());
        DestroyWindow(styled);
        DestroyWindow(plain);
    }
    EXPECT_TRUE(fm.elidedText(subject, Qt::ElideRight, width).endsWith(QChar(0x2026)));
}

} // namespace
