// The user's actions on a toolkit scroll bar as the classic bar reports them, shared by the window
// scroll bars and the "ScrollBar" control: each owner says where its state lives. Private.
#pragma once

#include <functional>

class QScrollBar;

namespace tlv::win::detail {

struct BarHooks {
    // The bar's drag flag, or NULL once its window (or state) is gone.
    std::function<bool*()> dragging;
    // Sends the scroll code with the thumb position (0 where the code has none).
    std::function<void(int code, int pos)> notify;
    // After a stepping action moved the slider: puts the thumb where the program last set it.
    std::function<void()> restoreThumb;
    // After the mouse lets go of the bar: shows the program's position again.
    std::function<void()> showPosition;
};

// Connects the bar's actions: a press starts a drag, steps and jumps send their codes, a drag
// sends SB_THUMBTRACK as the thumb moves; on release a drag ends with SB_THUMBPOSITION and every
// action with SB_ENDSCROLL.
void ConnectBarActions(QScrollBar* bar, BarHooks hooks);

} // namespace tlv::win::detail
