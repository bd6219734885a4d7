#pragma once
// PageIndicator: a row of page dots and one marker dot that sits on the dot of the page in front
// (whose own dot is hidden).

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/display/Group.h"
#include "engine/display/ImageSheet.h"
#include "qvlibrary/core/QVUtil.h"

namespace game {

// A dot: made by a function, or the frame of that name of the indicator's sheet.
using DotMaker = std::variant<std::string, std::function<engine::DisplayObjectRef()>>;

struct PageIndicatorParams {
    DotMaker newDefaultIndicator = std::string();
    DotMaker newSelectedIndicator = std::string();
    std::shared_ptr<engine::ImageSheet> imageSheet{};
    qv::SheetInfoRef sheetInfo{};
    int initialPage = 0;
    int numberOfPages = 0;
    double indicatorOffsetX = 0;
    double indicatorOffsetY = 0;
};

class PageIndicator : public engine::Group {
  public:
    // The dots lie side by side, each at the sum of the widths of those before it. A maker that
    // gives no dot is a misuse.
    static std::shared_ptr<PageIndicator> create(const PageIndicatorParams& params);

    // Marks the page (from 1); a page outside 1..number of dots changes nothing.
    void setIndex(int page);
    int index() const { return index_; }

    const std::vector<engine::DisplayObjectRef>& indicators() const { return indicators_; }
    const engine::DisplayObjectRef& selectedIndicator() const { return selected_; }

  private:
    PageIndicator() = default;
    std::vector<engine::DisplayObjectRef> indicators_;
    engine::DisplayObjectRef selected_;
    int index_ = 0;
};

}  // namespace game
