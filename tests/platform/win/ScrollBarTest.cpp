// Tests of the window scroll bar: the client area gives way to it, the user's clicks and drags
// on the toolkit bar become WM_VSCROLL codes, and the thumb moves only as the window says.
#include "WindowTestSupport.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// Sends synthetic mouse events to the toolkit bars of a window and checks the scroll codes the
// window receives. The helpers find the bar, ask the style where an arrow, page area or thumb
// lies, and deliver presses, moves and releases there. In the main fixture a message handler notes
// the codes and thumb positions and answers a line-down by moving the position itself. Comparing
// the bar's value with GetScrollPos afterwards shows whether the thumb follows the window and not
// the mouse.
QScrollBar* BarOf(HWND h)
{
    return tlv::win::detail::Lookup(h)->vscroll.bar;
}

// Gives the style the bar's present range, position and steps, so the point is right for whichever
// style is active. The thumb and page areas move with the position, so ask again after changing
// it.
QPoint CentreOf(QScrollBar* bar, QStyle::SubControl part)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar).center();
}

// The event is for the left button throughout, while buttons is the state after it: LeftButton on
// a press or while dragging, NoButton on a release.
void MouseOn(QScrollBar* bar, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), QPointF(bar->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &e);
}

class ScrollBarTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A popup without a border, so the client area is the full 200 by 200 less the bar.
        h = Top(WS_POPUP | WS_VISIBLE | WS_VSCROLL, "TestWnd", { 50, 50, 250, 250 });
        SetScrollRange(h, SB_VERT, 0, 10, TRUE);
        SetScrollPos(h, SB_VERT, 3, TRUE);
        // The window follows line steps itself, as a scrolling view does; pages it ignores.
        Recorder::Get().handler = [this](HWND hwnd, UINT m, WPARAM w, LPARAM, LRESULT&) {
            if (m == WM_VSCROLL) {
                codes.push_back(LOWORD(w));
                // Only these two codes carry a position in the high word; for the others it is not
                // recorded.
                if (LOWORD(w) == SB_THUMBTRACK || LOWORD(w) == SB_THUMBPOSITION)
                    thumbPositions.push_back(HIWORD(w));
                if (LOWORD(w) == SB_LINEDOWN)
                    SetScrollPos(hwnd, SB_VERT, GetScrollPos(hwnd, SB_VERT) + 1, TRUE);
            }
            return false;
        };
    }
    HWND h = nullptr;
    std::vector<WORD> codes;
    std::vector<WORD> thumbPositions;
};

TEST_F(ScrollBarTest, TheBarTakesItsWidthFromTheClientArea)
{
    RECT rc;
    GetClientRect(h, &rc);
    // The bar's width comes off the right side, and the bar starts exactly where the client area
    // ends.
    EXPECT_EQ(rc.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(rc.bottom, 200);
    ASSERT_NE(BarOf(h), nullptr);
    EXPECT_TRUE(BarOf(h)->isVisible());
    EXPECT_EQ(BarOf(h)->x(), rc.right);

    // Cleared so that the single WM_SIZE counted below belongs to hiding the bar.
    Recorder::Get().log.clear();
    ShowScrollBar(h, SB_VERT, FALSE);
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.right, 200);
    EXPECT_FALSE(BarOf(h)->isVisible());
    auto sizes = Recorder::Get().Of(WM_SIZE, h);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LOWORD(sizes[0].lParam), 200);

    ShowScrollBar(h, SB_VERT, TRUE);
    // An empty range also removes WS_VSCROLL from the style, yet the limits 5 and 5 must still be
    // readable afterwards.
    SetScrollRange(h, SB_VERT, 5, 5, TRUE); // nothing to scroll: the bar goes
    EXPECT_FALSE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL);
    int lo = -1, hi = -1;
    GetScrollRange(h, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 5);
}

