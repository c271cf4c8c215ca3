// Tests of the "ScrollBar" control: the user's actions reach the parent as scroll codes with the
// control in lParam, the thumb stays until the program moves it, and the SB_CTL calls work on it.
#include "ControlTestSupport.h"

#include <QScrollBar>

namespace {

// Drives the toolkit scroll bar behind a "ScrollBar" window with keys and slider calls, then reads
// the messages its parent received from the recorder's log. The helper reduces each one to its
// scroll code and the control handle from lParam. The recorder is shared, so a test clears the log
// before an action whose messages it counts.
class ScrollBarControlTest : public ControlTest {
protected:
    std::vector<std::pair<WORD, HWND>> Scrolls(UINT message)
    {
        std::vector<std::pair<WORD, HWND>> out;
        for (const Logged& l : Recorder::Get().Of(message, parent))
            out.emplace_back(LOWORD(l.wParam), reinterpret_cast<HWND>(l.lParam));
        return out;
    }
};

TEST_F(ScrollBarControlTest, KeysBecomeScrollCodesAndTheThumbWaitsForTheProgram)
{
    HWND h = Make("ScrollBar", "", SBS_HORZ, 4, { 10, 10, 210, 30 });
    SetScrollRange(h, SB_CTL, 0, 50, TRUE);
    struct Case {
        Qt::Key key;
        WORD code;
    };
    const Case cases[] = {
        { Qt::Key_Right, SB_LINERIGHT },
        { Qt::Key_Left, SB_LINELEFT },
        { Qt::Key_End, SB_BOTTOM },
        { Qt::Key_Home, SB_TOP },
        { Qt::Key_PageDown, SB_PAGERIGHT },
    };
    // Starts at 20 in a range of 0 to 50, so that each key would have room to move the thumb if
    // the control moved it itself.
    SetScrollPos(h, SB_CTL, 20, TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Recorder::Get().log.clear();
        Key(h, c.key);
        EXPECT_EQ(
            Scrolls(WM_HSCROLL), (std::vector<std::pair<WORD, HWND>> { { c.code, h }, { SB_ENDSCROLL, h } }));
        EXPECT_EQ(GetScrollPos(h, SB_CTL), 20);
        // The toolkit bar and the stored position are checked separately, since the bar could move
        // on its own while GetScrollPos still said 20.
        EXPECT_EQ(static_cast<QScrollBar*>(WidgetOf(h))->value(), 20);
    }
    // Returns the position before the call, 20, even though the requested 99 lies outside the
    // range.
    EXPECT_EQ(SetScrollPos(h, SB_CTL, 99, TRUE), 20);
    EXPECT_EQ(GetScrollPos(h, SB_CTL), 50); // clamped to the range
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(h, SB_CTL, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 50);
    EnableScrollBar(h, SB_CTL, ESB_DISABLE_BOTH);
    EXPECT_FALSE(WidgetOf(h)->isEnabled());
}

TEST_F(ScrollBarControlTest, AVerticalBarSendsVerticalCodesAndReportsTheDrag)
{
    HWND h = Make("ScrollBar", "", SBS_VERT, 5, { 10, 10, 30, 210 });
    SendMessage(h, SBM_SETRANGE, 0, 10);
    auto* bar = static_cast<QScrollBar*>(WidgetOf(h));
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // An action triggered directly is one step without a key or button to release, so no
    // SB_ENDSCROLL follows it.
    EXPECT_EQ(Scrolls(WM_VSCROLL), (std::vector<std::pair<WORD, HWND>> { { SB_PAGEDOWN, h } }));
    Recorder::Get().log.clear();
    // While the slider counts as held down, a new position is a drag and is reported as
    // SB_THUMBTRACK with the position in the high word.
    bar->setSliderDown(true);
    bar->setSliderPosition(7);
    auto tracks = Recorder::Get().Of(WM_VSCROLL, parent);
    ASSERT_FALSE(tracks.empty());
    EXPECT_EQ(LOWORD(tracks.back().wParam), SB_THUMBTRACK);
    EXPECT_EQ(HIWORD(tracks.back().wParam), 7);
    // Tracking only reports. The parent never set a position, so it is still 0.
    EXPECT_EQ(SendMessage(h, SBM_GETPOS, 0, 0), 0);
}

} // namespace
