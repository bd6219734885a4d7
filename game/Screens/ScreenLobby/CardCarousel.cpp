#include "game/Screens/ScreenLobby/CardCarousel.h"

#include <algorithm>

#include "engine/core/Error.h"

namespace game {

std::shared_ptr<CardCarousel> CardCarousel::create(Params params) {
    engine::qvAssert(params.count <= 0 || static_cast<bool>(params.cardFactory),
                     "ERROR : CardCarousel : create - cardFactory expected");
    std::shared_ptr<CardCarousel> carousel(new CardCarousel());
    CardCarousel* raw = carousel.get();
    auto onFocus = params.onFocus;
    qv::QVScrollList::ItemFactory factory;
    if (params.cardFactory)
        factory = [raw, onFocus, make = params.cardFactory](int card) {
            auto made = make(card);
            if (!made) made = engine::Group::create();  // keeps the numbering of the cards
            if (onFocus)
                raw->focusListeners_.push_back(qv::QVScrollList::addFocusListener(
                    made, [onFocus, card](const std::string& phase) { onFocus(card, phase); }));
            return made;
        };
    carousel->build(qv::QVScrollList::Orientation::horizontal, std::max(params.count, 0), factory, {},
                    {.centerX = 0, .centerY = 0, .xOffset = params.gap, .quickSwipeTime = 0}, false);
    return carousel;
}

}  // namespace game
