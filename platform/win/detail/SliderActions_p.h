// The classic scroll codes (SB_LINEUP ... SB_BOTTOM) and the toolkit slider actions they match, for
// the window scroll bars, the scroll bar control and the multi-line edit. Private.
#pragma once

namespace tlv::win::detail {

// The scroll code a toolkit slider action stands for, or -1 for one without a code (the drag and
// no action: the bars report SB_THUMBTRACK themselves).
int ScrollCodeFor(int sliderAction);

// The toolkit slider action for a scroll code, or QAbstractSlider::SliderNoAction for a code that
// is no single action (the thumb codes, SB_ENDSCROLL).
int SliderActionFor(int scrollCode);

} // namespace tlv::win::detail
