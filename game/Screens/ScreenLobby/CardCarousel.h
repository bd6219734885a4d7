#pragma once
// CardCarousel: a row of cards that the finger drags sideways and that always comes to rest with
// one card on the carousel's centre. A touch that moves more than kDragThreshold points along the
// row is taken from the card or button under it (the button is cancelled and does not act); when
// it is released the row settles on the card nearest the centre. Cards are told when they gain
// ("got") or lose ("lost") the focus; a drag takes the focus away as it starts.
//
// The carousel's origin is its centre point; card i's own origin sits on it when i has the focus.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Group.h"
#include "engine/input/InputEvents.h"
#include "engine/runtime/Connection.h"
#include "qvlibrary/QVTransitionImproved.h"

namespace game {

class CardCarousel : public engine::Group {
  public:
    static constexpr double kDragThreshold = 10;
    static constexpr double kSettleMs = 200;

    using FocusListener = std::function<void(int card, const std::string& phase)>;

    struct Params {
        int count = 0;
        // Called with 1..count while the carousel is created, and not kept.
        std::function<engine::DisplayObjectRef(int card)> cardFactory{};
        double gap = 10;  // between neighbouring cards
        FocusListener onFocus{};
    };

    // Builds the cards and focuses card 1 (telling onFocus). Fails without a factory for cards.
    static std::shared_ptr<CardCarousel> create(Params params);
    ~CardCarousel() override;

    const std::vector<engine::DisplayObjectRef>& cells() const { return cells_; }
    // Card i (from 1); null outside 1..count.
    engine::DisplayObjectRef cellForIndex(int card) const;
    const std::shared_ptr<engine::Group>& row() const { return row_; }

    // Brings the card to the centre in kSettleMs and gives it the focus; the card that has the
    // focus already changes nothing.
    void focusOnItem(int card);
    // The card under the centre, or nearest to it.
    int closestItem() const;
    std::optional<int> focusedItem() const { return focused_; }
    bool isDragging() const { return dragging_; }

    void removeSelf() override;

  private:
    CardCarousel() = default;
    bool onTouch(const engine::input::TouchEvent& event);
    void setFocus(std::optional<int> card);

    Params params_;
    std::shared_ptr<engine::Group> row_;
    std::vector<engine::DisplayObjectRef> cells_;
    std::vector<double> positions_;  // card centres along the row
    std::optional<int> focused_;
    qv::ImprovedTransitionControls motion_;
    engine::Connection capture_;

    bool tracking_ = false, dragging_ = false;
    int touchId_ = 0;
    double fingerX_ = 0, originX_ = 0;
};

}  // namespace game