TEST_F(ScrollBarTest, ClicksOnTheBarSendScrollCodes)
{
    struct Case {
        const char* name;
        QStyle::SubControl part;
        std::vector<WORD> codes;
        int posAfter;
    };
    // Only the down arrow changes the position, from 3 to 4, because the handler answers
    // SB_LINEDOWN alone. The other three must leave the thumb at 3.
    const Case cases[] = {
        { "down arrow", QStyle::SC_ScrollBarAddLine, { SB_LINEDOWN, SB_ENDSCROLL }, 4 },
        { "up arrow", QStyle::SC_ScrollBarSubLine, { SB_LINEUP, SB_ENDSCROLL }, 3 },
        { "below the thumb", QStyle::SC_ScrollBarAddPage, { SB_PAGEDOWN, SB_ENDSCROLL }, 3 },
        { "above the thumb", QStyle::SC_ScrollBarSubPage, { SB_PAGEUP, SB_ENDSCROLL }, 3 },
    };
    QScrollBar* bar = BarOf(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the position at 4, so each case starts again from 3 before the
        // click point is worked out.
        SetScrollPos(h, SB_VERT, 3, TRUE);
        codes.clear();
        QPoint at = CentreOf(bar, c.part);
        MouseOn(bar, QEvent::MouseButtonPress, at, Qt::LeftButton);
        // The release belongs to the case: it is what sends SB_ENDSCROLL.
        MouseOn(bar, QEvent::MouseButtonRelease, at, Qt::NoButton);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(GetScrollPos(h, SB_VERT), c.posAfter);
        EXPECT_EQ(bar->value(), c.posAfter); // the thumb shows the window's position, not the click's
    }
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndEndsWithItsPosition)
{
    QScrollBar* bar = BarOf(h);
    QPoint start = CentreOf(bar, QStyle::SC_ScrollBarSlider);
    // Thirty pixels below the middle of the area under the thumb, so the drag is long enough to
    // change the position.
    QPoint end = CentreOf(bar, QStyle::SC_ScrollBarAddPage) + QPoint(0, 30);
    MouseOn(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
    MouseOn(bar, QEvent::MouseMove, end, Qt::LeftButton);
    MouseOn(bar, QEvent::MouseButtonRelease, end, Qt::NoButton);
    // The number of tracking codes depends on how the bar handles the move. The test fixes the
    // first code and the last two, and asks for at least one of each.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), WORD(SB_THUMBTRACK));
    EXPECT_EQ(codes[codes.size() - 2], WORD(SB_THUMBPOSITION));
    EXPECT_EQ(codes.back(), WORD(SB_ENDSCROLL));
    ASSERT_GE(thumbPositions.size(), 2u);
    EXPECT_GT(thumbPositions.back(), 3); // dragged down
    // The last entry comes from SB_THUMBPOSITION and the one before it from the last
    // SB_THUMBTRACK. Both must name the same place, so a window that acts on only one of them ends
    // up alike.
    EXPECT_EQ(thumbPositions.back(), thumbPositions[thumbPositions.size() - 2]);
    // The handler ignores both thumb codes, so the position set in SetUp remains.
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 3); // the window did not take the new position
}

TEST_F(ScrollBarTest, DisabledBarSendsNothing)
{
    EnableScrollBar(h, SB_VERT, ESB_DISABLE_BOTH);
    QScrollBar* bar = BarOf(h);
    EXPECT_FALSE(bar->isEnabled());
    QPoint at = CentreOf(bar, QStyle::SC_ScrollBarAddLine);
    QWidget* w = tlv::win::detail::Lookup(h)->widget;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(bar->mapTo(w, at)), QPointF(bar->mapToGlobal(at)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    // The event is sent straight to the bar, so it is the disabled state that has to keep the
    // codes from the window.
    EXPECT_TRUE(codes.empty());
    EnableScrollBar(h, SB_VERT, ESB_ENABLE_BOTH);
    EXPECT_TRUE(bar->isEnabled());
}

} // namespace

namespace {

class HorizontalBarTest : public WindowTest { };

TEST_F(HorizontalBarTest, SendsHorizontalCodes)
{
    HWND h = Top(WS_POPUP | WS_VISIBLE | WS_HSCROLL, "TestWnd", { 50, 50, 250, 150 });
    RECT rc;
    GetClientRect(h, &rc);
    // The rectangle is 100 high, and a horizontal bar takes its height from the bottom.
    EXPECT_EQ(rc.bottom, 100 - GetSystemMetrics(SM_CYHSCROLL));
    QScrollBar* bar = tlv::win::detail::Lookup(h)->hscroll.bar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    QPoint at = CentreOf(bar, QStyle::SC_ScrollBarAddLine);
    MouseOn(bar, QEvent::MouseButtonPress, at, Qt::LeftButton);
    MouseOn(bar, QEvent::MouseButtonRelease, at, Qt::NoButton);
    // No handler is installed in this fixture, so the codes are read from the recorder's log.
    auto codes = Recorder::Get().Of(WM_HSCROLL, h);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(LOWORD(codes[0].wParam), SB_LINERIGHT);
    EXPECT_EQ(LOWORD(codes[1].wParam), SB_ENDSCROLL);
    EXPECT_TRUE(Recorder::Get().Of(WM_VSCROLL, h).empty());
}

} // namespace
