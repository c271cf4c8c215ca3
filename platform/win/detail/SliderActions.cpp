// One table of the scroll codes and the toolkit slider actions, read in both directions.
#include "win/detail/SliderActions_p.h"

#include "win/Messages.h"

#include <QAbstractSlider>

namespace tlv::win::detail {
namespace {

// Pairs scroll codes with slider actions in one table that both lookups scan, so a new row serves
// both directions. Each code and each action appears once, which makes the first match the only
// one.
struct Match {
    int code;
    QAbstractSlider::SliderAction action;
};

constexpr Match kMatches[] = {
    { SB_LINEUP, QAbstractSlider::SliderSingleStepSub },
    { SB_LINEDOWN, QAbstractSlider::SliderSingleStepAdd },
    { SB_PAGEUP, QAbstractSlider::SliderPageStepSub },
    { SB_PAGEDOWN, QAbstractSlider::SliderPageStepAdd },
    { SB_TOP, QAbstractSlider::SliderToMinimum },
    { SB_BOTTOM, QAbstractSlider::SliderToMaximum },
};

} // namespace

int ScrollCodeFor(int sliderAction)
{
    for (const Match& m : kMatches)
        if (m.action == sliderAction)
            return m.code;
    // SB_LINEUP is 0, so zero could not mean "no code"; SliderMove, for example, ends here.
    return -1;
}

int SliderActionFor(int scrollCode)
{
    for (const Match& m : kMatches)
        if (m.code == scrollCode)
            return m.action;
    // SB_THUMBTRACK has no row and ends here.
    return QAbstractSlider::SliderNoAction;
}

} // namespace tlv::win::detail
