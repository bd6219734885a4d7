/*
 * Builds a horizontal snapping row of cards around its own origin, passing the caller's card
 * factory and focus listener to the library's scroll list.
 */
#include "game/Screens/ScreenLobby/CardCarousel.h"

#include <algorithm>

#include "engine/core/Error.h"

namespace game {

std::shared_ptr<CardCarousel> CardCarousel::create(Params params) {
    engine::qvAssert(params.count <= 0 || static_cast<bool>(params.cardFactory),
                     "ERROR : CardCarousel : create - cardFactory expected");
    std::shared_ptr<CardCarousel> carousel(new CardCarousel());
    qv::QVScrollList::ItemFactory cards;
    // With no cards the factory may be missing, and then the list gets an empty one. Wrapping it
    // regardless would hide that behind a callable that fails when used.
    if (params.cardFactory)
        cards = [make = std::move(params.cardFactory)](int card) {
            auto made = make(card);
            return made ? made : engine::Group::create();  // keeps the numbering of the cards
        };
    carousel->build(qv::QVScrollList::Orientation::horizontal, std::max(params.count, 0),
                    carousel->withFocusListener(std::move(cards), params.onFocus), {},
                    {.centerX = 0, .centerY = 0, .xOffset = params.gap, .quickSwipeTime = 0}, false);
    return carousel;
}

}  // namespace game
