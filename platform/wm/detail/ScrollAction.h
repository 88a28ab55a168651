#pragma once
// The SB_ code a scroll bar sends for what the user did to it; both the windows' own bars and
// the scroll-bar control speak it.
#include <QAbstractSlider>

#include <algorithm>

#include "platform/core/Messages.h"

namespace platform::detail {

// -1 when the action sends nothing.
inline int ScrollCodeFromAction(const QAbstractSlider* sb, int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return sb->isSliderDown() ? SB_THUMBTRACK : SB_THUMBPOSITION;
    default: return -1;
    }
}

// The highest position: the last one at which a whole page still fits in the range.
inline int ScrollMaxPos(const SCROLLINFO& si) {
    int page = si.nPage > 0 ? (int)si.nPage - 1 : 0;
    return std::max(si.nMin, si.nMax - page);
}

}  // namespace platform::detail
