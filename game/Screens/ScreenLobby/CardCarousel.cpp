#include "game/Screens/ScreenLobby/CardCarousel.h"

#include <cmath>

#include "engine/core/Error.h"
#include "engine/input/Input.h"

namespace game {

std::shared_ptr<CardCarousel> CardCarousel::create(Params params) {
    engine::qvAssert(params.count <= 0 || static_cast<bool>(params.cardFactory),
                     "ERROR : CardCarousel : create - cardFactory expected");
    auto carousel = std::shared_ptr<CardCarousel>(new CardCarousel());
    carousel->params_ = std::move(params);
    carousel->row_ = engine::Group::create();
    carousel->Group::insert(carousel->row_);

    double next = 0, previousHalf = 0;
    for (int i = 1; i <= carousel->params_.count; ++i) {
        auto card = carousel->params_.cardFactory(i);
        if (!card) card = engine::Group::create();  // keeps the numbering of the cards
        const double half = card->width() / 2;
        if (i > 1) next += previousHalf + carousel->params_.gap + half;
        previousHalf = half;
        card->x = next;
        card->y = 0;
        carousel->row_->insert(card);
        carousel->cells_.push_back(card);
        carousel->positions_.push_back(next);
    }
    // The factory is the caller's and may refer to what only lived while building.
    carousel->params_.cardFactory = nullptr;

    std::weak_ptr<CardCarousel> weak = carousel;
    carousel->capture_ = engine::input::router().addTouchCapture(carousel, [weak](const auto& e) {
        auto self = weak.lock();
        return self && self->onTouch(e);
    });
    if (!carousel->cells_.empty()) {
        carousel->row_->x = 0;
        carousel->setFocus(1);
    }
    return carousel;
}

CardCarousel::~CardCarousel() = default;

engine::DisplayObjectRef CardCarousel::cellForIndex(int card) const {
    if (card < 1 || card > static_cast<int>(cells_.size())) return nullptr;
    return cells_[static_cast<size_t>(card - 1)];
}

void CardCarousel::setFocus(std::optional<int> card) {
    if (card == focused_) return;
    auto previous = focused_;
    focused_ = card;
    if (!params_.onFocus) return;
    if (previous) params_.onFocus(*previous, "lost");
    if (card) params_.onFocus(*card, "got");
}

void CardCarousel::focusOnItem(int card) {
    if (card < 1 || card > static_cast<int>(cells_.size()) || !isAlive()) return;
    const double target = -positions_[static_cast<size_t>(card - 1)];
    if (row_->x != target)
        motion_.startTransition("settle",
                                qv::QVTransitionImproved::to(row_, {.x = target, .time = kSettleMs}));
    setFocus(card);
}

int CardCarousel::closestItem() const {
    int best = 1;
    double bestDistance = INFINITY;
    for (size_t i = 0; i < positions_.size(); ++i) {
        const double d = std::fabs(positions_[i] + row_->x);
        if (d < bestDistance) bestDistance = d, best = static_cast<int>(i) + 1;
    }
    return best;
}

bool CardCarousel::onTouch(const engine::input::TouchEvent& event) {
    auto keep = self();
    if (event.isBegan()) {
        if (tracking_ && event.id != touchId_ && engine::input::router().isTouchActive(touchId_))
            return false;
        tracking_ = true;
        dragging_ = false;
        touchId_ = event.id;
        fingerX_ = event.x;
        originX_ = row_->x;
        return false;  // the card or button under the finger gets the press
    }
    if (!tracking_ || event.id != touchId_) return false;
    if (event.isMoved()) {
        if (!dragging_) {
            if (std::fabs(event.x - fingerX_) <= kDragThreshold) return false;
            dragging_ = true;
            motion_.cancelAllTransitions();
            // Start from here, so the row does not jump by the threshold.
            fingerX_ = event.x;
            originX_ = row_->x;
            engine::input::router().takeFocus(keep, event.id);
            setFocus(std::nullopt);
        }
        row_->x = originX_ + event.x - fingerX_;
        return true;
    }
    tracking_ = false;
    if (!dragging_) return false;
    dragging_ = false;
    engine::input::router().setFocus(nullptr, event.id);
    focusOnItem(closestItem());
    return true;
}

void CardCarousel::removeSelf() {
    motion_.cancelAllTransitions();
    capture_.disconnect();
    Group::removeSelf();
}

}  // namespace game
