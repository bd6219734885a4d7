#pragma once
// The drawing of one alert: a veil over the whole visible screen that takes every touch, and a
// rounded card centred on it with the title, the message and a row of buttons (a column when
// there are more than two, or when two labels do not fit side by side). The last button is the
// highlighted one. The card never leaves the screen: the buttons always show, and texts of any
// length are cut with an ellipsis where the room left for them ends (a label where its button ends).

#include <functional>
#include <memory>

#include "engine/display/Group.h"
#include "engine/native/Alert.h"
#include "engine/runtime/Connection.h"

namespace engine::native {

class AlertView : public Group {
  public:
    // Card sizes in content points.
    static constexpr double kCardWidth = 272;
    static constexpr double kPadding = 18;
    static constexpr double kButtonHeight = 42;
    static constexpr double kButtonGap = 10;
    static constexpr double kTitleSize = 19;
    static constexpr double kMessageSize = 15;
    static constexpr double kButtonTextSize = 16;

    // onChoose gets the index of the button released.
    static std::shared_ptr<AlertView> create(const AlertParams& params, const AlertStyle& style,
                                             std::function<void(size_t)> onChoose);

    // The card (for tests: where the buttons lie) and the buttons' groups in order.
    const std::shared_ptr<Group>& card() const { return card_; }
    const std::vector<DisplayObjectRef>& buttons() const { return buttons_; }

  private:
    AlertView() = default;
    void build(const AlertParams& params, const AlertStyle& style);

    std::shared_ptr<Group> card_;
    std::vector<DisplayObjectRef> buttons_;
    std::function<void(size_t)> onChoose_;
    Connection veilTouch_, modal_;
};

}  // namespace engine::native
