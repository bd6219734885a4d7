/*
 * Builds a row of page dots from left to right and lays a marker over the dot of the current page.
 * create makes the dots, then the marker, and ends with setIndex, which later page changes call
 * again.
 */
#include "game/Screens/ScreenLevelSelection/PageIndicator.h"

#include "engine/core/Error.h"

namespace game {

namespace {

engine::DisplayObjectRef makeDot(const DotMaker& maker, const PageIndicatorParams& p,
                                 const std::string& error) {
    engine::DisplayObjectRef dot;
    // A maker holds either a function or a frame name. An empty function, an empty name or a
    // missing sheet leaves the dot null, and the assertion below then reports the caller's
    // message.
    if (const auto* fn = std::get_if<std::function<engine::DisplayObjectRef()>>(&maker)) {
        if (*fn) dot = (*fn)();
    } else if (const auto& name = std::get<std::string>(maker);
               !name.empty() && p.imageSheet && p.sheetInfo) {
        dot = qv::imageFromImageSheet(p.imageSheet, p.sheetInfo, name);
    }
    engine::qvAssert(dot != nullptr, error);
    return dot;
}

}  // namespace

std::shared_ptr<PageIndicator> PageIndicator::create(const PageIndicatorParams& p) {
    std::shared_ptr<PageIndicator> indicator(new PageIndicator());
    double x = 0;
    for (int i = 1; i <= p.numberOfPages; ++i) {
        auto dot = makeDot(p.newDefaultIndicator, p,
                           "ScreenLevelSelection : newPageIndicator - Error on newDefaultIndicator.");
        dot->x = x + p.indicatorOffsetX;
        dot->y = p.indicatorOffsetY;
        // Dots of width 10 with no offset land at 0, 10 and 20. The offset is added to each
        // position, not to the running sum.
        x += dot->contentBounds().width();
        indicator->insert(dot);
        indicator->indicators_.push_back(dot);
    }
    indicator->selected_ =
        makeDot(p.newSelectedIndicator, p,
                "ScreenLevelSelection : newPageIndicator - Error on newSelectedIndicator.");
    indicator->insert(indicator->selected_);
    // Must follow the filling of indicators_, since setIndex checks against its size. An initial
    // page of 0 leaves the index at 0 and the dots visible.
    indicator->setIndex(p.initialPage);
    return indicator;
}

void PageIndicator::setIndex(int page) {
    if (page < 1 || page > static_cast<int>(indicators_.size())) return;
    index_ = page;
    // Page numbers start at 1 and the vector at 0, so page 2 hides indicators_[1].
    for (size_t i = 0; i < indicators_.size(); ++i)
        indicators_[i]->isVisible = static_cast<int>(i) + 1 != page;
    const auto& dot = indicators_[static_cast<size_t>(page - 1)];
    selected_->x = dot->x;
    selected_->y = dot->y;
}

}  // namespace game
