#pragma once
// CardCarousel: the game-modes cards on the library's snapping scroll list, centred on the
// carousel's own origin (the screen places the carousel). A drag always settles on the card
// nearest the centre: there is no quick swipe on to the next card. The cards are in `cells`;
// the screen's focus listener is given once for all cards.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvlibrary/ui/QVScrollList.h"

namespace game {

class CardCarousel : public qv::QVScrollList::ScrollList {
  public:
    static constexpr double kDragThreshold = qv::QVScrollList::kDragThreshold;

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

    const std::vector<engine::DisplayObjectRef>& cells() const { return items(); }
    // Card i (from 1); null outside 1..count.
    engine::DisplayObjectRef cellForIndex(int card) const { return item(card); }
    // The group that moves: card i's origin sits on the carousel's when i has the focus.
    const std::shared_ptr<engine::Group>& row() const { return listGroup(); }

  private:
    CardCarousel() = default;
};

}  // namespace game
