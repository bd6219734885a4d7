/*
 * Translates the page settings into those of the library's horizontal scroll list and lets that
 * list build itself.
 */
#include "game/Screens/ScreenLevelSelection/PagedScrollList.h"

#include <algorithm>

namespace game {

std::shared_ptr<PagedScrollList> PagedScrollList::create(Params params) {
    std::shared_ptr<PagedScrollList> list(new PagedScrollList());
    qv::QVScrollList::Params p{
        .centerX = params.centerX, .centerY = params.centerY, .xOffset = params.xOffset};
    // With no pages the bounds would be 1 and 0, which std::clamp does not allow. With 5 pages, a
    // focus of 9 becomes 5.
    if (params.count > 0) p.initialFocus = std::clamp(params.initialFocus, 1, params.count);
    list->build(qv::QVScrollList::Orientation::horizontal, std::max(params.count, 0),
                list->withFocusListener(params.pageFactory, params.onFocus), {}, std::move(p), false);
    return list;
}

}  // namespace game
