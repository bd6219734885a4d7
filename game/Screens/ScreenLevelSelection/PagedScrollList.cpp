#include "game/Screens/ScreenLevelSelection/PagedScrollList.h"

#include <algorithm>

namespace game {

std::shared_ptr<PagedScrollList> PagedScrollList::create(Params params) {
    std::shared_ptr<PagedScrollList> list(new PagedScrollList());
    PagedScrollList* raw = list.get();
    auto onFocus = params.onFocus;
    qv::QVScrollList::ItemFactory factory;
    if (params.pageFactory)
        factory = [raw, onFocus, make = params.pageFactory](int page) {
            auto made = make(page);
            // Listening before the list focuses the first page.
            if (made && onFocus)
                raw->focusListeners_.push_back(qv::QVScrollList::addFocusListener(
                    made, [onFocus, page](const std::string& phase) { onFocus(page, phase); }));
            return made;
        };
    qv::QVScrollList::Params p{
        .centerX = params.centerX, .centerY = params.centerY, .xOffset = params.xOffset};
    if (params.count > 0) p.initialFocus = std::clamp(params.initialFocus, 1, params.count);
    list->build(qv::QVScrollList::Orientation::horizontal, std::max(params.count, 0), factory, {},
                std::move(p), false);
    return list;
}

}  // namespace game
