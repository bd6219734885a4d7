#pragma once
// PagedScrollList: the level-selection pages on the library's snapping scroll list (a row of
// pages that comes to rest with one page centred on the centre point, a quick swipe moving on by
// one page), with the pages in `cells` and the screen's focus listener given once for all pages.
// Other pieces (the page indicator) go into the list's outer group and stay put while the pages
// move.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvlibrary/ui/QVScrollList.h"

namespace game {

class PagedScrollList : public qv::QVScrollList::ScrollList {
  public:
    static constexpr double kQuickSwipeMs = qv::QVScrollList::kQuickSwipeMs;
    static constexpr double kDragThreshold = qv::QVScrollList::kDragThreshold;
    static constexpr double kFocusMoveMs = qv::QVScrollList::kFocusMoveMs;

    // phase is "got" or "lost"; page counts from 1.
    using FocusListener = std::function<void(int page, const std::string& phase)>;

    struct Params {
        int count = 0;
        std::function<engine::DisplayObjectRef(int page)> pageFactory{};  // called with 1..count
        double centerX = 0;  // where the focused page's centre comes to rest
        double centerY = 0;
        double xOffset = 0;  // gap between neighbouring pages
        FocusListener onFocus{};
        int initialFocus = 1;
    };

    // Fails when a count is given without a factory.
    static std::shared_ptr<PagedScrollList> create(Params params);

    // The pages in order, and the page of a number (null outside 1..count).
    const std::vector<engine::DisplayObjectRef>& cells() const { return items(); }
    engine::DisplayObjectRef cellForIndex(int page) const { return item(page); }

  private:
    PagedScrollList() = default;
};

}  // namespace game
